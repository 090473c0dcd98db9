// The protected-file trailer check and decipher over arbitrary bytes.
// Built by scripts/fuzz.
#include "engine/core/files/ProtectedFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace TolvEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    const uint32_t plain = DecodeProtectedFile(bytes.data(), uint32_t(bytes.size()));
    if (plain > bytes.size()) std::abort();
    // A well-formed file built from the input must come back unchanged.
    if (size >= 5) {
        const uint32_t key[4] = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10};
        std::vector<uint8_t> encoded = EncodeProtectedFile(data, uint32_t(size), key);
        const uint32_t decoded = DecodeProtectedFile(encoded.data(), uint32_t(encoded.size()));
        if (decoded != size || !std::equal(data, data + size, encoded.begin())) std::abort();
    }
    return 0;
}

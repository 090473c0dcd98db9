/*
 * Finds the save under a home folder, undoes its checksum and cipher where they are present, and
 * narrows the UTF-16 text so tests can search it as a plain string.
 */
#include "tests/support/SavedProfile.h"

#include "engine/core/files/ByteBuffer.h"
#include "engine/core/files/Xxtea.h"
#include "engine/core/store/StorageKey.h"
#include "tests/support/TempDir.h"

#include <vector>

namespace tolvtest {

std::string ReadSavedProfile(const std::filesystem::path& home) {
    std::error_code ec;
    std::string file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home, ec))
        if (entry.path().filename() == "zpk6.save") file = ReadFileBytes(entry.path());
    // Four bytes hold only the checksum; a shorter file would also make the size subtraction below
    // wrap.
    if (file.size() <= 4) return "(no save)";
    const auto* raw = reinterpret_cast<const uint8_t*>(file.data());
    std::vector<uint8_t> bytes;
    if (TolvEngine::LoadLE32(raw) == TolvEngine::Crc32(raw + 4, file.size() - 4)) {
        TolvEngine::ByteBuffer payload;
        payload.Bytes().assign(file.begin() + 4, file.end());
        uint8_t key[TolvEngine::kStorageKeySize];
        TolvEngine::BuildStorageKeyFrom(u"Vowmere - Orvenna", key);
        TolvEngine::ByteBuffer::Decipher(payload, key);
        bytes = payload.Bytes();
    } else {
        // A profile a test wrote back as plain UTF-16 text (the store reads that too).
        bytes.assign(file.begin(), file.end());
    }
    std::string text;
    // Skips the first two bytes, then keeps each pair's low byte: 41 00 gives "A". An odd last
    // byte is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(char(bytes[i]));
    return text;
}

} // namespace tolvtest

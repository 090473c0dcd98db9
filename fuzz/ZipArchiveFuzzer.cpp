// The ZIP central directory and entry reader over arbitrary bytes: every
// entry is read and a few patterns enumerated. Built by scripts/fuzz.
#include "engine/core/files/ByteBuffer.h"
#include "engine/core/files/FSCompressedSource.h"

#include <cstddef>
#include <cstdint>

using namespace TolvEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 20) return 0;
    auto* buffer = new ByteBuffer::IBuffer;
    StreamRef archive(buffer);
    if (size) buffer->Write(0, data, uint32_t(size));
    FSCompressedSource zip(u"fuzz.dat", u"System");
    if (!zip.OpenFrom(archive)) return 0;
    std::vector<WString> names;
    for (const auto& [name, entry] : zip.GetEntries()) names.push_back(name);
    std::vector<uint8_t> content;
    for (const WString& name : names) {
        zip.FileExists(name);
        zip.ReadFile(name, content);
    }
    std::vector<WString> files, folders;
    zip.EnumerateFiles(u"*", &files, &folders);
    zip.EnumerateFiles(u"a\\*.lua", &files, &folders);
    return 0;
}

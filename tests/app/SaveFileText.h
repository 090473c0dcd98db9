#pragma once
// The text of the profile file a whole-program run left in its home folder:
// past its checksum, deciphered with the game's key, its UTF-16 characters
// narrowed to bytes. "(no save)" when there is none.
#include "engine/core/files/ByteBuffer.h"
#include "engine/core/store/StorageKey.h"
#include "tests/support/ProgramRun.h"

#include <filesystem>
#include <string>

namespace tolvtest {

inline std::string ReadSave(const std::filesystem::path& home) {
    std::error_code ec;
    std::string file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home, ec))
        if (entry.path().filename() == "zpk6.save") file = ReadFileBytes(entry.path());
    if (file.size() <= 4) return "(no save)";
    TolvEngine::ByteBuffer payload;
    payload.Bytes().assign(file.begin() + 4, file.end());
    uint8_t key[TolvEngine::kStorageKeySize];
    TolvEngine::BuildStorageKeyFrom(u"Vowmere - Orvenna", key);
    TolvEngine::ByteBuffer::Decipher(payload, key);
    std::string text;
    const std::vector<uint8_t>& bytes = payload.Bytes();
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(char(bytes[i]));
    return text;
}

} // namespace tolvtest

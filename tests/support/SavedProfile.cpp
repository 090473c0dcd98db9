#include "tests/support/SavedProfile.h"

#include "engine/core/files/ByteBuffer.h"
#include "engine/core/store/StorageKey.h"
#include "tests/support/TempDir.h"

#include <vector>

namespace tolvtest {

std::string ReadSavedProfile(const std::filesystem::path& home) {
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

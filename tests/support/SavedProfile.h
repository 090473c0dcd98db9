#pragma once
// The profile file a whole-program run wrote, read back as text.
#include <filesystem>
#include <string>

namespace tolvtest {

// "zpk6.save" under the home folder: past its checksum, deciphered with the
// game's key, its UTF-16 characters narrowed to bytes; "(no save)" without one.
std::string ReadSavedProfile(const std::filesystem::path& home);

} // namespace tolvtest

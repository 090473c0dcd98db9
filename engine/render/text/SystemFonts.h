#pragma once
// The system's font files on Linux: fontconfig knows where they lie.
#include <string>

namespace TolvEngine {

// The path of the installed font file with that file name (compared without
// regard to case), else the fonts folder + "/" + name; empty when neither exists.
std::string FindSystemFontFile(const std::string& fileName);

} // namespace TolvEngine

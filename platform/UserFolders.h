#pragma once
// The user's folders on Linux: home, the XDG data folder and the system
// fonts folder (from fontconfig). UTF-8 system paths without a trailing '/'.
#include <string>

namespace platform {

// TOLV_HOME, else HOME, else the password database; empty when none is known.
std::string GetHomeFolder();
// $XDG_DATA_HOME when it is an absolute path, else home + "/.local/share"; empty without a home.
std::string GetDataHomeFolder();
// The first existing font folder that fontconfig is configured with, else
// "/usr/share/fonts" when it exists; empty when there is none. Looked up once.
std::string GetFontsFolder();

} // namespace platform

#pragma once
// The per-user folders and the folder helpers of the file layer. Folder
// paths end with a backslash. On Linux both folders live under the XDG data
// folder; the fallbacks lie in the working folder, as absolute paths.
#include "engine/core/WString.h"

namespace TolvEngine {

// Longest folder path made by CreateDirectoryRecursive.
constexpr size_t kMaxFolderPathLength = 4095;

bool IsExistingFile(WStringView path);
bool IsExistingFolder(WStringView path);
// Creates every component that a separator follows, so a folder path must end with one.
bool CreateDirectoryRecursive(WStringView path);
// With create: CreateDirectoryRecursive; without: the folder exists.
bool EnsureDirectory(WStringView path, bool create);

// Base (created when missing) + suffix + application name + "\"; the fallback
// when there is no base. Empty when the folder is not there (or cannot be made).
WString GetUserFolderWithFallback(bool create, const WString& base, WStringView suffix,
                                  WStringView applicationName, const WString& fallback);
// Data home + "\Saved Games\Tolvar Games\" + application name + "\";
// fallback: working folder + "\Saved Games\".
WString GetSaveFolder(bool create, WStringView applicationName);
// Data home + "\Tolvar Games\" + application name + "\"; fallback: working folder + "\Local Data\".
WString GetLocalDataFolder(bool create, WStringView applicationName);
// As above with the engine's application name.
WString GetSaveFolder(bool create);
WString GetLocalDataFolder(bool create);
// The system fonts folder (never created), or empty.
WString GetFontsFolder();

} // namespace TolvEngine

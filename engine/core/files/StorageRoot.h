#pragma once
// The two per-user folders (saved games, local data), found on first use,
// and the safe replace of per-user files: write name + ".tmp", flush, rename.
#include "engine/core/WString.h"

#include <cstdint>
#include <vector>

namespace TolvEngine {

class StorageRoot {
public:
    // An empty name means the engine's application name.
    explicit StorageRoot(WString applicationName = {});

    // Fill the folder on first need (creating it with the flag); true when it is known.
    // Folders are absolute disk paths ending with '/'.
    bool EnsureFolder(bool create);
    bool EnsureLocalDataFolder(bool create);
    const WString& GetFolder() const { return m_saveFolder; }
    const WString& GetLocalDataFolder() const { return m_localDataFolder; }
    // Deletes a file of the local-data folder when both folders exist already.
    void DeleteLocalDataFile(const WString& fileName);

private:
    WString m_applicationName;
    WString m_saveFolder;
    WString m_localDataFolder;
};

// Moves the source over the target; both must lie in the same folder
// (compared with case). False when the source file is missing.
bool ReplaceFileInFolder(const WString& target, const WString& source);
// True when the path is no file afterwards (folders are left alone and give false).
bool DeleteFileIfExists(const WString& path);
// Writes the bytes to target + ".tmp", flushes it to the disk and moves it
// over the target. On failure no ".tmp" remains and the target is unchanged.
bool WriteFileReplacing(const WString& target, const uint8_t* data, uint32_t size);

// The moments of a replacing write at which a crash leaves a different disk:
// the ".tmp" written but not flushed, flushed and closed but not yet moved,
// moved over the target. A test-only driver stops the process at each.
enum class ReplaceStep { Written, Flushed, Renamed };
using ReplaceStepHook = void (*)(ReplaceStep step);
void SetReplaceStepHook(ReplaceStepHook hook);

} // namespace TolvEngine

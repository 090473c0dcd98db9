/*
 * Finds the save and local-data folders on demand, keeps each path once known, and replaces files
 * so that the old content stays in place until the new content is complete. The class holds only
 * the cached paths; the free functions share nothing but one process-wide step hook.
 * WriteFileReplacing drives the others: it fills and syncs a sibling file, has ReplaceFileInFolder
 * rename it over the target, and calls DeleteFileIfExists to clear up after a failure.
 */
#include "engine/core/files/StorageRoot.h"

#include "engine/core/EngineManager.h"
#include "engine/core/Log.h"
#include "engine/core/PathUtil.h"
#include "engine/core/files/SystemFileSource.h"
#include "engine/core/files/UserFolders.h"
#include "platform/FileSystem.h"

namespace TolvEngine {

StorageRoot::StorageRoot(WString applicationName) : m_applicationName(std::move(applicationName)) {}

namespace {
WString NameOrEngine(const WString& name) {
    if (!name.empty()) return name;
    const EngineManager* engine = EngineManager::GetInstance();
    return engine ? engine->GetApplicationName() : WString();
}
} // namespace

bool StorageRoot::EnsureFolder(bool create) {
    // A failed lookup leaves the member empty, so a call without the flag that finds nothing can
    // be followed by one that creates the folder. A path once stored is returned without looking
    // at the disk again.
    if (m_saveFolder.empty()) m_saveFolder = TolvEngine::GetSaveFolder(create, NameOrEngine(m_applicationName));
    return !m_saveFolder.empty();
}

bool StorageRoot::EnsureLocalDataFolder(bool create) {
    if (m_localDataFolder.empty())
        m_localDataFolder = TolvEngine::GetLocalDataFolder(create, NameOrEngine(m_applicationName));
    return !m_localDataFolder.empty();
}

void StorageRoot::DeleteLocalDataFile(const WString& fileName) {
    if (!IsPlainRelativePath(fileName)) return;
    if (EnsureFolder(false) && EnsureLocalDataFolder(false)) DeleteFileIfExists(m_localDataFolder + fileName);
}

bool ReplaceFileInFolder(const WString& target, const WString& source) {
    if (GetFolderPart(target) != GetFolderPart(source)) return false;
    if (!IsExistingFile(source)) return false;
    return platform::RenameFile(ToSystemPath(source), ToSystemPath(target));
}

bool DeleteFileIfExists(const WString& path) {
    const std::string system = ToSystemPath(path);
    switch (platform::GetFileKind(system)) {
    case platform::FileKind::kNone:
        return true;
    case platform::FileKind::kFile:
        return platform::DeleteFile(system);
    default:
        return false;
    }
}

namespace {
ReplaceStepHook g_replaceStepHook = nullptr;

void ReachedStep(ReplaceStep step) {
    if (g_replaceStepHook) g_replaceStepHook(step);
}
} // namespace

void SetReplaceStepHook(ReplaceStepHook hook) { g_replaceStepHook = hook; }

bool WriteFileReplacing(const WString& target, const uint8_t* data, uint32_t size) {
    if (target.empty() || (!data && size)) return false;
    const WString temporary = target + u".tmp";
    bool written = false;
    {
        // The source is released at the end of this block, so the temporary file is closed before
        // it is renamed or deleted below.
        CountedRef<SystemFileSource> file(new SystemFileSource(temporary, true));
        if (!file->IsOpen()) {
            Log(kLogFs, "%ls: cannot be created", temporary.c_str());
            return false;
        }
        uint32_t done = 0;
        // Size 0 skips the call, as data may then be null, and done still equals size, so an empty
        // file counts as written.
        written = (size == 0 || file->Write(0, data, size, &done)) && done == size;
        if (written) ReachedStep(ReplaceStep::Written);
        // A failed flush counts as a failed write, so bytes not known to be on the disk never
        // replace the target.
        written = written && file->Sync();
    }
    if (!written) {
        Log(kLogFs, "%ls: write failed", temporary.c_str());
        DeleteFileIfExists(temporary);
        return false;
    }
    ReachedStep(ReplaceStep::Flushed);
    if (!ReplaceFileInFolder(target, temporary)) {
        Log(kLogFs, "%ls: cannot be replaced", target.c_str());
        DeleteFileIfExists(temporary);
        return false;
    }
    ReachedStep(ReplaceStep::Renamed);
    return true;
}

} // namespace TolvEngine

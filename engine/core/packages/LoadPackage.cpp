// Adding a data package: its archive and loose folder become file sources
// once, then its definition libraries are read with lookups restricted to it.
#include "engine/core/EngineManager.h"

#include "engine/core/Log.h"
#include "engine/core/files/FSCompressedSource.h"
#include "engine/core/files/FSLooseFiles.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/packages/UserInterfaceLink.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/audio/Audio.h"
#include "engine/scene/definitions/DefinitionLibrary.h"

namespace TolvEngine {

namespace {
const WString kLibrariesFile = u"libraries.xml";
const WString kLibrariesMetaFile = u"libraries_meta.xml";
// The one package that also brings the sound definitions.
const WString kAudioPackageFolder = u"input";

// Dropped first, so that loading a package again reads its files again.
XmlNode* Reread(XmlDocumentCache& cache, const WString& name) {
    cache.Remove(name);
    return cache.Get(name);
}
} // namespace

bool EngineManager::LoadPackage(const WString& group, const WString& folder, bool checkReferences, bool sourcesOnly) {
    FileManager* files = m_fileManager.get();
    if (!files || !m_xmlCache) return false;
    files->ClearGroup();
    if (!files->HasGroup(group)) {
        // A source that cannot be opened is dropped by the file manager.
        files->AddSource(std::make_unique<FSCompressedSource>(FileManager::MapPackageName(group), group));
        files->AddSource(std::make_unique<FSLooseFiles>(folder + u"\\", group));
    }
    if (sourcesOnly) return true;

    bool result = false;
    // Without a source of its own the package must not read another's files.
    if (!files->SelectGroup(group)) {
        Log(kLogLibrary, "package %ls: neither %ls nor %ls\\ can be opened", group.c_str(),
            FileManager::MapPackageName(group).c_str(), folder.c_str());
        files->ClearGroup();
        return false;
    }
    if (folder == kAudioPackageFolder && m_audio) m_audio->LoadConfig();

    if (XmlNode* libraries = Reread(*m_xmlCache, kLibrariesFile)) {
        // Optional: asked for only when the package has it.
        m_xmlCache->Remove(kLibrariesMetaFile);
        XmlNode* meta = files->FileExists(kLibrariesMetaFile) ? m_xmlCache->Get(kLibrariesMetaFile) : nullptr;
        DefinitionLibrary* library = m_uiLink ? m_uiLink->GetDefinitionLibrary() : nullptr;
        result = library && library->LoadLibraries(libraries, meta, checkReferences);
        if (!result) Log(kLogLibrary, "package %ls: its definition libraries did not load", group.c_str());
    } else {
        Log(kLogLibrary, "package %ls: %ls not found", group.c_str(), kLibrariesFile.c_str());
    }
    files->ClearGroup();
    return result;
}

} // namespace TolvEngine

#pragma once
// Every definition of the run by name. A name keeps all the definitions added
// under it in order; the last one counts, earlier ones keep their index so
// that instances built from them still find them.
#include "engine/scene/timeline/MovieTimeline.h"
#include "engine/core/WString.h"
#include "engine/scene/definitions/Definition_Base.h"
#include "engine/scene/instances/InstanceRegistry.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace TolvEngine {

class XmlNode;

// Caps on what one package may make the library read.
constexpr size_t kMaxLibraryFiles = 1024;
constexpr size_t kMaxDefinitionsPerFile = 65536;

class DefinitionLibrary : public IInstanceDefinitions, public IMovieTimelineSource {
public:
    // The library is where movies find their timelines while it exists.
    DefinitionLibrary();
    virtual ~DefinitionLibrary();
    MovieTimeline* FindTimeline(const WString& definitionName, int32_t definitionIndex) override;
    DefinitionLibrary(const DefinitionLibrary&) = delete;
    DefinitionLibrary& operator=(const DefinitionLibrary&) = delete;

    // Index -1: the last of the name; null for an empty or unknown name or an
    // index past the end.
    Definition_Base* Find(const WString& name, int32_t index) const;
    // True when every definition of the file was read; otherwise nothing of it stays.
    bool LoadLibraryFile(const XmlNode& root);
    // The library files listed by a package's "libraries.xml" root, then its
    // meta root's nuggets. False when a file fails (earlier files stay) or the
    // reference check does.
    bool LoadLibraries(const XmlNode* librariesRoot, const XmlNode* metaRoot, bool checkReferences);
    // Every library record of the last movie definition of every name names a held definition.
    bool CheckReferences() const;
    bool AddImageDefinition(const WString& name, const WString& imageFile);
    void Remove(const WString& name);

    size_t GetNameCount() const { return m_definitions.size(); }
    size_t GetDefinitionCount(const WString& name) const;

    // IInstanceDefinitions.
    Instance_Base* CreateInstance(const WString& definitionName, const WString& instanceName,
                                  RInstanceClass* instanceClass) override;
    SoundHandle PlayNuggetSound(const WString& definitionName, int32_t definitionIndex,
                                const WString& eventName) override;
    Definition_Base* FindDefinition(const WString& definitionName, int32_t definitionIndex) override {
        return Find(definitionName, definitionIndex);
    }

private:
    void Append(std::unique_ptr<Definition_Base> definition);
    void ReadMeta(const XmlNode& metaRoot);
    // Drops each record through which a movie would place itself (directly
    // or through others), with one log line naming the movies.
    void BreakCycles();

    std::map<WString, std::vector<std::unique_ptr<Definition_Base>>> m_definitions;
};

} // namespace TolvEngine

/*
 * Keeps definitions by name and fills itself from package XML: LoadLibraries passes each listed
 * file to LoadLibraryFile, which builds the file's definitions aside, appends them and then breaks
 * placement cycles. Instances, timelines and nugget sounds are looked up through Find, where -1
 * selects the newest definition of a name and a fixed index an older one. References are checked
 * after the files are in, so files may refer to each other in any order. Meta nuggets come last
 * because they attach only to definitions already held.
 */
#include "engine/scene/definitions/DefinitionLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/definitions/Definition_Image.h"
#include "engine/scene/definitions/Definition_Movie.h"

namespace TolvEngine {

DefinitionLibrary::DefinitionLibrary() { SetMovieTimelineSource(this); }

// Clears the source only while it is still this library, so one set later by another object stays
// in place.
DefinitionLibrary::~DefinitionLibrary() {
    if (GetMovieTimelineSource() == this) SetMovieTimelineSource(nullptr);
}

// The cast gives null for an image definition as well as for an unknown name.
MovieTimeline* DefinitionLibrary::FindTimeline(const WString& definitionName, int32_t definitionIndex) {
    return dynamic_cast<Definition_Movie*>(Find(definitionName, definitionIndex));
}

Definition_Base* DefinitionLibrary::Find(const WString& name, int32_t index) const {
    if (name.empty()) return nullptr;
    auto it = m_definitions.find(name);
    if (it == m_definitions.end() || it->second.empty()) return nullptr;
    const auto& list = it->second;
    // With three definitions under a name, -1 and 2 give the last, 0 the oldest, and 3 or -2 null.
    if (index == -1) return list.back().get();
    if (index < 0 || size_t(index) >= list.size()) return nullptr;
    return list[size_t(index)].get();
}

size_t DefinitionLibrary::GetDefinitionCount(const WString& name) const {
    auto it = m_definitions.find(name);
    return it == m_definitions.end() ? 0 : it->second.size();
}

// The index is the position in the list, which Find relies on: the first definition of a name gets
// 0, the next 1. Adding only at the end keeps the indices already given to instances correct.
void DefinitionLibrary::Append(std::unique_ptr<Definition_Base> definition) {
    auto& list = m_definitions[definition->GetName()];
    definition->SetIndex(int32_t(list.size()));
    definition->SetLibrary(this);
    list.push_back(std::move(definition));
}

bool DefinitionLibrary::LoadLibraryFile(const XmlNode& root) {
    // Definitions wait here until the whole file has been read, so an early return destroys them
    // and leaves m_definitions untouched.
    std::map<WString, std::unique_ptr<Definition_Base>> built;
    size_t count = 0;
    for (XmlNode* element : root.GetChildren()) {
        if (element->GetName() != u"Definition") continue;
        if (++count > kMaxDefinitionsPerFile) {
            Log(kLogLibrary, "%ls: more than %u definitions", root.GetFileName().c_str(),
                unsigned(kMaxDefinitionsPerFile));
            return false;
        }
        std::unique_ptr<Definition_Base> definition(CreateDefinitionFromXml(*element, this));
        if (!definition) {
            const WString* name = element->FindAttribute(u"name");
            Log(kLogLibrary, "%ls: definition \"%ls\" cannot be read", root.GetFileName().c_str(),
                name ? name->c_str() : u"");
            return false;
        }
        // A later element of the same name replaces the earlier one.
        WString name = definition->GetName();
        built[name] = std::move(definition);
    }
    for (auto& [name, definition] : built) Append(std::move(definition));
    // The search covers the whole library, because a new last definition of a name can close a
    // cycle through movies from earlier files.
    BreakCycles();
    return true;
}

void DefinitionLibrary::BreakCycles() {
    // Depth-first over the last movie of every name, without recursion.
    enum Mark { kOnPath = 1, kDone = 2 };
    // No mark means not visited, kOnPath on the current path, kDone that its records have been
    // followed. A kDone movie is not entered again, so one placed by many others is walked once.
    std::map<const Definition_Movie*, int> marks;
    struct Step {
        Definition_Movie* movie;
        size_t next;
    };
    for (const auto& [rootName, list] : m_definitions) {
        auto* root = list.empty() ? nullptr : dynamic_cast<Definition_Movie*>(list.back().get());
        if (!root || marks.count(root)) continue;
        std::vector<Step> path{{root, 0}};
        marks[root] = kOnPath;
        while (!path.empty()) {
            Step& step = path.back();
            const auto& records = step.movie->GetRecords();
            if (step.next >= records.size()) {
                marks[step.movie] = kDone;
                path.pop_back();
                continue;
            }
            // Advanced before the push below, which may move the path's elements and leave step
            // dangling.
            const size_t index = step.next++;
            const MovieChildRecord& record = *records[index];
            if (record.kind != kMovieRecordLibrary) continue;
            auto* child = dynamic_cast<Definition_Movie*>(Find(record.source, -1));
            // A missing definition may still come from a later file; CheckReferences is what
            // reports it.
            if (!child) continue;
            auto mark = marks.find(child);
            if (mark == marks.end()) {
                marks[child] = kOnPath;
                path.push_back({child, 0});
            } else if (mark->second == kOnPath) {
                // The chain starts at the repeated movie, not at the root of the path. When A
                // places B and B places A, the walk from A logs "A" > "B" > "A" and drops the
                // record held by B.
                WString chain;
                bool inCycle = false;
                for (const Step& s : path) {
                    inCycle = inCycle || s.movie == child;
                    if (inCycle) chain += u"\"" + s.movie->GetName() + u"\" > ";
                }
                chain += u"\"" + child->GetName() + u"\"";
                Log(kLogLibrary, "definitions contain themselves (%ls): the record \"%ls\" of \"%ls\" is dropped",
                    chain.c_str(), record.instanceName.c_str(), step.movie->GetName().c_str());
                step.movie->DropRecord(index);
            }
        }
    }
}

bool DefinitionLibrary::LoadLibraries(const XmlNode* librariesRoot, const XmlNode* metaRoot, bool checkReferences) {
    if (librariesRoot) {
        XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
        size_t files = 0;
        for (XmlNode* library : librariesRoot->GetChildren()) {
            if (library->GetName() != u"library") continue;
            if (++files > kMaxLibraryFiles) {
                Log(kLogLibrary, "%ls: more than %u library files", librariesRoot->GetFileName().c_str(),
                    unsigned(kMaxLibraryFiles));
                return false;
            }
            const WString* file = library->FindAttribute(u"file");
            if (!file) {
                Log(kLogLibrary, "%ls: a library without \"file\"", librariesRoot->GetFileName().c_str());
                return false;
            }
            XmlNode* root = nullptr;
            if (cache) {
                // Any cached copy is dropped first, so that Get does not hand back a document from
                // an earlier load. Without a cache, root stays null and the load fails.
                cache->Remove(*file);
                root = cache->Get(*file);
            }
            if (!root) {
                Log(kLogLibrary, "library file %ls cannot be loaded", file->c_str());
                return false;
            }
            if (!LoadLibraryFile(*root)) return false;
        }
    }
    // A failed check returns before the nuggets are read, but the definitions already appended
    // stay.
    if (checkReferences && !CheckReferences()) return false;
    if (metaRoot) ReadMeta(*metaRoot);
    return true;
}

void DefinitionLibrary::ReadMeta(const XmlNode& metaRoot) {
    for (XmlNode* entry : metaRoot.GetChildren()) {
        if (entry->GetName() != u"Definition") continue;
        const WString* name = entry->FindAttribute(u"name");
        // Nuggets go to the last definition of the name; an entry for a name not held is skipped
        // without failing the load.
        Definition_Base* definition = name ? Find(*name, -1) : nullptr;
        if (!definition) continue;
        if (XmlNode* nuggets = entry->FindChild(u"Nuggets")) definition->AddNuggets(*nuggets, WString());
        for (XmlNode* instance : entry->GetChildren()) {
            if (instance->GetName() != u"Instance") continue;
            const WString* instanceName = instance->FindAttribute(u"name");
            XmlNode* nuggets = instance->FindChild(u"Nuggets");
            // An empty name would mean the definition's own list.
            if (instanceName && !instanceName->empty() && nuggets) definition->AddNuggets(*nuggets, *instanceName);
        }
    }
}

bool DefinitionLibrary::CheckReferences() const {
    for (const auto& [name, list] : m_definitions) {
        if (list.empty()) continue;
        // Earlier definitions are not checked, since CreateInstance builds from the last one only.
        const auto* movie = dynamic_cast<const Definition_Movie*>(list.back().get());
        if (!movie) continue;
        for (const auto& record : movie->GetRecords()) {
            if (record->kind == kMovieRecordLibrary && !Find(record->source, -1)) {
                Log(kLogLibrary, "definition \"%ls\" places the missing definition \"%ls\"", name.c_str(),
                    record->source.c_str());
                return false;
            }
        }
    }
    return true;
}

// A name already held is not overwritten: the image becomes its last definition and the earlier
// ones keep their index. No cycle search is needed, as an image places no other definitions.
bool DefinitionLibrary::AddImageDefinition(const WString& name, const WString& imageFile) {
    if (name.empty()) return false;
    auto image = std::make_unique<Definition_Image>();
    image->SetName(name);
    image->SetImageFile(imageFile);
    Append(std::move(image));
    return true;
}

// Destroys all definitions of the name, so pointers obtained from Find die with them, and a later
// Append under the name starts again at index 0.
void DefinitionLibrary::Remove(const WString& name) {
    if (name.empty()) return;
    m_definitions.erase(name);
}

Instance_Base* DefinitionLibrary::CreateInstance(const WString& definitionName, const WString& instanceName,
                                                 RInstanceClass* instanceClass) {
    Definition_Base* definition = Find(definitionName, -1);
    return definition ? definition->CreateInstance(instanceName, instanceClass) : nullptr;
}

// The index lets an instance built from an earlier definition play that definition's sounds after
// the name has been added again.
SoundHandle DefinitionLibrary::PlayNuggetSound(const WString& definitionName, int32_t definitionIndex,
                                               const WString& eventName) {
    Definition_Base* definition = Find(definitionName, definitionIndex);
    return definition ? PlayNuggetListSound(definition->GetNuggets(), eventName) : SoundHandle();
}

} // namespace TolvEngine

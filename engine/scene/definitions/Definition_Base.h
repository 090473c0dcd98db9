#pragma once
// A named recipe for scene instances, read from a package library file or
// added at run time, and kept by the DefinitionLibrary.
#include "engine/core/WString.h"
#include "engine/scene/definitions/NuggetList.h"

#include <cstdint>

namespace TolvEngine {

class DefinitionLibrary;
class Instance_Base;
class RInstanceClass;
class XmlNode;

enum DefinitionKind : int32_t {
    kDefinitionImage = 0,
    kDefinitionMovie = 1,
};

class Definition_Base {
public:
    Definition_Base() = default;
    Definition_Base(const Definition_Base&) = delete;
    Definition_Base& operator=(const Definition_Base&) = delete;

    // A new, initialised instance, or null. instanceClass may be null.
    virtual Instance_Base* CreateInstance(const WString& instanceName, RInstanceClass* instanceClass) = 0;
    // An empty instance name: the nuggets are the definition's own.
    virtual void AddNuggets(const XmlNode& nuggets, const WString& instanceName);
    virtual void ClearNuggets();
    virtual ~Definition_Base() = default;
    virtual bool Read(const XmlNode& element) = 0;

    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    const WString& GetName() const { return m_name; }
    void SetName(WString name) { m_name = std::move(name); }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    DefinitionLibrary* GetLibrary() const { return m_library; }
    void SetLibrary(DefinitionLibrary* library) { m_library = library; }
    NuggetList& GetNuggets() { return m_nuggets; }
    const NuggetList& GetNuggets() const { return m_nuggets; }

protected:
    int32_t m_kind = kDefinitionImage;
    WString m_name;
    int32_t m_index = 0;
    DefinitionLibrary* m_library = nullptr;
    NuggetList m_nuggets;
};

// The definition of one "Definition" element ("type" "movie" or "image",
// ignoring case, and "name" required), read; null when anything fails.
Definition_Base* CreateDefinitionFromXml(const XmlNode& element, DefinitionLibrary* library);

} // namespace TolvEngine

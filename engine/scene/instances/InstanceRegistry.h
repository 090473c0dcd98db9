#pragma once
// The services the scene tree needs from its owner (the user interface): the
// instance table that gives every instance its handle, the default class of
// empty children, the mouse position, the global-handler and bookmark lists,
// and the seams to the definition library and the canvas maker.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/render/audio/SoundHandle.h"
#include "engine/scene/HandleTable.h"
#include "engine/scene/InstanceHandle.h"

#include <functional>
#include <memory>
#include <vector>

namespace TolvEngine {

class Definition_Base;
class Instance_Base;
class IEventListener;
class IInstanceCanvas;
class RInstanceClass;

// The definition library as the tree sees it.
class IInstanceDefinitions {
public:
    // The instance built by the last definition of that name, or null (no such
    // definition, or it cannot build).
    virtual Instance_Base* CreateInstance(const WString& definitionName, const WString& instanceName,
                                          RInstanceClass* instanceClass) = 0;
    // Plays the sound of the definition's first sound-effect nugget for the
    // event (names compared ignoring case); the empty handle when there is none.
    virtual SoundHandle PlayNuggetSound(const WString& definitionName, int32_t definitionIndex,
                                        const WString& eventName) = 0;
    // The definition an instance was built from (index -1: the last of the
    // name), or null.
    virtual Definition_Base* FindDefinition(const WString& definitionName, int32_t definitionIndex) {
        (void)definitionName;
        (void)definitionIndex;
        return nullptr;
    }

protected:
    ~IInstanceDefinitions() = default;
};

class InstanceRegistry : public Singleton<InstanceRegistry> {
public:
    InstanceRegistry();
    virtual ~InstanceRegistry();

    // Enters the instance in the table and gives it its own handle (and a
    // movie its movie handle).
    InstanceHandle RegisterInstance(Instance_Base* instance);
    void UnregisterInstance(const InstanceHandle& handle);
    HandleTable& GetTable() { return m_table; }
    uint32_t GetRegisteredCount() const { return m_registered; }

    // The class of children made without definition or class ("Instance_Movie").
    RInstanceClass* GetDefaultInstanceClass() const { return m_defaultClass; }
    void SetDefaultInstanceClass(RInstanceClass* c) { m_defaultClass = c; }

    // The class of particle-effect children: the one named "Instance_Effect" unless set.
    RInstanceClass* GetEffectInstanceClass() const;
    void SetEffectInstanceClass(RInstanceClass* c) { m_effectClass = c; }

    IInstanceDefinitions* GetDefinitions() const { return m_definitions; }
    void SetDefinitions(IInstanceDefinitions* definitions) { m_definitions = definitions; }

    // Null: instances have no canvas.
    using CanvasFactory = std::function<std::unique_ptr<IInstanceCanvas>()>;
    void SetCanvasFactory(CanvasFactory factory) { m_canvasFactory = std::move(factory); }
    std::unique_ptr<IInstanceCanvas> MakeCanvas() const;

    // The pointer in logical-screen coordinates.
    int32_t GetMouseX() const { return m_mouseX; }
    int32_t GetMouseY() const { return m_mouseY; }
    void SetMousePosition(int32_t x, int32_t y) {
        m_mouseX = x;
        m_mouseY = y;
    }

    // Movies that receive key and character events.
    void AddGlobalHandler(const InstanceHandle& movie);
    // The dispatcher drops stale handles where it meets them (its first occurrence).
    void RemoveGlobalHandler(const InstanceHandle& movie);
    const std::vector<InstanceHandle>& GetGlobalHandlers() const { return m_globalHandlers; }
    void SetBookmarked(const InstanceHandle& handle, bool on);
    const std::vector<InstanceHandle>& GetBookmarks() const { return m_bookmarks; }

    // Raw listeners see every input event before the instances, in registration order.
    void AddEventListener(IEventListener* listener);
    // Removes every entry equal to it.
    void RemoveEventListener(IEventListener* listener);
    const std::vector<IEventListener*>& GetEventListeners() const { return m_listeners; }

    // Console output of instance commands (default: the log).
    using PrintFunction = std::function<void(const WString&)>;
    void SetPrinter(PrintFunction print) { m_print = std::move(print); }
    void Print(const WString& line) const;

private:
    HandleTable m_table;
    uint32_t m_registered = 0;
    RInstanceClass* m_defaultClass = nullptr;
    RInstanceClass* m_effectClass = nullptr;
    IInstanceDefinitions* m_definitions = nullptr;
    CanvasFactory m_canvasFactory;
    int32_t m_mouseX = 0, m_mouseY = 0;
    std::vector<InstanceHandle> m_globalHandlers;
    std::vector<InstanceHandle> m_bookmarks;
    std::vector<IEventListener*> m_listeners;
    PrintFunction m_print;
};

} // namespace TolvEngine

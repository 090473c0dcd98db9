#pragma once
// Creates, stacks, updates and deletes screens. Every screen lives under one
// empty movie "_dialogs" below the UI root, which comes to the front of the
// root whenever a screen opens. Open screens are kept in opening order (the
// last opened modal one is on top); closed ones wait in the closing list
// and are deleted by the next update. Scripts reach it as "g_ScreenMgr2".
#include "engine/core/Singleton.h"
#include "engine/core/console/IConsoleHandler.h"
#include "engine/core/script/LuaBaseSubclass.h"
#include "engine/core/script/LuaClass.h"
#include "engine/scene/IInstanceEventHandler.h"

#include <string>
#include <vector>

namespace TolvEngine {

class Instance_Movie;
class Screen;

class _ScreenMgr : public Singleton<_ScreenMgr>, public IInstanceEventHandler, public IConsoleHandler, public LuaSubclass {
    TOLV_DECLARE_RCLASS(_ScreenMgr)
    TOLV_DECLARE_LUA_CLASS(_ScreenMgr)

public:
    // Creates "_dialogs" under the UI root.
    explicit _ScreenMgr(Instance_Movie* uiRoot);
    ~_ScreenMgr() override;

    // The existing direct child of "_dialogs" of that name (an empty name is
    // the definition's), or a new one, opened when asked and it is a screen.
    InstanceHandle GetOrCreateScreen(const WString& definition, const WString& name, bool open, bool modal);
    InstanceHandle GetOrCreateScreenOfClass(const WString& definition, const char* className, const WString& name,
                                            bool open, bool modal);
    // Once per frame after the game's update.
    void Update();

    Screen* GetTopModalScreen();
    Screen* FindOpenScreen(const WString& name);
    bool IsScreenOpen(const WString& name);
    void CloseModalScreens();
    void AddOpenScreen(Screen* screen);
    void OnScreenClosed(Screen* screen);
    // Deletes an open screen at once, without closing it.
    void RemoveScreen(Screen* screen);
    void BroadcastMessage(const std::string& utf8Message);
    void BroadcastMessage2(const WString& message, const WString& argument);

    const InstanceHandle& GetDialogs() const { return m_dialogs; }
    // The screens still alive, in list order.
    std::vector<Screen*> GetOpenScreens();
    std::vector<Screen*> GetClosingScreens();

    // IInstanceEventHandler (of "_dialogs").
    void OnLoad(InstanceHandle handle) override;
    // IConsoleHandler: no commands of its own.
    void OnConsoleCommand(const std::vector<WString>&, const InstanceHandle&) override {}

    static void RegisterLuaMethods(std::vector<LuaMethod>& methods);

private:
    // The screen's handle goes with the pointer: a screen deleted by someone
    // else is never touched again.
    struct Entry {
        Screen* screen;
        InstanceHandle handle;
        bool IsAlive() const { return handle.IsValid(); }
    };
    using EntryList = std::vector<Entry>;
    static Entry MakeEntry(Screen* screen);
    static EntryList::iterator FindEntry(EntryList& list, const Screen* screen);
    static void DropStale(EntryList& list);
    static std::vector<Screen*> Alive(const EntryList& list);

    InstanceHandle m_dialogs;
    EntryList m_openScreens;
    EntryList m_closingScreens;
};

} // namespace TolvEngine

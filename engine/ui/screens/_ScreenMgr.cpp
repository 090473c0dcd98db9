/*
 * Owns the life of the screens under the "_dialogs" movie. The constructor creates that movie, but
 * creating or listing screens works only once OnLoad has stored its handle. An opened screen adds
 * itself to the open list, moves to the closing list when its state machine reaches Closed, and is
 * deleted by a later pass of Update. Entries pair the screen pointer with its handle, and the
 * handle decides whether the pointer may still be used. Loops that call into screens run over
 * copies, because those calls can change the lists.
 */
#include "engine/ui/screens/_ScreenMgr.h"

#include "engine/core/resources/ResourceManager.h"
#include "engine/scene/instances/InstanceLuaArgs.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/screens/Screen.h"

#include <algorithm>

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(_ScreenMgr, "_ScreenMgr", LuaSubclass, nullptr, u"ScreenMgr")

namespace {

// Argument 1 is the manager itself, 2 to 5 are definition, name, open and modal. The four results
// are added up, so a call with any of them unreadable creates nothing. The script gets no value
// back in either case.
int CreateScreen(lua_State* L) {
    lua::Self<_ScreenMgr> self(L);
    WString definition, name;
    bool open = false, modal = false;
    if (!self || lua::GetWString(L, definition, 2) + lua::GetWString(L, name, 3) + lua::GetBool(L, open, 4) +
                         lua::GetBool(L, modal, 5) != 4)
        return 0;
    self->GetOrCreateScreen(definition, name, open, modal);
    return 0;
}

} // namespace

const LuaClassSpec& _ScreenMgr::GetLuaClassSpec() {
    static const LuaClassSpec desc = [] {
        LuaClassSpec s{"_ScreenMgr", {&LuaSubclass::GetLuaClassName}, {}, nullptr};
        RegisterLuaMethods(s.methods);
        return s;
    }();
    return desc;
}

void _ScreenMgr::RegisterLuaMethods(std::vector<LuaMethod>& methods) { methods.push_back({"CreateScreen", &CreateScreen}); }

// m_dialogs is not set here but in OnLoad, which is why the handler is attached to the new movie.
_ScreenMgr::_ScreenMgr(Instance_Movie* uiRoot) {
    const InstanceHandle dialogs = uiRoot ? uiRoot->CreateEmptyInstance(u"_dialogs") : InstanceHandle();
    if (Instance_Movie* movie = dialogs.GetMovie<Instance_Movie>()) movie->SetEventHandler(this);
}

_ScreenMgr::~_ScreenMgr() {
    // The tree and its handle table normally go first (then the handle must
    // not be read); when they do not, "_dialogs" must not keep us as handler.
    InstanceRegistry* registry = InstanceRegistry::GetInstance();
    if (!registry || &registry->GetTable() != m_dialogs.GetTable()) return;
    // The handler is cleared only if it is still this manager; one set by somebody else since then
    // stays.
    if (Instance_Movie* movie = m_dialogs.GetMovie<Instance_Movie>())
        if (movie->GetEventHandler() == this) movie->SetEventHandler(nullptr);
}

void _ScreenMgr::OnLoad(InstanceHandle handle) {
    Instance_Movie* movie = handle.GetMovie<Instance_Movie>();
    // Loads of other movies are ignored, so the name given in the constructor and this one must
    // stay the same.
    if (!movie || movie->GetName() != u"_dialogs") return;
    PushToLua(nullptr);
    lua_State* L = GetEngineLuaState();
    // Scripts reach the manager through this global; lua_setglobal also pops the table, which
    // keeps the Lua stack balanced.
    if (L && PushTable()) lua_setglobal(L, "g_ScreenMgr2");
    m_dialogs = handle;
    movie->SetVisible(true);
    // Scripts may give "_dialogs" key callbacks.
    if (InstanceRegistry* registry = InstanceRegistry::GetInstance()) registry->AddGlobalHandler(handle);
}

// --- Lists -----------------------------------------------------------------

_ScreenMgr::Entry _ScreenMgr::MakeEntry(Screen* screen) { return {screen, screen->GetMovieHandle()}; }

// The pointer alone does not identify a screen, since a new one may be allocated at the address of
// a deleted one; the entry's handle must be valid too.
_ScreenMgr::EntryList::iterator _ScreenMgr::FindEntry(EntryList& list, const Screen* screen) {
    return std::find_if(list.begin(), list.end(), [screen](const Entry& e) { return e.screen == screen && e.IsAlive(); });
}

void _ScreenMgr::DropStale(EntryList& list) {
    std::erase_if(list, [](const Entry& e) { return !e.IsAlive(); });
}

// Returns a fresh vector in list order, so callers can loop over it while screens are added to or
// erased from the list itself.
std::vector<Screen*> _ScreenMgr::Alive(const EntryList& list) {
    std::vector<Screen*> screens;
    for (const Entry& e : list)
        if (e.IsAlive()) screens.push_back(e.screen);
    return screens;
}

std::vector<Screen*> _ScreenMgr::GetOpenScreens() { return Alive(m_openScreens); }

std::vector<Screen*> _ScreenMgr::GetClosingScreens() { return Alive(m_closingScreens); }

// --- Creating screens ------------------------------------------------------

InstanceHandle _ScreenMgr::GetOrCreateScreen(const WString& definition, const WString& name, bool open, bool modal) {
    return GetOrCreateScreenOfClass(definition, nullptr, name, open, modal);
}

// Names are unique among the children created here: if one with the wanted name exists, it is
// returned as it is, and definition, class, open and modal have no effect. An empty name falls
// back to the definition, so asking twice for the same definition without a name yields one
// screen.
InstanceHandle _ScreenMgr::GetOrCreateScreenOfClass(const WString& definition, const char* className,
                                                    const WString& name, bool open, bool modal) {
    Instance_Movie* dialogs = m_dialogs.GetMovie<Instance_Movie>();
    if (!dialogs) return InstanceHandle();
    const WString screenName = name.empty() ? definition : name;
    for (Instance_Base* child : dialogs->Children())
        if (child->GetName() == screenName) return child->GetHandle().AsMovie();
    const InstanceHandle handle = className && *className
                                      ? dialogs->CreateInstanceOfClass(definition, screenName, className)
                                      : dialogs->CreateInstance(definition, screenName);
    // An instance that is not a Screen is still created and returned, just not opened.
    if (open)
        if (Screen* screen = handle.GetMovie<Screen>()) screen->Open(modal);
    return handle.AsMovie();
}

// --- Frame update ----------------------------------------------------------

void _ScreenMgr::Update() {
    // A copy: updates and deletions may reach back into the lists.
    const EntryList closing = std::move(m_closingScreens);
    // Emptied explicitly, so that whatever is in the member list after the loop was added during
    // it.
    m_closingScreens.clear();
    EntryList kept;
    for (const Entry& e : closing) {
        if (e.IsAlive()) {
            const StateMachine& machine = e.screen->GetStateMachine();
            // The requested state counts as well, so a screen that has asked for Closing but not
            // entered it is updated rather than deleted.
            if (machine.GetState() == kScreenClosing || machine.GetRequestedState() == kScreenClosing) {
                e.screen->Update();
                kept.push_back(e);
                continue;
            }
            e.screen->Delete(true);
            if (ResourceManager* resources = ResourceManager::GetInstance()) resources->PurgeUnused();
        }
    }
    // Screens that closed during these updates were appended meanwhile.
    kept.insert(kept.end(), m_closingScreens.begin(), m_closingScreens.end());
    // Without this merge, either the screens still closing or those added during the loop would be
    // lost from the list and never deleted.
    m_closingScreens = std::move(kept);

    // Open screens come after the deletions. One that reaches Closed here joins the closing list
    // and is deleted on the next Update at the earliest, not in the middle of its own update.
    for (Screen* screen : GetOpenScreens())
        if (screen->IsScreenAlive()) screen->Update();
}

// --- Queries and stacking --------------------------------------------------

Screen* _ScreenMgr::GetTopModalScreen() {
    // Searched from the back, where AddOpenScreen puts the screen opened last. A modal screen that
    // is fading out still counts, because it leaves this list only on reaching Closed.
    for (auto it = m_openScreens.rbegin(); it != m_openScreens.rend(); ++it)
        if (it->IsAlive() && it->screen->IsModal()) return it->screen;
    return nullptr;
}

Screen* _ScreenMgr::FindOpenScreen(const WString& name) {
    for (const Entry& e : m_openScreens)
        if (e.IsAlive() && e.screen->GetName() == name) return e.screen;
    return nullptr;
}

// The second test also covers screens that were created but not opened, and closed ones whose
// movie is not yet deleted.
bool _ScreenMgr::IsScreenOpen(const WString& name) {
    return FindOpenScreen(name) || m_dialogs.GetChildByName(name.c_str()).IsValid();
}

// Close only starts the closing, so the screens are still listed as open when this returns and
// leave during later updates.
void _ScreenMgr::CloseModalScreens() {
    for (Screen* screen : GetOpenScreens()) {
        if (!screen->IsScreenAlive() || !screen->IsModal()) continue;
        if (Screen* found = FindOpenScreen(screen->GetName())) found->Close(false);
    }
}

void _ScreenMgr::AddOpenScreen(Screen* screen) {
    Instance_Movie* dialogs = m_dialogs.GetMovie<Instance_Movie>();
    if (!dialogs || !screen) return;
    // Raises the whole layer, so screens come out above the siblings of "_dialogs".
    dialogs->MoveToFront();
    DropStale(m_openScreens);
    auto it = FindEntry(m_openScreens, screen);
    if (it == m_openScreens.end()) {
        m_openScreens.push_back(MakeEntry(screen));
        return;
    }
    // A screen opened again goes to the end of the list, where GetTopModalScreen looks first, and
    // its movie is raised to match.
    std::iter_swap(it, m_openScreens.end() - 1);
    screen->MoveToFront();
}

void _ScreenMgr::OnScreenClosed(Screen* screen) {
    auto it = FindEntry(m_openScreens, screen);
    if (it == m_openScreens.end()) return;
    // Copied before the erase, which invalidates the iterator. A screen not in the open list was
    // ignored above, so a repeated report cannot queue it twice.
    m_closingScreens.push_back(*it);
    m_openScreens.erase(it);
}

// Deletes at once, without the fade or the closing states. The entry goes first, so the list holds
// no trace of the screen while it is being deleted. A screen already in the closing list is left
// to Update.
void _ScreenMgr::RemoveScreen(Screen* screen) {
    auto it = FindEntry(m_openScreens, screen);
    if (it == m_openScreens.end()) return;
    m_openScreens.erase(it);
    screen->Delete(true);
}

void _ScreenMgr::BroadcastMessage(const std::string& utf8Message) { BroadcastMessage2(Utf8ToWide(utf8Message), WString()); }

void _ScreenMgr::BroadcastMessage2(const WString& message, const WString& argument) {
    // A screen opened by one of these handlers is not in the copy and does not get the current
    // message.
    for (Screen* screen : GetOpenScreens())
        if (screen->IsScreenAlive()) screen->OnScreenMessage(message, argument);
}

} // namespace TolvEngine

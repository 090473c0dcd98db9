/*
 * Mouse moves are mapped to UI coordinates, stored in the registry and followed by a hover pass,
 * which compares the movies now hit with m_hovered and calls leave, enter and move. Button
 * messages run the same pass, change m_buttonDown, tell the raw listeners and then work through
 * the hovered movies; movies left while a button is held wait in m_leftWhileHeld for its release.
 * Keys bypass the hover state and go to the registry's global handlers. Handlers and scripts may
 * destroy instances or start another pass, so the loops use copies or indexes and look handles up
 * again. Init has to run before the root, console or library exist.
 */
#include "engine/ui/input/UserInterface.h"

#include "engine/core/EngineManager.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/console/Console.h"
#include "engine/core/lua/LuaState.h"
#include "engine/render/Matrix3.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/IEventListener.h"
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/effects/Instance_Effect.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "platform/window/WindowSystem.h"

#include <lua.hpp>

#include <algorithm>

namespace TolvEngine {

namespace {

// Bits tested in the flags of a button message; the other bits are not looked at here.
constexpr uintptr_t kFlagControl = 8;
constexpr uintptr_t kFlagShift = 4;
// Script callbacks of the character keys.
constexpr int kFirstNonCharacterKey = 128;
// The system's display count moves by one per call; a count stuck on the wrong
// side must not hang the pointer's move.
constexpr int kMaxCursorCalls = 64;

// Indexed by button number, so the order has to stay left, right, middle in all three tables.
const char* const kDownCallbacks[UserInterface::kButtonCount] = {"OnLeftMouseDown", "OnRightMouseDown",
                                                                 "OnMiddleMouseDown"};
const char* const kUpCallbacks[UserInterface::kButtonCount] = {"OnLeftMouseUp", "OnRightMouseUp",
                                                               "OnMiddleMouseUp"};
// Raised on release for movies that the pointer left while the button was down.
const char* const kUpOutsideCallbacks[UserInterface::kButtonCount] = {
    "OnLeftMouseUpOutside", "OnRightMouseUpOutside", "OnMiddleMouseUpOutside"};

bool Contains(const std::vector<InstanceHandle>& list, const InstanceHandle& h) {
    return std::find(list.begin(), list.end(), h) != list.end();
}

// Takes out one entry at most; a handle that is not in the list changes nothing.
void RemoveFirst(std::vector<InstanceHandle>& list, const InstanceHandle& h) {
    auto it = std::find(list.begin(), list.end(), h);
    if (it != list.end()) list.erase(it);
}

// The movie a live handle names (every hovered entry is a movie).
Instance_Movie* MovieOf(const InstanceHandle& h) { return h.GetMovie<Instance_Movie>(); }
// Null both for a handle whose movie is gone and for a movie without a handler, so callers need a
// single test.
IInstanceEventHandler* HandlerOf(const InstanceHandle& h) {
    Instance_Movie* movie = MovieOf(h);
    return movie ? movie->GetEventHandler() : nullptr;
}

// name(table) when the instance is alive and its table has the function; a
// failing script changes nothing.
void RaiseScript(const InstanceHandle& h, const char* name) {
    if (Instance_Base* instance = h.GetMovie<Instance_Base>()) instance->RaiseEvent(name);
}

// name(table, string) with one byte as the string.
void RaiseScriptWithCharacter(const InstanceHandle& h, const char* name, char character) {
    // PushMethod leaves the function and the instance's table on the stack; with the string that
    // makes the two arguments of the call. The explicit length of 1 lets a zero byte through as a
    // one-character string.
    Instance_Base* instance = h.GetMovie<Instance_Base>();
    if (!instance || !instance->PushMethod(name)) return;
    lua_State* L = instance->GetLuaState();
    lua_pushlstring(L, &character, 1);
    lua::SafeCall(L, 2, 0);
}

// Same stack layout as RaiseScriptWithCharacter, with a number as the second argument.
void RaiseScriptWithNumber(const InstanceHandle& h, const char* name, int value) {
    Instance_Base* instance = h.GetMovie<Instance_Base>();
    if (!instance || !instance->PushMethod(name)) return;
    lua_State* L = instance->GetLuaState();
    lua_pushnumber(L, value);
    lua::SafeCall(L, 2, 0);
}

// Null and classes outside the Instance_Movie family both end in Instance_Movie's own class.
RInstanceClass* MovieClassOrDefault(const RClass* requested) {
    RClass* movieClass = Instance_Movie::GetStaticClass();
    if (requested && requested->IsDerivedFrom(movieClass))
        return RInstanceClass::Cast(const_cast<RClass*>(requested));
    return RInstanceClass::Cast(movieClass);
}

platform::IWindowSystem& Windows() { return platform::GetWindowSystem(); }

} // namespace

// A scale of 0 counts as 1, which avoids the division by zero. Example: screen 500, window corner
// 100, frame corner -8, offset 20 and scale 2 give (500 - 100 - 8 - 20) / 2 = 186.
int32_t MapScreenToUI(int32_t screen, int32_t windowCorner, int32_t frameCorner, int32_t offset, float scale) {
    if (scale == 0.0f) scale = 1.0f;
    return int32_t(float(screen - windowCorner + frameCorner - offset) / scale);
}

UserInterface::UserInterface(EngineManager* application, const RClass* defaultMovieClass)
    : m_application(application), m_defaultClass(MovieClassOrDefault(defaultMovieClass)) {
    // The registry gets the same class that Init uses for the root.
    m_registry.SetDefaultInstanceClass(m_defaultClass);
}

UserInterface::~UserInterface() {
    // The tree first: its instances leave the table, which still exists.
    m_root.reset();
    // The registry holds only a raw pointer to the library, so it is cleared before the library is
    // destroyed.
    m_registry.SetDefinitions(nullptr);
    m_library.reset();
    // The printer captures this and reads m_console, so it is dropped before the console goes.
    m_registry.SetPrinter(nullptr);
    m_console.reset();
}

bool UserInterface::Init() {
    // The configured class may yield no object or one that is not an Instance_Movie. The cast then
    // gives null, the object is deleted and a plain Instance_Movie takes its place, so the code
    // below can rely on m_root.
    RObject* object = m_defaultClass ? m_defaultClass->CreateObject() : nullptr;
    m_root.reset(dynamic_cast<Instance_Movie*>(object));
    if (!m_root) {
        RObject::Delete(object);
        m_root = std::make_unique<Instance_Movie>();
    }
    m_root->Init(u"root");
    // Without a script state the interface still works, only the global is missing. lua_setglobal
    // pops the table that PushTable left on the stack.
    if (lua_State* L = GetEngineLuaState()) {
        PushToLua();
        if (PushTable()) lua_setglobal(L, "g_UserInterface");
    }
    m_rootHandle = m_registry.RegisterInstance(m_root.get());
    // The root is bookmarked from the start, which gives the instance tree overlay's Next Bookmark
    // a target.
    SetHandleListed(m_rootHandle, true);
    m_console = std::make_unique<Console>(this);
    // What instances print for the console (debug prints, "getbounds", "list") goes to its output.
    m_registry.SetPrinter([this](const WString& line) {
        if (m_console) m_console->Print(line);
    });
    m_library = std::make_unique<DefinitionLibrary>();
    // Ownership stays with m_library; the destructor takes this pointer back first.
    m_registry.SetDefinitions(m_library.get());
    return true;
}

// A number outside the array reads as not held instead of indexing past it.
bool UserInterface::IsButtonHeld(int button) const {
    return button >= 0 && button < kButtonCount && m_buttonDown[button];
}

// --- Coordinates -----------------------------------------------------------

void UserInterface::ScreenToUI(int32_t screenX, int32_t screenY, int32_t& uiX, int32_t& uiY) const {
    // Each source that is absent falls back to neutral values: no render manager means scale 1 and
    // offset 0, no window means both rectangles stay zero.
    const RenderManager* render = RenderManager::GetInstance();
    const float scale = render ? render->GetLetterboxScale() : 1.0f;
    const int32_t ox = render ? render->GetLetterboxOffsetX() : 0;
    const int32_t oy = render ? render->GetLetterboxOffsetY() : 0;
    const platform::WindowHandle window = m_application ? m_application->GetWindowHandle() : 0;
    platform::Rect placed{}, frame{};
    if (window) {
        // Example: a window placed at 100 with a frame of 8 has frame.left -8, so screen position
        // 108, the first client column, maps to 0 before the letterbox offset.
        Windows().GetWindowRect(window, placed);
        // The frame around an empty client area: its left and top are the negative frame sizes.
        if (!m_application->IsFullScreen()) Windows().AdjustWindowRect(frame, Windows().GetWindowStyle(window));
    }
    uiX = MapScreenToUI(screenX, placed.left, frame.left, ox, scale);
    uiY = MapScreenToUI(screenY, placed.top, frame.top, oy, scale);
}

// --- Pointer ---------------------------------------------------------------

void UserInterface::OnMouseMove(int clientX, int clientY) {
    // Goes from client to screen coordinates first, because ScreenToUI starts from a screen
    // position. Without a window the client position is used as it is.
    platform::Point p{clientX, clientY};
    if (const platform::WindowHandle window = m_application ? m_application->GetWindowHandle() : 0)
        Windows().ClientToScreen(window, p);
    int32_t x = 0, y = 0;
    ScreenToUI(p.x, p.y, x, y);
    // Stored before the hover pass, which hit-tests at the registry's position; the other way
    // round it would test the previous one.
    m_registry.SetMousePosition(x, y);
    UpdateHover(false);

    // The custom cursor replaces the system's only when all conditions agree. m_pointerInside is
    // read here before it is set below, so the first move after entering still shows the system
    // cursor and the second one hides it.
    const bool systemCursor = !m_application || m_application->UsesSystemCursor() || !m_customCursorOn ||
                              !m_pointerInside || !m_customCursor.IsValid();
    ShowSystemCursor(systemCursor);
    m_pointerInside = true;
}

// The system shows the cursor while its count is 0 or more. Hiding from 0 takes one call, which
// returns -1; showing again takes one call back to 0. When the stored count is already on the
// wanted side no call is made, so repeated moves do not push it further.
void UserInterface::ShowSystemCursor(bool show) {
    for (int i = 0; i < kMaxCursorCalls && (show ? m_cursorCount < 0 : m_cursorCount >= 0); ++i)
        m_cursorCount = Windows().ShowCursor(show);
}

// Changes the cursor only; the hovered movies are left through the separate UpdateHover(true)
// pass.
void UserInterface::OnMouseLeftWindow() {
    m_pointerInside = false;
    ShowSystemCursor(true);
}

// Only stores the choice: Render places and shows the movie, and the system cursor follows at the
// next mouse move.
void UserInterface::SetCustomCursor(const InstanceHandle& cursor, bool on) {
    m_customCursor = cursor;
    m_customCursorOn = on;
}

// --- Hover pass --------------------------------------------------------------

void UserInterface::UpdateHover(bool clear) {
    // With clear set the candidates stay empty, so nothing is kept and each hovered movie goes
    // through the leave branch below.
    m_candidates.clear();
    if (!clear && m_root)
        m_root->HitTest(float(GetMouseX()), float(GetMouseY()), false, true, &m_candidates);

    // The cut: the mouse stops at the first movie that eats it.
    size_t keptCount = m_candidates.size();
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        const InstanceHandle h = m_candidates[i];
        Instance_Movie* movie = MovieOf(h);
        if (!movie) continue;
        IInstanceEventHandler* handler = movie->GetEventHandler();
        // A handler's answer replaces the movie's own flag; the flag counts only for movies
        // without a handler.
        if (handler ? handler->IsEatingMouse(h) : movie->GetEatingMouseFlag()) {
            keptCount = i + 1;
            break;
        }
    }
    // A copy: handlers and scripts may start hover passes of their own.
    const std::vector<InstanceHandle> kept(m_candidates.begin(),
                                           m_candidates.begin() + std::ptrdiff_t(std::min(keptCount, m_candidates.size())));

    // Leaves.
    for (size_t i = 0; i < m_hovered.size();) {
        const InstanceHandle h = m_hovered[i];
        // The instance died since the last pass: the entry goes without any leave call.
        if (!h.IsValid()) {
            m_hovered.erase(m_hovered.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (Contains(kept, h)) {
            ++i;
            continue;
        }
        // Taken out before the callbacks, so a hover pass started from one of them does not find
        // it and leave it a second time. The index stays, as the next entry has moved into this
        // place.
        m_hovered.erase(m_hovered.begin() + std::ptrdiff_t(i));
        if (IInstanceEventHandler* handler = HandlerOf(h)) handler->OnMouseLeave(h);
        RaiseScript(h, "OnMouseLeave");
        // The callbacks may have destroyed the instance. If it lives, it is noted for each button
        // now held, so that the release can report an up outside it.
        if (!h.IsValid()) continue;
        for (int b = 0; b < kButtonCount; ++b)
            if (m_buttonDown[b]) m_leftWhileHeld[b].push_back(h);
    }

    // Enters.
    std::vector<InstanceHandle> next;
    // Collects the new hover list in hit order, front-most first, whatever order the old list had.
    next.reserve(kept.size());
    for (const InstanceHandle& h : kept) {
        if (!Contains(m_hovered, h)) {
            // Back under the pointer: it leaves the waiting lists, so a release now counts as an
            // ordinary up and not as one outside.
            for (auto& list : m_leftWhileHeld) RemoveFirst(list, h);
            if (IInstanceEventHandler* handler = HandlerOf(h)) handler->OnMouseEnter(h);
            RaiseScript(h, "OnMouseEnter");
        }
        // An enter callback may have destroyed the movie; such a handle does not reach the new
        // list.
        if (h.IsValid()) next.push_back(h);
    }
    m_hovered = std::move(next);

    // Moves: handlers only.
    for (size_t i = 0; i < m_hovered.size();) {
        // A copy, since the handler may change m_hovered during the call. The loop compares its
        // index with the current size each time for the same reason.
        const InstanceHandle h = m_hovered[i];
        if (!h.IsValid()) {
            m_hovered.erase(m_hovered.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (IInstanceEventHandler* handler = HandlerOf(h)) handler->OnMouseMove(h);
        ++i;
    }
}

// --- Buttons -----------------------------------------------------------------

namespace {
// Every listener in order; one that a listener removed is not called.
template <class E>
void TellListeners(InstanceRegistry& registry, E& event) {
    // Walks a copy, so listeners may add or remove others during the call. One added meanwhile
    // first hears the next event.
    const std::vector<IEventListener*> listeners = registry.GetEventListeners();
    for (IEventListener* listener : listeners) {
        // The registry's list is read again before each call; a removed listener's pointer is only
        // compared and not dereferenced.
        const auto& live = registry.GetEventListeners();
        if (std::find(live.begin(), live.end(), listener) != live.end()) listener->OnEvent(event);
    }
}
} // namespace

// Callers change m_buttonDown first: a left press therefore reports leftDown true, and its release
// reports false. The position is the registry's, in UI coordinates.
Event_Mouse UserInterface::MakeMouseEvent(int32_t type, int button, uintptr_t flags) const {
    Event_Mouse event(type);
    event.leftDown = m_buttonDown[kMouseLeft];
    event.rightDown = m_buttonDown[kMouseRight];
    event.middleDown = m_buttonDown[kMouseMiddle];
    event.x = GetMouseX();
    event.y = GetMouseY();
    event.control = (flags & kFlagControl) != 0;
    event.shift = (flags & kFlagShift) != 0;
    event.button = button;
    return event;
}

void UserInterface::OnMouseDown(int button, uintptr_t flags, int32_t extra) {
    if (button < 0 || button >= kButtonCount) return;
    // A press the visible console takes changes neither hover nor button state. Its release then
    // finds the button not held and ends early in OnMouseUp.
    if (m_console && m_console->IsVisible() && m_console->HandleMouse(button, flags, extra)) return;
    UpdateHover(false);
    // A second press without a release between refreshes the hover state but raises no further
    // events.
    if (m_buttonDown[button]) return;
    m_buttonDown[button] = true;

    const bool control = (flags & kFlagControl) != 0;
    Event_Mouse event = MakeMouseEvent(kEventMouseDown, button, flags);
    TellListeners(m_registry, event);

    // A copy, because the handlers and scripts called below may run a hover pass that replaces
    // m_hovered.
    const std::vector<InstanceHandle> hovered = m_hovered;
    for (const InstanceHandle& h : hovered) {
        Instance_Movie* movie = MovieOf(h);
        if (!movie || !movie->IsInputEnabled()) continue;
        // Control with the right button prints the movie's debug text in place of its mouse
        // callbacks. The raw listeners have already seen the press.
        if (control && button == kMouseRight) {
            movie->DebugPrint();
            continue;
        }
        // The handler hears only of the button just pressed, unlike the scripts. Example: pressing
        // right while left is held gives the handler one call for right, and the script
        // OnLeftMouseDown and OnRightMouseDown.
        if (IInstanceEventHandler* handler = movie->GetEventHandler()) handler->OnMouseDown(h, button);
        // Every button held raises its callback, so a second button while one is held raises both.
        for (int b = 0; b < kButtonCount; ++b)
            if (m_buttonDown[b]) RaiseScript(h, kDownCallbacks[b]);
    }
}

void UserInterface::OnMouseUp(int button, uintptr_t flags) {
    if (button < 0 || button >= kButtonCount) return;
    // Runs while the button still counts as held, so a movie the pointer leaves in this very pass
    // still enters m_leftWhileHeld and gets its up outside.
    UpdateHover(false);
    if (!m_buttonDown[button]) return;
    m_buttonDown[button] = false;

    const bool control = (flags & kFlagControl) != 0;
    Event_Mouse event = MakeMouseEvent(kEventMouseUp, button, flags);
    TellListeners(m_registry, event);

    // Counterpart of the debug print: no movie is told, and the waiting list is emptied so that
    // its entries do not turn up at a later release.
    if (control && button == kMouseRight) {
        m_leftWhileHeld[kMouseRight].clear();
        return;
    }
    const auto release = [button](const std::vector<InstanceHandle>& list, bool outside) {
        for (const InstanceHandle& h : list) {
            Instance_Movie* movie = MovieOf(h);
            // The input flag, like a missing handler, silences only the handler call.
            if (movie && movie->IsInputEnabled()) {
                if (IInstanceEventHandler* handler = movie->GetEventHandler()) {
                    if (outside) handler->OnMouseUpOutside(h, button);
                    else handler->OnMouseUp(h, button);
                }
            }
            // Whatever the input flag.
            RaiseScript(h, outside ? kUpOutsideCallbacks[button] : kUpCallbacks[button]);
        }
    };
    // Both lists are passed as copies, since the callbacks may alter the members. Movies under the
    // pointer come first, then those left while the button was held.
    release(std::vector<InstanceHandle>(m_hovered), false);
    release(std::vector<InstanceHandle>(m_leftWhileHeld[button]), true);
    m_leftWhileHeld[button].clear();
}

// --- Keys --------------------------------------------------------------------

void UserInterface::OnKeyDown(int keyCode) {
    Event_Key event(kEventKeyDown, uint16_t(keyCode));
    TellListeners(m_registry, event);
    // From the last registered to the first; every handler gets every key.
    const std::vector<InstanceHandle>& handlers = m_registry.GetGlobalHandlers();
    // The post-decrement visits size - 1 down to 0 and ends at once on an empty list. The list is
    // the registry's own and may shrink during a callback, hence the second check of i.
    for (size_t i = handlers.size(); i-- > 0;) {
        if (i >= handlers.size()) continue;
        const InstanceHandle h = handlers[i];
        if (!h.IsValid()) {
            // Walking backwards, a removal at i does not shift the entries still to be visited.
            m_registry.RemoveGlobalHandler(h);
            continue;
        }
        // Scripts get only codes 0 to 127, as a character and as a number: 65 raises OnCharDown
        // with "A", then OnKeyDown with 65. Handlers get the other codes too.
        if (keyCode >= 0 && keyCode < kFirstNonCharacterKey) {
            RaiseScriptWithCharacter(h, "OnCharDown", char(keyCode));
            RaiseScriptWithNumber(h, "OnKeyDown", keyCode);
        }
        if (IInstanceEventHandler* handler = HandlerOf(h)) handler->OnKeyDown(h, uint32_t(keyCode));
    }
}

// The index advances only after a live handle. It stays put after a removal, because the next
// entry has moved into its place; the loop relies on RemoveGlobalHandler really taking the entry
// out.
template <class F>
void UserInterface::ForEachGlobalHandler(F call) {
    const std::vector<InstanceHandle>& handlers = m_registry.GetGlobalHandlers();
    for (size_t i = 0; i < handlers.size();) {
        const InstanceHandle h = handlers[i];
        if (!h.IsValid()) {
            m_registry.RemoveGlobalHandler(h);
            continue;
        }
        call(h);
        ++i;
    }
}

void UserInterface::OnKeyUp(int keyCode) {
    Event_Key event(kEventKeyUp, uint16_t(keyCode));
    TellListeners(m_registry, event);
    // Unlike a key press, a release goes from the first handler to the last, and its script
    // callback comes for codes of 128 and above as well.
    ForEachGlobalHandler([keyCode](const InstanceHandle& h) {
        // Key codes are below 256: the code's byte is the string.
        RaiseScriptWithCharacter(h, "OnKeyUp", char(uint8_t(keyCode)));
        if (IInstanceEventHandler* handler = HandlerOf(h)) handler->OnKeyUp(h, uint32_t(keyCode));
    });
}

// Characters reach the native handlers only, neither scripts nor raw listeners.
void UserInterface::OnChar(char16_t character) {
    ForEachGlobalHandler([character](const InstanceHandle& h) {
        if (IInstanceEventHandler* handler = HandlerOf(h)) handler->OnChar(h, uint32_t(character));
    });
}

// --- Frame -------------------------------------------------------------------

void UserInterface::Render() {
    // Placed before the tree is drawn, so the cursor movie appears at the latest pointer position
    // in this frame.
    if (Instance_Base* cursor = m_customCursor.GetMovie<Instance_Base>()) {
        cursor->SetVisible(m_pointerInside && m_customCursorOn);
        cursor->SetPosition(float(GetMouseX()), float(GetMouseY()));
    }
    if (!m_root) return;
    const RenderManager* render = RenderManager::GetInstance();
    float scale = render ? render->GetLetterboxScale() : 1.0f;
    // The offsets are divided by the scale below, so 0 becomes 1 as in MapScreenToUI.
    if (scale == 0.0f) scale = 1.0f;
    const float ox = render ? float(render->GetLetterboxOffsetX()) : 0.0f;
    const float oy = render ? float(render->GetLetterboxOffsetY()) : 0.0f;
    // The letterbox offset in logical units, then the back-buffer scale.
    Matrix3 scaling;
    scaling.m[0] = scale;
    scaling.m[4] = scale;
    Matrix3 rootMatrix;
    // Inverse of the pointer mapping. Example: with scale 2 and offset 100 the translation is 50,
    // so UI x 10 is drawn at (10 + 50) * 2 = 120, and MapScreenToUI leads back with (120 - 100) /
    // 2 = 10. Change both together, or clicks miss what is drawn.
    Matrix3::Multiply(scaling, MakeTranslationMatrix2D(ox / scale, oy / scale), rootMatrix);
    m_root->Render(rootMatrix, 1.0f);
    // What is drawn on the root's canvas lasts one frame.
    if (IInstanceCanvas* canvas = m_root->GetCanvas(false)) canvas->Clear();
}

// Stores the settings only. An effect still alive plays on; the new values count when
// UpdateStandingEffect next creates one.
void UserInterface::SetStandingEffect(const WString& name, bool on, float x, float y, float offsetX, float offsetY) {
    m_standingEffect = name;
    m_standingEffectOn = on;
    m_standingX = x;
    m_standingY = y;
    m_standingOffsetX = offsetX;
    m_standingOffsetY = offsetY;
}

void UserInterface::UpdateStandingEffect() {
    // A valid handle means the effect is still alive, so at most one is started at a time.
    if (!m_standingEffectOn || m_standingEffect.empty() || m_standingX < 0 || m_standingY < 0 ||
        m_standingEffectHandle.IsValid() || !m_root)
        return;
    const InstanceHandle effect = m_root->CreateParticleEffect(m_standingEffect, WString(), m_standingX, m_standingY);
    // After a failed creation the handle stays invalid and the next call tries again.
    if (!effect.IsValid()) return;
    if (auto* instance = effect.GetMovie<Instance_Effect>())
        instance->SetTargetPosition(m_standingOffsetX, m_standingOffsetY);
    m_standingEffectHandle = effect;
}

// --- Script side ---------------------------------------------------------------

namespace {
// GetMousePosition(): a new table {x, y} in UI coordinates.
int LuaGetMousePosition(lua_State* L) {
    // Called on something that is not a UserInterface, the function returns no values.
    lua::Self<UserInterface> self(L);
    if (!self) return 0;
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, self->GetMouseX());
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, self->GetMouseY());
    lua_setfield(L, -2, "y");
    return 1;
}
} // namespace

TOLV_IMPLEMENT_LUA_RCLASS(UserInterface, "UserInterface", LuaSubclass, nullptr, nullptr)

const LuaClassSpec& UserInterface::GetLuaClassSpec() {
    // Built at the first call and then shared by reference.
    static const LuaClassSpec desc{
        "UserInterface", {&LuaSubclass::GetLuaClassName}, {{"GetMousePosition", LuaGetMousePosition}}, nullptr};
    return desc;
}

} // namespace TolvEngine

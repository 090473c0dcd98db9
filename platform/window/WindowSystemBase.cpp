/*
 * Keeps the state of windows, keys and pointer in memory and lets a backend mirror it: windows are
 * records in m_windows, and changes to them go out through CreateNative, NativeChanged and
 * DestroyNative. The other way, the Input methods take events, update the state and post Windows
 * messages. Keys are tracked twice: m_keyDown follows the input at once, m_syncDown follows the
 * messages as the program reads them, and Translate makes characters from the latter. The
 * constructor hooks the object into the message queue; the destructor unhooks it unless a newer
 * object has taken over.
 */
#include "platform/window/WindowSystemBase.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// A framed window's border and caption, as a classic Windows theme draws them.
constexpr int kFrameSide = 3;
constexpr int kFrameCaption = 26;
constexpr int kDefaultMonitorWidth = 1920;
constexpr int kDefaultMonitorHeight = 1080;
constexpr int kDefaultTaskBar = 40;
constexpr int kWheelStep = 120;

bool IsPopup(uint32_t style) { return (style & WS_POPUP) != 0; }

const WindowSystemBase* g_installed = nullptr;

// The shared area in pixels; rectangles that only touch give 0. Both lengths are tested, since two
// negative ones would multiply to a positive area.
int Overlap(const Rect& a, const Rect& b) {
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return (w > 0 && h > 0) ? w * h : 0;
}
} // namespace

// Starts with one monitor of 1920x1080 whose work area ends at 1040, so that placement works
// before SetMonitors is called. The hooks capture this, so they must not outlive the object.
WindowSystemBase::WindowSystemBase() {
    MonitorInfo m;
    m.full = {0, 0, kDefaultMonitorWidth, kDefaultMonitorHeight};
    m.work = {0, 0, kDefaultMonitorWidth, kDefaultMonitorHeight - kDefaultTaskBar};
    m.primary = true;
    m_monitors.push_back(m);
    // The newest system feeds the queue; one made before it must not unhook it when it goes.
    g_installed = this;
    SetMessageSource([this] { PumpInput(); });
    SetMessageTranslator([this](const Message& message) { Translate(message); });
    SetMessageReadHook([this](const Message& message) { OnMessageRead(message); });
}

WindowSystemBase::~WindowSystemBase() {
    if (g_installed == this) {
        g_installed = nullptr;
        SetMessageSource(nullptr);
        SetMessageTranslator(nullptr);
        SetMessageReadHook(nullptr);
    }
    // Windows still open get no WM_DESTROY and no DestroyNative here: the derived part of the
    // object is already gone, so a virtual call would not reach it.
    for (const auto& [handle, record] : m_windows) RemoveMessageHandler(handle);
}

WindowSystemBase::WindowRecord* WindowSystemBase::Find(WindowHandle window) {
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

const WindowSystemBase::WindowRecord* WindowSystemBase::Find(WindowHandle window) const {
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

// What to add to a client rectangle to get the outer one, so left and top are negative. WS_CAPTION
// is two bits and both must be set; a style with one of them counts as frameless.
Rect WindowSystemBase::FrameInsets(uint32_t style) const {
    if (IsPopup(style) || (style & WS_CAPTION) != WS_CAPTION) return {};
    return {-kFrameSide, -kFrameCaption, kFrameSide, kFrameSide};
}

bool WindowSystemBase::RegisterWindowClass(const std::string& className) {
    if (className.empty()) return false;
    // insert reports false for a name that is already there, so registering a class twice fails.
    return m_classes.insert(className).second;
}

// Keeps the outer top-left corner and works out the opposite one from the client size. With a
// caption, 800x600 gives 800 + 3 + 3 = 806 by 600 + 26 + 3 = 629. Negative sizes become 0.
void WindowSystemBase::PlaceClient(WindowRecord& record, int width, int height) {
    record.clientWidth = std::max(0, width);
    record.clientHeight = std::max(0, height);
    if (IsPopup(record.style)) return; // covers its monitor; the size is the picture's
    const Rect f = FrameInsets(record.style);
    record.outer.right = record.outer.left + record.clientWidth - f.left + f.right;
    record.outer.bottom = record.outer.top + record.clientHeight - f.top + f.bottom;
}

WindowHandle WindowSystemBase::CreateWindow(const std::string& className, const std::string& title, uint32_t style,
                                            int clientWidth, int clientHeight, MessageHandler handler) {
    if (!m_classes.count(className) || clientWidth < 0 || clientHeight < 0) return 0;
    // The counter only goes up here, so the handle of a destroyed window does not come back for a
    // new one.
    const WindowHandle handle = s_nextHandle++;
    WindowRecord record;
    record.className = className;
    record.title = title;
    // With WS_POPUP left in, PlaceClient would skip the outer rectangle and SetWindowStyle would
    // see no change to popup, so it would neither save a framed rectangle nor cover the monitor.
    record.style = style & ~WS_POPUP; // a new window starts framed; SetWindowStyle covers the monitor
    PlaceClient(record, clientWidth, clientHeight);
    record.normal = record.outer;
    m_windows[handle] = record;
    if (!CreateNative(handle, m_windows[handle])) {
        m_windows.erase(handle);
        return 0;
    }
    if (IsPopup(style)) SetWindowStyle(handle, style);
    if (handler) SetMessageHandler(handle, std::move(handler));
    // The handler is installed by now and can refuse the window by returning -1. It then still
    // gets WM_DESTROY from DestroyWindow.
    if (SendMessage(handle, WM_CREATE) == -1) {
        DestroyWindow(handle);
        return 0;
    }
    return handle;
}

bool WindowSystemBase::DestroyWindow(WindowHandle window) {
    if (!Find(window)) return false;
    // The record stays until WM_DESTROY has been handled, so the handler can still query its
    // window. Active window and capture are cleared at the end without a message, so that later
    // input is not aimed at a dead handle.
    SendMessage(window, WM_DESTROY);
    RemoveMessageHandler(window);
    DestroyNative(window);
    m_windows.erase(window);
    if (m_active == window) m_active = 0;
    if (m_capture == window) m_capture = 0;
    return true;
}

bool WindowSystemBase::IsWindow(WindowHandle window) const { return Find(window) != nullptr; }

WindowHandle WindowSystemBase::FindWindow(const std::string& className) const {
    for (const auto& [handle, record] : m_windows)
        if (record.className == className) return handle;
    return 0;
}

bool WindowSystemBase::SetWindowTitle(WindowHandle window, const std::string& title) {
    WindowRecord* r = Find(window);
    if (!r) return false;
    r->title = title;
    NativeChanged(window, Change::Title);
    return true;
}

uint32_t WindowSystemBase::GetWindowStyle(WindowHandle window) const {
    const WindowRecord* r = Find(window);
    return r ? r->style : 0;
}

// While a popup covers its monitor, normal keeps the framed rectangle. Turning popup saves it
// there; turning back restores it, and PlaceClient then fits it to the client size and style, both
// of which may have changed meanwhile.
bool WindowSystemBase::SetWindowStyle(WindowHandle window, uint32_t style) {
    WindowRecord* r = Find(window);
    if (!r) return false;
    const bool wasPopup = IsPopup(r->style);
    r->style = style;
    if (IsPopup(style) && !wasPopup) {
        r->normal = r->outer;
        r->outer = NearestMonitor(r->outer).full;
    } else if (!IsPopup(style) && wasPopup) {
        r->outer = r->normal;
        PlaceClient(*r, r->clientWidth, r->clientHeight);
    } else {
        PlaceClient(*r, r->clientWidth, r->clientHeight);
    }
    NativeChanged(window, Change::Style);
    return true;
}

// Updates the record, tells the backend, then goes through InputMinimize and InputActivate, the
// same path that input events take. Those two do nothing when the state already matches, so a
// backend that reports the same change again causes no second round of messages.
bool WindowSystemBase::ShowWindow(WindowHandle window, int command) {
    WindowRecord* r = Find(window);
    if (!r) return false;
    const bool wasVisible = r->visible;
    switch (command) {
    case SW_HIDE:
        r->visible = false;
        NativeChanged(window, Change::Visibility);
        if (m_active == window) InputActivate(window, false);
        return true;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        r->visible = true;
        NativeChanged(window, Change::Visibility);
        if (!r->minimized) InputMinimize(window, true);
        return true;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_SHOWMAXIMIZED: // there is no sizing border, so maximising restores
        r->visible = true;
        NativeChanged(window, Change::Visibility);
        if (r->minimized) InputMinimize(window, false);
        else if (m_active != window) InputActivate(window, true);
        break;
    default: // SW_SHOW and the rest keep the state
        r->visible = true;
        NativeChanged(window, Change::Visibility);
        // Unlike the restoring commands, this one takes activation only when no window has it, and
        // leaves a minimised window minimised.
        if (!r->minimized && !m_active) InputActivate(window, true);
        break;
    }
    // A window that was already visible has no need of a first paint.
    if (!wasVisible) PostMessage(window, WM_PAINT);
    return true;
}

bool WindowSystemBase::IsWindowVisible(WindowHandle window) const {
    const WindowRecord* r = Find(window);
    return r && r->visible;
}

bool WindowSystemBase::IsIconic(WindowHandle window) const {
    const WindowRecord* r = Find(window);
    return r && r->minimized;
}

bool WindowSystemBase::MoveWindow(WindowHandle window, int x, int y) {
    WindowRecord* r = Find(window);
    if (!r) return false;
    // A popup or minimised window does not move now: the new corner goes into normal, to be used
    // on restoring, and no WM_MOVE is posted.
    Rect& target = (IsPopup(r->style) || r->minimized) ? r->normal : r->outer;
    const int w = target.Width(), h = target.Height();
    target = {x, y, x + w, y + h};
    if (&target == &r->outer) {
        NativeChanged(window, Change::Geometry);
        Point origin;
        ClientToScreen(window, origin);
        // WM_MOVE carries the client origin, not the corner passed in: a captioned window moved to
        // (100, 50) reports (103, 76).
        PostMessage(window, WM_MOVE, 0, MakeLParam(origin.x, origin.y));
    }
    return true;
}

bool WindowSystemBase::SetClientSize(WindowHandle window, int width, int height) {
    WindowRecord* r = Find(window);
    if (!r || width < 0 || height < 0) return false;
    // For a popup only the picture's size changes, and with it the scaling in ScreenToClient and
    // ClientToScreen; the outer rectangle still covers the monitor.
    PlaceClient(*r, width, height);
    NativeChanged(window, Change::Geometry);
    if (!r->minimized) PostMessage(window, WM_SIZE, SIZE_RESTORED, MakeLParam(width, height));
    return true;
}

bool WindowSystemBase::GetClientRect(WindowHandle window, Rect& out) const {
    const WindowRecord* r = Find(window);
    if (!r) return false;
    // A minimised window reports an empty client area, while the record keeps the real size for
    // the restore.
    out = r->minimized ? Rect{} : Rect{0, 0, r->clientWidth, r->clientHeight};
    return true;
}

bool WindowSystemBase::GetWindowRect(WindowHandle window, Rect& out) const {
    const WindowRecord* r = Find(window);
    if (!r) return false;
    out = r->outer;
    return true;
}

bool WindowSystemBase::GetWindowPlacement(WindowHandle window, WindowPlacement& out) const {
    const WindowRecord* r = Find(window);
    if (!r) return false;
    out.showCommand = r->minimized ? SW_SHOWMINIMIZED : (r->visible ? SW_SHOWNORMAL : SW_HIDE);
    // The outer rectangle of a popup is its monitor, so the restored one has to come from normal.
    out.normal = (r->minimized || IsPopup(r->style)) ? r->normal : r->outer;
    return true;
}

bool WindowSystemBase::SetWindowPlacement(WindowHandle window, const WindowPlacement& placement) {
    WindowRecord* r = Find(window);
    if (!r) return false;
    r->normal = placement.normal;
    if (!IsPopup(r->style) && !r->minimized) {
        r->outer = placement.normal;
        const Rect f = FrameInsets(r->style);
        // The reverse of PlaceClient: an outer width of 806 gives 806 - 3 - 3 = 800. A rectangle
        // smaller than the frame gives 0.
        r->clientWidth = std::max(0, r->outer.Width() + f.left - f.right);
        r->clientHeight = std::max(0, r->outer.Height() + f.top - f.bottom);
        NativeChanged(window, Change::Geometry);
    }
    // Showing comes last, so that the messages it posts meet the new geometry.
    return ShowWindow(window, placement.showCommand);
}

bool WindowSystemBase::AdjustWindowRect(Rect& rect, uint32_t style) const {
    const Rect f = FrameInsets(style);
    rect.left += f.left;
    rect.top += f.top;
    rect.right += f.right;
    rect.bottom += f.bottom;
    return true;
}

bool WindowSystemBase::BringWindowToTop(WindowHandle window) {
    if (!IsWindow(window)) return false;
    NativeChanged(window, Change::Front);
    return true;
}

bool WindowSystemBase::SetForegroundWindow(WindowHandle window) {
    const WindowRecord* r = Find(window);
    if (!r) return false;
    // A minimised window is not activated, since it would then take the keyboard input without
    // being restored.
    if (!r->minimized) InputActivate(window, true);
    NativeChanged(window, Change::Front);
    return true;
}

WindowHandle WindowSystemBase::GetActiveWindow() const { return m_active; }

bool WindowSystemBase::InvalidateRect(WindowHandle window) {
    if (!IsWindow(window)) return false;
    PostMessage(window, WM_PAINT);
    return true;
}

std::vector<MonitorInfo> WindowSystemBase::EnumMonitors() const { return m_monitors; }

// Goes by shared area, not by distance. Starting at -1 lets the first monitor win even with no
// overlap; if no monitor overlaps, the primary one replaces it. Equal positive overlaps leave the
// earlier monitor in place, and an empty list gives an empty MonitorInfo.
MonitorInfo WindowSystemBase::NearestMonitor(const Rect& rect) const {
    const std::vector<MonitorInfo> monitors = EnumMonitors();
    if (monitors.empty()) return {};
    const MonitorInfo* best = &monitors.front();
    int bestOverlap = -1;
    for (const MonitorInfo& m : monitors) {
        const int o = Overlap(m.full, rect);
        if (o > bestOverlap || (o == bestOverlap && m.primary && o == 0)) {
            best = &m;
            bestOverlap = o;
        }
    }
    return *best;
}

bool WindowSystemBase::GetMonitorFromWindow(WindowHandle window, MonitorInfo& out) const {
    const WindowRecord* r = Find(window);
    if (!r) return false;
    out = NearestMonitor(r->outer);
    return true;
}

// Windows are not moved to fit; the new list takes effect at the next lookup.
void WindowSystemBase::SetMonitors(std::vector<MonitorInfo> monitors) { m_monitors = std::move(monitors); }

int16_t WindowSystemBase::GetAsyncKeyState(int vk) const {
    // Indices 0, 1 and 2 are left, right and middle, the same numbers that InputMouseButton takes.
    if (vk == VK_LBUTTON) return m_buttonDown[0] ? int16_t(0x8000) : 0;
    if (vk == VK_RBUTTON) return m_buttonDown[1] ? int16_t(0x8000) : 0;
    if (vk == VK_MBUTTON) return m_buttonDown[2] ? int16_t(0x8000) : 0;
    return KeyDown(vk) ? int16_t(0x8000) : 0;
}

// Keys answer with the state as of the messages read so far, so a program that is behind with its
// queue still sees the modifiers that belong to the key it is handling. Mouse buttons have no such
// copy and answer with the live state.
int16_t WindowSystemBase::GetKeyState(int vk) const {
    if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) return GetAsyncKeyState(vk);
    if (vk < 0 || vk >= kKeyCount) return 0;
    int16_t state = m_syncDown[vk] ? int16_t(0x8000) : 0;
    if (m_syncToggled[vk]) state = int16_t(state | 1);
    return state;
}

void WindowSystemBase::OnMessageRead(const Message& message) {
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    if ((!down && !up) || message.wParam >= uintptr_t(kKeyCount)) return;
    const int vk = int(message.wParam);
    // Auto-repeat sends more key-downs, which find m_syncDown already set and do not flip the
    // toggle again. The test therefore has to come before m_syncDown is updated.
    if (down && !m_syncDown[vk] && (vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL))
        m_syncToggled[vk] = !m_syncToggled[vk];
    m_syncDown[vk] = down;
}

// Sets the live and the message-side state together, without posting anything. The generic key is
// copied after SetAsyncKeyDown has worked it out: with the right Shift still held, letting go of
// the left one leaves VK_SHIFT down.
void WindowSystemBase::SetKeyDown(int vk, bool down) {
    SetAsyncKeyDown(vk, down);
    if (vk < 0 || vk >= kKeyCount) return;
    m_syncDown[vk] = m_keyDown[vk];
    m_syncDown[GenericKey(vk)] = m_keyDown[GenericKey(vk)];
}

void WindowSystemBase::SetAsyncKeyDown(int vk, bool down) {
    if (vk < 0 || vk >= kKeyCount) return;
    m_keyDown[vk] = down;
    const int generic = GenericKey(vk);
    if (generic != vk) {
        // The generic key is held while either side is.
        const int left = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        // The right key's code follows the left one's, as VK_LSHIFT 0xA0 and VK_RSHIFT 0xA1 do.
        m_keyDown[generic] = m_keyDown[left] || m_keyDown[left + 1];
    }
}

void WindowSystemBase::SetKeyToggled(int vk, bool toggled) {
    if (vk < 0 || vk >= kKeyCount) return;
    m_keyToggled[vk] = toggled;
    m_syncToggled[vk] = toggled;
}

WindowHandle WindowSystemBase::SetCapture(WindowHandle window) {
    const WindowHandle previous = m_capture;
    // An unknown handle leaves the capture where it was; ReleaseCapture is what drops it.
    if (IsWindow(window)) m_capture = window;
    return previous;
}

bool WindowSystemBase::ReleaseCapture() {
    m_capture = 0;
    return true;
}

WindowHandle WindowSystemBase::GetCapture() const { return m_capture; }

bool WindowSystemBase::TrackMouseLeave(WindowHandle window) {
    WindowRecord* r = Find(window);
    if (!r) return false;
    r->trackLeave = true;
    return true;
}

int WindowSystemBase::ShowCursor(bool show) {
    // The count has no limits, so two hides need two shows before the cursor is back.
    m_cursorCount += show ? 1 : -1;
    return m_cursorCount;
}

bool WindowSystemBase::ClipCursor(const Rect* rect) {
    if (rect) {
        m_clip = *rect;
        // Brings a pointer that is outside the new clip inside at once. The call is virtual, so a
        // backend's override runs too.
        SetCursorPos(m_cursor.x, m_cursor.y);
    } else {
        m_clip.reset();
    }
    return true;
}

bool WindowSystemBase::GetClipCursor(Rect& out) const {
    if (!m_clip) return false;
    out = *m_clip;
    return true;
}

bool WindowSystemBase::GetCursorPos(Point& out) const {
    out = m_cursor;
    return true;
}

bool WindowSystemBase::SetCursorPos(int x, int y) {
    // right and bottom lie just outside a rectangle: a clip from 0 to 640 allows x from 0 to 639.
    // An empty clip is skipped, because std::clamp needs a lower bound that is not above the upper
    // one.
    if (m_clip && m_clip->Width() > 0 && m_clip->Height() > 0) {
        x = std::clamp(x, m_clip->left, m_clip->right - 1);
        y = std::clamp(y, m_clip->top, m_clip->bottom - 1);
    }
    m_cursor = {x, y};
    return true;
}

// In full screen the client area is the presented picture stretched over the
// monitor, so client coordinates are the picture's, as after a display-mode change.
bool WindowSystemBase::ScreenToClient(WindowHandle window, Point& point) const {
    const WindowRecord* r = Find(window);
    if (!r) return false;
    if (IsPopup(r->style)) {
        const int w = std::max(1, r->outer.Width()), h = std::max(1, r->outer.Height());
        // A 640 wide picture on a 1920 wide monitor turns screen x 960 into 960 * 640 / 1920 =
        // 320. The product is taken in 64 bits so that it cannot overflow, and the divisor is at
        // least 1.
        point.x = int((int64_t(point.x) - r->outer.left) * r->clientWidth / w);
        point.y = int((int64_t(point.y) - r->outer.top) * r->clientHeight / h);
        return true;
    }
    const Rect f = FrameInsets(r->style);
    // The insets are negative, so the client origin of a captioned window at (100, 50) is 100 + 3
    // and 50 + 26.
    point.x -= r->outer.left - f.left;
    point.y -= r->outer.top - f.top;
    return true;
}

bool WindowSystemBase::ClientToScreen(WindowHandle window, Point& point) const {
    const WindowRecord* r = Find(window);
    if (!r) return false;
    if (IsPopup(r->style)) {
        const int cw = std::max(1, r->clientWidth), ch = std::max(1, r->clientHeight);
        // The scaling of ScreenToClient the other way round: client x 320 gives 320 * 1920 / 640 =
        // 960, plus the monitor's left edge.
        point.x = r->outer.left + int(int64_t(point.x) * r->outer.Width() / cw);
        point.y = r->outer.top + int(int64_t(point.y) * r->outer.Height() / ch);
        return true;
    }
    const Rect f = FrameInsets(r->style);
    point.x += r->outer.left - f.left;
    point.y += r->outer.top - f.top;
    return true;
}

bool WindowSystemBase::SetCursorImage(const CursorImage* image) {
    if (!image) {
        m_cursorImage.reset();
        return true;
    }
    // A 32x32 cursor must bring exactly 1024 pixels. A refused image leaves the former cursor in
    // place.
    if (image->width <= 0 || image->height <= 0 ||
        image->pixels.size() != size_t(image->width) * size_t(image->height))
        return false;
    m_cursorImage = *image;
    return true;
}

bool WindowSystemBase::RegisterSessionNotification(WindowHandle window) {
    WindowRecord* r = Find(window);
    if (!r) return false;
    r->sessionNotify = true;
    return true;
}

bool WindowSystemBase::UnregisterSessionNotification(WindowHandle window) {
    WindowRecord* r = Find(window);
    if (!r) return false;
    r->sessionNotify = false;
    return true;
}

bool WindowSystemBase::Present(WindowHandle window, const FrameView& frame) {
    WindowRecord* r = Find(window);
    if (!r || !frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.pitch < frame.width * 4) return false;
    r->shown.resize(size_t(frame.width) * size_t(frame.height));
    const auto* src = static_cast<const uint8_t*>(frame.pixels);
    // Copies row by row because the source may pad its rows: with width 100 and pitch 512, 400
    // bytes are taken and 112 skipped. The stored picture has no padding, and the caller may reuse
    // its buffer afterwards.
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(&r->shown[size_t(y) * size_t(frame.width)], src + size_t(y) * size_t(frame.pitch),
                    size_t(frame.width) * 4);
    r->shownWidth = frame.width;
    r->shownHeight = frame.height;
    return true;
}

bool WindowSystemBase::ReadPresentedFrame(WindowHandle window, std::vector<uint32_t>& pixels, int& width,
                                          int& height) {
    const WindowRecord* r = Find(window);
    // False until the first successful Present.
    if (!r || r->shown.empty()) return false;
    pixels = r->shown;
    width = r->shownWidth;
    height = r->shownHeight;
    return true;
}

// ---- input to messages ----

WindowHandle WindowSystemBase::MouseTarget(WindowHandle window) const { return m_capture ? m_capture : window; }

uintptr_t WindowSystemBase::MouseKeyFlags() const {
    uintptr_t flags = 0;
    if (m_buttonDown[0]) flags |= MK_LBUTTON;
    if (m_buttonDown[1]) flags |= MK_RBUTTON;
    if (m_buttonDown[2]) flags |= MK_MBUTTON;
    if (KeyDown(VK_SHIFT)) flags |= MK_SHIFT;
    if (KeyDown(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

void WindowSystemBase::InputMouseMove(WindowHandle window, int x, int y) {
    Point screen{x, y};
    if (!ClientToScreen(window, screen)) return;
    // The pointer is already there: only a clip that holds it back moves the
    // real pointer. Warping it to where it stands reports another move, and
    // under X that move came back without end.
    WindowSystemBase::SetCursorPos(screen.x, screen.y);
    if (m_cursor.x != screen.x || m_cursor.y != screen.y) SetCursorPos(m_cursor.x, m_cursor.y);
    // With a capture the message may go to another window than the one the event came from, so the
    // point goes by way of screen coordinates into the target's own.
    const WindowHandle target = MouseTarget(window);
    Point client = m_cursor;
    ScreenToClient(target, client);
    PostMessage(target, WM_MOUSEMOVE, MouseKeyFlags(), MakeLParam(client.x, client.y));
}

void WindowSystemBase::InputMouseButton(WindowHandle window, int button, bool down, int x, int y) {
    if (button < 0 || button > 2 || !IsWindow(window)) return;
    Point screen{x, y};
    ClientToScreen(window, screen);
    if (screen.x != m_cursor.x || screen.y != m_cursor.y) InputMouseMove(window, x, y); // Windows moves first
    // Set after the move is posted and before the flags are read: the press message includes its
    // own button, the release message no longer does, and the move ahead of them still carries the
    // old state.
    m_buttonDown[size_t(button)] = down;
    static constexpr uint32_t kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr uint32_t kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    const WindowHandle target = MouseTarget(window);
    Point client = m_cursor;
    ScreenToClient(target, client);
    PostMessage(target, down ? kDown[button] : kUp[button], MouseKeyFlags(), MakeLParam(client.x, client.y));
}

void WindowSystemBase::InputMouseWheel(WindowHandle window, int delta, int x, int y) {
    if (!IsWindow(window)) return;
    Point screen{x, y};
    ClientToScreen(window, screen);
    // The turn goes into the high word as a signed 16-bit number: -1 step is -120, stored as
    // 0xFF88. The position stays in screen coordinates, unlike in the other mouse messages.
    const uintptr_t wParam = (uintptr_t(uint16_t(int16_t(delta * kWheelStep))) << 16) | MouseKeyFlags();
    PostMessage(MouseTarget(window), WM_MOUSEWHEEL, wParam, MakeLParam(screen.x, screen.y));
}

void WindowSystemBase::InputMouseLeave(WindowHandle window) {
    WindowRecord* r = Find(window);
    if (!r || !r->trackLeave) return;
    // The request holds for one leave; the program has to call TrackMouseLeave again for the next.
    r->trackLeave = false;
    PostMessage(window, WM_MOUSELEAVE);
}

void WindowSystemBase::InputKey(int vk, bool down) {
    if (vk <= 0 || vk >= kKeyCount) return;
    const int generic = GenericKey(vk);
    // Must be read before SetAsyncKeyDown changes it. It looks at the generic key, so pressing the
    // right Shift while the left is held counts as a repeat.
    const bool wasDown = KeyDown(generic);
    SetAsyncKeyDown(vk, down); // a left or right key also sets the generic one
    if (down && !wasDown && (generic == VK_CAPITAL || generic == VK_NUMLOCK || generic == VK_SCROLL))
        m_keyToggled[generic] = !m_keyToggled[generic];
    // When Alt itself goes up, VK_MENU may already read as released; the second test keeps that
    // release a system key. Alt together with Control gives the plain messages, and F10 is a
    // system key even without Alt.
    const bool alt = KeyDown(VK_MENU) || (generic == VK_MENU && !down);
    const bool system = (alt && !KeyDown(VK_CONTROL)) || generic == VK_F10;
    uint32_t lParam = 1; // repeat count
    // Bit 29 says that Alt is held, bit 30 that the key was down before, bit 31 that it is going
    // up. A repeating Alt+X therefore carries 0x60000001.
    if (alt) lParam |= 1u << 29;
    if (wasDown) lParam |= 1u << 30;
    if (!down) lParam |= 1u << 31;
    const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    const WindowHandle target = m_active ? m_active : GetMainWindow();
    PostMessage(target, message, uintptr_t(generic), intptr_t(lParam));
}

void WindowSystemBase::InputCharacter(WindowHandle window, char16_t ch) {
    // Without a window the character goes where key messages go: to the active window, else to the
    // main one.
    if (ch) PostMessage(window ? window : (m_active ? m_active : GetMainWindow()), WM_CHAR, uintptr_t(ch), 1);
}

// Makes the character message for a key-down. It reads the message-side key state, so Shift counts
// as it stood at this message, even if the user has let go of it since.
void WindowSystemBase::Translate(const Message& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return;
    const int vk = int(message.wParam);
    const bool shift = SyncKeyDown(VK_SHIFT);
    const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (message.message == WM_SYSKEYDOWN) {
        if (!SyncKeyDown(VK_MENU)) return; // F10 alone gives no character
        // Control is passed as false, so Alt+Enter gives 13, the value DefWindowProc looks for in
        // WM_SYSCHAR.
        const char16_t ch = CharacterForKey(vk, shift, caps, false);
        if (ch) PostMessageFirst(message.window, WM_SYSCHAR, uintptr_t(ch), message.lParam);
        return;
    }
    const char16_t ch = CharacterForKey(vk, shift, caps, SyncKeyDown(VK_CONTROL));
    if (!ch) return;
    const bool control = ch < 0x20 || ch == 0x7F;
    // Goes to the front of the queue, so that the character comes before input that was queued
    // after its key. Printable characters are left out unless m_translatePrintable is set; a
    // backend that delivers typed text through InputCharacter would otherwise post them twice.
    if (control || m_translatePrintable) PostMessageFirst(message.window, WM_CHAR, uintptr_t(ch), message.lParam);
}

// Posts what Windows sends on a change of focus. A switch between two windows of the process gives
// only a WM_ACTIVATE pair, the losing window first. WM_ACTIVATEAPP is added when no window was
// active before, or when none is afterwards.
void WindowSystemBase::InputActivate(WindowHandle window, bool active) {
    if (!IsWindow(window)) return;
    if (active) {
        if (m_active == window) return;
        const WindowHandle previous = m_active;
        if (previous) PostMessage(previous, WM_ACTIVATE, WA_INACTIVE, intptr_t(window));
        m_active = window;
        if (!previous) PostMessage(window, WM_ACTIVATEAPP, 1);
        PostMessage(window, WM_ACTIVATE, WA_ACTIVE, intptr_t(previous));
    } else {
        if (m_active != window) return;
        m_active = 0;
        PostMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
        PostMessage(window, WM_ACTIVATEAPP, 0);
    }
}

void WindowSystemBase::InputMinimize(WindowHandle window, bool minimized) {
    WindowRecord* r = Find(window);
    if (!r || r->minimized == minimized) return;
    if (minimized) {
        // A popup already has its framed rectangle in normal; saving outer would replace it with
        // the monitor's.
        if (!IsPopup(r->style)) r->normal = r->outer;
        r->minimized = true;
        PostMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
        InputActivate(window, false);
    } else {
        r->minimized = false;
        if (!IsPopup(r->style)) r->outer = r->normal;
        // Activation is posted before the size here, while minimising posts the size first and
        // then the loss of activation. The minimised flag is changed before either, so queries
        // made while handling these messages see the new state.
        InputActivate(window, true);
        PostMessage(window, WM_SIZE, SIZE_RESTORED, MakeLParam(r->clientWidth, r->clientHeight));
    }
}

void WindowSystemBase::InputClose(WindowHandle window) {
    if (IsWindow(window)) PostMessage(window, WM_CLOSE);
}

void WindowSystemBase::InputSessionLock(bool locked) {
    // Reaches only windows that asked through RegisterSessionNotification.
    for (const auto& [handle, record] : m_windows)
        if (record.sessionNotify)
            PostMessage(handle, WM_WTSSESSION_CHANGE, locked ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK, 0);
}

} // namespace platform

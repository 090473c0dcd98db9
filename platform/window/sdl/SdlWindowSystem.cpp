/*
 * Mirrors the base class's window records into SDL windows and turns SDL events back into the
 * base's input calls. Changes reach SDL through CreateNative, NativeChanged and DestroyNative,
 * with m_native mapping handles to SDL windows. The other way, PumpInput drains SDL's queue and
 * Handle finds the handle and client position for each input. A popup style becomes desktop full
 * screen while its record keeps its own client size, so mouse positions are scaled to that size
 * and other code treats popups apart. Create starts SDL video before the constructor runs, since
 * the constructor already asks SDL for the keyboard state.
 */
#include "platform/window/sdl/SdlWindowSystem.h"

#include "platform/MessageBox.h"
#include "platform/window/SingleInstance.h"
#include "platform/window/sdl/SdlKeys.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {
bool IsPopup(uint32_t style) { return (style & WS_POPUP) != 0; }

// UTF-8 text input to UTF-16 units; a broken sequence gives U+FFFD.
std::u16string Utf8ToUtf16(const char* s) {
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        uint32_t c = *p++;
        int extra = 0;
        // The lead byte gives the number of continuation bytes and its remaining bits start the
        // value. A continuation byte with no lead is replaced at once.
        if (c >= 0xF0) { c &= 0x07; extra = 3; }
        else if (c >= 0xE0) { c &= 0x0F; extra = 2; }
        else if (c >= 0xC0) { c &= 0x1F; extra = 1; }
        else if (c >= 0x80) { c = 0xFFFD; }
        for (; extra > 0; --extra) {
            // The byte that breaks the sequence is not consumed, so it starts the next character.
            // The closing zero is no continuation byte either, so a sequence cut short cannot run
            // past the end.
            if ((*p & 0xC0) != 0x80) { c = 0xFFFD; break; }
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (c > 0x10FFFF) c = 0xFFFD;
        if (c >= 0x10000) {
            // Surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top ten bits 0x3D give 0xD83D
            // and whose low ten bits 0x200 give 0xDE00.
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

int ShowSdlMessageBox(const MessageBoxRecord& record) {
    // The call returns once the user closes the box, which has a single button, so the answer is
    // IDOK whatever the record asked.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, record.caption.c_str(), record.text.c_str(), nullptr);
    return IDOK;
}
} // namespace

std::unique_ptr<SdlWindowSystem> SdlWindowSystem::Create() {
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0"); // a closed window is WM_CLOSE, not a quit
    // Keeps a full-screen window on screen when the focus goes to another window.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window: SDL video cannot start: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlWindowSystem>(new SdlWindowSystem());
}

SdlWindowSystem::SdlWindowSystem() {
    m_translatePrintable = false; // text comes from SDL's text input, with the keyboard layout
    SetMessageBoxPresenter(ShowSdlMessageBox);
    SDL_StartTextInput();
    // A lock key may be on before the program starts, and no key event would tell of it.
    const SDL_Keymod mods = SDL_GetModState();
    SetKeyToggled(VK_CAPITAL, (mods & KMOD_CAPS) != 0);
    SetKeyToggled(VK_NUMLOCK, (mods & KMOD_NUM) != 0);
}

SdlWindowSystem::~SdlWindowSystem() {
    // The presenter goes first, so no message box is sent to SDL while it shuts down. Windows and
    // the cursor must be released before the video subsystem they belong to.
    SetMessageBoxPresenter(nullptr);
    for (auto& [handle, window] : m_native) SDL_DestroyWindow(window);
    m_native.clear(); // the records go with the base, which removes their handlers
    if (m_cursorNative) SDL_FreeCursor(m_cursorNative);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Window* SdlWindowSystem::NativeWindow(WindowHandle window) const {
    auto it = m_native.find(window);
    return it == m_native.end() ? nullptr : it->second;
}

uint32_t SdlWindowSystem::NativeWindowId(WindowHandle window) const {
    SDL_Window* w = NativeWindow(window);
    return w ? SDL_GetWindowID(w) : 0;
}

// Returns 0 when no window has the id, as for an event still queued for a window already
// destroyed.
WindowHandle SdlWindowSystem::FromId(uint32_t id) const {
    for (const auto& [handle, window] : m_native)
        if (SDL_GetWindowID(window) == id) return handle;
    return 0;
}

Rect SdlWindowSystem::FrameInsets(uint32_t style) const {
    // WS_CAPTION is made of two style bits, so both must be set; testing for a nonzero result
    // would also accept a plain border.
    if (IsPopup(style) || (style & WS_CAPTION) != WS_CAPTION) return {};
    // The frame size belongs to the window manager and can be measured on a shown window, so this
    // searches for one and keeps the first usable answer for later calls. Until then the current
    // m_borders is returned. A result with neither top nor left is not kept, and the next call
    // asks again.
    if (!m_bordersKnown) {
        for (const auto& [handle, window] : m_native) {
            int top = 0, left = 0, bottom = 0, right = 0;
            if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) &&
                SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 && (top || left)) {
                // Left and top are negative so that adding the insets to a client rectangle grows
                // it outwards: borders of 8 at the sides and bottom and 30 at the top give {-8,
                // -30, 8, 8}.
                m_borders = {-left, -top, right, bottom};
                m_bordersKnown = true;
                break;
            }
        }
    }
    return m_borders; // no window manager, no frame
}

// The window starts hidden and appears when NativeChanged is told of its visibility. SDL gets at
// least one pixel each way, while the record keeps the size asked for, even 0.
bool SdlWindowSystem::CreateNative(WindowHandle handle, const WindowRecord& record) {
    SDL_Window* window = SDL_CreateWindow(record.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          std::max(1, record.clientWidth), std::max(1, record.clientHeight),
                                          SDL_WINDOW_HIDDEN);
    if (!window) {
        std::fprintf(stderr, "window: SDL cannot create a window: %s\n", SDL_GetError());
        return false;
    }
    m_native[handle] = window;
    // ReadGeometry looks the window up in m_native, so the entry has to be there first.
    ReadGeometry(handle);
    return true;
}

void SdlWindowSystem::DestroyNative(WindowHandle handle) {
    auto it = m_native.find(handle);
    if (it == m_native.end()) return;
    SDL_DestroyWindow(it->second);
    m_native.erase(it);
}

void SdlWindowSystem::ReadGeometry(WindowHandle handle) {
    WindowRecord* r = Find(handle);
    SDL_Window* w = NativeWindow(handle);
    // A minimised window has no useful place on screen, so the record keeps the rectangle it had.
    if (!r || !w || r->minimized) return;
    if (IsPopup(r->style)) {
        // A negative index means SDL could not tell the display; the first one is used then. The
        // outer rectangle becomes the whole display, and the client size stays as it is.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(w));
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0)
            r->outer = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        return;
    }
    int x = 0, y = 0;
    SDL_GetWindowPosition(w, &x, &y); // the client area's origin
    const Rect f = FrameInsets(r->style);
    // The insets turn the client area into the outer rectangle: a client area of 800x600 at
    // 100,130 with insets {-8, -30, 8, 8} gives {92, 100, 908, 738}.
    r->outer = {x + f.left, y + f.top, x + r->clientWidth + f.right, y + r->clientHeight + f.bottom};
}

void SdlWindowSystem::NativeChanged(WindowHandle handle, Change change) {
    WindowRecord* r = Find(handle);
    SDL_Window* w = NativeWindow(handle);
    if (!r || !w) return;
    switch (change) {
    case Change::Title:
        SDL_SetWindowTitle(w, r->title.c_str());
        break;
    case Change::Style:
        if (IsPopup(r->style)) {
            SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            // Full screen has to end before the border, size and position of an ordinary window
            // can apply. The nested Geometry change then sends the record's size and place to SDL,
            // and ReadGeometry below takes back where the window really is.
            SDL_SetWindowFullscreen(w, 0);
            SDL_SetWindowBordered(w, (r->style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
            NativeChanged(handle, Change::Geometry);
        }
        ReadGeometry(handle);
        break;
    case Change::Geometry:
        // A popup fills its display and a minimised window has no visible place, so for these the
        // new numbers stay in the record and SDL is not told.
        if (!IsPopup(r->style) && !r->minimized) {
            const Rect f = FrameInsets(r->style);
            SDL_SetWindowSize(w, std::max(1, r->clientWidth), std::max(1, r->clientHeight));
            // The reverse of ReadGeometry: SDL wants the client origin, so an outer corner at
            // 92,100 with insets of -8 and -30 gives 100,130.
            SDL_SetWindowPosition(w, r->outer.left - f.left, r->outer.top - f.top);
        }
        break;
    case Change::Visibility:
        if (r->visible) SDL_ShowWindow(w);
        else SDL_HideWindow(w);
        // Minimising comes after showing, so a window that is both visible and minimised ends up
        // as an icon.
        if (r->visible && r->minimized) SDL_MinimizeWindow(w);
        break;
    case Change::Front:
        if (r->minimized) SDL_RestoreWindow(w);
        SDL_RaiseWindow(w);
        break;
    }
}

WindowHandle SdlWindowSystem::SetCapture(WindowHandle window) {
    const WindowHandle previous = WindowSystemBase::SetCapture(window);
    // Asks the base who holds the capture now instead of trusting the argument, so SDL starts
    // reporting the mouse outside the window when a window really has it.
    if (GetCapture()) SDL_CaptureMouse(SDL_TRUE);
    return previous;
}

bool SdlWindowSystem::ReleaseCapture() {
    WindowSystemBase::ReleaseCapture();
    SDL_CaptureMouse(SDL_FALSE);
    return true;
}

int SdlWindowSystem::ShowCursor(bool show) {
    const int count = WindowSystemBase::ShowCursor(show);
    // The cursor shows while the counter is 0 or more, so two hides from 0 need two shows: at -1
    // it is still hidden.
    SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

bool SdlWindowSystem::ClipCursor(const Rect* rect) {
    WindowSystemBase::ClipCursor(rect);
    // SDL confines the mouse window by window and in client coordinates, so the one screen
    // rectangle is converted for each. With a client origin at 100,130, a clip starting at 150,180
    // starts at 50,50; width and height do not change.
    for (const auto& [handle, window] : m_native) {
        if (!rect) {
            SDL_SetWindowMouseRect(window, nullptr);
            continue;
        }
        Point topLeft{rect->left, rect->top};
        if (IsPopup(GetWindowStyle(handle))) {
            SDL_SetWindowMouseRect(window, nullptr); // the window is the whole monitor
            continue;
        }
        ScreenToClient(handle, topLeft);
        const SDL_Rect area{topLeft.x, topLeft.y, rect->Width(), rect->Height()};
        SDL_SetWindowMouseRect(window, &area);
    }
    return true;
}

bool SdlWindowSystem::GetCursorPos(Point& out) const {
    SDL_GetGlobalMouseState(&out.x, &out.y);
    // In full screen the picture's coordinates count, as for the mouse messages.
    for (const auto& [handle, window] : m_native) {
        const WindowRecord* r = Find(handle);
        // Over a full-screen popup the desktop position just read is replaced by the one the base
        // holds, which is in the picture's scale.
        if (r && IsPopup(r->style) && out.x >= r->outer.left && out.x < r->outer.right && out.y >= r->outer.top &&
            out.y < r->outer.bottom)
            return WindowSystemBase::GetCursorPos(out);
    }
    return true;
}

bool SdlWindowSystem::SetCursorPos(int x, int y) {
    WindowSystemBase::SetCursorPos(x, y);
    // The position is read back from the base, so SDL moves the mouse to the point the base
    // settled on, which need not be the one passed in.
    Point p;
    WindowSystemBase::GetCursorPos(p);
    return SDL_WarpMouseGlobal(p.x, p.y) == 0;
}

bool SdlWindowSystem::SetCursorImage(const CursorImage* image) {
    if (!WindowSystemBase::SetCursorImage(image)) return false;
    SDL_Cursor* cursor = nullptr;
    if (image) {
        // The surface borrows the image's pixels, and creating the cursor copies them. The surface
        // can therefore be freed at once, and the const_cast is there for SDL's signature, not for
        // writing.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(image->pixels.data()), image->width, image->height, 32, image->width * 4,
            SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return false;
        cursor = SDL_CreateColorCursor(surface, image->hotX, image->hotY);
        SDL_FreeSurface(surface);
        if (!cursor) return false;
        SDL_SetCursor(cursor);
    } else {
        SDL_SetCursor(SDL_GetDefaultCursor());
    }
    // The old cursor is freed after its successor is in use. When creating the new one fails, the
    // function has returned earlier and the old one stays valid. With no image, m_cursorNative
    // becomes null, because SDL owns the default cursor.
    if (m_cursorNative) SDL_FreeCursor(m_cursorNative);
    m_cursorNative = cursor;
    return true;
}

std::vector<MonitorInfo> SdlWindowSystem::EnumMonitors() const {
    std::vector<MonitorInfo> monitors;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect full, work;
        if (SDL_GetDisplayBounds(i, &full) != 0) continue;
        // Without a known usable area the work area is the full monitor, as if there were no task
        // bar.
        if (SDL_GetDisplayUsableBounds(i, &work) != 0) work = full;
        MonitorInfo m;
        // SDL gives a size and Rect wants edges: a 1280x1024 display at 1920,0 becomes {1920, 0,
        // 3200, 1024}.
        m.full = {full.x, full.y, full.x + full.w, full.y + full.h};
        m.work = {work.x, work.y, work.x + work.w, work.y + work.h};
        m.primary = i == 0; // SDL lists the primary display first
        monitors.push_back(m);
    }
    return monitors;
}

bool SdlWindowSystem::Present(WindowHandle window, const FrameView& frame) {
    SDL_Window* w = NativeWindow(window);
    const WindowRecord* r = Find(window);
    // Pixels are four bytes, so a row 640 wide needs a pitch of at least 2560; a shorter one would
    // make SDL read past the row.
    if (!w || !r || !frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.pitch < frame.width * 4)
        return false;
    // Fetched again for each frame, because SDL discards the window surface when the window's size
    // changes.
    SDL_Surface* target = SDL_GetWindowSurface(w);
    if (!target) return false;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(frame.pixels), frame.width,
                                                             frame.height, 32, frame.pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!source) return false;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE); // the alpha byte is not shown
    const Rect dest = PresentRect(frame.width, frame.height, target->w, target->h, IsPopup(r->style));
    SDL_Rect d{dest.left, dest.top, dest.Width(), dest.Height()};
    // The plain blit ignores the destination's size, so it serves when both sizes agree; otherwise
    // the scaling blit fits the frame into the rectangle.
    const bool scaled = d.w != frame.width || d.h != frame.height;
    const int result = scaled ? SDL_BlitScaled(source, nullptr, target, &d) : SDL_BlitSurface(source, nullptr, target, &d);
    SDL_FreeSurface(source);
    return result == 0 && SDL_UpdateWindowSurface(w) == 0;
}

bool SdlWindowSystem::ReadPresentedFrame(WindowHandle window, std::vector<uint32_t>& pixels, int& width,
                                         int& height) {
    SDL_Window* w = NativeWindow(window);
    SDL_Surface* target = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!target) return false;
    // The window surface may have another pixel format, so a converted copy is read. It holds what
    // was last drawn for the window, at the surface's size, which in full screen can differ from
    // the frame's.
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(target, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!copy) return false;
    width = copy->w;
    height = copy->h;
    pixels.resize(size_t(width) * size_t(height));
    SDL_LockSurface(copy);
    // Copied row by row, since SDL may pad its rows while the result has none.
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(width)], static_cast<const uint8_t*>(copy->pixels) + y * copy->pitch,
                    size_t(width) * 4);
    SDL_UnlockSurface(copy);
    SDL_FreeSurface(copy);
    return true;
}

// ---- events ----

Point SdlWindowSystem::ToClient(WindowHandle handle, int x, int y) const {
    const WindowRecord* r = Find(handle);
    SDL_Window* w = NativeWindow(handle);
    // In an ordinary window SDL's coordinates are already client coordinates.
    if (!r || !w || !IsPopup(r->style)) return {x, y};
    int ow = 0, oh = 0;
    SDL_GetWindowSize(w, &ow, &oh);
    if (ow <= 0 || oh <= 0) return {x, y};
    // With a 1920x1080 window and a 640x480 client area, 960,540 becomes 320,240. The 64-bit
    // product cannot overflow, and the check above keeps the divisor from being zero.
    return {int(int64_t(x) * r->clientWidth / ow), int(int64_t(y) * r->clientHeight / oh)};
}

// The lock keys' lights as SDL knows them now; the state that goes with the
// messages read so far follows the key messages (see OnMessageRead).
void SdlWindowSystem::ReadModifiers() {
    const SDL_Keymod mods = SDL_GetModState();
    m_keyToggled[VK_CAPITAL] = (mods & KMOD_CAPS) != 0;
    m_keyToggled[VK_NUMLOCK] = (mods & KMOD_NUM) != 0;
}

void SdlWindowSystem::PumpInput() {
    ServeFrontRequests(*this);
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
}

void SdlWindowSystem::Handle(const SDL_Event& e) {
    static constexpr int kButtons[] = {-1, 0, 2, 1}; // SDL left, middle, right
    switch (e.type) {
    case SDL_MOUSEMOTION: {
        const WindowHandle h = FromId(e.motion.windowID);
        const Point p = ToClient(h, e.motion.x, e.motion.y);
        InputMouseMove(h, p.x, p.y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL numbers further buttons from 4 up; they have no counterpart here and would index
        // past the table.
        if (e.button.button < 1 || e.button.button > 3) break;
        const WindowHandle h = FromId(e.button.windowID);
        const Point p = ToClient(h, e.button.x, e.button.y);
        InputMouseButton(h, kButtons[e.button.button], e.type == SDL_MOUSEBUTTONDOWN, p.x, p.y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        const WindowHandle h = FromId(e.wheel.windowID);
        int x = 0, y = 0;
        // The position is taken from SDL's current mouse state, then scaled like that of the other
        // mouse events.
        SDL_GetMouseState(&x, &y);
        const Point p = ToClient(h, x, y);
        // A flipped wheel reports the opposite sign, so -1 becomes 1. A purely sideways scroll has
        // y at 0 and posts nothing.
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches) InputMouseWheel(h, notches, p.x, p.y);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int vk = VirtualKeyFromScancode(e.key.keysym.scancode);
        if (vk) InputKey(vk, e.type == SDL_KEYDOWN);
        ReadModifiers(); // after: SDL has already flipped the lock keys
        break;
    }
    case SDL_TEXTINPUT:
        // Ctrl and Alt combinations give their characters through TranslateMessage.
        if (KeyDown(VK_CONTROL) || KeyDown(VK_MENU)) break;
        // Each UTF-16 unit goes out as its own character, so one outside the basic plane arrives
        // as two calls, high surrogate first.
        for (char16_t ch : Utf8ToUtf16(e.text.text)) InputCharacter(FromId(e.text.windowID), ch);
        break;
    case SDL_WINDOWEVENT: {
        const WindowHandle h = FromId(e.window.windowID);
        WindowRecord* r = Find(h);
        if (!r) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: InputActivate(h, true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: InputActivate(h, false); break;
        case SDL_WINDOWEVENT_MINIMIZED: InputMinimize(h, true); break;
        case SDL_WINDOWEVENT_RESTORED: InputMinimize(h, false); break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            PostMessage(h, WM_SIZE, SIZE_MAXIMIZED, MakeLParam(r->clientWidth, r->clientHeight));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // In full screen the new size is the display's, and taking it over would lose the
            // picture size that ToClient scales to.
            if (!IsPopup(r->style)) {
                r->clientWidth = e.window.data1;
                r->clientHeight = e.window.data2;
                // Must follow the new client size, because the outer rectangle is computed from
                // it.
                ReadGeometry(h);
                PostMessage(h, WM_SIZE, SIZE_RESTORED, MakeLParam(r->clientWidth, r->clientHeight));
            }
            break;
        case SDL_WINDOWEVENT_MOVED:
            ReadGeometry(h);
            PostMessage(h, WM_MOVE, 0, MakeLParam(e.window.data1, e.window.data2));
            break;
        case SDL_WINDOWEVENT_EXPOSED: PostMessage(h, WM_PAINT); break;
        case SDL_WINDOWEVENT_LEAVE: InputMouseLeave(h); break;
        case SDL_WINDOWEVENT_CLOSE: InputClose(h); break;
        default: break;
        }
        break;
    }
    case SDL_DISPLAYEVENT: { // a monitor came, went or turned: tell every window, as Windows does
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) break;
        for (const auto& [handle, window] : m_native) {
            // The rectangle is refreshed before the message is posted, so a handler that reads it
            // sees the new layout. The size and colour depth sent are those of the first display,
            // for every window.
            ReadGeometry(handle);
            PostMessage(handle, WM_DISPLAYCHANGE, uintptr_t(SDL_BITSPERPIXEL(mode.format)),
                        MakeLParam(mode.w, mode.h));
        }
        break;
    }
    case SDL_QUIT: { // a signal: ask the main window to close, as its close box would
        WindowHandle h = GetMainWindow();
        // Without a valid main window the lowest handle is asked. With no window at all nobody
        // could answer WM_CLOSE, so the quit message is posted directly.
        if (!IsWindow(h)) h = m_native.empty() ? 0 : m_native.begin()->first;
        if (h) InputClose(h);
        else PostQuitMessage(0);
        break;
    }
    default:
        break;
    }
}

} // namespace platform

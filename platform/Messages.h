#pragma once
// The message queue of the main thread, as the Windows message pump has it:
// peek, get, translate, dispatch, post and quit. Window backends feed it with
// the input they read (SetMessageSource) and register a handler per window.
#include <cstdint>
#include <functional>

namespace platform {

using WindowHandle = uintptr_t; // 0: no window

// Message numbers as Windows has them.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
constexpr uint32_t WM_SETICON = 0x0080;
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_ENTERMENULOOP = 0x0211;
constexpr uint32_t WM_EXITMENULOOP = 0x0212;
constexpr uint32_t WM_ENTERSIZEMOVE = 0x0231;
constexpr uint32_t WM_EXITSIZEMOVE = 0x0232;
constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
constexpr uint32_t WM_WTSSESSION_CHANGE = 0x02B1;

// Key flags of the mouse messages' wParam.
constexpr uintptr_t MK_LBUTTON = 0x0001;
constexpr uintptr_t MK_RBUTTON = 0x0002;
constexpr uintptr_t MK_SHIFT = 0x0004;
constexpr uintptr_t MK_CONTROL = 0x0008;
constexpr uintptr_t MK_MBUTTON = 0x0010;

// WM_SIZE kinds, WM_ACTIVATE states, WM_SYSCOMMAND commands.
constexpr uintptr_t SIZE_RESTORED = 0;
constexpr uintptr_t SIZE_MINIMIZED = 1;
constexpr uintptr_t SIZE_MAXIMIZED = 2;
constexpr uintptr_t WA_INACTIVE = 0;
constexpr uintptr_t WA_ACTIVE = 1;
constexpr uintptr_t SC_CLOSE = 0xF060;
constexpr uintptr_t SC_KEYMENU = 0xF100;
constexpr intptr_t HTCLIENT = 1;
constexpr intptr_t MA_ACTIVATE = 1;
constexpr intptr_t MA_ACTIVATEANDEAT = 2;

// WM_WTSSESSION_CHANGE reasons.
constexpr uintptr_t WTS_CONSOLE_CONNECT = 0x1;
constexpr uintptr_t WTS_CONSOLE_DISCONNECT = 0x2;
constexpr uintptr_t WTS_SESSION_LOCK = 0x7;
constexpr uintptr_t WTS_SESSION_UNLOCK = 0x8;

// Two signed 16-bit values packed as lParam (x low, y high) and unpacked.
constexpr intptr_t MakeLParam(int low, int high) {
    return intptr_t((uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16)));
}
constexpr int LParamX(intptr_t lParam) { return int16_t(uint16_t(uint32_t(lParam) & 0xFFFF)); }
constexpr int LParamY(intptr_t lParam) { return int16_t(uint16_t(uint32_t(lParam) >> 16)); }

struct Message {
    WindowHandle window = 0;
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Looks at the next message; with remove it is taken from the queue.
bool PeekMessage(Message& out, bool remove);
// Waits for the next message; false when it is WM_QUIT.
bool GetMessage(Message& out);
void TranslateMessage(const Message& message);
intptr_t DispatchMessage(const Message& message);
void PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Puts the message before every waiting one, so the character that
// TranslateMessage makes is read right after its key.
void PostMessageFirst(WindowHandle window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
// Runs the window's handler at once (0 when it has none).
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
void PostQuitMessage(int exitCode);
int QuitExitCode();

using MessageHandler = std::function<intptr_t(const Message&)>;
void SetMessageHandler(WindowHandle window, MessageHandler handler);
bool HasMessageHandler(WindowHandle window);
void RemoveMessageHandler(WindowHandle window);

// Called before the queue is read so a backend can turn its events into messages.
void SetMessageSource(std::function<void()> source);
// Called by TranslateMessage so a backend can add character messages.
void SetMessageTranslator(std::function<void(const Message&)> translator);
// Called with each message as it is taken from the queue, so a backend can
// keep the key state that goes with the messages read so far (GetKeyState).
void SetMessageReadHook(std::function<void(const Message&)> hook);

// The window the frame limit closes.
void SetMainWindow(WindowHandle window);
WindowHandle GetMainWindow();
// Counts a presented frame; at the frame limit the main window is asked to
// close (WM_CLOSE), or the loop to quit when there is no window.
void FramePresented();
unsigned FramesPresented();

// Empties the queue and forgets handlers and counts (tests).
void ResetMessages();

} // namespace platform

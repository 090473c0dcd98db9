// The SDL backend on a real X server: Xvfb, started here on a free display.
#include "platform/Clock.h"
#include "platform/window/Keys.h"
#include "platform/device/SoftwareDevice.h"
#include "platform/device/WindowPresenter.h"
#include "platform/window/sdl/SdlWindowSystem.h"
#include "tests/platform/device/DeviceTestSupport.h"
#include "tests/support/NeedsSkip.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// SDL keeps its D-Bus connection for the life of the process; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace platform {
namespace {

// The limit applies to each wait for a byte, not to the whole start.
constexpr int kXvfbStartMilliseconds = 10000;
constexpr int kXvfbStopPolls = 200; // 10 ms each

// Xvfb on the first free display (it writes the number to a pipe), ended
// with the object. Display() is empty when it did not start.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        // On failure m_pid stays -1 and the display name stays empty, so the destructor has
        // nothing to stop.
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 3); // -displayfd writes here; dup2 clears close-on-exec
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            // Reached when exec fails. _exit skips the exit handlers and stdio buffers copied from
            // the test process, and ending the child closes its end of the pipe.
            _exit(127);
        }
        // The parent must give up its own write end, or a child that dies early would never show
        // as end of file and the loop below would wait out its full time.
        close(fds[1]);
        if (m_pid < 0) {
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // Reads byte by byte up to the newline: '9', '1', '\n' gives ":91". At end of file poll
        // still returns, read gives 0 and the loop ends; a timeout or a poll error ends it too.
        while (poll(&p, 1, kXvfbStartMilliseconds) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) m_display = ":" + number;
    }
    ~Xvfb() {
        // Must come before kill, where a pid of 0 or -1 means a whole group of processes and not
        // one child.
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        // Allows about two seconds (200 times 10 ms) for a normal exit. With WNOHANG waitpid
        // returns 0 while the child runs and its pid once it is reaped.
        for (int i = 0; i < kXvfbStopPolls; ++i) {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) return;
            usleep(10000);
        }
        kill(m_pid, SIGKILL);
        // SIGKILL cannot be ignored, so this wait may block; it reaps the child so that no zombie
        // is left.
        waitpid(m_pid, &status, 0);
    }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Gives each test its own X server, SDL window system and 1024 by 768 window, since the test
// framework builds a new fixture object for every test. What the window's handler receives is
// collected in got, which the tests filter and compare.
class SdlOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (xvfb.Display().empty()) TOLV_SKIP_OR_FAIL_IN_CI("Xvfb could not start (is the xvfb package installed?)");
        const char* old = std::getenv("DISPLAY");
        // Copied, because the setenv below may invalidate the pointer that getenv returned.
        if (old) oldDisplay = old;
        // Both variables have to be in place before the window system is created, as SDL chooses
        // its video driver and display when its video part starts.
        setenv("DISPLAY", xvfb.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ResetMessages();
        system = SdlWindowSystem::Create();
        if (!system) TOLV_SKIP_OR_FAIL_IN_CI("SDL could not open " << xvfb.Display());
        ASSERT_TRUE(system->RegisterWindowClass("Test_Render"));
        // The handler holds a pointer to the fixture, so the window system must be gone before the
        // fixture is; TearDown sees to that.
        window = system->CreateWindow("Test_Render", "Test", 0xCA0000, 1024, 768, [this](const Message& m) {
            got.push_back(m);
            return intptr_t(0);
        });
        ASSERT_NE(window, 0u);
        SetMainWindow(window);
    }
    void TearDown() override {
        // Goes first, while the server still runs and the environment still names it. The server
        // itself ends later, with the fixture object.
        system.reset();
        ResetMessages();
        if (oldDisplay.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", oldDisplay.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
    }
    // Empties the queue: each message is removed, translated and dispatched, which brings it to
    // the handler and so into got. Returns as soon as nothing is waiting.
    void Pump() {
        Message m;
        while (PeekMessage(m, true)) {
            TranslateMessage(m);
            DispatchMessage(m);
        }
    }
    // Lets the X server answer; bounded, never waits for a particular event.
    void Settle() {
        // Twenty rounds of 5 ms, so at least 100 ms in all, with the queue drained in each round.
        for (int i = 0; i < 20; ++i) {
            Pump();
            SDL_Delay(5);
        }
    }
    // Picks the recorded messages of the given kinds and keeps them in order of arrival, because
    // the outer loop runs over the messages. A kind listed twice would return its messages twice.
    std::vector<Message> Only(std::initializer_list<uint32_t> kinds) const {
        std::vector<Message> out;
        for (const Message& m : got)
            for (uint32_t k : kinds)
                if (m.message == k) out.push_back(m);
        return out;
    }
    // Makes an opaque picture whose colour depends on the position, so shifted or swapped rows and
    // columns show up in a comparison. Red is the low byte of x, green that of y, blue that of x ^
    // y: pixel (300, 2) becomes 0xFF2C022E. The pattern repeats every 256 pixels.
    static std::vector<uint32_t> Pattern(int w, int h) {
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * size_t(w) + size_t(x)] = 0xFF000000u | uint32_t(x & 0xFF) << 16 |
                                                            uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
        return pixels;
    }

    // Declared first, so it is started before the other members exist and stopped after they are
    // destroyed, the window system among them.
    Xvfb xvfb;
    std::string oldDisplay;
    std::unique_ptr<SdlWindowSystem> system;
    WindowHandle window = 0;
    std::vector<Message> got;
};

TEST_F(SdlOnXvfb, TheDevicesBackBufferReachesTheWindow) {
    ASSERT_TRUE(system->ShowWindow(window, SW_SHOW));
    Settle();
    devtest::DeviceHarness device(1024, 768);
    device.factory.SetPresenter(MakeWindowPresenter(*system, window));
    std::vector<devtest::QuadVertex> quads;
    devtest::AppendRect(quads, 100, 100, 300, 200, 0xFF20C040);
    devtest::AppendRect(quads, 600, 400, 1000, 760, 0xFFE01010);
    std::vector<uint32_t> shown;
    int sw = 0, sh = 0;
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler x11Image; // as below: libX11's window-surface image
#endif
        device.Clear(0xFF102030);
        ASSERT_EQ(device.DrawQuads(quads), kDeviceOk);
        const std::vector<uint32_t> back = device.Frame();
        ASSERT_TRUE(system->ReadPresentedFrame(window, shown, sw, sh));
        ASSERT_EQ(sw, 1024);
        ASSERT_EQ(sh, 768);
        // Has to stop the test on a mismatch, as the loop below indexes both pictures by the size
        // of one.
        ASSERT_EQ(back.size(), shown.size());
        size_t differing = 0;
        for (size_t i = 0; i < back.size(); ++i)
            if ((shown[i] & 0xFFFFFF) != (back[i] & 0xFFFFFF)) ++differing;
        EXPECT_EQ(differing, 0u);
        // Pixel (150, 150) lies in the first rectangle. Without this check two equally blank
        // pictures would pass the comparison.
        EXPECT_EQ(back[150 * 1024 + 150] & 0xFFFFFF, 0x20C040u);
    }
}

TEST_F(SdlOnXvfb, WindowShowsThePresentedFrameAndTakesInputInOrder) {
    ASSERT_TRUE(system->ShowWindow(window, SW_SHOW));
    Settle();
    Rect client;
    ASSERT_TRUE(system->GetClientRect(window, client));
    EXPECT_EQ(client, (Rect{0, 0, 1024, 768}));
    int w = 0, h = 0;
    SDL_GetWindowSize(system->NativeWindow(window), &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);

    const std::vector<uint32_t> frame = Pattern(1024, 768);
    std::vector<uint32_t> shown;
    int sw = 0, sh = 0;
    {
#if defined(__SANITIZE_ADDRESS__)
        // The X shared-memory image of the window surface is kept by libX11,
        // which SDL loads and unloads at run time, so no suppression can name it.
        __lsan::ScopedDisabler x11Image;
#endif
        ASSERT_TRUE(system->Present(window, FrameView{1024, 768, 1024 * 4, frame.data()}));
        ASSERT_TRUE(system->ReadPresentedFrame(window, shown, sw, sh));
    }
    ASSERT_EQ(sw, 1024);
    ASSERT_EQ(sh, 768);
    size_t differing = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        if ((shown[i] & 0xFFFFFF) != (frame[i] & 0xFFFFFF)) ++differing; // the alpha byte is not shown
    EXPECT_EQ(differing, 0u);

    // Injected input: move, click, an arrow key, a typed letter.
    const uint32_t id = system->NativeWindowId(window);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = 10;
    e.motion.y = 20;
    SDL_PushEvent(&e);
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        // SDL_Event is a union, so it is cleared before each new kind; otherwise bytes of the
        // previous event would remain in fields not set here.
        e = SDL_Event{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 10;
        e.button.y = 20;
        SDL_PushEvent(&e);
    }
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        e = SDL_Event{};
        e.type = type;
        e.key.windowID = id;
        // The scancode is all that names the key here; keysym.sym stays zero, so the expected
        // VK_LEFT has to come from the scancode.
        e.key.keysym.scancode = SDL_SCANCODE_LEFT;
        SDL_PushEvent(&e);
    }
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    SDL_strlcpy(e.text.text, "q", sizeof e.text.text);
    SDL_PushEvent(&e);
    // Drops what creating and showing the window produced. The pushed events are not lost, since
    // they wait in SDL's queue until Pump.
    got.clear();
    Pump();

    std::vector<std::pair<uint32_t, uintptr_t>> seq;
    for (const Message& m : Only({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP, WM_CHAR})) {
        // The X server may move the pointer of its own (the window appearing under it).
        if (m.message == WM_MOUSEMOVE && !seq.empty()) continue;
        // For the button press the position in lParam is compared, for the others wParam, which
        // holds the key code or the character.
        seq.emplace_back(m.message, m.message == WM_LBUTTONDOWN ? uintptr_t(m.lParam) : m.wParam);
    }
    const std::vector<std::pair<uint32_t, uintptr_t>> want = {
        {WM_MOUSEMOVE, 0},
        {WM_LBUTTONDOWN, uintptr_t(MakeLParam(10, 20))},
        {WM_LBUTTONUP, 0},
        {WM_KEYDOWN, uintptr_t(VK_LEFT)},
        {WM_KEYUP, uintptr_t(VK_LEFT)},
        {WM_CHAR, uintptr_t('q')},
    };
    EXPECT_EQ(seq, want);
}

TEST_F(SdlOnXvfb, CloseBoxBecomesWmClose) {
    system->ShowWindow(window, SW_SHOW);
    Settle();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = system->NativeWindowId(window);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    got.clear();
    Pump();
    EXPECT_EQ(Only({WM_CLOSE}).size(), 1u);
    // The fixture's handler just records the message and returns 0, so nothing has destroyed the
    // window.
    EXPECT_TRUE(system->IsWindow(window)) << "closing is the handler's choice";
}

TEST_F(SdlOnXvfb, MonitorsAndCursor) {
    const std::vector<MonitorInfo> monitors = system->EnumMonitors();
    ASSERT_FALSE(monitors.empty());
    // This is the screen size passed to Xvfb on its command line.
    EXPECT_EQ(monitors[0].full, (Rect{0, 0, 1280, 1024}));
    EXPECT_TRUE(monitors[0].primary);
    // The result is a display count, as in Win32: hiding takes it from 0 to -1 and showing brings
    // it back to 0.
    EXPECT_EQ(system->ShowCursor(false), -1);
    EXPECT_EQ(system->ShowCursor(true), 0);
    CursorImage image{2, 2, 0, 0, {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu}};
    EXPECT_TRUE(system->SetCursorImage(&image));
    EXPECT_TRUE(system->SetCursorImage(nullptr));
    EXPECT_FALSE(system->RegisterSessionNotification(window));
}

} // namespace
} // namespace platform

namespace platform {
namespace {

TEST_F(SdlOnXvfb, FullScreenStretchesTheFrameOverTheMonitor) {
    system->ShowWindow(window, SW_SHOW);
    Settle();
    // The popup style makes the window cover the monitor; the frame presented afterwards keeps its
    // 1024 by 768 size.
    ASSERT_TRUE(system->SetWindowStyle(window, WS_POPUP));
    Settle();
    const std::vector<uint32_t> frame = Pattern(1024, 768);
    std::vector<uint32_t> shown;
    int sw = 0, sh = 0;
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler x11Image; // as above
#endif
        ASSERT_TRUE(system->Present(window, FrameView{1024, 768, 1024 * 4, frame.data()}));
        ASSERT_TRUE(system->ReadPresentedFrame(window, shown, sw, sh));
    }
    // The picture read back has the monitor's size, not the frame's. Scaling repeats or blends
    // pixels in between, so just the two corners are compared.
    ASSERT_EQ(sw, 1280);
    ASSERT_EQ(sh, 1024);
    // Output pixel (1279, 1023) shows the frame's last pixel; (0, 0) its first.
    EXPECT_EQ(shown[0] & 0xFFFFFF, frame[0] & 0xFFFFFF);
    EXPECT_EQ(shown.back() & 0xFFFFFF, frame.back() & 0xFFFFFF);
    // The pointer's client coordinates are the picture's.
    Point p{640, 512};
    // Converts p in place, undoing the stretch: 640 * 1024 / 1280 = 512 and 512 * 768 / 1024 =
    // 384.
    ASSERT_TRUE(system->ScreenToClient(window, p));
    EXPECT_EQ(p.x, 512);
    EXPECT_EQ(p.y, 384);
}

} // namespace
} // namespace platform

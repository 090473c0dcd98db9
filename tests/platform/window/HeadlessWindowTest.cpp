/*
 * Tests the window layer without a display: messages, keyboard and mouse state, window placement,
 * cursor, presenting and scripted input. The fixture installs a headless system as the global one
 * and opens a window whose handler records what it receives. Input comes from a script or a direct
 * call, waits in the message queue, and reaches the handler when PumpAll runs. Timed script lines
 * also need the manual clock to be moved first. The tests at the end work on single functions or
 * on a small backend of their own.
 */
#include "platform/Clock.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/WindowSystemBase.h"
#include "platform/window/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// A headless window system on a manual clock, one window whose handler
// records every message it gets and lets the default processing run.
class HeadlessWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessages();
        SetClock(&clock);
        auto owned = std::make_unique<HeadlessWindowSystem>();
        // The raw pointer is taken before ownership moves to SetWindowSystem. It is good until
        // TearDown replaces the system.
        system = owned.get();
        SetWindowSystem(std::move(owned));
        ASSERT_TRUE(system->RegisterWindowClass("Test_Render"));
        // The handler already runs inside CreateWindow, before the window member has its value, so
        // it must not rely on that member for WM_CREATE.
        window = system->CreateWindow("Test_Render", "title", 0xCA0000, 1024, 768, [this](const Message& m) {
            got.push_back(m);
            // Puts WM_QUIT in the queue once the window is gone, which is what makes PumpAll
            // return true.
            if (m.message == WM_DESTROY) PostQuitMessage(0);
            return DefWindowProc(m);
        });
        ASSERT_NE(window, 0u);
        SetMainWindow(window);
    }
    void TearDown() override {
        // The system goes first, while the clock and the message list that its handler uses still
        // exist.
        SetWindowSystem(nullptr);
        SetClock(nullptr);
        ResetMessages();
    }

    // The engine's pump: runs until nothing waits, or WM_QUIT; true on quit.
    bool PumpAll() {
        Message m;
        // The peek leaves the message in the queue for GetMessage to take. It also means that
        // GetMessage is not called on an empty queue.
        while (PeekMessage(m, false)) {
            if (!GetMessage(m)) return true;
            // Must come before the dispatch: this is the step that turns key presses into
            // character messages.
            TranslateMessage(m);
            DispatchMessage(m);
        }
        return false;
    }
    void Script(const std::string& text) { system->SetInputScript(ParseInputScript(text, "test")); }
    // Keeps the order of arrival, whatever the order of the kinds asked for, so tests can check
    // sequences.
    std::vector<Message> Only(std::initializer_list<uint32_t> kinds) const {
        std::vector<Message> out;
        for (const Message& m : got)
            for (uint32_t k : kinds)
                if (m.message == k) out.push_back(m);
        return out;
    }

    // 1000 ticks a second, so Advance counts in milliseconds, the unit of the script times.
    ManualClock clock{1000};
    HeadlessWindowSystem* system = nullptr;
    WindowHandle window = 0;
    std::vector<Message> got;
};

TEST_F(HeadlessWindow, CreateSendsWmCreateToTheHandlerAndFindsTheClass) {
    ASSERT_FALSE(got.empty());
    // Nothing has been pumped yet, so WM_CREATE must have gone straight to the handler during
    // creation.
    EXPECT_EQ(got.front().message, WM_CREATE);
    EXPECT_EQ(system->FindWindow("Test_Render"), window);
    EXPECT_EQ(system->FindWindow("Other"), 0u);
    EXPECT_EQ(system->CreateWindow("Unregistered", "", 0, 10, 10, nullptr), 0u);
    Rect client;
    ASSERT_TRUE(system->GetClientRect(window, client));
    // The size given to CreateWindow is that of the client area. The frame comes on top of it.
    EXPECT_EQ(client, (Rect{0, 0, 1024, 768}));
}

TEST_F(HeadlessWindow, ScriptedClickArrivesAsDownThenUpWithItsPosition) {
    Script("10 down left 100 200\n20 up left 100 200\n");
    // Drops the messages from creating the window, so that the checks see the input alone. Other
    // tests below do the same.
    got.clear();
    PumpAll();
    EXPECT_TRUE(got.empty()) << "nothing is due before its time";
    // Both events are now due in the same pump, and they must still arrive in the order of their
    // times.
    clock.Advance(20);
    PumpAll();
    const auto mouse = Only({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
    ASSERT_EQ(mouse.size(), 3u);
    EXPECT_EQ(mouse[0].message, WM_MOUSEMOVE); // the pointer moved there first
    EXPECT_EQ(mouse[1].message, WM_LBUTTONDOWN);
    // The flags describe the state after the event: the press includes its own button, and the
    // release at [2] no longer does.
    EXPECT_EQ(mouse[1].wParam, MK_LBUTTON);
    EXPECT_EQ(LParamX(mouse[1].lParam), 100);
    EXPECT_EQ(LParamY(mouse[1].lParam), 200);
    EXPECT_EQ(mouse[2].message, WM_LBUTTONUP);
    EXPECT_EQ(mouse[2].wParam, 0u);
    EXPECT_EQ(LParamX(mouse[2].lParam), 100);
    EXPECT_EQ(LParamY(mouse[2].lParam), 200);
    EXPECT_EQ(system->PendingInput(), 0u);
}

TEST_F(HeadlessWindow, PressWithCtrlHeldCarriesTheCtrlFlag) {
    // Time 0 makes all lines due at once, so the clock need not move.
    Script("0 key 0xA2\n0 down left 5 6\n0 up left 5 6\n0 keyup 0xA2\n0 down right 5 6\n");
    got.clear();
    PumpAll();
    const auto keys = Only({WM_KEYDOWN, WM_KEYUP});
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].wParam, uintptr_t(VK_CONTROL)); // left Ctrl is reported as the generic key
    const auto buttons = Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN});
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].wParam, MK_LBUTTON | MK_CONTROL);
    // Ctrl is still down when the left button goes up, so its flag remains. It is released before
    // the right press, which carries its own button alone.
    EXPECT_EQ(buttons[1].wParam, MK_CONTROL);
    EXPECT_EQ(buttons[2].wParam, MK_RBUTTON);
}

TEST_F(HeadlessWindow, KeysArriveAsVirtualKeysWithTheirCharacters) {
    // Arrows are 37..40; letters give their character through TranslateMessage,
    // shifted or with Caps Lock upper case; Caps Lock toggles on its press.
    Script("0 key 37\n0 keyup 37\n0 key 40\n0 key 65\n0 key 16\n0 key 65\n0 keyup 16\n"
           "0 key 20\n0 keyup 20\n0 key 66\n0 key 13\n0 key 0x31\n");
    got.clear();
    PumpAll();
    std::vector<std::pair<uint32_t, uintptr_t>> seq;
    for (const Message& m : Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR})) seq.emplace_back(m.message, m.wParam);
    // The first 65 gives 'a'. With 16 (Shift) down it gives 'A'. Key 20 then turns Caps Lock on,
    // so 66 gives 'B' although Shift is up, while the digit stays '1'. Arrows, Shift and Caps Lock
    // give no character.
    const std::vector<std::pair<uint32_t, uintptr_t>> want = {
        {WM_KEYDOWN, 37}, {WM_KEYUP, 37}, {WM_KEYDOWN, 40}, {WM_KEYDOWN, 65}, {WM_CHAR, 'a'},
        {WM_KEYDOWN, 16}, {WM_KEYDOWN, 65}, {WM_CHAR, 'A'}, {WM_KEYUP, 16}, {WM_KEYDOWN, 20},
        {WM_KEYUP, 20},   {WM_KEYDOWN, 66}, {WM_CHAR, 'B'}, {WM_KEYDOWN, 13}, {WM_CHAR, 13},
        {WM_KEYDOWN, 0x31}, {WM_CHAR, '1'},
    };
    EXPECT_EQ(seq, want);
    // The low bit holds the toggle, on after one press. The high bit tells whether a key is down:
    // 40 was never released, 37 was.
    EXPECT_EQ(system->GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_NE(system->GetAsyncKeyState(40) & 0x8000, 0);
    EXPECT_EQ(system->GetAsyncKeyState(37) & 0x8000, 0);
}

TEST_F(HeadlessWindow, AltEnterBecomesTheKeyMenuCommand) {
    Script("0 key 0xA4\n0 key 13\n");
    got.clear();
    PumpAll();
    // WM_KEYDOWN is in the list so that the count of four also proves that no ordinary key message
    // came through.
    const auto sys = Only({WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSCOMMAND, WM_KEYDOWN});
    ASSERT_EQ(sys.size(), 4u);
    EXPECT_EQ(sys[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(sys[0].wParam, uintptr_t(VK_MENU));
    // With Alt held, Enter arrives as a system key too. Translation adds WM_SYSCHAR, and the
    // default processing turns that into the menu command with the character 13 in lParam.
    EXPECT_EQ(sys[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(sys[2].message, WM_SYSCHAR);
    EXPECT_EQ(sys[3].message, WM_SYSCOMMAND);
    EXPECT_EQ(sys[3].wParam, SC_KEYMENU);
    EXPECT_EQ(sys[3].lParam, 13);
}

TEST_F(HeadlessWindow, CloseReachesTheHandlerAndQuitEndsThePump) {
    Script("5 close\n");
    clock.Advance(5);
    // The handler passes WM_CLOSE on to the default processing, which destroys the window.
    // WM_DESTROY then posts the quit message, and the pump returns true.
    EXPECT_TRUE(PumpAll());
    const auto closing = Only({WM_CLOSE, WM_DESTROY});
    ASSERT_EQ(closing.size(), 2u);
    EXPECT_EQ(closing[0].message, WM_CLOSE);
    EXPECT_EQ(closing[1].message, WM_DESTROY);
    EXPECT_FALSE(system->IsWindow(window));
}

TEST_F(HeadlessWindow, ActivationMinimiseAndSessionLockMessages) {
    ASSERT_TRUE(system->RegisterSessionNotification(window));
    got.clear();
    // Called after the clear, so the two activation messages of showing the window are part of the
    // expected list.
    system->ShowWindow(window, SW_SHOW);
    Script("1 minimize\n2 restore\n3 deactivate\n4 lock\n5 unlock\n");
    clock.Advance(10);
    PumpAll();
    std::vector<std::pair<uint32_t, uintptr_t>> seq;
    for (const Message& m : Only({WM_ACTIVATEAPP, WM_ACTIVATE, WM_SIZE, WM_WTSSESSION_CHANGE}))
        seq.emplace_back(m.message, m.wParam);
    // The order is part of the check. Gaining focus tells the application first and then the
    // window, and losing it goes the other way round. The size message comes before the loss when
    // minimising, but after the gain when restoring.
    const std::vector<std::pair<uint32_t, uintptr_t>> want = {
        {WM_ACTIVATEAPP, 1}, {WM_ACTIVATE, WA_ACTIVE},                       // shown
        {WM_SIZE, SIZE_MINIMIZED}, {WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, 0}, // minimised
        {WM_ACTIVATEAPP, 1}, {WM_ACTIVATE, WA_ACTIVE}, {WM_SIZE, SIZE_RESTORED},     // restored
        {WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, 0},                             // deactivated
        {WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK}, {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK},
    };
    EXPECT_EQ(seq, want);
}

TEST_F(HeadlessWindow, PlacementKeepsTheRestoredRectangleWhileMinimised) {
    ASSERT_TRUE(system->MoveWindow(window, 100, 50));
    Rect outer;
    ASSERT_TRUE(system->GetWindowRect(window, outer));
    Rect expected{0, 0, 1024, 768};
    // Grows the client rectangle by the frame that belongs to this style, which gives the outer
    // width to expect.
    system->AdjustWindowRect(expected, 0xCA0000);
    EXPECT_EQ(outer.Width(), expected.Width());
    EXPECT_EQ(outer.left, 100);
    system->ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(system->IsIconic(window));
    WindowPlacement placement;
    ASSERT_TRUE(system->GetWindowPlacement(window, placement));
    EXPECT_EQ(placement.showCommand, SW_SHOWMINIMIZED);
    // The normal rectangle is the one from before minimising, so a saved placement can put the
    // window back.
    EXPECT_EQ(placement.normal, outer);
}

TEST_F(HeadlessWindow, FullScreenCoversTheMonitorAndMapsThePointerToThePicture) {
    system->SetMonitorSize(2048, 1536);
    ASSERT_TRUE(system->MoveWindow(window, 30, 40));
    // Changing the style to WS_POPUP is enough to cover the whole monitor. The place set by
    // MoveWindow is kept for the way back.
    ASSERT_TRUE(system->SetWindowStyle(window, WS_POPUP));
    Rect outer;
    system->GetWindowRect(window, outer);
    EXPECT_EQ(outer, (Rect{0, 0, 2048, 1536}));
    // The monitor is exactly twice the 1024 x 768 picture in both directions, so screen point
    // (1024, 768) is picture point (512, 384).
    Point p{1024, 768};
    ASSERT_TRUE(system->ScreenToClient(window, p));
    EXPECT_EQ(p.x, 512);
    EXPECT_EQ(p.y, 384);
    // Back to a window: the earlier place again.
    ASSERT_TRUE(system->SetWindowStyle(window, 0xCA0000));
    system->GetWindowRect(window, outer);
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.top, 40);
}

TEST_F(HeadlessWindow, MonitorNearestTheWindow) {
    MonitorInfo left{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
    MonitorInfo right{{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, false};
    system->SetMonitors({left, right});
    // The window starts 80 pixels into the second monitor, which begins at 1920, and lies fully on
    // it.
    system->MoveWindow(window, 2000, 10);
    MonitorInfo m;
    ASSERT_TRUE(system->GetMonitorFromWindow(window, m));
    EXPECT_EQ(m.full, right.full);
    EXPECT_EQ(system->EnumMonitors().size(), 2u);
}

TEST_F(HeadlessWindow, CaptureSendsMouseInputToTheCapturingWindow) {
    WindowHandle other = system->CreateWindow("Test_Render", "other", 0xCA0000, 200, 100, nullptr);
    ASSERT_NE(other, 0u);
    system->MoveWindow(other, 500, 0);
    // SetCapture returns the window that held the capture before, here none.
    EXPECT_EQ(system->SetCapture(window), 0u);
    got.clear();
    system->InputMouseMove(other, 10, 10);
    PumpAll();
    // The other window has no handler of its own, so a recorded message must have gone to the
    // capturing window.
    ASSERT_EQ(Only({WM_MOUSEMOVE}).size(), 1u);
    Point screen{10, 10};
    system->ClientToScreen(other, screen);
    // The point goes from the other window's client area to the screen and into the capturing
    // window's client area, because lParam is relative to the window that receives the message.
    system->ScreenToClient(window, screen);
    EXPECT_EQ(LParamX(got.back().lParam), screen.x);
    system->ReleaseCapture();
    EXPECT_EQ(system->GetCapture(), 0u);
}

TEST_F(HeadlessWindow, MouseLeaveOnlyWhenTracked) {
    got.clear();
    system->InputMouseLeave(window);
    // Tracking lasts for one leave. The call before it is not reported, the next one is, and the
    // last finds tracking used up.
    system->TrackMouseLeave(window);
    system->InputMouseLeave(window);
    system->InputMouseLeave(window);
    PumpAll();
    EXPECT_EQ(Only({WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(HeadlessWindow, CursorCounterClipAndImage) {
    // Each call moves a counter by one and returns the new value, so two hides need two shows to
    // get back to 0.
    EXPECT_EQ(system->ShowCursor(false), -1);
    EXPECT_EQ(system->ShowCursor(false), -2);
    EXPECT_EQ(system->ShowCursor(true), -1);
    EXPECT_EQ(system->ShowCursor(true), 0);

    const Rect clip{10, 20, 110, 120};
    ASSERT_TRUE(system->ClipCursor(&clip));
    system->SetCursorPos(500, 5);
    Point p;
    system->GetCursorPos(p);
    // The right and bottom edges lie outside the clip: x 500 is held to 110 - 1 = 109, and y 5 is
    // raised to the top edge at 20.
    EXPECT_EQ(p.x, 109);
    EXPECT_EQ(p.y, 20);
    system->ClipCursor(nullptr);
    Rect out;
    EXPECT_FALSE(system->GetClipCursor(out));

    CursorImage image{2, 2, 1, 1, {0xFF000000u, 0xFFFFFFFFu, 0, 0x80FF0000u}};
    EXPECT_TRUE(system->SetCursorImage(&image));
    ASSERT_NE(system->CurrentCursorImage(), nullptr);
    EXPECT_EQ(system->CurrentCursorImage()->hotX, 1);
    // 4 x 4 needs 16 pixels, and one is given.
    CursorImage broken{4, 4, 0, 0, {0u}};
    EXPECT_FALSE(system->SetCursorImage(&broken)) << "pixel count must match the size";
    EXPECT_TRUE(system->SetCursorImage(nullptr));
    EXPECT_EQ(system->CurrentCursorImage(), nullptr);
}

TEST_F(HeadlessWindow, PresentKeepsTheFrameRowsWithoutPitchPadding) {
    constexpr int w = 3, h = 2, pitch = 16; // four bytes of padding per row
    // The filler value shows up in the frame read back if padding is copied along with the rows.
    std::vector<uint8_t> bytes(size_t(pitch * h), 0xEE);
    const uint32_t rows[h][w] = {{0xFF000001, 0xFF000002, 0xFF000003}, {0xFF000004, 0xFF000005, 0xFF000006}};
    for (int y = 0; y < h; ++y) std::memcpy(&bytes[size_t(y * pitch)], rows[y], sizeof rows[y]);
    ASSERT_TRUE(system->Present(window, FrameView{w, h, pitch, bytes.data()}));
    std::vector<uint32_t> shown;
    int sw = 0, sh = 0;
    ASSERT_TRUE(system->ReadPresentedFrame(window, shown, sw, sh));
    EXPECT_EQ(sw, w);
    EXPECT_EQ(sh, h);
    EXPECT_EQ(shown, (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006}));
    EXPECT_EQ(system->LastPresentRect(), (Rect{0, 0, w, h}));
    // A row of 3 pixels needs 12 bytes, so a pitch of 8 would make rows overlap.
    EXPECT_FALSE(system->Present(window, FrameView{w, h, 8, bytes.data()})) << "pitch shorter than a row";
    EXPECT_FALSE(system->Present(window + 100, FrameView{w, h, pitch, bytes.data()}));
}

TEST(PresentRect, WindowOneToOneFullScreenOverTheOutput) {
    // Frame size, output size, full screen or not, and the rectangle the frame should fill. An
    // output of 0 x 0 falls back to the frame's own size.
    struct Case {
        int fw, fh, ow, oh;
        bool full;
        Rect want;
    } cases[] = {
        {1024, 768, 1024, 768, false, {0, 0, 1024, 768}},
        {1024, 768, 1100, 800, false, {0, 0, 1024, 768}},   // a larger client is not stretched
        {1024, 768, 1280, 1024, true, {0, 0, 1280, 1024}},  // narrower than 1.5: stretched
        {1920, 1080, 1920, 1080, true, {0, 0, 1920, 1080}}, // letterboxed by the device: 1:1
        {1024, 768, 0, 0, true, {0, 0, 1024, 768}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PresentRect(c.fw, c.fh, c.ow, c.oh, c.full), c.want) << c.ow << "x" << c.oh;
}

TEST(InputScript, ReadsEventsAndSkipsBadLines) {
    const auto events = ParseInputScript("# a comment\n"
                                         "10 move 1 2\n"
                                         "x move 1 2\n"
                                         "20 down sideways 1 2\n"
                                         "30 key 300\n"
                                         "40 key 0x25 # left\n"
                                         "50 wheel -1 3 4\n"
                                         "60 close extra\n"
                                         "\n"
                                         "70 lock\n",
                                         "test");
    // Four lines are kept: move, key 0x25 with its trailing comment, wheel and lock. A time that
    // is not a number, an unknown button, key 300 and an extra word each cost their own line, and
    // reading goes on.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, ScriptedInput::Kind::Move);
    EXPECT_EQ(events[1].kind, ScriptedInput::Kind::KeyDown);
    EXPECT_EQ(events[1].value, 0x25);
    EXPECT_EQ(events[2].value, -1);
    EXPECT_EQ(events[3].kind, ScriptedInput::Kind::Lock);
    EXPECT_EQ(events[3].time, 70u);
}

TEST(HeadlessSettings, MonitorSizeHeldKeysAndScriptFromTheEnvironment) {
    ::setenv("TOLV_MONITOR", "1024x768", 1);
    ::setenv("TOLV_KEYS_HELD", "16, 17", 1);
    ::setenv("TOLV_INPUT_SCRIPT", "/nonexistent/script", 1);
    // The variables are read inside this call, so they can be removed right after it, and later
    // tests do not see them.
    auto system = HeadlessWindowSystem::FromSettings();
    ::unsetenv("TOLV_MONITOR");
    ::unsetenv("TOLV_KEYS_HELD");
    ::unsetenv("TOLV_INPUT_SCRIPT");
    ASSERT_EQ(system->EnumMonitors().size(), 1u);
    EXPECT_EQ(system->EnumMonitors()[0].full, (Rect{0, 0, 1024, 768}));
    // 16 and 17 are Shift and Ctrl. The space after the comma in the list does no harm.
    EXPECT_NE(system->GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_NE(system->GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    // A script that cannot be opened leaves no input waiting, and the system is still created.
    EXPECT_EQ(system->PendingInput(), 0u);
}

TEST(CharacterForKey, UsKeyboardCharacters) {
    // Shift and Caps Lock cancel each other for letters. Ctrl with a letter gives its control
    // code, so C gives 67 - 64 = 3. Keys without a character give 0.
    struct Case {
        int vk;
        bool shift, caps, ctrl;
        char16_t want;
    } cases[] = {
        {'A', false, false, false, u'a'}, {'A', true, false, false, u'A'}, {'A', false, true, false, u'A'},
        {'A', true, true, false, u'a'},   {'C', false, false, true, 3},     {'2', true, false, false, u'@'},
        {VK_OEM_1, true, false, false, u':'}, {VK_NUMPAD0 + 7, false, false, false, u'7'},
        {VK_LEFT, false, false, false, 0}, {VK_ESCAPE, false, false, false, 27}, {VK_F1, false, false, false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CharacterForKey(c.vk, c.shift, c.caps, c.ctrl), c.want) << c.vk;
}

// A backend that counts how often it is asked to move the real pointer.
class WarpCountingWindowSystem final : public WindowSystemBase {
public:
    bool Present(WindowHandle, const FrameView&) override { return true; }
    void PumpInput() override {}
    bool SetCursorPos(int x, int y) override {
        warps.push_back({x, y});
        // The base class still does the move, so the stored pointer position and the clip work as
        // usual while the calls are counted.
        return WindowSystemBase::SetCursorPos(x, y);
    }
    std::vector<Point> warps;
};

TEST(PointerInput, AMoveFromThePointerWarpsItOnlyWhenAClipHoldsItBack) {
    WarpCountingWindowSystem system;
    ASSERT_TRUE(system.RegisterWindowClass("Test_Render"));
    const WindowHandle window = system.CreateWindow("Test_Render", "title", 0xCA0000, 1024, 768, nullptr);
    ASSERT_NE(window, 0u);
    // A real backend sees a warp as another move: warping to where the pointer
    // already is would never end.
    system.InputMouseMove(window, 100, 120);
    // The system takes over the reported position, as the checks below show, without asking for
    // the real pointer to be moved.
    EXPECT_TRUE(system.warps.empty());
    Point screen{100, 120}, cursor;
    ASSERT_TRUE(system.ClientToScreen(window, screen));
    ASSERT_TRUE(system.GetCursorPos(cursor));
    EXPECT_EQ(cursor.x, screen.x);
    EXPECT_EQ(cursor.y, screen.y);
    // Held inside a clip, the pointer is moved back once, onto the clip's edge.
    const Rect clip{screen.x - 50, screen.y - 50, screen.x + 50, screen.y + 50};
    ASSERT_TRUE(system.ClipCursor(&clip));
    system.warps.clear();
    system.InputMouseMove(window, 300, 120);
    ASSERT_EQ(system.warps.size(), 1u);
    // Client x 300 lies beyond the clip, which ends 50 to the right of 100. The last column inside
    // it is right - 1, or client x 149.
    EXPECT_EQ(system.warps[0].x, clip.right - 1);
    EXPECT_EQ(system.warps[0].y, screen.y);
    // 149 is that same last column, so this move is already inside and the count stays at one.
    system.InputMouseMove(window, 100 + 49, 120);
    EXPECT_EQ(system.warps.size(), 1u) << "a move inside the clip stays where it is";
}

} // namespace
} // namespace platform

/*
 * Checks the process-wide message queue and its handlers without a display. Messages are posted or
 * sent to a window number, then peeked off the queue and dispatched to the handler set for that
 * number. The last test also swaps the installed window system. Queue and handlers outlive a
 * single test, so the tests that touch them reset them at both ends.
 */
#include "platform/window/WindowSystem.h"
#include "platform/window/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(MessagePump, FirstPostedGoesAheadAndSendRunsTheHandlerAtOnce) {
    ResetMessages();
    std::vector<uint32_t> seen;
    SetMessageHandler(7, [&](const Message& m) {
        seen.push_back(m.message);
        return intptr_t(m.message == WM_PAINT ? 42 : 0);
    });
    PostMessage(7, WM_KEYDOWN);
    PostMessage(7, WM_KEYUP);
    PostMessageFirst(7, WM_CHAR);
    // Sent while three messages are still waiting, so WM_PAINT heads the list below although it
    // was issued last.
    EXPECT_EQ(SendMessage(7, WM_PAINT), 42);
    EXPECT_EQ(SendMessage(8, WM_PAINT), 0) << "no handler";
    Message m;
    while (PeekMessage(m, true)) DispatchMessage(m);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_PAINT, WM_CHAR, WM_KEYDOWN, WM_KEYUP}));
    ResetMessages();
}

TEST(MessagePump, LParamPacksSignedCoordinates) {
    const intptr_t l = MakeLParam(-5, 700);
    EXPECT_EQ(LParamX(l), -5);
    EXPECT_EQ(LParamY(l), 700);
}

// A system made before the old one goes keeps its input and its handlers.
TEST(MessagePump, ReplacingTheWindowSystemKeepsTheNewOnesHooks) {
    ResetMessages();
    SetWindowSystem(std::make_unique<HeadlessWindowSystem>());
    GetWindowSystem().RegisterWindowClass("A");
    const WindowHandle old = GetWindowSystem().CreateWindow("A", "", 0xCA0000, 10, 10, nullptr);

    auto next = std::make_unique<HeadlessWindowSystem>();
    HeadlessWindowSystem* system = next.get();
    system->RegisterWindowClass("A");
    int created = 0;
    const WindowHandle w = system->CreateWindow("A", "", 0xCA0000, 10, 10, [&](const Message& m) {
        if (m.message == WM_CREATE) ++created;
        return intptr_t(0);
    });
    // Handlers are looked up by the handle alone, so two systems alive together must not give out
    // equal ones.
    EXPECT_NE(w, old);
    SetWindowSystem(std::move(next));
    EXPECT_TRUE(HasMessageHandler(w));
    system->SetInputScript(ParseInputScript("0 close\n", "test"));
    Message m;
    ASSERT_TRUE(PeekMessage(m, true)) << "the new system still feeds the queue";
    EXPECT_EQ(m.message, WM_CLOSE);
    // Still 1: WM_CLOSE was peeked but not dispatched.
    EXPECT_EQ(created, 1);
    SetWindowSystem(nullptr);
    ResetMessages();
}

} // namespace
} // namespace platform

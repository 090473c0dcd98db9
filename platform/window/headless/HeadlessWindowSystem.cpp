/*
 * Builds a window system from run settings and replays scripted input into it by the clock.
 * FromSettings sets the monitor, then the held keys, then hands the parsed script to
 * SetInputScript, which sorts it and starts its time at that moment. PumpInput sends the events
 * that have come due through the base class's Input methods, so they turn into messages as a real
 * backend's would. m_next is the position in the script: the events before it have been delivered.
 * Present leaves the frame to the base and adds the rectangle and count that tests read.
 */
#include "platform/window/headless/HeadlessWindowSystem.h"

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/window/SingleInstance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {
constexpr int kTaskBarHeight = 40;
constexpr std::streamoff kMaxScriptBytes = 64 << 20;

bool ReadScriptFile(const std::string& path, std::string& out) {
    // Opening at the end makes tellg give the size, so the limit is checked before memory is
    // taken. An empty file reads zero bytes and succeeds.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxScriptBytes) return false;
    out.resize(size_t(size));
    in.seekg(0);
    return bool(in.read(out.data(), size));
}
} // namespace

HeadlessWindowSystem::HeadlessWindowSystem() = default;
HeadlessWindowSystem::~HeadlessWindowSystem() = default;

std::unique_ptr<HeadlessWindowSystem> HeadlessWindowSystem::FromSettings() {
    auto system = std::make_unique<HeadlessWindowSystem>();
    const std::string monitor = GetSetting("TOLV_MONITOR");
    if (!monitor.empty()) {
        int w = 0, h = 0;
        char x = 0;
        std::istringstream in(monitor);
        if (in >> w >> x >> h && (x == 'x' || x == 'X') && w > 0 && h > 0)
            system->SetMonitorSize(w, h);
        else
            std::fprintf(stderr, "TOLV_MONITOR: '%s' is not WIDTHxHEIGHT, keeping the default\n", monitor.c_str());
    }
    std::istringstream keys(GetSetting("TOLV_KEYS_HELD"));
    std::string key;
    while (std::getline(keys, key, ',')) {
        // Base 0 lets 16 and 0x10 name the same key. Text that is no number gives 0, which the
        // range check drops.
        const long vk = std::strtol(key.c_str(), nullptr, 0);
        if (vk > 0 && vk < kKeyCount) system->SetKeyDown(int(vk), true);
    }
    const std::string script = GetSetting("TOLV_INPUT_SCRIPT");
    if (!script.empty()) {
        std::string text;
        if (ReadScriptFile(script, text))
            system->SetInputScript(ParseInputScript(text, script));
        else
            std::fprintf(stderr, "input script %s: cannot be read, no scripted input\n", script.c_str());
    }
    return system;
}

void HeadlessWindowSystem::SetInputScript(std::vector<ScriptedInput> events) {
    // PumpInput stops at the first event not yet due, so the list must be in time order. The
    // stable sort keeps a down and an up at the same millisecond in script order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedInput& a, const ScriptedInput& b) { return a.time < b.time; });
    m_script = std::move(events);
    m_next = 0;
    m_scriptStart = Clock().TickCount();
}

void HeadlessWindowSystem::SetMonitorSize(int width, int height) {
    MonitorInfo m;
    m.full = {0, 0, width, height};
    m.work = {0, 0, width, std::max(0, height - kTaskBarHeight)};
    m.primary = true;
    SetMonitors({m});
}

WindowHandle HeadlessWindowSystem::ScriptTarget() const {
    // The map is ordered, so the last choice is the lowest handle; with no windows the result is
    // 0.
    if (m_active) return m_active;
    if (IsWindow(GetMainWindow())) return GetMainWindow();
    return m_windows.empty() ? 0 : m_windows.begin()->first;
}

void HeadlessWindowSystem::PumpInput() {
    ServeFrontRequests(*this);
    // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFFF0 and a
    // tick of 0x10 give 32 ms.
    const uint32_t now = Clock().TickCount() - m_scriptStart;
    using K = ScriptedInput::Kind;
    while (m_next < m_script.size() && m_script[m_next].time <= now) {
        const ScriptedInput e = m_script[m_next++];
        // Looked up for each event, because an earlier one in the same batch may change the active
        // window.
        const WindowHandle w = ScriptTarget();
        switch (e.kind) {
        case K::Move: InputMouseMove(w, e.x, e.y); break;
        case K::ButtonDown: InputMouseButton(w, e.value, true, e.x, e.y); break;
        case K::ButtonUp: InputMouseButton(w, e.value, false, e.x, e.y); break;
        case K::Wheel: InputMouseWheel(w, e.value, e.x, e.y); break;
        case K::KeyDown: InputKey(e.value, true); break;
        case K::KeyUp: InputKey(e.value, false); break;
        case K::Char: InputCharacter(w, char16_t(e.value)); break;
        case K::Activate: InputActivate(w, true); break;
        case K::Deactivate: InputActivate(w, false); break;
        case K::Minimize: InputMinimize(w, true); break;
        case K::Restore: InputMinimize(w, false); break;
        case K::Close: InputClose(w); break;
        case K::Leave: InputMouseLeave(w); break;
        case K::Lock: InputSessionLock(true); break;
        case K::Unlock: InputSessionLock(false); break;
        }
    }
}

bool HeadlessWindowSystem::Present(WindowHandle window, const FrameView& frame) {
    // A frame the base refuses leaves the count and the last rectangle as they were.
    if (!WindowSystemBase::Present(window, frame)) return false;
    const WindowRecord* r = Find(window);
    const bool full = (r->style & WS_POPUP) != 0;
    m_lastRect = PresentRect(frame.width, frame.height, r->outer.Width(), r->outer.Height(), full);
    ++m_presents;
    return true;
}

} // namespace platform

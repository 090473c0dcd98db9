#pragma once
// The window system without a display: windows are records, input comes from
// a script with times, presented frames are kept for tests to read.
// Run settings (whole-program tests):
//   TOLV_INPUT_SCRIPT=file   input events (see InputScript.h)
//   TOLV_MONITOR=WxH         the one monitor's size (1920x1080 by default)
//   TOLV_KEYS_HELD=16,17     keys held from the start (virtual-key numbers)
#include "platform/window/WindowSystemBase.h"
#include "platform/window/headless/InputScript.h"

#include <memory>

namespace platform {

class HeadlessWindowSystem final : public WindowSystemBase {
public:
    HeadlessWindowSystem();
    ~HeadlessWindowSystem() override;
    static std::unique_ptr<HeadlessWindowSystem> FromSettings();

    // The events run when the clock's tick count has passed their time,
    // counted from this call; they go to the active window, else the main one.
    void SetInputScript(std::vector<ScriptedInput> events);
    size_t PendingInput() const { return m_script.size() - m_next; }
    // One monitor of that size; its work area leaves room for a task bar.
    void SetMonitorSize(int width, int height);

    bool Present(WindowHandle window, const FrameView& frame) override;
    unsigned PresentCount() const { return m_presents; }
    // Where the last frame went in the window's output (see PresentRect).
    Rect LastPresentRect() const { return m_lastRect; }

protected:
    void PumpInput() override;

private:
    WindowHandle ScriptTarget() const;

    std::vector<ScriptedInput> m_script;
    size_t m_next = 0;
    uint32_t m_scriptStart = 0;
    unsigned m_presents = 0;
    Rect m_lastRect;
};

} // namespace platform

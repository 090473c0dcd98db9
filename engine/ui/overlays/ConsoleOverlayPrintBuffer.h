#pragma once
// The console's "Log" overlay: the newest output lines over a dimmed band.
// It takes no input.
#include "engine/core/console/IConsoleOverlay.h"

namespace TolvEngine {

class CConsoleOverlayPrintBuffer final : public IConsoleOverlay {
public:
    static constexpr size_t kShownLines = 25;

    WString GetName() const override { return u"Log"; }
    void OnOpen() override {}
    void Draw(UserInterface& ui, const InstanceHandle& movie, float left, float top, float right,
              float bottom) override;
    bool OnMouse(UserInterface&, const InstanceHandle&, int, uintptr_t, int32_t) override { return false; }
    bool OnKey(UserInterface&, const InstanceHandle&, uint32_t) override { return false; }
    void OnEnter(UserInterface&, const InstanceHandle&) override {}
    void OnLeave(UserInterface&, const InstanceHandle&) override {}
};

} // namespace TolvEngine

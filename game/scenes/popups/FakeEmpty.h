#pragma once
// An empty panel that a scene popup shows: it holds nothing but its place
// below the popup, takes the mouse so nothing beneath it is clicked, and is
// saved with its popup as that popup's panel.
#include "engine/core/script/LuaClass.h"
#include "game/puzzles/PopupPanel.h"

class FakeEmpty : public PopupPanel {
    TOLV_DECLARE_RCLASS(FakeEmpty)
    TOLV_DECLARE_LUA_CLASS(FakeEmpty)

public:
    static constexpr float kPlaceX = 0.0f;
    static constexpr float kPlaceY = 175.0f;

    FakeEmpty() = default;

    bool IsEatingMouse(TolvEngine::InstanceHandle) override { return true; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;
};

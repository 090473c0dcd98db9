#pragma once
// One cell of the find-the-match board: shows its kind as its frame and
// takes clicks and hovering through its "light" child (frames 0 normal,
// 1 hovered, 2 selected). Kind 0 is an emptied cell, which takes no events.
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/instances/Instance_Movie.h"

class FTMBoard;

class FTMItem : public TolvEngine::Instance_Movie, public TolvEngine::IInstanceEventHandler {
    TOLV_DECLARE_RCLASS(FTMItem)
    TOLV_DECLARE_LUA_CLASS(FTMItem)

public:
    static constexpr int32_t kLightNormal = 0;
    static constexpr int32_t kLightHovered = 1;
    static constexpr int32_t kLightSelected = 2;

    void Init(const TolvEngine::WString& name) override;

    void SetKind(int32_t kind);
    void Deselect();
    bool IsLightEvent(const TolvEngine::InstanceHandle& handle) const;

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseEnter(TolvEngine::InstanceHandle handle) override;
    void OnMouseLeave(TolvEngine::InstanceHandle handle) override;

    void SetBoard(FTMBoard* board) { m_board = board; }
    void SetIndex(int32_t index) { m_index = index; }
    int32_t GetIndex() const { return m_index; }
    int32_t GetKind() const { return m_kind; }
    bool IsSelected() const { return m_selected; }
    bool IsRemovedCell() const { return m_removed; }
    const TolvEngine::InstanceHandle& GetLight() const { return m_light; }

private:
    void SetLightFrame(int32_t frame);

    FTMBoard* m_board = nullptr;
    bool m_selected = false;
    bool m_removed = false;
    int32_t m_kind = 0;
    int32_t m_index = 0;
    TolvEngine::InstanceHandle m_light;
};

#pragma once
// One candidate difference of the find-the-difference board: a child movie
// of the board holding a check mark and a click area for each half.
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

class FTDBoard;

class FTDItem : public TolvEngine::IInstanceEventHandler {
public:
    ~FTDItem() override;

    void Bind(const TolvEngine::InstanceHandle& movie);
    void SetActive(bool on);
    void SetMarked(bool on);
    void DisableClicks();
    TolvEngine::WString GetName() const;
    // The hint zone's id: the item mark's name, "_", the difference's name.
    TolvEngine::WString GetZoneName() const;
    bool IsMarked() const;

    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;

    FTDBoard* GetBoard() const { return m_board; }
    const TolvEngine::InstanceHandle& GetMovie() const { return m_movie; }
    const TolvEngine::InstanceHandle& GetItemMark() const { return m_itemMark; }
    const TolvEngine::InstanceHandle& GetEmptyMark() const { return m_emptyMark; }
    const TolvEngine::InstanceHandle& GetItemListener() const { return m_itemListener; }
    const TolvEngine::InstanceHandle& GetEmptyListener() const { return m_emptyListener; }

private:
    FTDBoard* m_board = nullptr;
    TolvEngine::InstanceHandle m_movie, m_itemMark, m_emptyMark, m_itemListener, m_emptyListener;
    bool m_bound = false;
};

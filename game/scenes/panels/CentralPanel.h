#pragma once
// The middle of the game panel: the find list in hidden-object scenes, the
// inventory in puzzle scenes, a counter or a progress bar in mini-games. A
// scene picks its variant by the definition it names; this is the base.
#include "engine/ui/widgets/Panel.h"

#include <memory>

class Board;
class FindList;
class GamePanel;

class CentralPanel : public TolvEngine::Panel {
    TOLV_DECLARE_RCLASS(CentralPanel)
    TOLV_DECLARE_LUA_CLASS(CentralPanel)

public:
    CentralPanel();
    ~CentralPanel() override;

    // Virtual operations, in the order subclasses know them.
    virtual int32_t GetListKind() { return 0; }
    // Rebuilds the rows when the entries changed, then refreshes each row.
    virtual void Refresh();
    // Named scene messages: every central panel ignores them.
    void OnMessage(const TolvEngine::WString&, TolvEngine::Container*) override {}
    // The hover messages of the puzzle's zones; clears the bar when none.
    virtual void UpdateHover(bool keep);
    // Takes ownership.
    virtual void SetFindList(FindList* list);
    virtual FindList* GetFindList() { return m_findList.get(); }

    // The list follows the panel's board.
    void SetGamePanel(GamePanel* panel);
    GamePanel* GetGamePanel() const { return m_gamePanel; }
    Board* GetBoard() const;
    bool IsLoaded() const { return m_loaded; }
    void SetRefreshOnLoad(bool on) { m_refreshOnLoad = on; }

    // IInstanceEventHandler.
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnUpdate(TolvEngine::InstanceHandle handle) override;

protected:
    // The variant's own binding, before the panel counts as loaded.
    virtual void OnPanelLoad() {}

    GamePanel* m_gamePanel = nullptr;
    std::unique_ptr<FindList> m_findList;
    bool m_loaded = false;
    bool m_refreshOnLoad = false;
};

// A central panel that shows nothing of its own.
class EmptyCentralPanel : public CentralPanel {
    TOLV_DECLARE_RCLASS(EmptyCentralPanel)
    TOLV_DECLARE_LUA_CLASS(EmptyCentralPanel)
};

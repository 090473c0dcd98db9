#pragma once
// The find-the-difference mini-game: one picture shown twice, with a number
// of differences dealt at random from the scene's candidates in
// "FTD_options.xml". A difference found on either half is marked on both;
// a mirror cursor follows the mouse in the other half. Progress lives in the
// scene's FTDDataStore.
#include "game/minigames/MinigameBoard.h"

#include <cstdint>
#include <vector>

class FTDCentralPanel;
class FTDDataStore;
class FTDItem;
class Popup;
class PopupActiveZone;

class FTDBoard : public MinigameBoard {
    TOLV_DECLARE_RCLASS(FTDBoard)
    TOLV_DECLARE_LUA_CLASS(FTDBoard)

public:
    enum Phase { kPhaseNew = 0, kPhaseRestored = 1, kPhaseDealt = 2, kPhaseStarted = 3 };
    // Candidates read for one level of the options file.
    static constexpr size_t kMaxCandidates = 1024;

    FTDBoard();
    ~FTDBoard() override;
    static FTDBoard* GetInstance() { return s_instance; }

    void OnStart() override;
    void Update() override;
    void Skip() override;
    bool IsMinigame() override { return true; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;

    // A left press on a difference's click area.
    void OnDifferenceFound(FTDItem* item);
    // The central panel shows the differences left; without one it is refreshed.
    virtual void ShowDifferencesLeft(int32_t count);
    void UpdateMirrorCursor();

    // Set by the panel when it loads.
    void SetCentralPanel(FTDCentralPanel* panel) { m_panel = panel; }
    FTDCentralPanel* GetCentralPanel() const { return m_panel; }
    int32_t GetPhase() const { return m_phase; }
    int32_t GetLeftCount() const { return m_left; }
    uint32_t GetEasyCount() const { return m_easy; }
    uint32_t GetHardCount() const { return m_hard; }
    uint32_t GetToWinCount() const { return m_toWin; }
    int32_t GetSceneIndex() const { return m_sceneIndex; }
    bool IsStacked() const { return m_stacked; }
    FTDDataStore* GetDataStore() const { return m_store; }
    const std::vector<FTDItem*>& GetActive() const { return m_active; }
    const std::vector<FTDItem*>& GetInactive() const { return m_inactive; }
    const TolvEngine::InstanceHandle& GetMirrorCursor() const { return m_cursor; }
    // The scene popup whose current frame holds the hint zones; null without one.
    Popup* GetHintPopup() const { return m_hintPopup; }
    // The hint zone of the difference in the hint popup's current frame.
    PopupActiveZone* FindHintZone(const FTDItem& item) const;

private:
    void Deal();
    void Restore();
    FTDItem* BindItem(const TolvEngine::WString& name);
    // One static, hintable zone on the item mark of every unfound difference.
    void CreateHintZones();
    // The count to win, at most the differences dealt: more could never be found.
    void ClampToWin();

    static FTDBoard* s_instance;
    uint32_t m_easy = 0, m_hard = 0, m_toWin = 0;
    int32_t m_left = 0;
    int32_t m_phase = kPhaseNew;
    FTDDataStore* m_store = nullptr;
    FTDCentralPanel* m_panel = nullptr;
    Popup* m_hintPopup = nullptr;
    std::vector<FTDItem*> m_active, m_inactive;
    TolvEngine::InstanceHandle m_cursor, m_leftArea, m_rightArea, m_effectAnchor;
    int32_t m_sceneIndex = -1;
    bool m_stacked = false;
};

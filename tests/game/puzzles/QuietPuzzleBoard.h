/*
 * Gives the puzzle a board that needs no scene: the methods have bodies, keep no state and return
 * fixed answers. The lookups yield null and the play checks yield false, so a derived board has to
 * supply its own movie, records and play state before a puzzle can work with them. RecordingBoard
 * does so, and logs many of the commands that are dropped here.
 */
#pragma once
// A board for puzzle tests that watch the puzzle, not the board: every
// operation answers "no" or does nothing; tests override what they look at.
// The real board is tested with the real puzzle in tests/game/scenes.
#include "game/puzzles/PuzzleBoard.h"

class QuietPuzzleBoard : public PuzzleBoard {
public:
    TolvEngine::Instance_Movie* GetMovie() override { return nullptr; }
    SceneInfo* GetScene() override { return nullptr; }
    PuzzleBoard* GetParentBoard() override { return nullptr; }
    Puzzle* GetPuzzle() override { return nullptr; }
    // The three play checks are separate answers. A test that needs the puzzle to react to input
    // has to override them, as RecordingBoard does with true.
    bool IsInPlayState() override { return false; }
    bool IsInputReady() override { return false; }
    bool IsCurrentBoard() override { return false; }
    // True on purpose: with no sub-boards none is incomplete, which agrees with the false from
    // HasIncompleteSubBoard.
    bool AreSubBoardsCompleted() override { return true; }
    bool HasIncompleteSubBoard(const TolvEngine::WString&) override { return false; }
    // A value no real count can have, so it differs from zero, which would mean that no other
    // scene is left.
    int32_t CountOtherIncompleteLevelScenes() override { return -1; }
    // Repeated calls do not advance it, whereas RecordingBoard counts up and answers 1 first.
    int32_t NextReminderCount() override { return 0; }
    bool UsePhoneGlow() override { return false; }
    void CheckWinCondition() override {}
    void CompleteScene() override {}
    void CompleteAndGoTo(const TolvEngine::WString&) override {}
    void OnMessage(const TolvEngine::WString&) override {}
    void GoToEscapeBoard() override {}
    void OpenZoom(const TolvEngine::WString&, PopupActiveZone*) override {}
    void GoToBook() override {}
    void ShowHint(PopupActiveZone*) override {}
    void DecrementHintCounters() override {}
    PuzzleItem* GetHeldItem() override { return nullptr; }
    // The item is not remembered, so GetHeldItem still answers null afterwards. A test about
    // carrying has to override these together with ReleaseCarriedItem.
    void StartCarryItem(PuzzleItem*, PopupActiveZone*) override {}
    void ReleaseCarriedItem() override {}
    void CancelDrag() override {}
    void SetLightSpot(PuzzleItem*) override {}
    // Empties the vector instead of leaving it alone, so a caller that reuses one does not see
    // points from an earlier call.
    void GetHeldItemOutline(std::vector<TolvEngine::Point2>& out) override { out.clear(); }
    bool WantsSceneItem(const TolvEngine::WString&) override { return false; }
    void CollectSceneItem(const TolvEngine::WString&) override {}
    void ActivateItems() override {}
    void RebuildFindList(bool) override {}
    void AddItems(int32_t) override {}
    void RemoveItems(int32_t) override {}
    void ShowMessagePopup(const TolvEngine::WString&) override {}
    void ShowTutorialBalloon(const TolvEngine::WString&, int32_t, int32_t, int32_t) override {}
    void OpenDialog(const TolvEngine::WString&, bool) override {}
    void ActivateBluebirds(bool) override {}
    void ActivateCoupons(bool) override {}
    void AddAmbientSound(const TolvEngine::WString&, bool) override {}
    void RemoveAmbientSound(const TolvEngine::WString&) override {}
    void SetCursorShape(int32_t) override {}
    void SetMessagesEnabled(bool) override {}
    void ApplyMessageBarVisibility() override {}
    // Leaves the item's state unchanged, while RecordingBoard sets it to kItemInInventory.
    void AddInventoryItem(PuzzleItem*) override {}
    void RemoveInventoryItem(PuzzleItem*) override {}
    void UpdateHintButton() override {}
    void MoveGamePanelToFront() override {}
    void SetDarkLayerOnTop(bool) override {}
    void SetListInputBlocked(bool) override {}
    bool ShowMessage(const TolvEngine::WString&, const TolvEngine::WString&, const TolvEngine::InstanceHandle&, float,
                     float) override {
        return false;
    }
    void ChangeCentralPanel(const TolvEngine::WString&) override {}
    void RefreshCentralPanel() override {}
};

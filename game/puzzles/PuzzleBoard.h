#pragma once
// What a puzzle asks of the board that plays it: the board's movie and scene
// record, its play state, the calls that move the scene on, its held item
// and find list, and its game panel. The scene board implements it; every
// operation here does nothing and answers "no", so a puzzle can run (and be
// tested) without a board behind it.
#include "engine/core/WString.h"

#include <cstdint>

namespace TolvEngine {
class Instance_Movie;
}

class Board;
class LevelInfo;
class ProfileInfo;
class Puzzle;
class PuzzleItem;
class PopupActiveZone;
class SceneInfo;

class PuzzleBoard {
public:
    virtual ~PuzzleBoard() = default;

    // The board's own movie: popups and zone movies are found below it.
    virtual TolvEngine::Instance_Movie* GetMovie() { return nullptr; }
    virtual SceneInfo* GetScene() { return nullptr; }
    // The current profile's progress record.
    virtual ProfileInfo* GetProfile();
    // The board that opened this zoom board, or null.
    virtual PuzzleBoard* GetParentBoard() { return nullptr; }
    virtual Puzzle* GetPuzzle() { return nullptr; }
    // The profile's record of the scene of that name, or null.
    virtual SceneInfo* FindSceneRecord(const TolvEngine::WString& name);

    // Play state.
    virtual bool IsInPlayState() { return false; }
    // The start frames have run out: popups take clicks.
    virtual bool IsInputReady() { return false; }
    virtual bool IsCurrentBoard() { return false; }
    virtual bool AreSubBoardsCompleted() { return true; }
    // A sub-board of the board plays that scene and it is not completed.
    virtual bool HasIncompleteSubBoard(const TolvEngine::WString& /*scene*/) { return false; }
    // Scenes of the current level other than this one that are not completed;
    // -1 without a current level.
    virtual int32_t CountOtherIncompleteLevelScenes() { return -1; }
    // Increased by one at each call; the new value.
    virtual int32_t NextReminderCount() { return 0; }
    // Uses up one phone glow: true while the counter was at least 1.
    virtual bool UsePhoneGlow() { return false; }

    // Moving the scene on.
    virtual void CheckWinCondition() {}
    virtual void CompleteScene() {}
    virtual void CompleteAndGoTo(const TolvEngine::WString& /*scene*/) {}
    virtual void OnMessage(const TolvEngine::WString& /*message*/) {}
    virtual void GoToEscapeBoard() {}
    virtual void OpenZoom(const TolvEngine::WString& /*target*/, PopupActiveZone* /*zone*/) {}
    virtual void GoToBook() {}
    // Makes the zone the hint target and enters the hint state.
    virtual void ShowHint(PopupActiveZone* /*zone*/) {}
    virtual void DecrementHintCounters() {}

    // Items held under the cursor.
    virtual PuzzleItem* GetHeldItem() { return nullptr; }
    virtual void StartCarryItem(PuzzleItem* /*item*/, PopupActiveZone* /*zone*/) {}
    // Puts a carried item view back and clears the held item.
    virtual void ReleaseCarriedItem() {}
    virtual void CancelDrag() {}
    virtual void SetLightSpot(PuzzleItem* /*item or null*/) {}

    // The find list: the board still wants the scene item of that name.
    virtual bool WantsSceneItem(const TolvEngine::WString& /*name*/) { return false; }
    // Collects that scene item from the find list (marked and tested).
    virtual void CollectSceneItem(const TolvEngine::WString& /*name*/) {}
    virtual void ActivateItems() {}
    virtual void RebuildFindList(bool /*keepBluebirds*/) {}
    // More or fewer items to find (a multiple-choice answer).
    virtual void AddItems(int32_t /*count*/) {}
    virtual void RemoveItems(int32_t /*count*/) {}
    // The level record whose clock the board runs; the current level's by default.
    virtual LevelInfo* GetLevel();

    // Dialogs, balloons, letters and ambient sounds.
    virtual void ShowMessagePopup(const TolvEngine::WString& /*name*/) {}
    virtual void ShowTutorialBalloon(const TolvEngine::WString& /*name*/, int32_t /*x*/, int32_t /*y*/,
                                     int32_t /*number*/) {}
    virtual void OpenDialog(const TolvEngine::WString& /*name*/, bool /*flag*/) {}
    virtual void ActivateBluebirds(bool /*on*/) {}
    virtual void ActivateCoupons(bool /*on*/) {}
    virtual void AddAmbientSound(const TolvEngine::WString& /*file*/, bool /*start*/) {}
    virtual void RemoveAmbientSound(const TolvEngine::WString& /*file*/) {}
    virtual void SetCursorShape(int32_t /*shape*/) {}

    // The game panel.
    virtual void SetMessagesEnabled(bool /*on*/) {}
    virtual void ApplyMessageBarVisibility() {}
    virtual void AddInventoryItem(PuzzleItem* /*item*/) {}
    virtual void RemoveInventoryItem(PuzzleItem* /*item*/) {}
    virtual void UpdateHintButton() {}
    virtual void MoveGamePanelToFront() {}
    virtual void SetDarkLayerOnTop(bool /*on*/) {}
    virtual void SetListInputBlocked(bool /*blocked*/) {}
    virtual void ShowMessage(const TolvEngine::WString& /*text1*/, const TolvEngine::WString& /*text2*/,
                             float /*x*/, float /*y*/) {}
    virtual void ChangeCentralPanel(const TolvEngine::WString& /*className*/) {}
    virtual void RefreshCentralPanel() {}
};

// The scene board installs how its boards are reached from the records'
// side (which knows the board only by name); null removes it.
using PuzzleBoardResolver = PuzzleBoard* (*)(Board*);
void SetPuzzleBoardResolver(PuzzleBoardResolver resolver);
PuzzleBoard* ResolvePuzzleBoard(Board* board);

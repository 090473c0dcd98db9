#pragma once
// What a puzzle asks of the board that plays it: the board's movie and scene
// record, its play state, the calls that move the scene on, its held item
// and find list, and its game panel. The scene board's host answers every
// operation (a join left out does not compile); only the profile, level and
// scene-record look-ups have defaults, and those ask the running game.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include "engine/render/QuadBatcher.h"

#include <cstdint>
#include <vector>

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
    virtual TolvEngine::Instance_Movie* GetMovie() = 0;
    virtual SceneInfo* GetScene() = 0;
    // The current profile's progress record.
    virtual ProfileInfo* GetProfile();
    // The board that opened this zoom board, or null.
    virtual PuzzleBoard* GetParentBoard() = 0;
    virtual Puzzle* GetPuzzle() = 0;
    // The profile's record of the scene of that name, or null.
    virtual SceneInfo* FindSceneRecord(const TolvEngine::WString& name);

    // Play state.
    virtual bool IsInPlayState() = 0;
    // The start frames have run out: popups take clicks.
    virtual bool IsInputReady() = 0;
    virtual bool IsCurrentBoard() = 0;
    virtual bool AreSubBoardsCompleted() = 0;
    // A sub-board of the board plays that scene and it is not completed.
    virtual bool HasIncompleteSubBoard(const TolvEngine::WString& scene) = 0;
    // Scenes of the current level other than this one that are not completed;
    // -1 without a current level.
    virtual int32_t CountOtherIncompleteLevelScenes() = 0;
    // Increased by one at each call; the new value.
    virtual int32_t NextReminderCount() = 0;
    // Uses up one phone glow: true while the counter was at least 1.
    virtual bool UsePhoneGlow() = 0;

    // Moving the scene on.
    virtual void CheckWinCondition() = 0;
    virtual void CompleteScene() = 0;
    virtual void CompleteAndGoTo(const TolvEngine::WString& scene) = 0;
    virtual void OnMessage(const TolvEngine::WString& message) = 0;
    virtual void GoToEscapeBoard() = 0;
    virtual void OpenZoom(const TolvEngine::WString& target, PopupActiveZone* zone) = 0;
    virtual void GoToBook() = 0;
    // Makes the zone the hint target and enters the hint state.
    virtual void ShowHint(PopupActiveZone* zone) = 0;
    virtual void DecrementHintCounters() = 0;

    // Items held under the cursor.
    virtual PuzzleItem* GetHeldItem() = 0;
    virtual void StartCarryItem(PuzzleItem* item, PopupActiveZone* zone) = 0;
    // Puts a carried item view back and clears the held item.
    virtual void ReleaseCarriedItem() = 0;
    virtual void CancelDrag() = 0;
    virtual void SetLightSpot(PuzzleItem* item) = 0;
    // The outline of the carried item's view in global space (empty without one).
    virtual void GetHeldItemOutline(std::vector<TolvEngine::Point2>& out) = 0;

    // The find list: the board still wants the scene item of that name.
    virtual bool WantsSceneItem(const TolvEngine::WString& name) = 0;
    // Collects that scene item from the find list (marked and tested).
    virtual void CollectSceneItem(const TolvEngine::WString& name) = 0;
    virtual void ActivateItems() = 0;
    virtual void RebuildFindList(bool keepBluebirds) = 0;
    // More or fewer items to find (a multiple-choice answer).
    virtual void AddItems(int32_t count) = 0;
    virtual void RemoveItems(int32_t count) = 0;
    // The level record whose clock the board runs; the current level's by default.
    virtual LevelInfo* GetLevel();

    // Dialogs, balloons, letters and ambient sounds.
    virtual void ShowMessagePopup(const TolvEngine::WString& name) = 0;
    virtual void ShowTutorialBalloon(const TolvEngine::WString& name, int32_t x, int32_t y, int32_t number) = 0;
    virtual void OpenDialog(const TolvEngine::WString& name, bool flag) = 0;
    virtual void ActivateBluebirds(bool on) = 0;
    virtual void ActivateCoupons(bool on) = 0;
    virtual void AddAmbientSound(const TolvEngine::WString& file, bool start) = 0;
    virtual void RemoveAmbientSound(const TolvEngine::WString& file) = 0;
    virtual void SetCursorShape(int32_t shape) = 0;

    // The game panel.
    virtual void SetMessagesEnabled(bool on) = 0;
    virtual void ApplyMessageBarVisibility() = 0;
    virtual void AddInventoryItem(PuzzleItem* item) = 0;
    virtual void RemoveInventoryItem(PuzzleItem* item) = 0;
    virtual void UpdateHintButton() = 0;
    virtual void MoveGamePanelToFront() = 0;
    virtual void SetDarkLayerOnTop(bool on) = 0;
    virtual void SetListInputBlocked(bool blocked) = 0;
    // The message bar shows the texts beside anchor (a zone's or a popup's
    // movie); true when this call offered a message.
    virtual bool ShowMessage(const TolvEngine::WString& text1, const TolvEngine::WString& text2,
                             const TolvEngine::InstanceHandle& anchor, float x, float y) = 0;
    virtual void ChangeCentralPanel(const TolvEngine::WString& className) = 0;
    virtual void RefreshCentralPanel() = 0;
};

// The scene board installs how its boards are reached from the records'
// side (which knows the board only by name); null removes it.
using PuzzleBoardResolver = PuzzleBoard* (*)(Board*);
void SetPuzzleBoardResolver(PuzzleBoardResolver resolver);
PuzzleBoard* ResolvePuzzleBoard(Board* board);

#pragma once
// What the scene's panels ask of the board they frame, of its puzzle and of
// the game. The default host asks the board, the scene's puzzle and the game
// object; the mini-game counters ask the board when it is a CountingBoard.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <cstdint>
#include <vector>

namespace TolvEngine {
class XmlNode;
}
class Board;
class GamePanel;
class SceneInfo;

class PanelHost {
public:
    // What the puzzle made of a hover request.
    enum class Hover { kNoPuzzle, kShown, kNotShown };

    virtual ~PanelHost() = default;

    // The board.
    virtual TolvEngine::InstanceHandle GetInstance(Board* board);
    virtual SceneInfo* GetScene(Board* board);
    virtual GamePanel* GetGamePanel(Board* board);
    virtual int32_t GetState(Board* board);
    virtual int32_t GetRequestedState(Board* board);
    // The start frames have run out.
    virtual bool IsInputReady(Board* board);
    virtual bool CancelDrag(Board* board);
    virtual void UseHint(Board* board);
    virtual void AskPanic(Board* board);
    virtual void CloseZoom(Board* board);
    // An argument other than 0 pauses the board while the dialog is open.
    virtual void OpenDialog(Board* board, const TolvEngine::WString& name, int32_t argument);
    virtual bool IsPerfectMatchScene(Board* board);
    virtual bool IsClearingScene(Board* board);
    virtual bool HasHintTarget(Board* board);
    virtual void ShowTutorialBalloon(Board* board, const TolvEngine::WString& name, float x, float y, int32_t delay,
                                     bool flag);
    // The board's item of that id: whether it lies in a popup and its name.
    virtual bool FindItem(Board* board, const TolvEngine::WString& id, bool& inPopup, TolvEngine::WString& name);

    // The scene's puzzle.
    // The hidden-object flag "puzzle_snf_enable".
    virtual bool IsPuzzleFindingEnabled(Board* board);
    virtual bool HasHintableZones(Board* board);
    // The "group_id" of the zone of that name in the current frame of any popup.
    virtual bool FindZoneGroup(Board* board, const TolvEngine::WString& zone, TolvEngine::WString& group);
    // The frame index of each zone in the current frame of the puzzle's popup
    // of that name; none without the popup.
    virtual std::vector<int32_t> GetZoneFrames(Board* board, const TolvEngine::WString& popup);
    // The hover messages of the open popups' zones.
    virtual Hover OfferPuzzleHover(Board* board, bool keep);

    // The mini-game boards' counters (a CountingBoard's count; 0 for other boards).
    virtual int32_t GetPairsLeft(Board* board);
    virtual int32_t GetStrandsLeft(Board* board);

    // The game. These go to the game object when there is one.
    virtual Board* GetCurrentBoard();
    virtual void CloseCurrentBoard();
    virtual void PauseGame();
    virtual void ResumeGame();
    virtual bool IsGamePaused();
    virtual void OpenMainMenuDialog(bool fromScene);
    virtual void OpenObjectiveDialog(int32_t page);
    virtual bool IsMainMenuOpen();
    // The game's configuration document ("config.xml"), or null.
    virtual TolvEngine::XmlNode* GetConfig();
};

// The installed host, or the default one.
PanelHost& GetPanelHost();
// Null restores the default; the caller keeps ownership.
void SetPanelHost(PanelHost* host);

// "MAX_FONT_REDUCE" of the configuration: the first direct child of the root
// of that tag (any case), its "value" as an integer; 0 when anything is missing.
int32_t GetMaxFontReduce();

#pragma once
// The scene board: the base of every hidden-object scene, rummage scene,
// puzzle scene and mini-game board. A movie child of the user-interface
// root bound to one scene record; it runs the scene through numbered
// states, owns the scene's findable items, frames itself with a game panel,
// decides when the scene is won or lost and hands over to the next scene.
#include "engine/core/console/IConsoleHandler.h"
#include "engine/scene/effects/EffectDeathEventHandler.h"
#include "engine/ui/StateMachine.h"
#include "engine/ui/widgets/Panel.h"

#include <map>
#include <memory>
#include <vector>

namespace TolvEngine {
class Button;
class Instance_Effect;
class Screen;
} // namespace TolvEngine
class aAmbientSoundSystem;
class IBoardPuzzle;
class IGamePanel;
class Item;
class ItemView;
class MapScreen;
class RewardManager;
class ScenePuzzle;
class SceneInfo;
class IZoomZone;
class IBoardZone;
class LevelInfo;
struct SubBoardLinks;

// The board's states; the numbers are fixed (subclasses test them).
enum BoardState : int32_t {
    kBoardPrepare = 0,
    kBoardStart = 1,
    kBoardPlaying = 2,
    kBoardPaused = 3,
    kBoardHintShown = 4,
    kBoardCompleted = 6,
    kBoardLost = 7,
    kBoardZoomIn = 8,
    kBoardZoomOut = 9,
    kBoardFadeIn = 10,
    kBoardFadeOut = 11,
};

// How a board was entered (Setup's mode); 0 is from the book.
enum BoardMode : int32_t {
    kBoardFromBook = 0,
    kBoardZoom = 3,
    kBoardEscape = 4,
    kBoardNextScene = 5,
};

class Board : public TolvEngine::Panel,
              public TolvEngine::StateMachine,
              public TolvEngine::IConsoleHandler,
              public TolvEngine::EffectDeathEventHandler {
    TOLV_DECLARE_RCLASS(Board)
    TOLV_DECLARE_LUA_CLASS(Board)
public:
    // Left of this board-local x the screen belongs to the game panel.
    static constexpr float kPanelStripRight = 180.0f;
    // A release this close to where a carry began is not its drop.
    static constexpr float kDropSlack = 13.0f;
    static constexpr int32_t kStartFrames = 2;

    Board();
    ~Board() override;

    // Virtual operations, in the order subclasses know them.
    void Init(const TolvEngine::WString& name) override;
    virtual void OnStart();
    void OnMessage(const TolvEngine::WString& message, TolvEngine::Container* sender) override;
    virtual void Update();
    virtual void Close(bool toAnotherBoard);
    virtual void CompleteScene();
    virtual void AskPanic();
    virtual void Skip() {}
    virtual bool IsMinigame() { return false; }
    virtual void AddItems(int32_t count);
    virtual void RemoveItems(int32_t count);
    virtual void AddTime(int32_t seconds, TolvEngine::InstanceHandle effect);
    virtual void GenerateFindList();
    virtual void SetConsoleCommandsEnabled(bool enabled);
    virtual bool HasDictionariesToFind() { return false; }
    virtual void AddFindListToken(Item* item);
    virtual void OnMissOverPopup() {}
    virtual void OnItemClicked() {}
    virtual void OnZoneClicked() {}

    // StateMachine.
    void OnEnterState(int32_t state) override;
    void OnExitState(int32_t state) override;
    void OnUpdateState(int32_t state) override;
    // IInstanceEventHandler.
    void OnMouseDown(TolvEngine::InstanceHandle instance, int32_t button) override;
    void OnMouseUp(TolvEngine::InstanceHandle instance, int32_t button) override;
    void OnMouseUpOutside(TolvEngine::InstanceHandle instance, int32_t button) override { OnMouseUp(instance, button); }
    void OnUpdate(TolvEngine::InstanceHandle instance) override { OnInstanceUpdate(instance); }
    // IConsoleHandler: the "board." commands.
    void OnConsoleCommand(const std::vector<TolvEngine::WString>& tokens, const TolvEngine::InstanceHandle&) override;
    // EffectDeathEventHandler: flying time rewards land.
    void OnEffectDeath(TolvEngine::Instance_Effect* effect) override;

    // Life cycle.
    void Setup(SceneInfo* scene, int32_t mode);
    void PrepareScene();
    void Pause();
    void Resume();
    void SetPuzzlePaused(bool paused);
    bool IsInPlayState() const { return GetState() == kBoardPlaying || GetState() == kBoardHintShown; }
    ScenePuzzle* GetPuzzle() const;
    void CompleteAndGoTo(const TolvEngine::WString& sceneName);
    void CheckWinCondition();
    void OpenNextScene();
    void FinishTransition();
    // The game panel and the linked boards leave the scene tree.
    void DeletePanelsAndSubBoards();
    // Rules around the board: wrong clicks, hints, bonus items, panic,
    // rewards, idle nudges (game/scenes/rules).
    void OnBluebirdFound(const TolvEngine::WString& id);
    void OnWrongClick(float x, float y) { OnWrongClick(true, TolvEngine::WString(), x, y); }
    void OnWrongClick(bool hasPosition, const TolvEngine::WString& sound, float x, float y);
    void OnPlayerAction();
    // The next press counts as a purposeful action, never as a wrong click.
    void SetPurposefulExtra() { m_purposefulExtra = true; }
    void ApplyClickPenalty();
    void UseHint();
    bool HasHintTarget();
    void DoPanic();
    void ResetIdleTimers() { m_idleTimerA = m_idleTimerB = 0; }
    void ResetZoneGlowTimer();
    Item* GetHintTarget() const { return m_hintTarget; }
    RewardManager* GetRewardManager() const { return m_rewards.get(); }
    int32_t GetWrongClickCount() const { return m_wrongClickCount; }
    int32_t GetSingleBadClicks() const { return m_singleBadClicks; }
    float GetWrongClickWindow() const { return m_wrongClickWindow; }
    size_t GetPendingTimeRewards() const { return m_pendingTimeRewards.size(); }
    int32_t GetActionCount() const { return m_actionCount; }
    float GetIdleTimerA() const { return m_idleTimerA; }
    float GetZoneGlowTimer() const { return m_zoneGlowTimer; }

    // The item list, bonus-item lists and ambient sounds.
    void PickBluebirdList();
    void PickCouponList();
    void ActivateBluebirds(bool removeAll);
    void ActivateCoupons(bool removeAll);
    void AddAmbientSound(const TolvEngine::WString& name, bool start);
    void RemoveAmbientSound(const TolvEngine::WString& name);
    void StartAmbientSounds(const TolvEngine::WString& name);
    void StopAmbientSounds(const TolvEngine::WString& name);
    void UpdateAmbientSounds();
    bool HasAmbientSound(const TolvEngine::WString& name) const { return m_ambientSounds.count(name) != 0; }

    // Screens, balloons, messages and their buttons.
    TolvEngine::Screen* OpenScreen(const TolvEngine::WString& name, int32_t x, int32_t y, int32_t number, bool pause);
    TolvEngine::Screen* OpenDialog(const TolvEngine::WString& name, bool pause) { return OpenScreen(name, -1, -1, -1, pause); }
    bool ShowTutorialBalloon(const TolvEngine::WString& name, int32_t x, int32_t y, int32_t number, bool onlyWhenOn);
    void ShowEnterLevelBalloon();
    void ShowMessagePopup(const TolvEngine::WString& name);
    void CloseMessagePopup(TolvEngine::Button* button);
    void OnButtonClick(TolvEngine::Button* button) override;
    TolvEngine::WString GetLoseDialogName() const;
    bool IsPerfectMatchScene() const;
    bool IsClearingScene() const;
    void LeaveAfterLoss();
    // Part of closing: the board's dialogs, balloons and phone popups go, then every particle effect.
    void CloseGameScreens();
    int32_t GetOpenMessages() const { return m_openMessages; }

    // Zoom close-ups and the escape scene (BoardZoom.cpp).
    void CreateZoomBoards();
    void LinkEscapeBoard();
    void OpenZoom(const TolvEngine::WString& sceneName, IZoomZone* zone);
    void CloseZoom();
    void GoToEscapeBoard();
    void ReturnFromEscapeBoard();
    bool AreSubBoardsCompleted() const;
    std::vector<Board*> GetZoomBoards() const;
    Board* GetParentBoard() const;
    Board* GetEscapeBoard() const;
    Board* GetEscapeParent() const;

    // Finding.
    void ActivateItems();
    // Reads the scene's item list; true when the whole file was read.
    bool LoadItems();
    bool CollectFromFindList(Item* item, bool mark, bool reward);
    bool ProcessClickedItems(const std::vector<TolvEngine::InstanceHandle>& popups);
    Item* FindItemById(const TolvEngine::WString& id) const;
    Item* FindPopupItem(const TolvEngine::WString& zoneId) const;
    bool CancelDrag();
    void SetCarriedItem(ItemView* view);
    void OnInstanceUpdate(TolvEngine::InstanceHandle instance);

    // What the scene's puzzle asks of the board (BoardPuzzleSide.cpp).
    // A zone's carried view: the zone is kept to be released with it.
    void StartCarryItem(ItemView* view, IBoardZone* zone);
    // The carried zone is disabled (keep) or re-enabled at its first frame,
    // and the view (the carried one when null) goes back to its place.
    void ReleaseCarriedItem(bool keepZoneDisabled, ItemView* view = nullptr);
    IBoardZone* GetCarriedZone() const { return m_carriedZone; }
    // The flashlight: the movie of that id follows the mouse; "Light_spot"
    // shows the lit background through the spot. An empty id clears it.
    void SetLightSpot(const TolvEngine::WString& id, const TolvEngine::InstanceHandle& movie);
    const TolvEngine::WString& GetLightSpotId() const { return m_lightSpotId; }
    // A puzzle hint: the zone's movie is the hint target, both hint counters drop.
    void ShowPuzzleHint(const TolvEngine::InstanceHandle& zoneMovie);
    void DecrementHintCounters();
    const TolvEngine::InstanceHandle& GetPuzzleHintMovie() const { return m_puzzleHintMovie; }
    int32_t NextReminderCount() { return ++m_reminderCount; }
    // Uses up one phone glow: true while the counter was at least 1.
    bool UsePhoneGlow();
    int32_t GetPhoneGlowCounter() const { return m_phoneGlowCounter; }
    // A zoom board of this board plays that scene and it is not completed.
    bool HasIncompleteSubBoard(const TolvEngine::WString& scene) const;
    // Scenes of the current level other than this one not yet completed; -1 without a level.
    int32_t CountOtherIncompleteLevelScenes() const;
    // The scene's find lists start again (the puzzle's "rebuild_find_list").
    void RebuildFindList(bool keepBluebirds);
    // Hidden objects in the puzzle's popups: the twin zone of an in-popup
    // item (none for others), and the items made from the "H_n_" zones.
    IBoardZone* FindTwinZone(const Item& item) const;
    void AddPopupItems();
    // What a hint on the item shows: its twin zone, or while that zone's
    // popup is closed the zone that opens it.
    TolvEngine::InstanceHandle HintMovieOf(const Item& item) const;

    SceneInfo* GetScene() const { return m_scene; }
    int32_t GetMode() const { return m_mode; }
    IGamePanel* GetGamePanel() const;
    const TolvEngine::InstanceHandle& GetGamePanelHandle() const { return m_gamePanel; }
    const TolvEngine::InstanceHandle& GetParticlesLayer() const { return m_particlesLayer; }
    std::vector<std::unique_ptr<Item>>& GetItems() { return m_items; }
    MapScreen* GetBook() const { return m_book; }
    void SetBook(MapScreen* book) { m_book = book; }
    bool IsStarted() const { return m_started; }
    bool IsInputReady() const { return m_inputReady; }
    bool IsItemFound() const { return m_itemFound; }
    bool IsOutOfOrder() const { return m_outOfOrder; }
    ItemView* GetCarriedItem() const { return m_carriedItem; }
    float GetTransitionProgress() const { return m_transitionProgress; }
    const TolvEngine::WString& GetNextSceneName() const { return m_nextSceneName; }
    bool IsCurrentBoard() const;

protected:
    IBoardPuzzle* Puzzle() const;
    void SetPanelShown(bool shown);
    void ShowCoupid(bool shown);
    void UpdatePlaying(float seconds);
    bool IsClockRunning() const;
    void PlaceFound(Item* item, std::vector<Item*>& pool);
    void CreateBoardParticles(Item* item);
    // Hooks of the rules into the life cycle.
    void CreateRewardManager();
    void UpdateRules(float seconds);
    void ShowHintEffect();
    void ClearHintTargets();
    void OpenCompleteMessage();
    void CloseCompleteMessage();
    void CreditPendingRewards();
    void UpdateIdleNudges(float seconds);
    void DetachTimeRewards();
    // Before deletion: nothing outside may still call back into the board.
    void ReleaseRules();
    // Zoom and escape, kept apart from the life cycle.
    SubBoardLinks& Links();
    void UpdateSubBoards();
    void MeasureZoomZone(IZoomZone* zone);
    void EnterZoomState(int32_t state);
    void UpdateZoomState(int32_t state);
    void FinishZoomIn();
    void FinishZoomOut();
    void SwitchToLinkedBoard(Board* target);
    void DeleteSubBoards();
    void CompleteZoomBoard();
    // The flashlight's per-update repaint, and the spot picture put back.
    void UpdateLightSpot();
    void RestoreLightSpotPixels();

    SceneInfo* m_scene = nullptr;
    std::vector<std::unique_ptr<Item>> m_items;
    TolvEngine::InstanceHandle m_particlesLayer;
    MapScreen* m_book = nullptr;
    float m_hintTimer = 0;
    TolvEngine::InstanceHandle m_gamePanel;
    float m_zoneGlowTimer = 8.0f;
    float m_idleTimerA = 0, m_idleTimerB = 0;
    int32_t m_mode = 0;
    std::map<TolvEngine::WString, std::unique_ptr<aAmbientSoundSystem>> m_ambientSounds;
    bool m_started = false;
    int32_t m_openMessages = 0;
    int32_t m_actionCount = 0;
    int32_t m_startFrames = kStartFrames;
    bool m_inputReady = false;
    bool m_completeMessageShown = false;
    int32_t m_phoneGlowCounter = 1;
    float m_realTimeAccumulator = 0;
    TolvEngine::InstanceHandle m_transitionMovie;
    TolvEngine::WString m_nextSceneName;
    SceneInfo* m_nextScene = nullptr;
    float m_transitionProgress = 0;
    bool m_objectiveEffectOn = true;
    int32_t m_returnState = kBoardPlaying;

    // Finding.
    bool m_itemFound = false;
    bool m_purposefulExtra = false;
    std::vector<Item*> m_clickedItems;
    ItemView* m_carriedItem = nullptr;
    bool m_outOfOrder = false;
    bool m_pressRecorded = false;
    float m_pressX = -1, m_pressY = -1;
    IBoardZone* m_carriedZone = nullptr;

    // The flashlight.
    struct Picture {
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> pixels;
    };
    TolvEngine::WString m_lightSpotId;
    TolvEngine::InstanceHandle m_lightSpotMovie;
    Picture m_lightBackground, m_lightSpotPicture;
    TolvEngine::InstanceHandle m_lightSpotImage, m_lightSpotParticles;
    float m_lightMouseX = -1, m_lightMouseY = -1;

    // The puzzle's side.
    TolvEngine::InstanceHandle m_puzzleHintMovie;
    int32_t m_reminderCount = 0;

    // Rules.
    Item* m_hintTarget = nullptr;
    float m_lastWrongX = 0, m_lastWrongY = 0;
    float m_wrongClickWindow = 0;
    int32_t m_wrongClickCount = 0;
    int32_t m_singleBadClicks = 0;
    std::unique_ptr<RewardManager> m_rewards;
    // The handle tells whether the flying effect still lives.
    struct PendingReward {
        int32_t seconds;
        TolvEngine::InstanceHandle effect;
    };
    std::map<TolvEngine::Instance_Effect*, PendingReward> m_pendingTimeRewards;
    TolvEngine::InstanceHandle m_completeMessage;
    // Zoom close-ups and the escape scene; made when first linked.
    std::unique_ptr<SubBoardLinks> m_links;
};

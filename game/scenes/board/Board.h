#pragma once
// The scene board: the base of every hidden-object scene, rummage scene,
// puzzle scene and mini-game board. A movie child of the user-interface
// root bound to one scene record; it runs the scene through numbered
// states, owns the scene's findable items, frames itself with a game panel,
// decides when the scene is won or lost and hands over to the next scene.
#include "engine/core/console/IConsoleHandler.h"
#include "engine/ui/StateMachine.h"
#include "engine/ui/widgets/Panel.h"

#include <map>
#include <memory>
#include <vector>

class aAmbientSoundSystem;
class IBoardPuzzle;
class IGamePanel;
class Item;
class ItemView;
class MapScreen;
class ScenePuzzle;
class SceneInfo;
class IZoomZone;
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

class Board : public TolvEngine::Panel, public TolvEngine::StateMachine, public TolvEngine::IConsoleHandler {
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
    virtual void AskPanic() {}
    virtual void Skip() {}
    virtual bool IsMinigame() { return false; }
    virtual void AddItems(int32_t) {}
    virtual void RemoveItems(int32_t) {}
    virtual void AddTime(int32_t, TolvEngine::InstanceHandle) {}
    virtual void GenerateFindList();
    virtual void SetConsoleCommandsEnabled(bool) {}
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
    // IConsoleHandler: the board has no commands of its own yet.
    void OnConsoleCommand(const std::vector<TolvEngine::WString>&, const TolvEngine::InstanceHandle&) override {}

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
    // Rewards and penalties: hooks of the find road, quiet until rewards exist.
    void OnBluebirdFound(const TolvEngine::WString&) {}
    void OnWrongClick(float, float) {}
    void OnPlayerAction() {}

    // Finding.
    void ActivateItems();
    // The items come from the scene's item list; until it is read, whoever
    // makes the board fills GetItems().
    void LoadItems() {}
    bool CollectFromFindList(Item* item, bool mark, bool reward);
    bool ProcessClickedItems(const std::vector<TolvEngine::InstanceHandle>& popups);
    Item* FindItemById(const TolvEngine::WString& id) const;
    Item* FindPopupItem(const TolvEngine::WString& zoneId) const;
    bool CancelDrag();
    void SetCarriedItem(ItemView* view);
    void OnInstanceUpdate(TolvEngine::InstanceHandle instance);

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

    // Zoom close-ups and the escape scene; made when first linked.
    std::unique_ptr<SubBoardLinks> m_links;
};

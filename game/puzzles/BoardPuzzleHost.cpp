/*
 * Lets puzzle code drive a board through the PuzzleBoard interface instead of using Board
 * directly. Most calls look the board up from a stored handle and pass straight to it, or on to
 * its game panel, while a few go to the Game singleton. When the board, panel or game can't be
 * reached, a command does nothing and a query returns a fixed fallback value. Zones that open a
 * close-up are wrapped in small adapters, which the host owns and reuses.
 */
#include "game/puzzles/BoardPuzzleHost.h"

#include "engine/scene/instances/Instance_Movie.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleItem.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/inventory/ItemView.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/records/SceneInfo.h"
#include "game/scenes/zoom/IZoomZone.h"

#include <memory>
#include <vector>

using namespace TolvEngine;

namespace {

// The zone that opens a close-up, as the zoom sees it.
class ZoneOpeningZoom : public IZoomZone {
public:
    // The zone is borrowed, not owned, and both overrides use it unchecked, so it must be non-null
    // and still exist whenever the zoom calls in.
    explicit ZoneOpeningZoom(PopupActiveZone* zone) : m_zone(zone) {}
    InstanceHandle GetZoneMovie() const override { return m_zone->GetMovieHandle(); }
    void SetDisabled(bool disabled) override { m_zone->SetDisabled(disabled); }
    PopupActiveZone* Zone() const { return m_zone; }

private:
    PopupActiveZone* m_zone;
};

class BoardPuzzleHost : public PuzzleBoard {
public:
    // Reads the handle from the board at once, so the board must not be null here; CreateBoardHost
    // checks that first.
    explicit BoardPuzzleHost(Board* board) : m_board(board->GetHandle()) {}

    Instance_Movie* GetMovie() override { return Get(); }
    SceneInfo* GetScene() override { return Get() ? Get()->GetScene() : nullptr; }
    // Returns the host already held by the parent's puzzle rather than making a new one. Null can
    // therefore mean no parent board, or a parent whose puzzle is missing or is not a Puzzle.
    PuzzleBoard* GetParentBoard() override {
        Board* parent = Get() ? Get()->GetParentBoard() : nullptr;
        auto* puzzle = parent ? dynamic_cast<Puzzle*>(parent->GetPuzzle()) : nullptr;
        return puzzle ? puzzle->GetBoard() : nullptr;
    }
    Puzzle* GetPuzzle() override { return Get() ? dynamic_cast<Puzzle*>(Get()->GetPuzzle()) : nullptr; }

    bool IsInPlayState() override { return Get() && Get()->IsInPlayState(); }
    bool IsInputReady() override { return Get() && Get()->IsInputReady(); }
    bool IsCurrentBoard() override { return Get() && Get()->IsCurrentBoard(); }
    // With the board gone this answers true, unlike the other yes/no queries, which answer false.
    // It agrees with HasIncompleteSubBoard: no board means nothing left to complete.
    bool AreSubBoardsCompleted() override { return !Get() || Get()->AreSubBoardsCompleted(); }
    bool HasIncompleteSubBoard(const WString& scene) override { return Get() && Get()->HasIncompleteSubBoard(scene); }
    // The fallback is -1, not 0, so a missing board can be told apart from a count of zero.
    int32_t CountOtherIncompleteLevelScenes() override { return Get() ? Get()->CountOtherIncompleteLevelScenes() : -1; }
    int32_t NextReminderCount() override { return Get() ? Get()->NextReminderCount() : 0; }
    bool UsePhoneGlow() override { return Get() && Get()->UsePhoneGlow(); }

    void CheckWinCondition() override {
        if (Board* b = Get()) b->CheckWinCondition();
    }
    void CompleteScene() override {
        if (Board* b = Get()) b->CompleteScene();
    }
    void CompleteAndGoTo(const WString& scene) override {
        if (Board* b = Get()) b->CompleteAndGoTo(scene);
    }
    void OnMessage(const WString& message) override {
        if (Board* b = Get()) b->OnMessage(message, nullptr);
    }
    void GoToEscapeBoard() override {
        if (Board* b = Get()) b->GoToEscapeBoard();
    }
    // Goes through Game, so it works even when this host's own board no longer resolves.
    void GoToBook() override {
        if (Game* game = Game::GetInstance()) game->CloseCurrentBoard(false);
    }
    void ShowHint(PopupActiveZone* zone) override {
        if (Board* b = Get(); b && zone) b->ShowPuzzleHint(zone->GetMovieHandle());
    }
    void DecrementHintCounters() override {
        if (Board* b = Get()) b->DecrementHintCounters();
    }

    // Null does not prove that nothing is carried: an item that is not a PuzzleItem also gives
    // null.
    PuzzleItem* GetHeldItem() override {
        ItemView* view = Get() ? Get()->GetCarriedItem() : nullptr;
        return view ? dynamic_cast<PuzzleItem*>(view->GetItem()) : nullptr;
    }
    // The item is required because its view is read here, while a null zone is passed on as it is.
    void StartCarryItem(PuzzleItem* item, PopupActiveZone* zone) override {
        if (Board* b = Get(); b && item) b->StartCarryItem(item->GetItemView(), zone);
    }
    void ReleaseCarriedItem() override {
        // The item was used: a zone it came from stays switched off.
        if (Board* b = Get(); b && b->GetCarriedItem()) b->ReleaseCarriedItem(true);
    }
    void CancelDrag() override {
        if (Board* b = Get()) b->CancelDrag();
    }
    // A null item still reaches the board, as an empty id and a default handle, instead of being
    // skipped.
    void SetLightSpot(PuzzleItem* item) override {
        if (Board* b = Get()) b->SetLightSpot(item ? item->GetId() : WString(), item ? item->GetView() : InstanceHandle());
    }

    // The output is cleared before any early return, so a caller reusing its vector gets an empty
    // outline, not the previous one, when nothing is carried.
    void GetHeldItemOutline(std::vector<Point2>& out) override {
        out.clear();
        ItemView* view = Get() ? Get()->GetCarriedItem() : nullptr;
        if (!view) return;
        std::vector<ItemView::Point> points;
        view->GetWorldOutline(points);
        for (const ItemView::Point& p : points) out.push_back({float(p.x), float(p.y)});
    }

    // Makes the same call as CollectSceneItem except for the second argument: false here to ask,
    // true there to collect. A name the board can't find gives false.
    bool WantsSceneItem(const WString& name) override {
        Board* b = Get();
        Item* item = b ? b->FindPopupItem(name) : nullptr;
        return item && b->CollectFromFindList(item, false, true);
    }
    void CollectSceneItem(const WString& name) override {
        Board* b = Get();
        // No separate board check is needed: an item can only have been found through a non-null
        // board.
        if (Item* item = b ? b->FindPopupItem(name) : nullptr) b->CollectFromFindList(item, true, true);
    }
    void ActivateItems() override {
        if (Board* b = Get()) b->ActivateItems();
    }
    void RebuildFindList(bool keepBluebirds) override {
        if (Board* b = Get()) b->RebuildFindList(keepBluebirds);
    }
    void AddItems(int32_t count) override {
        if (Board* b = Get()) b->AddItems(count);
    }
    void RemoveItems(int32_t count) override {
        if (Board* b = Get()) b->RemoveItems(count);
    }

    void ShowMessagePopup(const WString& name) override {
        if (Board* b = Get()) b->ShowMessagePopup(name);
    }
    void ShowTutorialBalloon(const WString& name, int32_t x, int32_t y, int32_t number) override {
        if (Board* b = Get()) b->ShowTutorialBalloon(name, x, y, number, true);
    }
    void OpenDialog(const WString& name, bool pause) override {
        if (Board* b = Get()) b->OpenDialog(name, pause);
    }
    void ActivateBluebirds(bool removeAll) override {
        if (Board* b = Get()) b->ActivateBluebirds(removeAll);
    }
    void ActivateCoupons(bool removeAll) override {
        if (Board* b = Get()) b->ActivateCoupons(removeAll);
    }
    void AddAmbientSound(const WString& file, bool start) override {
        if (Board* b = Get()) b->AddAmbientSound(file, start);
    }
    void RemoveAmbientSound(const WString& file) override {
        if (Board* b = Get()) b->RemoveAmbientSound(file);
    }
    void SetCursorShape(int32_t shape) override {
        const Game* game = Game::GetInstance();
        if (GameCursor* cursor = game ? game->GetCursor() : nullptr) cursor->SetKind(shape, true);
    }

    void SetMessagesEnabled(bool on) override {
        if (GamePanel* panel = Panel()) panel->SetMessagesEnabled(on);
    }
    void ApplyMessageBarVisibility() override {
        if (GamePanel* panel = Panel()) panel->ApplyMessageBarVisibility();
    }
    void AddInventoryItem(PuzzleItem* item) override {
        if (GamePanel* panel = Panel()) panel->AddInventoryItem(item);
    }
    void RemoveInventoryItem(PuzzleItem* item) override {
        if (GamePanel* panel = Panel()) panel->RemoveInventoryItem(item);
    }
    void UpdateHintButton() override {
        // Uses the IGamePanel interface directly, so it also works for a panel that is not a
        // GamePanel, where Panel() would give null.
        if (IGamePanel* panel = Get() ? Get()->GetGamePanel() : nullptr) panel->UpdateHintButton();
    }
    void OpenZoom(const WString& target, PopupActiveZone* zone) override {
        Board* b = Get();
        // Checked before ZoomZoneFor, so no wrapper is ever stored for a null zone.
        if (!b || !zone) return;
        b->OpenZoom(target, ZoomZoneFor(zone));
    }
    void MoveGamePanelToFront() override {
        if (Board* b = Get())
            if (Instance_Base* panel = b->GetGamePanelHandle().GetMovie()) panel->MoveToFront();
    }
    void SetDarkLayerOnTop(bool on) override {
        if (GamePanel* panel = Panel()) panel->SetDarkLayerOnTop(on);
    }
    void SetListInputBlocked(bool blocked) override {
        if (GamePanel* panel = Panel()) panel->SetInputBlocked(blocked);
    }
    bool ShowMessage(const WString& text1, const WString& text2, const InstanceHandle& anchor, float x,
                     float y) override {
        GamePanel* panel = Panel();
        const float position[2] = {x, y};
        // False covers both a missing panel and a panel that returned false. The position array is
        // local, so its address is only good during this call.
        return panel && panel->ShowMessage(text1, text2, anchor, position, false, false);
    }
    void ChangeCentralPanel(const WString& className) override {
        if (GamePanel* panel = Panel()) panel->SetCentralPanelClass(className);
    }
    void RefreshCentralPanel() override {
        if (IGamePanel* panel = Get() ? Get()->GetGamePanel() : nullptr) panel->RefreshCentralPanel();
    }

private:
    // The board is reached through its handle: a deleted board is simply gone.
    Board* Get() const { return dynamic_cast<Board*>(m_board.GetMovie()); }
    // Null when the board is gone, when it has no panel, or when its panel is of another class.
    GamePanel* Panel() const { return Get() ? dynamic_cast<GamePanel*>(Get()->GetGamePanel()) : nullptr; }
    // One lasting view per zone: the board keeps the zone that opened a close-up.
    IZoomZone* ZoomZoneFor(PopupActiveZone* zone) {
        // Zones are matched by address. Opening from zone A, then B, then A again leaves two
        // wrappers, and the third call returns the first one.
        for (const auto& known : m_zoomZones)
            if (known->Zone() == zone) return known.get();
        // Each wrapper is allocated separately, so growing the vector moves only the owning
        // pointers and addresses handed out earlier stay valid.
        m_zoomZones.push_back(std::make_unique<ZoneOpeningZoom>(zone));
        return m_zoomZones.back().get();
    }

    InstanceHandle m_board;
    // Entries are added but never removed, so a wrapper lives as long as the host.
    std::vector<std::unique_ptr<ZoneOpeningZoom>> m_zoomZones;
};

} // namespace

// The caller receives a raw pointer and owns the host. Destroying it also frees the zoom wrappers,
// so it must outlast any use the board makes of them. A null board gives a null host.
PuzzleBoard* CreateBoardHost(Board* board) { return board ? new BoardPuzzleHost(board) : nullptr; }

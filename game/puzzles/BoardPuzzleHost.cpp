#include "game/puzzles/BoardPuzzleHost.h"

#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/scenes/zoom/IZoomZone.h"

#include <memory>
#include <vector>

using namespace TolvEngine;

namespace {

// The zone that opens a close-up, as the zoom sees it.
class ZoneOpeningZoom : public IZoomZone {
public:
    explicit ZoneOpeningZoom(PopupActiveZone* zone) : m_zone(zone) {}
    InstanceHandle GetZoneMovie() const override { return m_zone->GetMovieHandle(); }
    void SetDisabled(bool disabled) override { m_zone->SetDisabled(disabled); }
    PopupActiveZone* Zone() const { return m_zone; }

private:
    PopupActiveZone* m_zone;
};

class BoardPuzzleHost : public PuzzleBoard {
public:
    explicit BoardPuzzleHost(Board* board) : m_board(board->GetHandle()) {}

    Instance_Movie* GetMovie() override { return Get(); }
    SceneInfo* GetScene() override { return Get() ? Get()->GetScene() : nullptr; }
    Puzzle* GetPuzzle() override { return Get() ? dynamic_cast<Puzzle*>(Get()->GetPuzzle()) : nullptr; }
    bool IsInPlayState() override { return Get() && Get()->IsInPlayState(); }
    bool IsInputReady() override { return Get() && Get()->IsInputReady(); }
    bool IsCurrentBoard() override { return Get() && Get()->IsCurrentBoard(); }
    bool AreSubBoardsCompleted() override { return !Get() || Get()->AreSubBoardsCompleted(); }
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
    void CancelDrag() override {
        if (Board* b = Get()) b->CancelDrag();
    }
    bool WantsSceneItem(const WString& name) override {
        Board* b = Get();
        Item* item = b ? b->FindPopupItem(name) : nullptr;
        return item && b->CollectFromFindList(item, false, true);
    }
    void CollectSceneItem(const WString& name) override {
        Board* b = Get();
        if (Item* item = b ? b->FindPopupItem(name) : nullptr) b->CollectFromFindList(item, true, true);
    }
    void AddItems(int32_t count) override {
        if (Board* b = Get()) b->AddItems(count);
    }
    void RemoveItems(int32_t count) override {
        if (Board* b = Get()) b->RemoveItems(count);
    }
    void SetDarkLayerOnTop(bool on) override {
        if (auto* panel = dynamic_cast<GamePanel*>(Panel())) panel->SetDarkLayerOnTop(on);
    }
    void ActivateItems() override {
        if (Board* b = Get()) b->ActivateItems();
    }
    void UpdateHintButton() override {
        if (IGamePanel* panel = Panel()) panel->UpdateHintButton();
    }
    void RefreshCentralPanel() override {
        if (IGamePanel* panel = Panel()) panel->RefreshCentralPanel();
    }
    void OpenZoom(const WString& target, PopupActiveZone* zone) override {
        Board* b = Get();
        if (!b || !zone) return;
        b->OpenZoom(target, ZoomZoneFor(zone));
    }
    void MoveGamePanelToFront() override {
        if (Board* b = Get())
            if (Instance_Base* panel = b->GetGamePanelHandle().GetMovie()) panel->MoveToFront();
    }

private:
    // The board is reached through its handle: a deleted board is simply gone.
    Board* Get() const { return dynamic_cast<Board*>(m_board.GetMovie()); }
    IGamePanel* Panel() const { return Get() ? Get()->GetGamePanel() : nullptr; }
    // One lasting view per zone: the board keeps the zone that opened a close-up.
    IZoomZone* ZoomZoneFor(PopupActiveZone* zone) {
        for (const auto& known : m_zoomZones)
            if (known->Zone() == zone) return known.get();
        m_zoomZones.push_back(std::make_unique<ZoneOpeningZoom>(zone));
        return m_zoomZones.back().get();
    }

    InstanceHandle m_board;
    std::vector<std::unique_ptr<ZoneOpeningZoom>> m_zoomZones;
};

} // namespace

PuzzleBoard* CreateBoardHost(Board* board) { return board ? new BoardPuzzleHost(board) : nullptr; }

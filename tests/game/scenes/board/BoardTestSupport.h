#pragma once
// A game in the book with a player whose records hold one location ("Hall":
// the scenes "hall_scene" and "roof_scene") and a timed level leading into
// it; a stand-in game panel; pictures with pixels for the items; and the
// board's sounds.
#include "game/scenes/board/Board.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/items/Item.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/records/LevelInfo.h"
#include "game/shell/records/SceneInfo.h"
#include "tests/game/scenes/board/PuzzleStandIn.h"
#include "tests/game/shell/game/GameTestSupport.h"

#include <string>
#include <vector>

namespace boardtest {

using namespace TolvEngine;

// The frame panel: writes down what the board asks; built when loaded is set.
class PanelStandIn : public Instance_Movie, public IGamePanel {
    TOLV_DECLARE_RCLASS(PanelStandIn)

public:
    void SetSceneClasses(const WString& central, const WString& upper, const WString& down) override {
        classes = WideToUtf8(central + u"/" + upper + u"/" + down);
    }
    void SetBoard(Board* b) override { board = b; }
    bool IsLoaded() const override { return loaded; }
    void SetSkipEnabled(bool on) override { skip = on; }
    void SetHintEnabled(bool on) override { hint = on; }
    void RefreshAll() override { ++refreshes; }
    void UpdateTimeDisplay() override {}
    void UpdateCentralPanel() override {}
    void UpdateHintButton() override {}
    void RefreshCentralPanel() override { ++centralRefreshes; }
    void SetCouponMarkVisible(bool shown) override { couponMarkShown = shown; }

    std::string classes;
    Board* board = nullptr;
    bool loaded = true, skip = false, hint = true, couponMarkShown = false;
    int refreshes = 0, centralRefreshes = 0;
};

// An image of the given pixels (alpha in the top byte), its size its bounds.
class TestPicture : public Instance_Base {
    TOLV_DECLARE_RCLASS(TestPicture)

public:
    void Init(const WString& name) override {
        Instance_Base::Init(name);
        m_type = kInstanceImage;
    }
    void SetPixels(int32_t w, int32_t h, std::vector<uint32_t> p) {
        width = w;
        height = h;
        pixels = std::move(p);
        InvalidateTransform(this, false);
    }
    void ComputeLocalBounds(Point2 c[4]) override {
        c[0] = {0, 0};
        c[1] = {0, float(height)};
        c[2] = {float(width), 0};
        c[3] = {float(width), float(height)};
    }
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// A w by h picture, opaque inside the given rectangle, clear elsewhere.
std::vector<uint32_t> Pixels(int32_t w, int32_t h, int32_t x0 = 0, int32_t y0 = 0, int32_t x1 = -1, int32_t y1 = -1);

class BoardTest : public gametest::GameTest {
protected:
    BoardTest();
    void SetUp() override;
    void TearDown() override;

    // The scene's board from its record, set up from the book and made current.
    Board* StartBoard(SceneInfo* scene, int32_t mode = kBoardFromBook);
    // Game updates (each 1/60 s) with the scene tree's.
    void Step(int count = 1);
    // An item movie on the board with a w by h picture at (x, y), in play.
    Item* AddItem(Board& board, const char16_t* id, float x, float y, int32_t w = 40, int32_t h = 40,
                  uint32_t difficulty = 1, const char16_t* group = u"");
    // Stops every playing copy of the sound.
    void Silence(const char16_t* sound) {
        for (int i = 0; i < 16 && m_audio->IsSoundPlaying(sound); ++i) m_audio->FindPlayingSound(sound).Stop();
    }
    void SetMouse(float x, float y) { registry->SetMousePosition(int32_t(x), int32_t(y)); }
    PanelStandIn* Panel(Board& board) { return board.GetGamePanelHandle().GetMovie<PanelStandIn>(); }
    // The profile file's bytes: a save after a change of the records changes them.
    std::string SavedFile();
    void Click(Board& board, float x, float y) {
        SetMouse(x, y);
        board.OnMouseDown(board.GetHandle(), 0);
    }

    SceneInfo* hall = nullptr;
    SceneInfo* roof = nullptr;
    Location* location = nullptr;
    LevelInfo* level = nullptr;
    ProfileInfo* info = nullptr;
};

} // namespace boardtest

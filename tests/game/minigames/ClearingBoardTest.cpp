/*
 * Drives the rubbing boards with a simulated mouse and checks dirt, charge, sounds and the way out
 * of the scene. Pictures replaces image access with plain pixel buffers, so a test can prepare the
 * dirt and look at what the board writes back. Build assembles a fountain board, Stroke presses,
 * drags and releases on it, and DirtIn counts what is left in the board's own layer pixels. The
 * last test assembles a jeweler board by hand, because its layer, its buttons and its charge
 * differ.
 */
#include "game/minigames/clearing/ClearingBoard.h"
#include "game/scenes/panels/CounterCentralPanels.h"
#include "tests/game/minigames/MinigameTestSupport.h"

namespace mgtest {
namespace {

// Pictures live in the test: each image reads and writes its own buffer.
template <class B>
class Pictures : public Watched<B> {
public:
    // An image without a buffer is refused and the outputs stay untouched. The side length comes
    // from size, not from the buffer, so a buffer must hold size * size pixels.
    bool ReadPicture(Instance_Image* image, uint32_t& w, uint32_t& h, std::vector<uint32_t>& pixels) override {
        auto it = pictures.find(image);
        if (it == pictures.end()) return false;
        w = h = size;
        pixels = it->second;
        return true;
    }
    // The position is ignored: the whole buffer is replaced, or added if the image had none.
    void WritePicture(Instance_Image* image, const std::vector<uint32_t>& pixels, int32_t, int32_t) override {
        pictures[image] = pixels;
    }
    CleaningCentralPanel* FindCentralPanel() override { return panel; }
    std::map<Instance_Image*, std::vector<uint32_t>> pictures;
    CleaningCentralPanel* panel = nullptr;
    uint32_t size = 100;
};

using Fountain = Pictures<ClearingBoard>;

class ClearingBoardTest : public MinigameTest {
protected:
    // The fountain board: a 100 by 100 picture per layer (layer 0 dirty only
    // on its left fifth, layer 1 everywhere), a 20 by 20 tool resting at (300, 0).
    Fountain* Build() {
        // The factory has to be in place before CreateChildInstance asks for the "board"
        // definition.
        definitions.factories[u"board"] = [] { return new Fountain(); };
        scene.m_Name = u"fountain_clearing_scene_1";
        Instance_Base* child = nullptr;
        root->CreateChildInstance(u"board", u"board", true, nullptr, &child);
        auto* board = dynamic_cast<Fountain*>(child);
        board->Setup(&scene, 0);
        for (int i = 0; i < 2; ++i) {
            Instance_Movie* layer = AddMovie(*board, FormatW(u"Dirty_layer%d", i));
            SizedImage* image = AddImage(*layer, u"dirt", 0, 0, 100, 100);
            std::vector<uint32_t> pixels(100 * 100, 0xFF000000u);
            // Pixels run row by row, so p % 100 is the column. Columns 20 to 99 get alpha 0x10,
            // which DirtIn does not count; 20 columns of 100 rows leave 2000 dirty pixels.
            if (i == 0)
                for (size_t p = 0; p < pixels.size(); ++p)
                    if (p % 100 >= 20) pixels[p] = 0x10FFFFFFu;
            board->pictures[image] = pixels;
            images[i] = image;
        }
        Instance_Movie* tool = AddMovie(*board, u"Brush");
        AddImage(*tool, u"art", 0, 0, 20, 20);
        tool->SetPosition(300, 0);
        board->panel = Make<CleaningCentralPanel>(*root, u"panel");
        // The queued loads have to reach the handlers before play begins, so layers, tool and
        // panel are all added above.
        Step();
        board->SetState(kBoardPlaying);
        return board;
    }
    // Presses at (x, y), moves by the path and releases.
    void Stroke(Fountain& board, std::vector<std::pair<int, int>> path) {
        // The press carries no coordinates, so the mouse is moved first. The path must hold at
        // least one point. The loop starts at that same point again, so the first update adds no
        // distance of its own.
        SetMouse(path[0].first, path[0].second);
        board.OnMouseDown(board.GetHandle(), 0);
        for (auto [x, y] : path) {
            SetMouse(x, y);
            board.Update();
        }
        board.OnMouseUp(board.GetHandle(), 0);
    }
    // A pixel is dirty when its alpha, the top byte, is above 0x11.
    int DirtIn(Fountain& board, int layer) {
        int n = 0;
        for (uint32_t p : board.GetLayerPixels(layer)) n += (p >> 24) > 0x11;
        return n;
    }
    SizedImage* images[2] = {};
};

TEST_F(ClearingBoardTest, RubbingClearsTheTopLayerFirstAndSpendsChargeByDistance) {
    Fountain* board = Build();
    ASSERT_EQ(board->GetKind(), 0);
    EXPECT_EQ(board->GetDirtTotal(), 2000 + 10000);
    EXPECT_FLOAT_EQ(board->GetChargeLeft(), 20000);
    // The resting tool spans 300 to 320 by 0 to 20, so this point is its centre.
    Stroke(*board, {{310, 10}}); // picks up the tool
    ASSERT_TRUE(board->IsToolHeld());
    EXPECT_NE(board->TakeSounds().find("mg_clearing_tool_on_click"), std::string::npos);

    // Pressing far away costs no charge for the jump; the stroke does.
    Stroke(*board, {{10, 50}, {10, 60}});
    // The drag from y 50 to y 60 is 10 long and costs 10.
    EXPECT_FLOAT_EQ(board->GetChargeLeft(), 20000 - 10);
    // Comparing the whole list also shows that the loop was started once for both updates.
    EXPECT_EQ(board->loops, std::vector<std::string>{"mg_fountain_clearing_brush_on_drag"})
        << "rubbing loops the drag sound";
    EXPECT_EQ(board->stopped.back(), "mg_fountain_clearing_brush_on_drag") << "the release stops it";
    EXPECT_LT(DirtIn(*board, 0), 2000);
    EXPECT_EQ(DirtIn(*board, 1), 10000); // dirt of the first layer was under the tool
    // Where the first layer is clean the second one is rubbed.
    Stroke(*board, {{90, 50}, {90, 60}});
    // Column 90 lies beyond the 20 dirty columns of layer 0, so the stroke reaches layer 1.
    EXPECT_LT(DirtIn(*board, 1), 10000);
    EXPECT_EQ(board->GetDirtLeft(), DirtIn(*board, 0) + DirtIn(*board, 1));
    EXPECT_GT(board->GetCleared(), 0);
    EXPECT_LT(board->GetCleared(), 100);

    // Closing writes the first pictures back.
    board->Close(false);
    // Layer 1 was rubbed above, so a full count of 10000 means that its buffer holds the starting
    // pixels again.
    int dirty = 0;
    for (uint32_t p : board->pictures[images[1]]) dirty += (p >> 24) > 0x11;
    EXPECT_EQ(dirty, 10000);
}

TEST_F(ClearingBoardTest, NearlyCleanWinsWithTheFountainEffectsAndSkipMovesOn) {
    Fountain* board = Build();
    Stroke(*board, {{310, 10}});
    std::vector<std::pair<int, int>> sweep;
    // Rows lie 20 apart, the height of the tool. The repeated passes are needed because layer 1
    // stays untouched while dirt of layer 0 is under the tool.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y <= 100; y += 20)
            for (int x = 0; x <= 100; x += 7) sweep.push_back({x, y});
    Stroke(*board, sweep);
    Stroke(*board, sweep);
    EXPECT_TRUE(board->IsFinished());
    EXPECT_EQ(board->GetCleared(), 100);
    int completes = 0;
    // Searching backwards from position 0 can match at the start alone, so this counts the effects
    // with that prefix.
    for (const std::string& e : board->effects) completes += e.rfind("zpk6_fountain_complete_", 0) == 0;
    EXPECT_EQ(completes, 3);
    // Both sweeps together are about 4,630 long. At one unit of charge per unit of distance, the
    // 20000 at the start is plenty.
    EXPECT_NE(board->GetState(), kBoardLost);
    board->Skip();
    EXPECT_EQ(board->goTo, std::vector<std::string>{"fountain_scene_1"});
    EXPECT_EQ(scene.m_Status, kSceneCompleted);
}

} // namespace
} // namespace mgtest

#include "engine/ui/widgets/Button.h"

namespace mgtest {
namespace {

using Jeweler = Pictures<ClearingJewelerBoard>;

TEST_F(MinigameTest, TheSecondInscriptionGivesMoreChargeAndEngravingLocksTheChoice) {
    definitions.factories[u"board"] = [] { return new Jeweler(); };
    scene.m_Name = u"jeweler_clearing_scene_1";
    Instance_Base* child = nullptr;
    root->CreateChildInstance(u"board", u"board", true, nullptr, &child);
    auto* board = dynamic_cast<Jeweler*>(child);
    ASSERT_NE(board, nullptr);
    board->Setup(&scene, 0);
    Instance_Movie* layer = AddMovie(*board, u"Dirty_layer0");
    board->pictures[AddImage(*layer, u"dirt", 0, 0, 100, 100)] = std::vector<uint32_t>(100 * 100, 0xFF000000u);
    Instance_Movie* tool = AddMovie(*board, u"Brush");
    AddImage(*tool, u"art", 0, 0, 20, 20);
    tool->SetPosition(300, 0);
    std::vector<Button*> buttons;
    // The order matters below: buttons[1] is text2, the second inscription.
    for (const char16_t* name : {u"text1", u"text2", u"text3"}) buttons.push_back(Make<Button>(*board, name));
    board->panel = Make<CleaningCentralPanel>(*root, u"panel");
    Step();
    board->SetState(kBoardPlaying);
    ASSERT_EQ(board->GetKind(), 1);
    EXPECT_EQ(board->GetJewelerCharge(), 2000);
    board->OnButtonClick(buttons[1]);
    EXPECT_EQ(board->GetJewelerCharge(), 2400);
    EXPECT_FLOAT_EQ(board->GetChargeLeft(), 2400);
    EXPECT_NE(board->TakeSounds().find("mg_jeweler_clearing_select_inscr"), std::string::npos);
    board->OnButtonClick(buttons[2]);
    // The third inscription brings the charge back to 2000, so the extra 400 belongs to the
    // current choice and does not add up.
    EXPECT_EQ(board->GetJewelerCharge(), 2000);

    SetMouse(310, 10);
    board->OnMouseDown(board->GetHandle(), 0);
    ASSERT_TRUE(board->IsToolHeld());
    // The button is still down from picking up the tool, so these moves rub without a second
    // press.
    for (int x = 10; x <= 40; x += 5) {
        SetMouse(x, 50);
        board->Update();
    }
    EXPECT_LT(board->GetDirtLeft(), board->GetDirtTotal());
    // Once some dirt is gone the inscription can no longer be changed.
    for (Button* button : buttons) EXPECT_FALSE(button->IsEnabled());
    // A release outside the board keeps the button down.
    board->OnMouseUpOutside(board->GetHandle(), 0);
    EXPECT_TRUE(board->IsButtonDown());
    board->OnMouseUp(board->GetHandle(), 0);
    EXPECT_FALSE(board->IsButtonDown());
}

} // namespace
} // namespace mgtest

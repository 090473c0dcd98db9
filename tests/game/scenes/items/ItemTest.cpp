// The findable item: shadow pictures, the pixel mask and its 6 by 6 click
// window, the outline, binding, activation and the find's sound.
#include "tests/game/scenes/board/BoardTestSupport.h"

#include "game/scenes/items/MatrixXY.h"

#include <algorithm>

using namespace boardtest;

namespace {

// The cases pin both ends of the number that may follow "_s": 1 and 98 pass, while 0, 99 and 100
// don't. A separator before more text, as in "cup_s_1" or "cup_s copy", is accepted. The
// underscore is needed, so "cups.png" and "s1.png" fail, and so is the png ending.
TEST(ShadowImageNameTest, Names) {
    const struct {
        const char16_t* name;
        bool shadow;
    } cases[] = {
        {u"cup_s.png", true},   {u"cup_s_1.png", true}, {u"cup_s copy.png", true}, {u"cup_s1.png", true},
        {u"cup_s98.png", true}, {u"cup_s99.png", false}, {u"cup_s0.png", false},   {u"cup_s100.png", false},
        {u"cup.png", false},    {u"cups.png", false},    {u"cup_s.jpg", false},    {u"s1.png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsShadowImageName(c.name), c.shadow) << WideToUtf8(c.name);
}

TEST(MatrixXYTest, AClickWithinThreePixelsOfAnOpaquePixelHits) {
    MatrixXY mask;
    // One opaque pixel at (10, 10) in a clear 32 by 32 picture.
    mask.SetPixels(32, 32, Pixels(32, 32, 10, 10, 10, 10));
    // The window isn't centred: a click at x looks at columns x - 3 to x + 2, and rows likewise.
    // For the pixel in column 10, x = 8 reaches 8 + 2 = 10 and hits, 7 reaches only 9; 13 reaches
    // back to 10, 14 only to 11. The click at (-2, -2) checks that a window partly off the picture
    // is handled.
    const struct {
        int32_t x, y;
        bool hit;
    } cases[] = {{10, 10, true}, {7, 10, false}, {8, 10, true}, {13, 10, true}, {14, 10, false},
                 {10, 13, true}, {10, 14, false}, {10, 8, true}, {10, 7, false}, {-2, -2, false}};
    for (const auto& c : cases) EXPECT_EQ(mask.IsOpaqueNear(c.x, c.y), c.hit) << c.x << "," << c.y;
    // An alpha of 30 is clear, 31 opaque.
    std::vector<uint32_t> faint(16, 0x1EFFFFFFu);
    // In a 4 by 4 picture the window around (1, 1) spans -2 to 3 both ways and so covers all
    // sixteen pixels. The result depends on the alpha alone, not on the place of the click.
    mask.SetPixels(4, 4, faint);
    EXPECT_FALSE(mask.IsOpaqueNear(1, 1));
    // Index 5 is row 1, column 1 (1 * 4 + 1). A single pixel over the limit is enough for a hit.
    faint[5] = 0x1FFFFFFFu;
    mask.SetPixels(4, 4, faint);
    EXPECT_TRUE(mask.IsOpaqueNear(1, 1));
}

TEST(MatrixXYTest, TheOutlineHoldsTheEdgeOfTheOpaqueShape) {
    MatrixXY mask;
    // A 4 by 4 opaque square at (2, 2) in a 10 by 10 picture.
    mask.SetPixels(10, 10, Pixels(10, 10, 2, 2, 5, 5));
    mask.BuildOutline(1, 2);
    const auto& outline = mask.GetOutline();
    // The square has 16 pixels and its inside is 2 by 2, which leaves 12. The size also catches a
    // point listed twice, which the lookups below would miss.
    EXPECT_EQ(outline.size(), 12u) << "the square's border, each point once";
    // Exact float comparison works here because the coordinates are small whole numbers.
    auto has = [&](float x, float y) {
        return std::find(outline.begin(), outline.end(), OutlinePoint{x, y}) != outline.end();
    };
    EXPECT_TRUE(has(3, 4)) << "(2, 2) moved by the offset";
    EXPECT_TRUE(has(6, 7)) << "(5, 5) moved by the offset";
    EXPECT_FALSE(has(4, 5)) << "(3, 3) lies inside";
    // Opaque pixels on the picture's edge are outline points.
    mask.SetPixels(3, 3, Pixels(3, 3));
    mask.BuildOutline(0, 0);
    // Nine pixels less the centre one leave 8. The 12 points of the earlier square must be gone,
    // so a new outline replaces the old one instead of adding to it.
    EXPECT_EQ(mask.GetOutline().size(), 8u);
}

class ItemTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        board = StartBoard(hall);
        // GoogleTest skips the test body after a fatal failure in SetUp, so the tests use the
        // board without checking it for null.
        ASSERT_NE(board, nullptr);
        Step(3);
    }
    Board* board = nullptr;
};

TEST_F(ItemTest, BindingCapturesThePictureAndOwnsTheMovie) {
    Item* cup = AddItem(*board, u"cup", 300, 100, 20, 20);
    auto* movie = cup->GetMovieHandle().GetMovie<Instance_Movie>();
    EXPECT_EQ(movie->GetEventHandler(), cup);
    EXPECT_EQ(cup->GetMask().GetWidth(), 20);
    // Nothing here asks for an outline: binding the movie fills the mask and the outline points
    // together.
    EXPECT_FALSE(cup->m_outlinePoints.empty());
    EXPECT_EQ(cup->GetState(), kItemUnfound);
    // Depth counts from 0 in the draw list, so the child added last has the list's size less one.
    EXPECT_EQ(cup->GetDepth(), int32_t(board->DrawList().size()) - 1) << "its place among the board's children";
}

TEST_F(ItemTest, AShadowPictureIsNotTheItemsOwn) {
    auto* movie = board->CreateEmptyInstance(u"lamp").GetMovie<Instance_Movie>();
    // The lambda captures the variable movie by reference, so pointing movie at another instance
    // later sends new pictures there. Each picture gets its own width, and the mask's width then
    // tells which one the item took.
    auto add = [&](const char16_t* name, const char16_t* file, int32_t w) {
        Instance_Base* child = nullptr;
        movie->CreateChildInstance(WString(), name, true, RInstanceClass::Cast(TestPicture::GetStaticClass()), &child);
        auto* picture = dynamic_cast<TestPicture*>(child);
        picture->SetDefinitionName(file);
        picture->SetPixels(w, w, Pixels(w, w));
        return picture;
    };
    // The shadow is added first, so an item that simply took its first child would end up with a
    // width of 17. The capitals in the file name check that letter case doesn't matter.
    TestPicture* shadow = add(u"shade", u"Lamp_S.png", 17);
    add(u"body", u"lamp.png", 18);
    Item lamp(board);
    lamp.BindMovie(movie->GetHandle(), true);
    EXPECT_EQ(lamp.GetMask().GetWidth(), 18);
    lamp.OnFound();
    EXPECT_FALSE(shadow->IsVisible()) << "a found item's shadow goes at once";

    // Only shadows: the first child is taken.
    auto* only = board->CreateEmptyInstance(u"only").GetMovie<Instance_Movie>();
    movie = only;
    add(u"a", u"x_s.png", 19);
    add(u"b", u"y_s.png", 21);
    Item shade(board);
    shade.BindMovie(only->GetHandle(), true);
    EXPECT_EQ(shade.GetMask().GetWidth(), 19);
}

TEST_F(ItemTest, HitTestsUseTheMaskUnlessItIsTiny) {
    // A 40 by 40 picture, opaque only in its left half.
    Item* half = AddItem(*board, u"half", 300, 100, 40, 40);
    auto* picture = half->GetMovieHandle().GetChildByName(u"picture").GetMovie<TestPicture>();
    picture->SetPixels(40, 40, Pixels(40, 40, 0, 0, 19, 39));
    // The item was bound to the picture AddItem made, so it has to be bound again before its mask
    // follows the new pixels.
    half->BindMovie(half->GetMovieHandle(), true);
    EXPECT_TRUE(half->HitTest(305, 120));
    // The item starts at x = 300, so this click is at column 22 and its window covers 19 to 24,
    // touching the last opaque column, 19. The click at 330 covers columns 27 to 32, all clear.
    EXPECT_TRUE(half->HitTest(322, 120)) << "within 3 pixels of the opaque half";
    EXPECT_FALSE(half->HitTest(330, 120));

    // Below 16 pixels either way the picture is hit anywhere.
    Item* tiny = AddItem(*board, u"tiny", 500, 100, 40, 15);
    auto* tinyPicture = tiny->GetMovieHandle().GetChildByName(u"picture").GetMovie<TestPicture>();
    // One opaque pixel in the corner is far from the click at (30, 10), so a hit can't come from
    // the mask. The height of 15 alone puts the picture under the limit.
    tinyPicture->SetPixels(40, 15, Pixels(40, 15, 0, 0, 0, 0));
    tiny->BindMovie(tiny->GetMovieHandle(), true);
    EXPECT_TRUE(tiny->HitTest(530, 110));
}

TEST_F(ItemTest, ActivationShowsAndDeactivationHides) {
    Item* coupon = AddItem(*board, u"gold_Coupon", 300, 100);
    EXPECT_TRUE(coupon->m_special);
    EXPECT_TRUE(coupon->m_findable);
    coupon->Deactivate();
    EXPECT_FALSE(coupon->m_special) << "a deactivated bonus item is no longer special";
    EXPECT_FALSE(coupon->m_findable);
    EXPECT_FALSE(coupon->GetMovieHandle().GetMovie<Instance_Base>()->IsVisible());
    EXPECT_EQ(coupon->GetState(), kItemOutOfPlay);
    // The findable flag, the visibility and the state come back together. Whether the item is
    // special again is left unchecked.
    coupon->Activate();
    EXPECT_TRUE(coupon->m_findable);
    EXPECT_TRUE(coupon->GetMovieHandle().GetMovie<Instance_Base>()->IsVisible());
    EXPECT_EQ(coupon->GetState(), kItemUnfound);
}

TEST_F(ItemTest, TheKnockOnWoodSoundNeedsTheExactId) {
    const struct {
        const char16_t* id;
        const char16_t* sound;
        const char16_t* silent;
    } cases[] = {{u"Knock wood", u"step_deck3", u"ui_24_regular_SF_item_on_click_2"},
                 {u"knock wood", u"ui_24_regular_SF_item_on_click_2", u"step_deck3"}};
    for (const auto& c : cases) {
        // Both sounds are stopped before each pass: the first pass starts step_deck3, and the
        // second expects it to be silent.
        Silence(u"step_deck3");
        Silence(u"ui_24_regular_SF_item_on_click_2");
        Item* item = AddItem(*board, c.id, 300, 100);
        EXPECT_TRUE(item->OnFound());
        EXPECT_FALSE(item->m_findable);
        EXPECT_TRUE(m_audio->IsSoundPlaying(c.sound)) << WideToUtf8(c.id);
        EXPECT_FALSE(m_audio->IsSoundPlaying(c.silent)) << WideToUtf8(c.id);
    }
}

TEST_F(ItemTest, AnItemWhoseMovieIsGoneIsNeverFound) {
    Item* cup = AddItem(*board, u"cup", 300, 100);
    board->AddFindListToken(cup);
    // Only the movie is deleted; the test goes on using the item, which outlives it. The click
    // then falls where the picture was, and m_findable staying true shows that the item wasn't
    // taken as found.
    cup->GetMovieHandle().GetMovie<Instance_Base>()->Delete(true);
    Click(*board, 320, 120);
    EXPECT_TRUE(cup->m_findable);
    EXPECT_FALSE(cup->HitTest(320, 120));
}

} // namespace

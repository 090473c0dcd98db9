/*
 * Checks what scene instances share: transforms, bounds, hit tests, draw order, mask materials and
 * console commands. The tests build small trees of boxes and movies under the fixture's root,
 * change them through the instance methods and compare the results with values worked out by hand.
 * PadMovie adds a movie that has a size of its own while it is childless, which the test of the
 * empty-movie flag needs.
 */
#include "tests/engine/scene/instances/InstanceTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"

#include <cmath>
#include <numbers>

using namespace scenetest;

namespace scenetest {
// A movie that keeps a 20 x 20 box while it has no children.
class PadMovie : public Instance_Movie {
    TOLV_DECLARE_RCLASS(PadMovie)

public:
    void ComputeLocalBounds(Point2 c[4]) override {
        // With a child present the usual bounds apply again, so the same movie serves both halves
        // of the empty-movie test.
        if (!Children().empty()) return Instance_Movie::ComputeLocalBounds(c);
        c[0] = {0, 0};
        c[1] = {0, 20};
        c[2] = {20, 0};
        c[3] = {20, 20};
    }
};

TOLV_IMPLEMENT_RINSTANCECLASS(PadMovie, "PadMovie", Instance_Movie, &CreateNew<PadMovie>, u"Movie", nullptr)
} // namespace scenetest

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

class InstanceBaseTest : public SceneTest {};

void ExpectPoint(const Point2& p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
}

} // namespace

TEST_F(InstanceBaseTest, TransformOfPivotScaleRotationAndPosition) {
    TestBox* box = AddBox(*root, u"box", 0, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetLocalMatrix().IsIdentity()) << "right after Init";

    // A point loses the pivot, is turned, then gets the position. (20, 0) becomes (10, 0), a
    // quarter turn makes it (0, 10), and the position gives (100, 110). The pivot itself always
    // lands on the position.
    box->SetPivot(10, 0);
    box->SetAngle(kHalfPi);
    box->SetPosition(100, 100);
    Point2 p;
    box->LocalToGlobalPoint({10, 0}, p);
    ExpectPoint(p, 100, 100);
    box->LocalToGlobalPoint({20, 0}, p);
    ExpectPoint(p, 100, 110); // positive rotation turns clockwise on screen
    ASSERT_TRUE(box->GlobalToLocalPoint({100, 110}, p));
    ExpectPoint(p, 20, 0);

    // Through a scaled, moved parent.
    Instance_Movie* movie = AddMovie(*root, u"m");
    TestBox* inner = AddBox(*movie, u"b", 5, 5);
    // Local (1, 1) is (6, 6) in the movie because the box sits at (5, 5); scaling by 2 and 3 and
    // moving by (50, 60) gives (62, 78).
    movie->SetScaleXY(2, 3);
    movie->SetPosition(50, 60);
    inner->LocalToGlobalPoint({1, 1}, p);
    ExpectPoint(p, 50 + 2 * 6, 60 + 3 * 6);
    // The same variable is input and output, so the input must be read before the result is
    // stored.
    ASSERT_TRUE(inner->GlobalToLocalPoint(p, p));
    ExpectPoint(p, 1, 1);

    // A zero scale has no local space.
    inner->SetScaleXY(0, 1);
    // A zero factor cannot be undone, so the call reports failure instead of giving a point.
    EXPECT_FALSE(inner->GlobalToLocalPoint({0, 0}, p));
}

TEST_F(InstanceBaseTest, BoundsFollowRotationAndParentsAreInvalidatedByChildren) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    TestBox* box = AddBox(*movie, u"square", 0, 0, 10, 10);
    // With pivot and position both at the centre the square turns in place. Its half diagonal, 5 x
    // sqrt(2) or about 7.07, is then how far the bounds reach from (5, 5).
    box->SetPivot(5, 5);
    box->SetPosition(5, 5);
    box->SetAngle(std::numbers::pi_v<float> / 4);
    float l, t, r, b;
    box->GetBounds(l, t, r, b, false);
    const float h = 5 * std::sqrt(2.0f);
    EXPECT_NEAR(l, 5 - h, 1e-4f);
    EXPECT_NEAR(r, 5 + h, 1e-4f);
    EXPECT_NEAR(t, 5 - h, 1e-4f);
    EXPECT_NEAR(b, 5 + h, 1e-4f);

    movie->SetPosition(100, 0);
    // Asked before the child changes, so that bounds kept from this call would show up as stale
    // below.
    EXPECT_NEAR(movie->GetWidth(true), 2 * h, 1e-4f);
    box->SetAngle(0);
    box->SetPosition(0, 0);
    // The pivot is still (5, 5), so at position (0, 0) the box spans -5 to 5, and the movie's 100
    // makes that 95 to 105.
    movie->GetBounds(l, t, r, b, true);
    EXPECT_NEAR(l, 95, 1e-4f) << "a child's change reaches the movie's bounds";
    EXPECT_NEAR(r, 105, 1e-4f);
}

TEST_F(InstanceBaseTest, HitTestIsHalfOpenAndReportsMoviesOncePerPass) {
    Instance_Movie* movie = AddMovie(*root, u"m");
    TestBox* a = AddBox(*movie, u"a", 10, 10, 20, 20);
    AddBox(*movie, u"b", 15, 15, 20, 20);

    struct Case {
        float x, y;
        bool hit;
    } cases[] = {{10, 10, true}, {29.9f, 20, true}, {35, 20, false}, {20, 35, false}, {9.9f, 20, false}};
    // The boxes span 10 to 30 and 15 to 35 on both axes. 35 is the far edge and already outside,
    // while 10 is the near edge and inside.
    for (const Case& c : cases) {
        std::vector<InstanceHandle> hits;
        root->HitTest(c.x, c.y, false, true, &hits);
        EXPECT_EQ(!hits.empty(), c.hit) << c.x << "," << c.y;
    }
    // Right and bottom edges of the whole box miss.
    EXPECT_FALSE(root->HitTest(35, 20, false, true, nullptr).IsValid());

    std::vector<InstanceHandle> hits;
    // (20, 20) lies in both boxes, yet their movie is listed a single time.
    root->HitTest(20, 20, false, true, &hits);
    ASSERT_EQ(hits.size(), 2u) << "movie once, then root";
    EXPECT_EQ(hits[0], movie->GetMovieHandle());
    EXPECT_EQ(hits[1], root->GetMovieHandle());
    EXPECT_EQ(root->HitTest(20, 20, false, true, nullptr), movie->GetMovieHandle())
        << "without a list the first hit comes back at once";

    // Pixel rule and input flag.
    a->transparent = true;
    hits.clear();
    // (12, 12) is in the first box only, since the second starts at 15; no other box can supply
    // the hit.
    root->HitTest(12, 12, false, true, &hits);
    EXPECT_TRUE(hits.empty());
    a->transparent = false;
    // Disabling input on the movie also keeps root off the list, as root has no other child to be
    // hit through.
    movie->SetInputEnabled(false);
    hits.clear();
    root->HitTest(12, 12, false, true, &hits);
    EXPECT_TRUE(hits.empty());
    EXPECT_TRUE(movie->HitTestGlobal(12, 12, false, nullptr).IsValid()) << "input only is not asked";
}

TEST_F(InstanceBaseTest, EmptyMovieFlagHitsChildlessMoviesByTheirBounds) {
    // The class is passed explicitly, so the movie is a PadMovie and not the usual kind.
    auto* pad = root->CreateInstance(WString(), u"pad", RInstanceClass::Cast(PadMovie::GetStaticClass()))
                    .GetMovie<PadMovie>();
    ASSERT_NE(pad, nullptr);
    pad->SetPosition(100, 100);
    std::vector<InstanceHandle> hits;
    EXPECT_EQ(pad->HitTestGlobal(105, 105, true, &hits), pad->GetMovieHandle()) << "by its bounds alone";
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_FALSE(pad->HitTestGlobal(105, 105, false, nullptr).IsValid()) << "without the flag it needs a hit child";

    AddBox(*pad, u"near", 0, 0, 5, 5);
    AddBox(*pad, u"far", 15, 15, 5, 5);
    // The children cover 100 to 105 and 115 to 120. (110, 110) falls in the gap between them, and
    // (116, 116) is in the second.
    EXPECT_FALSE(pad->HitTestGlobal(110, 110, true, nullptr).IsValid())
        << "inside its bounds, but a movie with children is hit only through them";
    EXPECT_EQ(pad->HitTestGlobal(116, 116, true, nullptr), pad->GetMovieHandle());
}

TEST_F(InstanceBaseTest, ReorderingStaysWithinOneParent) {
    Instance_Movie* other = AddMovie(*root, u"other");
    TestBox* a = AddBox(*root, u"a", 0, 0);
    TestBox* b = AddBox(*root, u"b", 0, 0);
    TestBox* c = AddBox(*root, u"c", 0, 0);
    TestBox* stranger = AddBox(*other, u"x", 0, 0);
    // Joins the names in drawing order, back to front, so one string shows the whole order.
    auto order = [&] {
        std::u16string s;
        for (Instance_Base* i : root->DrawList()) s += i->GetName();
        return s;
    };
    EXPECT_EQ(order(), u"otherabc");
    a->MoveInFrontOf(c->GetHandle());
    EXPECT_EQ(order(), u"otherbca");
    a->MoveBehind(b->GetHandle());
    EXPECT_EQ(order(), u"otherabc");
    c->MoveToBack();
    EXPECT_EQ(order(), u"cotherab");
    c->MoveToFront();
    EXPECT_EQ(order(), u"otherabc");
    // Neither call has a valid target: the first names a child of another movie, the second the
    // box itself.
    a->MoveInFrontOf(stranger->GetHandle());
    a->MoveInFrontOf(a->GetHandle());
    EXPECT_EQ(order(), u"otherabc") << "another parent's child or itself change nothing";
    EXPECT_TRUE(a->IsBehind(b->GetHandle()));
    EXPECT_FALSE(b->IsBehind(a->GetHandle()));
    EXPECT_FALSE(a->IsBehind(stranger->GetHandle()));
}

TEST_F(InstanceBaseTest, MaskHelpersChangeOnlyTheirPart) {
    TestBox* box = AddBox(*root, u"box", 0, 0);
    box->SetMaterial(eMaterialAlpha);
    box->SetMaskedIn(true);
    box->SetMaskedIn(true);
    // The second call finds the mask already set and leaves the value as it was.
    EXPECT_EQ(box->GetMaterial(), 0x10001u);
    box->SetMaskedIn(false);
    box->SetMaskBase(true);
    EXPECT_EQ(box->GetMaterial(), uint32_t(eMaterialMaskLayer));
    box->SetMaskClear(true);
    box->SetMaskBase(true);
    EXPECT_EQ(box->GetMaterial(), 0x20004u) << "already a mask layer: unchanged";
    // Leaving the mask layer drops the clear setting too and ends at plain alpha.
    box->SetMaskBase(false);
    EXPECT_EQ(box->GetMaterial(), uint32_t(eMaterialAlpha));
}

TEST_F(InstanceBaseTest, ConsoleCommands) {
    std::vector<WString> lines;
    registry->SetPrinter([&](const WString& line) { lines.push_back(line); });
    TestBox* box = AddBox(*root, u"box", 0, 0);
    EXPECT_TRUE(box->ExecuteConsoleCommand({u"setp", u"3", u"4"}));
    EXPECT_EQ(box->GetLocalX(), 3);
    EXPECT_EQ(box->GetLocalY(), 4);
    // A value that no command here sets, so that an unknown material name can be seen to change
    // nothing.
    box->SetMaterial(7);
    box->ExecuteConsoleCommand({u"setmaterial", u"other"});
    EXPECT_EQ(box->GetMaterial(), 7u);
    box->ExecuteConsoleCommand({u"setmaterial", u"maskedalpha"});
    EXPECT_EQ(box->GetMaterial(), 0x10001u);
    EXPECT_TRUE(root->ExecuteConsoleCommand({u"getbounds"}));
    ASSERT_FALSE(lines.empty());
    // Root's bounds are those of its one child, a 10 x 10 box at (3, 4).
    EXPECT_EQ(lines.back(), u"Bounds: 3.000000  4.000000  13.000000  14.000000");
    root->ExecuteConsoleCommand({u"setcolor", u"0xff"});
    EXPECT_EQ(lines.back(), u"Only works on images.");
    root->ExecuteConsoleCommand({u"list"});
    // The total comes last and leaves out root itself, so the line for the box is the one before
    // it.
    EXPECT_EQ(lines.back(), u"Printed 1 instances");
    EXPECT_EQ(lines[lines.size() - 2], u"root.box instance of <empty> (Box)");
    box->ExecuteConsoleCommand({u"inspect"});
    EXPECT_EQ(lines[lines.size() - 2], u"-={root.box}=- (Box)");
    // The return value tells whether the command name was known.
    EXPECT_FALSE(box->ExecuteConsoleCommand({u"nosuch"}));
}

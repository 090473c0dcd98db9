// The page-turning album: the turn's timeline, the sheets' roles, the live
// spread hidden while the sheets turn, and the two sheet shapes.
#include "tests/game/shell/book/BookTestSupport.h"

#include "engine/scene/instances/Instance_Image.h"
#include "game/shell/book/PhotoAlbum.h"
#include "tests/support/LuaEval.h"

#include <cmath>

using namespace booktest;

namespace {

// Builds a bare album without a game: the live spread below pages and two sheets, each with one
// image whose mesh is bent during a turn. The constructor's Step loads the album, so a test begins
// with hidden sheets and an idle turn time.
class PhotoAlbumTest : public BookTreeTest {
protected:
    PhotoAlbumTest() {
        // Gives the spread three labelled frames, so that the label shown after StartPageTurn
        // tells which layout was chosen.
        timelines.Add(u"spread", 3, {u"choose", u"crisis", u"BaI"});
        album = Make<PhotoAlbum>(*root, u"BookScreen");
        pages = Make(*album, u"pages");
        locations = Make(*pages, u"locations", u"spread");
        for (const char16_t* name : {u"page1", u"page2"}) {
            Instance_Movie* sheet = Make(*album, name);
            Make<Instance_Image>(*sheet, u"image");
        }
        Step();
    }
    Instance_Movie* Sheet(const char16_t* name) { return album->GetChildByName(name).GetMovie<Instance_Movie>(); }
    // Takes the first child as the image, so a sheet must have its image in front. The result is
    // null until loading has given that image its grid.
    Distortion_Mesh* Mesh(const char16_t* name) {
        return dynamic_cast<Instance_Image*>(Sheet(name)->Children().front())->GetDistortionMesh();
    }

    PhotoAlbum* album = nullptr;
    Instance_Movie* pages = nullptr;
    Instance_Movie* locations = nullptr;
};

TEST_F(PhotoAlbumTest, LoadingGivesTheSheetsTheirGridsAndHidesThem) {
    ASSERT_TRUE(album->IsAlbumLoaded());
    EXPECT_EQ(album->GetTurnTime(), PhotoAlbum::kTurnIdle);
    // Being the handler of pages is how the album learns of events on the live spread, which lies
    // below it and is not one of its sheets.
    EXPECT_EQ(pages->GetEventHandler(), album) << "the album hears the live spread";
    EXPECT_EQ(album->GetSheetA(), Sheet(u"page1")->GetHandle());
    EXPECT_EQ(album->GetSheetB(), Sheet(u"page2")->GetHandle());
    for (const char16_t* name : {u"page1", u"page2"}) {
        EXPECT_FALSE(Sheet(name)->IsVisible());
        ASSERT_NE(Mesh(name), nullptr);
        EXPECT_EQ(Mesh(name)->GetColumns(), 128);
    }
}

TEST_F(PhotoAlbumTest, ATurnRunsFromRequestedThroughTurningToReportedAndShowsTheLiveSpreadAgain) {
    // One call does the whole preparation: it lays out the new spread, gives each sheet its
    // handler, swaps the roles, shows the sheets and hides the live spread. Time does not run yet.
    album->StartPageTurn(u"crisis", false);
    EXPECT_EQ(album->GetTurnTime(), PhotoAlbum::kTurnRequested);
    EXPECT_EQ(locations->GetFrameLabel(), u"crisis") << "the new spread is laid out at once";
    // The old spread's sheet curls with the front handler; the swap makes the
    // other sheet the one that receives the next snapshot.
    EXPECT_EQ(Mesh(u"page1")->GetDistortionHandle(), &album->GetFrontHandler());
    EXPECT_EQ(Mesh(u"page2")->GetDistortionHandle(), &album->GetBackHandler());
    // Sheet A was page1 before the call and is page2 now. The handlers above still tell the sheets
    // apart, page1 as the old spread and page2 as the new one.
    EXPECT_EQ(album->GetSheetA(), Sheet(u"page2")->GetHandle());
    EXPECT_EQ(album->GetSheetB(), Sheet(u"page1")->GetHandle());
    EXPECT_TRUE(Sheet(u"page1")->IsVisible());
    EXPECT_TRUE(Sheet(u"page2")->IsVisible());
    // The last entry of the draw list is drawn last and so covers the others.
    EXPECT_EQ(album->DrawList().back(), Sheet(u"page2")) << "the unrolling sheet lies on top";
    EXPECT_FALSE(pages->IsVisible());
    EXPECT_FALSE(pages->IsInputEnabled());

    // The first update only moves the turn from requested to 0, whatever time has passed. The 16
    // ms of the next one are the first to count.
    Step();
    EXPECT_EQ(album->GetTurnTime(), 0.0) << "the turn starts after the new spread was laid out";
    Step(16);
    EXPECT_NEAR(album->GetTurnTime(), 0.016, 1e-6);
    EXPECT_TRUE(pages->IsPaused()) << "the spread holds still while it is shown on the sheets";
    // Both handlers get the album's own turn time, so the curling and the unrolling sheet cannot
    // drift apart.
    EXPECT_EQ(album->GetFrontHandler().t, album->GetTurnTime());
    EXPECT_EQ(album->GetBackHandler().t, album->GetTurnTime());

    // Steps of 40 ms overshoot the end; the time stops at its length exactly.
    int steps = 0;
    while (album->GetTurnTime() < PhotoAlbum::kTurnLength && steps < 100) Step(40), ++steps;
    // Compared exactly, because the time is cut off at the length of the turn. The sheets are
    // drawn in their final shape once before the live spread replaces them.
    EXPECT_EQ(album->GetTurnTime(), PhotoAlbum::kTurnLength);
    EXPECT_FALSE(pages->IsVisible()) << "the end is taken on the next update";
    Step();
    EXPECT_EQ(album->GetTurnTime(), PhotoAlbum::kTurnReported);
    EXPECT_TRUE(pages->IsVisible());
    EXPECT_TRUE(pages->IsInputEnabled());
    EXPECT_FALSE(pages->IsPaused());
    EXPECT_FALSE(Sheet(u"page1")->IsVisible());
    EXPECT_FALSE(Sheet(u"page2")->IsVisible());
    Step();
    // A further update does not touch the reported value. It stays until the album's user changes
    // it, so the end of a turn cannot be missed.
    EXPECT_EQ(album->GetTurnTime(), PhotoAlbum::kTurnReported) << "idle values are left to the book";
}

TEST_F(PhotoAlbumTest, ASecondTurnSwapsTheSheetsBackAndASecondLoadChangesNothing) {
    album->StartPageTurn(u"BaI", true);
    EXPECT_TRUE(album->GetFrontHandler().reversed);
    EXPECT_TRUE(album->GetBackHandler().reversed);
    // Loading again must not take the sheets in their first order: page2 is sheet A after one
    // turn, and resetting that would mix up the spreads on the sheets.
    album->OnLoad(album->GetHandle());
    EXPECT_EQ(album->GetSheetA(), Sheet(u"page2")->GetHandle()) << "a reload keeps the roles";
    album->StartPageTurn(u"choose", false);
    EXPECT_EQ(album->GetSheetA(), Sheet(u"page1")->GetHandle());
    EXPECT_EQ(album->GetTurnTime(), PhotoAlbum::kTurnRequested);
    // The direction is written anew for each turn; the reversed turn before it leaves no trace.
    EXPECT_FALSE(album->GetFrontHandler().reversed);
}

TEST_F(PhotoAlbumTest, WithoutALocationsSpreadTheTurnStillRuns) {
    // Removes the spread but keeps pages, its parent. The turn has nothing to lay out and must
    // still reach its end within 60 steps of 40 ms, 2.4 seconds.
    locations->Delete(true);
    album->StartPageTurn(u"crisis", false);
    for (int i = 0; i < 60 && album->GetTurnTime() != PhotoAlbum::kTurnReported; ++i) Step(40);
    EXPECT_EQ(album->GetTurnTime(), PhotoAlbum::kTurnReported);
}

// Vertex positions of the grid, column by column.
struct Shape {
    std::vector<float> x0, y0, x1, y1;
};

// Bends a fresh grid with one handler alone, without album, image or clock. Row 0 and row 1 are
// the two long edges of the sheet, so s holds their positions for each column at the moment t.
template <class H>
Shape Bend(double t, bool reversed) {
    Distortion_Mesh mesh{TexRect{}};
    H handler;
    handler.t = t;
    handler.reversed = reversed;
    handler.Distort(mesh);
    Shape s;
    for (int32_t i = 0; i < mesh.GetColumns(); ++i) {
        s.x0.push_back(mesh.GetVertex(0, i)->x);
        s.y0.push_back(mesh.GetVertex(0, i)->y);
        s.x1.push_back(mesh.GetVertex(1, i)->x);
        s.y1.push_back(mesh.GetVertex(1, i)->y);
    }
    return s;
}

// The old sheet joins without steps in both directions; the new one along
// the sheet (its lift ends at the fold's edge).
template <class H>
void ExpectSmoothAndMirrored(const char* which, bool smoothLift) {
    for (double t : {0.0, 0.3, 0.7, 1.0, 1.3, 1.55}) {
        // The same moment is bent once in each direction, so that the mirrored shape can be
        // compared column by column.
        const Shape s = Bend<H>(t, false), m = Bend<H>(t, true);
        const size_t n = s.x0.size();
        for (size_t i = 1; i < n; ++i) {
            // Neighbours stay near each other: the regions join without steps.
            EXPECT_LT(std::fabs(s.x0[i] - s.x0[i - 1]), 0.03f) << which << " t=" << t << " column " << i;
            // Checked for the old sheet only. The limit of 0.03 is nearly four times the 1/127,
            // about 0.008, between columns of a flat sheet, so stretching is allowed but a jump is
            // not.
            if (smoothLift) {
                EXPECT_LT(std::fabs(s.y0[i] - s.y0[i - 1]), 0.03f) << which << " t=" << t << " column " << i;
            }
        }
        for (size_t i = 0; i < n; ++i) {
            // The lifted part grows on both edges alike.
            EXPECT_NEAR(s.y0[i] + 0.5f, -(s.y1[i] - 0.5f), 1e-5f) << which << " t=" << t;
            // A reversed turn swaps left and right: column i must lie where column n - 1 - i of
            // the normal turn lies, with the sign of x turned. The height y keeps its sign.
            EXPECT_NEAR(m.x0[i], -s.x0[n - 1 - i], 1e-5f) << which << " mirrored, t=" << t;
            EXPECT_NEAR(m.y0[i], s.y0[n - 1 - i], 1e-5f) << which << " mirrored, t=" << t;
        }
    }
}

TEST(PhotoAlbumSheets, BothShapesJoinWithoutStepsAndAReversedTurnMirrorsThem) {
    ExpectSmoothAndMirrored<PhotoAlbum::MyHandler>("front", true);
    ExpectSmoothAndMirrored<PhotoAlbum::MyHandler2>("back", false);
}

TEST(PhotoAlbumSheets, TheOldSheetStartsFlatAndTheNewOneStartsFoldedAtTheFarEdge) {
    const Shape front = Bend<PhotoAlbum::MyHandler>(0.0, false);
    const Shape back = Bend<PhotoAlbum::MyHandler2>(0.0, false);
    for (size_t i = 0; i < front.x0.size(); ++i) {
        // A flat sheet spreads its 128 columns evenly from -0.5 to 0.5: column 0 gives -0.5 and
        // column 127 gives 127/127 - 0.5 = 0.5.
        EXPECT_NEAR(front.x0[i], float(i) / 127.0f - 0.5f, 1e-5f);
        EXPECT_NEAR(front.y0[i], -0.5f, 1e-6f);
        // At the start the columns of the new sheet all lie on the right edge, so it has no width
        // and covers nothing of the old one.
        EXPECT_NEAR(back.x0[i], 0.5f, 1e-5f) << "column " << i;
    }
    // At the end the new sheet lies flat.
    const Shape done = Bend<PhotoAlbum::MyHandler2>(PhotoAlbum::kTurnLength, false);
    for (size_t i = 0; i < done.x0.size(); ++i) EXPECT_NEAR(done.x0[i], float(i) / 127.0f - 0.5f, 1e-5f);
}

TEST(PhotoAlbumSnapshot, TheSnapshotTakesTheBackgroundsOutline) {
    // 3 x 2 snapshot, opaque white; a 2 x 2 background with alphas 0x10.. 0x40.
    std::vector<uint8_t> snapshot(3 * 2 * 4, 0xFF);
    const std::vector<uint32_t> background{0x10123456u, 0x20FFFFFFu, 0x30000000u, 0x40ABCDEFu};
    // The alpha in the top byte of each background pixel goes to the fourth byte of the snapshot's
    // pixel at the same row and column. The sizes differ, so rows have to be matched by their own
    // widths.
    TakeBackgroundAlpha(snapshot, 3, 2, background, 2, 2);
    // The snapshot is one column wider than the background, so the third value of both rows is 0.
    // Pixel 3 starts the second row and takes background pixel 2, which gives 0x30.
    const uint8_t alphas[] = {0x10, 0x20, 0x00, 0x30, 0x40, 0x00};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(snapshot[i * 4 + 3], alphas[i]) << "pixel " << i;
        EXPECT_EQ(snapshot[i * 4], 0xFF) << "colour bytes stay";
    }
    std::vector<uint8_t> small(4, 0xFF);
    // 3 x 2 pixels need 24 bytes and this buffer has 4. It must stay untouched as a whole, even
    // though its first pixel would fit.
    TakeBackgroundAlpha(small, 3, 2, background, 2, 2);
    EXPECT_EQ(small[3], 0xFF) << "a buffer shorter than the size is left alone";
}

} // namespace

namespace {

TEST_F(PhotoAlbumTest, TheBooksClassesAreRegisteredWithParentFactoryAndScriptParent) {
    struct Row {
        const char* name;
        const char* parent;
        const char* luaParent;
    } rows[] = {{"PhotoAlbum", "Panel", "Panel"},
                {"MapScreen", "PhotoAlbum", "PhotoAlbum"},
                {"LocationView", "Instance_Movie", "Instance_Movie"}};
    for (const Row& row : rows) {
        // Looks the class up by name, as loaded definitions and scripts would; a null record means
        // that it was never registered.
        RInstanceClass* record = RInstanceClass::Cast(RClass::FindClass(row.name));
        ASSERT_NE(record, nullptr) << row.name;
        ASSERT_NE(record->GetParent(), nullptr) << row.name;
        EXPECT_STREQ(record->GetParent()->GetName(), row.parent) << row.name;
        // Goes through the factory of the record, which shows that the class can be made from its
        // name alone. The object belongs to the test and is deleted right away.
        RObject* made = record->CreateObject();
        EXPECT_NE(made, nullptr) << row.name;
        RObject::Delete(made);
        // The script side keeps its own parents in the registry table of the class, apart from the
        // C++ record, so a right parent above does not prove a right one here.
        EXPECT_EQ(tolvtest::LuaEval(lua->GetState(), "debug.getregistry()['" + std::string(row.name) + "'].__parents['" +
                                                         row.luaParent + "'] ~= nil"),
                  "true")
            << row.name;
    }
}

} // namespace

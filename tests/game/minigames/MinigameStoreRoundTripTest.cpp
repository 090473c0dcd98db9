// The mini-games' saved states: every member set to a value of its own,
// checked member by member after a load, both on its own and inside a scene
// record that has to make the store again from its class name; the element
// list of each store is its documented member list.
#include "game/minigames/ftd/FTDDataStore.h"
#include "game/minigames/ftm/FTMDataStore.h"
#include "game/minigames/jigsaw/JigsawDataStore.h"
#include "game/minigames/maze/MazeDataStore.h"
#include "game/minigames/paint/PaintAreaDataStore.h"
#include "game/minigames/pipes/PipeDataStore.h"
#include "game/minigames/unravel/UnravelDataStore.h"
#include "game/scenes/rules/DictionaryBoardDataStore.h"
#include "game/shell/records/SceneInfo.h"
#include "tests/support/RecordRoundTrip.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace TolvEngine;
using tolvtest::SavedMember;

namespace {

// Checks a store alone and then inside a scene record. The maker runs twice, because the record is
// handed a store of its own through release() while the first stays here for comparison; it must
// therefore give equal values on each call.
template <class Store>
void ExpectStoreRoundTrip(const std::function<std::unique_ptr<Store>()>& make,
                          const std::vector<SavedMember<Store>>& table, const char* what) {
    const auto written = make();
    tolvtest::ExpectRoundTrip(*written, table, what);

    // Marks failures from here on as belonging to the second pass, since both passes use the same
    // table.
    SCOPED_TRACE(std::string(what) + " in a scene record");
    SceneInfo scene(u"scene", u"scene_pkg", 1);
    scene.SetDataStore(make().release());
    XmlNode node(u"Scene");
    ASSERT_TRUE(scene.SaveXML(&node));
    SceneInfo read;
    ASSERT_TRUE(read.LoadXML(&node));
    // The cast gives null both when no store was made and when one of another class was, so one
    // assertion covers the two cases.
    const auto* store = dynamic_cast<const Store*>(read.GetDataStore());
    ASSERT_TRUE(store) << "made again from its class name";
    // A default store goes to each row as the third argument, so that a row can tell a loaded
    // value from one that was simply left alone. The rows written by hand below ignore it.
    const Store fresh;
    for (const SavedMember<Store>& row : table) {
        SCOPED_TRACE(row.element);
        row.check(*written, *store, fresh);
    }
}

// Each block pairs a maker with a table of rows. A new member of a store needs both a value in the
// maker and a row in the table, or its loss would go unnoticed here. A fatal assertion inside the
// helper leaves just that helper, so the stores after it are still checked.
TEST(MinigameStoreRoundTrip, EveryStoreKeepsEveryMember) {
    using Pipes = PipeDataStore;
    ExpectStoreRoundTrip<Pipes>(
        [] {
            auto store = std::make_unique<Pipes>();
            // Frame 0 is among the values, so an entry has to survive even when its value is zero.
            store->m_PipesFrames = {{u"pipe_0_0", 3}, {u"pipe_0_1", 0}, {u"pipe_5_5", 14}, {u"pipe_2_3", 7}};
            return store;
        },
        {TOLV_SAVED_MEMBER(Pipes, m_PipesFrames)}, "pipes");

    using Ftm = FTMDataStore;
    ExpectStoreRoundTrip<Ftm>(
        [] {
            auto store = std::make_unique<Ftm>();
            // The numbers 4, 0 and 9 occur twice and out of order, so a list that was sorted or
            // lost its repeats would not compare equal.
            store->m_ItemsNumbers = {4, 0, 9, 4, 0, 12, 9, 1};
            store->m_PairsFound = 5;
            return store;
        },
        {TOLV_SAVED_MEMBER(Ftm, m_ItemsNumbers), TOLV_SAVED_MEMBER(Ftm, m_PairsFound)}, "find the match");

    using Jigsaw = JigsawDataStore;
    ExpectStoreRoundTrip<Jigsaw>(
        [] {
            auto store = std::make_unique<Jigsaw>();
            // Piece 0 sets nothing but its state, piece 1 sets every field and piece 2 has no
            // bound pieces, so full, partly default and empty records go through the same save.
            store->m_vData.resize(3);
            store->m_vData[0].uiState = Jigsaw::kPlaced;
            store->m_vData[1].uiState = Jigsaw::kLeader;
            // Both coordinates are exact binary fractions, so they can be compared with plain
            // equality after passing through text; the second also carries a sign.
            store->m_vData[1].rotationPtX = 412.5;
            store->m_vData[1].rotationPtY = -33.25;
            store->m_vData[1].orientation = 270;
            // The indexes are in descending order, so their order has to be kept as well.
            store->m_vData[1].vBindedPiecesIndexes = {2, 0};
            store->m_vData[2].uiState = Jigsaw::kMember;
            store->m_vData[2].orientation = 90;
            return store;
        },
        {{"m_vData",
          [](const Jigsaw& w, const Jigsaw& r, const Jigsaw&) {
              // The sizes are asserted first because the loop indexes the loaded list by the
              // written one's length. The fields are compared one by one, so a failure names the
              // piece and the field.
              ASSERT_EQ(r.m_vData.size(), w.m_vData.size());
              for (size_t i = 0; i < w.m_vData.size(); ++i) {
                  SCOPED_TRACE(i);
                  EXPECT_EQ(r.m_vData[i].uiState, w.m_vData[i].uiState);
                  EXPECT_EQ(r.m_vData[i].rotationPtX, w.m_vData[i].rotationPtX);
                  EXPECT_EQ(r.m_vData[i].rotationPtY, w.m_vData[i].rotationPtY);
                  EXPECT_EQ(r.m_vData[i].orientation, w.m_vData[i].orientation);
                  EXPECT_EQ(r.m_vData[i].vBindedPiecesIndexes, w.m_vData[i].vBindedPiecesIndexes);
              }
          }}},
        "jigsaw");
    // One piece record's own element list.
    Jigsaw::PieceData piece;
    // A default piece still writes all five elements, in this order. The names are those of the
    // saved form: the member rotationPtX is stored as rotationPt.x.
    XmlNode pieceNode(u"m_vData0");
    piece.SaveXML(&pieceNode);
    EXPECT_EQ(tolvtest::ChildNames(pieceNode),
              (std::vector<std::string>{"uiState", "rotationPt.x", "rotationPt.y", "orientation",
                                        "vBindedPiecesIndexes"}));

    using Unravel = UnravelDataStore;
    ExpectStoreRoundTrip<Unravel>(
        [] {
            auto store = std::make_unique<Unravel>();
            store->m_ItemActivities = {1, 0, 0, 1, 1, 0};
            return store;
        },
        {TOLV_SAVED_MEMBER(Unravel, m_ItemActivities)}, "unravel");

    using Ftd = FTDDataStore;
    ExpectStoreRoundTrip<Ftd>(
        [] {
            auto store = std::make_unique<Ftd>();
            // Three different numbers, so members swapped on the way would show.
            store->m_EasyDiffNumber = 4;
            store->m_HardDiffNumber = 3;
            store->m_DiffNumberToWin = 7;
            // The items cover three of the four combinations of the two flags, and the capital in
            // Anchor makes the case of a key count.
            store->m_Data[u"cup"] = {true, false};
            store->m_Data[u"bird"] = {true, true};
            store->m_Data[u"Anchor"] = {false, false};
            return store;
        },
        {TOLV_SAVED_MEMBER(Ftd, m_EasyDiffNumber), TOLV_SAVED_MEMBER(Ftd, m_HardDiffNumber),
         TOLV_SAVED_MEMBER(Ftd, m_DiffNumberToWin),
         {"m_Data",
          [](const Ftd& w, const Ftd& r, const Ftd&) {
              // Equal sizes together with every written key being found rule out extra entries.
              // The key is asserted before at(), which throws for a missing one.
              ASSERT_EQ(r.m_Data.size(), w.m_Data.size());
              for (const auto& [name, item] : w.m_Data) {
                  SCOPED_TRACE(WideToUtf8(name));
                  ASSERT_TRUE(r.m_Data.count(name));
                  EXPECT_EQ(r.m_Data.at(name).bActive, item.bActive);
                  EXPECT_EQ(r.m_Data.at(name).bFound, item.bFound);
              }
          }}},
        "find the difference");

    using Paint = PaintAreaDataStore;
    ExpectStoreRoundTrip<Paint>(
        [] {
            auto store = std::make_unique<Paint>();
            // A piece without paint holds -1, so the sign has to survive, and 0 has to stay a
            // colour distinct from it.
            store->m_AreaPiecesColors = {-1, 2, 0, 3, -1, 1};
            return store;
        },
        {TOLV_SAVED_MEMBER(Paint, m_AreaPiecesColors)}, "paint");

    using Maze = MazeDataStore;
    ExpectStoreRoundTrip<Maze>(
        [] {
            auto store = std::make_unique<Maze>();
            // Exact binary fractions again, so the float values lose nothing when written as short
            // decimals.
            store->m_ItemX = 123.5f;
            store->m_ItemY = 87.25f;
            return store;
        },
        {TOLV_SAVED_MEMBER(Maze, m_ItemX), TOLV_SAVED_MEMBER(Maze, m_ItemY)}, "maze");

    using Dictionary = DictionaryBoardDataStore;
    ExpectStoreRoundTrip<Dictionary>(
        [] {
            auto store = std::make_unique<Dictionary>();
            // The two counts differ, so reading one into the other would fail.
            store->m_DictionariesFound = 2;
            store->m_DictionariesToFind = 5;
            return store;
        },
        {TOLV_SAVED_MEMBER(Dictionary, m_DictionariesFound), TOLV_SAVED_MEMBER(Dictionary, m_DictionariesToFind)},
        "dictionary");
}

// Children of the list and map members carry their index or their key.
TEST(MinigameStoreRoundTrip, ListEntriesAreNamedByIndexAndMapEntriesCarryTheirKey) {
    PipeDataStore pipes;
    // The keys are given in reverse order on purpose: the map sorts them, so pipe_0_3 with value 1
    // is expected as the first child although it is listed second.
    pipes.m_PipesFrames = {{u"pipe_1_0", 2}, {u"pipe_0_3", 1}};
    XmlNode pipesNode(u"Store");
    pipes.SaveXML(&pipesNode);
    const XmlNode* frames = pipesNode.FindChildByName(u"m_PipesFrames");
    ASSERT_TRUE(frames);
    // Entries repeat the member's own name and are told apart by their key attribute. The
    // assertion also guards the access to the first child below.
    ASSERT_EQ(tolvtest::ChildNames(*frames), (std::vector<std::string>{"m_PipesFrames", "m_PipesFrames"}));
    EXPECT_EQ(frames->GetChildren()[0]->GetAttributeOr(u"key", u""), u"pipe_0_3") << "in key order";
    EXPECT_EQ(frames->GetChildren()[0]->GetAttributeOr(u"value", u""), u"1");
    EXPECT_EQ(frames->GetChildren()[0]->GetAttributeOr(u"type", u""), u"uint");

    UnravelDataStore unravel;
    unravel.m_ItemActivities = {1, 0, 1};
    XmlNode unravelNode(u"Store");
    unravel.SaveXML(&unravelNode);
    // A list entry is the member's name followed by its index from 0, so the position can be read
    // from the name alone.
    EXPECT_EQ(tolvtest::ChildNames(*unravelNode.FindChildByName(u"m_ItemActivities")),
              (std::vector<std::string>{"m_ItemActivities0", "m_ItemActivities1", "m_ItemActivities2"}));

    FTDDataStore ftd;
    ftd.m_Data[u"cup"] = {true, false};
    XmlNode ftdNode(u"Store");
    ftd.SaveXML(&ftdNode);
    // The outer element stands for the map member and the inner one for its single entry, which
    // has the same name.
    const XmlNode* entry = ftdNode.FindChild(u"m_Data/m_Data");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetAttributeOr(u"key", u""), u"cup");
    EXPECT_EQ(entry->GetAttributeOr(u"type", u""), u"RObject");
    // A structured value is typed RObject and keeps its fields as children, where the plain number
    // above sits in a value attribute.
    EXPECT_EQ(tolvtest::ChildNames(*entry), (std::vector<std::string>{"bActive", "bFound"}));
}

} // namespace

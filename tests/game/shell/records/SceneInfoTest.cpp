/*
 * Exercises the scene record through its public interface, mostly by building one in code or from
 * a short XML text, passing it through SaveXML and LoadXML, and comparing what comes out.
 * FullScene supplies a richly filled record and ReadBack does the round trip, so a new saved
 * member is best added to FullScene too. The counters and the template copy also depend on a
 * current profile, which the record finds without being given it, so those tests keep a
 * ProfileStore alive around the calls it should influence.
 */
#include "game/shell/records/SceneInfo.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/ScenePuzzle.h"
#include "tests/game/shell/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

using namespace TolvEngine;
using recordstest::ParseXml;
using recordstest::Saved;

// A mini-game's saved state, recreated by its class name.
class SceneTestStore : public SerialXMLClass {
    TOLV_DECLARE_RCLASS(SceneTestStore)
public:
    bool SaveXML(XmlNode* node) const override {
        WriteIntMember(moves, u"moves", node);
        return true;
    }
    // A null node is tolerated here: the child lookup is skipped and the member reader receives a
    // null child instead.
    bool LoadXML(const XmlNode* node) override {
        ReadIntMember(moves, u"moves", node ? node->FindChildByName(u"moves") : nullptr);
        return true;
    }
    int32_t moves = 0;
};
// The quoted name is what ends up in the type attribute of m_DataStore, and loading uses it to
// find the class again. The XML texts below therefore have to spell it exactly this way.
TOLV_IMPLEMENT_RINSTANCECLASS(SceneTestStore, "SceneTestStore", ::TolvEngine::RObject,
                              &::TolvEngine::CreateNew<SceneTestStore>, nullptr, nullptr)

namespace {

// Loads into a default-constructed record, as a real load would, so nothing can be carried over
// except through the XML. The element dies on return, so the record handed back must not depend on
// it.
std::unique_ptr<SceneInfo> ReadBack(const SceneInfo& scene) {
    XmlNode node(u"Scene");
    scene.SaveXML(&node);
    auto read = std::make_unique<SceneInfo>();
    read->LoadXML(&node);
    return read;
}

// Gives related members different values, such as 9 and 12 for the two item counters and 2 and 5
// for the two category counts, so that a mix-up between the normal and seasoned members shows up
// in a comparison.
std::unique_ptr<SceneInfo> FullScene() {
    auto scene = std::make_unique<SceneInfo>(u"hall", u"hall_pkg", 4);
    scene->m_Status = kSceneInProgress;
    scene->m_ItemsToWin = 9;
    scene->m_SeasonedItemsToWin = 12;
    scene->m_SeasonedHard = 3;
    scene->SetCategoryCount(u"tools", 2);
    scene->SetSeasonedCategoryCount(u"tools", 5);
    scene->m_FindList.push_back(std::make_unique<FindListEntry>(u"Key", u"Keys", u"key_1", u"", false));
    scene->m_FindListTokens.push_back(std::make_unique<FindListEntry>(u"Coin", u"Coins", u"coin", u"coins", true));
    scene->m_BluebirdList.push_back(std::make_unique<FindListEntry>(u"Bird", u"Birds", u"bird", u"", false));
    scene->m_CouponsList.push_back(std::make_unique<FindListEntry>(u"Coupon", u"Coupons", u"cp", u"", false));
    scene->SetPuzzleName(u"hall.xml");
    scene->SetAmbientFile(u"hall");
    scene->SetLetter(u"letter_1");
    scene->m_MaxInventory = 6;
    auto* escape = new SceneInfo(u"hall_escape", u"hall_escape_pkg", 1);
    escape->m_IsEscape = true;
    scene->SetEscapeInfo(escape);
    scene->AddZoomInfo(new SceneInfo(u"hall_zoom", u"hall_zoom_pkg", 2));
    auto* store = new SceneTestStore();
    store->moves = 17;
    // m_HasDataStore is not set by hand, although loading reads the store only when that flag is
    // set. The round trip thus also checks that attaching a store gets the flag saved.
    scene->SetDataStore(store);
    scene->SetCentralPanel(u"FindListPanel");
    scene->m_LocationTitle = u"Hall";
    scene->m_LocationTitleFinished = u"Hall (done)";
    scene->SetBoardClass(u"HOBoard");
    scene->SetTransitions({u"attic", u"cellar"});
    return scene;
}

// The two constructors differ on purpose-relevant members: a record about to be loaded starts with
// icon 0 and dices off, while one made from a name, package and number starts with icon 5 and
// dices and coupons allowed.
TEST(SceneInfoTest, DefaultsOfBothConstructors) {
    SceneInfo read;
    EXPECT_EQ(read.m_CircleIcon, 0);
    EXPECT_FALSE(read.m_DicesAllow);
    EXPECT_EQ(read.GetPuzzle(), nullptr);
    SceneInfo made(u"hall", u"hall_pkg", 4);
    EXPECT_EQ(made.m_Number, 4u);
    EXPECT_EQ(made.m_CircleIcon, 5);
    EXPECT_EQ(made.m_CircleAfterLetterIcon, 5);
    EXPECT_EQ(made.m_CompleteMessageType, 1);
    EXPECT_TRUE(made.m_DicesAllow);
    EXPECT_TRUE(made.m_CouponsAllow);
    EXPECT_FALSE(made.m_HintAllow);
}

TEST(SceneInfoTest, AFullRecordReadsBackAsWritten) {
    auto scene = FullScene();
    auto read = ReadBack(*scene);
    // Comparing the saved texts covers the written members in one go. A member that SaveXML left
    // out would be absent from both texts, which is why some members are also checked directly
    // afterwards.
    EXPECT_EQ(Saved(*read), Saved(*scene));
    ASSERT_TRUE(read->GetEscapeInfo());
    EXPECT_EQ(read->GetEscapeInfo()->m_Name, u"hall_escape");
    ASSERT_EQ(read->m_ZoomInfos.size(), 1u);
    ASSERT_TRUE(read->GetDataStore());
    // The class is asserted first because the static_cast below checks nothing at run time.
    ASSERT_TRUE(read->GetDataStore()->IsKindOf(SceneTestStore::GetStaticClass()));
    EXPECT_EQ(static_cast<SceneTestStore*>(read->GetDataStore())->moves, 17);
    EXPECT_EQ(read->m_Transitions, (std::vector<WString>{u"attic", u"cellar"}));
    ASSERT_TRUE(read->FindTokenEntryById(u"coin"));
    EXPECT_TRUE(read->FindTokenEntryById(u"coin")->m_IsGroup);
}

TEST(SceneInfoTest, SavedFormOfTheStructuredMembers) {
    auto scene = FullScene();
    XmlNode node(u"Scene");
    scene->SaveXML(&node);
    // Pins the number of direct children, so adding or dropping a saved member fails here until
    // the count is updated. The next two checks pin the first and last element.
    EXPECT_EQ(node.GetChildren().size(), 57u);
    EXPECT_EQ(node.GetChildren()[0]->GetName(), u"m_Name");
    EXPECT_EQ(node.GetChildren().back()->GetName(), u"m_Transitions");
    // Map entries repeat the map's own name and carry their key as an attribute, whereas list
    // entries get their index appended, as in m_FindList0 and m_Transitions1.
    const XmlNode* category = node.FindChild(u"m_Categories/m_Categories");
    ASSERT_TRUE(category);
    EXPECT_EQ(category->GetAttributeOr(u"key", u""), u"tools");
    EXPECT_EQ(category->GetAttributeOr(u"type", u""), u"uint");
    EXPECT_TRUE(node.FindChild(u"m_FindList/m_FindList0"));
    EXPECT_TRUE(node.FindChild(u"m_ZoomInfos/m_ZoomInfos0/m_Name"));
    EXPECT_EQ(node.FindChild(u"m_Transitions/m_Transitions1")->GetAttributeOr(u"value", u""), u"cellar");
    EXPECT_EQ(node.FindChildByName(u"m_DataStore")->GetAttributeOr(u"type", u""), u"SceneTestStore");
    EXPECT_EQ(node.FindChild(u"m_EscapeInfo/m_IsEscape")->GetAttributeOr(u"value", u""), u"1");
}

TEST(SceneInfoTest, NoEscapeAndNoDataStoreStillWriteTheirElements) {
    SceneInfo scene(u"hall", u"hall_pkg", 1);
    scene.m_HasDataStore = true; // flag set, nothing attached
    XmlNode node(u"Scene");
    scene.SaveXML(&node);
    // An absent escape scene is written as an element without children, and loading such an
    // element must leave the pointer null rather than create a blank scene.
    const XmlNode* escape = node.FindChildByName(u"m_EscapeInfo");
    ASSERT_TRUE(escape);
    EXPECT_TRUE(escape->GetChildren().empty());
    EXPECT_EQ(node.FindChildByName(u"m_DataStore")->GetAttributeOr(u"type", u""), u"NULL");
    SceneInfo read;
    read.LoadXML(&node);
    EXPECT_EQ(read.GetDataStore(), nullptr);
    EXPECT_EQ(read.GetEscapeInfo(), nullptr);
}

TEST(SceneInfoTest, DataStoreOfUnknownOrMissingClass) {
    struct Case {
        const char* what;
        const char* store;
        bool placeholder;
    };
    // The last column tells whether an object is expected. An unregistered class name and the
    // literal NULL both leave the store null, but an element with no type attribute still produces
    // an object.
    const Case cases[] = {
        {"unknown class", "<m_DataStore type=\"NoSuchStore\"/>", false},
        {"NULL", "<m_DataStore type=\"NULL\"/>", false},
        {"no type", "<m_DataStore/>", true},
    };
    for (const Case& c : cases) {
        const std::string xml = std::string("<Scene><m_HasDataStore value=\"1\" type=\"bool\"/>") + c.store +
                                "</Scene>";
        auto node = ParseXml(xml.c_str());
        SceneInfo scene;
        scene.LoadXML(node.get());
        EXPECT_EQ(scene.GetDataStore() != nullptr, c.placeholder) << c.what;
    }
    // The class is registered here, so the missing flag is the one thing that keeps the store from
    // being created.
    auto node = ParseXml("<Scene><m_DataStore type=\"SceneTestStore\"/></Scene>");
    SceneInfo scene;
    scene.LoadXML(node.get());
    EXPECT_EQ(scene.GetDataStore(), nullptr) << "read only when the flag says so";
}

TEST(SceneInfoTest, ReadingGivesANewPuzzleThatKeepsItsSavedState) {
    // There is no m_Puzzle element in this text, yet loading still attaches a puzzle, one that
    // reports no kept state.
    auto bare = ParseXml("<Scene><m_Name value=\"hall\" type=\"String\"/></Scene>");
    SceneInfo scene;
    scene.LoadXML(bare.get());
    ASSERT_TRUE(scene.GetPuzzle());
    EXPECT_FALSE(scene.GetPuzzle()->HasKeptState());

    // Attributes and child elements of the saved puzzle must survive loading and saving, even
    // though no game code has set the puzzle up in between.
    auto withState = ParseXml("<Scene><m_Puzzle step=\"3\"><zone name=\"door\" open=\"1\"/></m_Puzzle></Scene>");
    SceneInfo puzzled;
    puzzled.LoadXML(withState.get());
    XmlNode node(u"Scene");
    puzzled.SaveXML(&node);
    const XmlNode* puzzle = node.FindChildByName(u"m_Puzzle");
    EXPECT_EQ(puzzle->GetAttributeOr(u"step", u""), u"3");
    EXPECT_EQ(node.FindChild(u"m_Puzzle/zone")->GetAttributeOr(u"open", u""), u"1");
}

// LoadXML does not empty the lists first, so a record should be loaded once. A second pass turns
// one find-list entry into two and two transitions into four, while the category map stays at one
// entry because the key "tools" is simply set again.
TEST(SceneInfoTest, ReadingTwiceAppendsTheListsAgain) {
    auto scene = FullScene();
    XmlNode node(u"Scene");
    scene->SaveXML(&node);
    SceneInfo read;
    read.LoadXML(&node);
    read.LoadXML(&node);
    EXPECT_EQ(read.m_FindList.size(), 2u);
    EXPECT_EQ(read.m_ZoomInfos.size(), 2u);
    EXPECT_EQ(read.m_Transitions.size(), 4u);
    EXPECT_EQ(read.m_Categories.size(), 1u) << "maps set their entries";
}

TEST(SceneInfoTest, CountersFollowTheGameMode) {
    recordstest::BookHost host;
    SceneInfo scene(u"hall", u"pkg", 1);
    scene.m_ItemsToWin = 1;
    scene.m_SeasonedItemsToWin = 4;
    scene.AddZoomInfo(new SceneInfo(u"zoom", u"pkg", 2));
    scene.m_ZoomInfos[0]->m_ItemsToWin = 2;
    scene.m_ZoomInfos[0]->m_SeasonedItemsToWin = 3;
    // The total adds the zoom scenes to the scene itself: 1 + 2 = 3 here, and 4 + 3 = 7 once the
    // seasoned mode is on.
    EXPECT_EQ(scene.GetTotalItemsToWin(), 3u) << "without a profile: the normal counters";
    scene.DecrementItemsToWin();
    // The counter is already 0 at this second call and stays there, since an unsigned value would
    // otherwise wrap around. The host is still told, hence two notifications.
    scene.DecrementItemsToWin();
    EXPECT_EQ(scene.m_ItemsToWin, 0u) << "never below 0";
    EXPECT_EQ(host.decrements, 2);

    // Created only now because its mere existence changes which profile the scene sees. From here
    // on the seasoned counter is the one read and lowered, and the normal one keeps its 0.
    recordstest::ProfileStore profiles;
    profiles.info->m_GameMode = kGameModeSeasonedTraveler;
    EXPECT_EQ(scene.GetItemsToWin(), 4u);
    EXPECT_EQ(scene.GetTotalItemsToWin(), 7u);
    scene.DecrementItemsToWin();
    EXPECT_EQ(scene.m_SeasonedItemsToWin, 3u);
    EXPECT_EQ(scene.m_ItemsToWin, 0u);
}

TEST(SceneInfoTest, IconAndTitleFollowTheProgress) {
    SceneInfo scene(u"hall", u"pkg", 1);
    // Set to 0 so that a 3 can only come from the escape scene, whose icon takes over while that
    // scene is in progress and gives way again once it is completed.
    scene.m_CircleIcon = 0;
    auto* escape = new SceneInfo(u"escape", u"pkg", 2);
    escape->m_CircleIcon = 3;
    scene.SetEscapeInfo(escape);
    escape->m_Status = kSceneCompleted;
    EXPECT_EQ(scene.GetActiveIcon(), 0);
    escape->m_Status = kSceneInProgress;
    EXPECT_EQ(scene.GetActiveIcon(), 3);
    scene.m_LocationTitle = u"Hall";
    scene.m_LocationTitleFinished = u"Hall again";
    EXPECT_EQ(scene.GetLocationTitle(), u"Hall");
    scene.m_Status = kSceneCompleted;
    EXPECT_EQ(scene.GetLocationTitle(), u"Hall again");
}

TEST(SceneInfoTest, FindListOperations) {
    auto scene = FullScene();
    EXPECT_TRUE(scene->HasBluebirdsLeft());
    scene->m_BluebirdList[0]->m_Found = true;
    EXPECT_FALSE(scene->HasBluebirdsLeft());
    scene->m_BluebirdList[0]->m_Found = false;
    // An unfound bluebird is not enough: with dices disallowed the answer is no, even though the
    // entry is still in the list.
    scene->m_DicesAllow = false;
    EXPECT_FALSE(scene->HasBluebirdsLeft());

    FindListEntry* key = scene->FindListEntryById(u"key_1");
    ASSERT_TRUE(key);
    // The list owns its entries, so key must not be used after this call; the check that follows
    // looks the entry up by id instead.
    scene->RemoveFindListEntry(key);
    EXPECT_TRUE(scene->m_FindList.empty());
    EXPECT_EQ(scene->FindListEntryById(u"key_1"), nullptr);

    // Passing true spares the bluebirds and false clears them as well.
    scene->ClearFindLists(true);
    EXPECT_TRUE(scene->m_FindListTokens.empty());
    EXPECT_TRUE(scene->m_CouponsList.empty());
    EXPECT_EQ(scene->m_BluebirdList.size(), 1u);
    scene->ClearFindLists(false);
    EXPECT_TRUE(scene->m_BluebirdList.empty());
}

TEST(SceneInfoTest, CopyFromTemplateResetsTheProfileCopy) {
    recordstest::ProfileStore profiles;
    auto source = FullScene();
    source->m_Status = kSceneUnlocked;
    // An escape scene in progress makes its icon 3 the template's active icon, and that is the
    // value the copy must receive.
    source->GetEscapeInfo()->m_Status = kSceneInProgress;
    source->GetEscapeInfo()->m_CircleIcon = 3;
    source->m_ZoomInfos[0]->m_ItemsToWin = 5;

    auto copy = ReadBack(*FullScene());
    copy->m_Status = kSceneCompleted;
    copy->m_ItemsToWin = 0;
    copy->m_SeasonedItemsToWin = 1;
    copy->m_SeasonedHard = 8;
    copy->GetEscapeInfo()->m_Status = kSceneCompleted;
    copy->m_ZoomInfos[0]->m_ItemsToWin = 0;
    // Only the current mode's counter is refilled: m_ItemsToWin goes from 0 to the template's 9,
    // while the seasoned values 1 and 8 stay. Run-time parts such as the find lists, puzzle and
    // data store are dropped, and the escape and zoom scenes are reset along with their parent.
    copy->CopyFromTemplate(*source);

    EXPECT_EQ(copy->m_Status, kSceneUnlocked);
    EXPECT_EQ(copy->m_CircleIcon, 3) << "the template's active icon";
    EXPECT_EQ(copy->m_ItemsToWin, 9u);
    EXPECT_EQ(copy->m_SeasonedItemsToWin, 1u) << "the other mode's counter stays";
    EXPECT_EQ(copy->m_SeasonedHard, 8u);
    EXPECT_TRUE(copy->m_FindList.empty());
    EXPECT_TRUE(copy->m_BluebirdList.empty());
    EXPECT_EQ(copy->GetPuzzle(), nullptr);
    EXPECT_EQ(copy->GetDataStore(), nullptr);
    EXPECT_FALSE(copy->m_HasDataStore);
    EXPECT_EQ(copy->GetEscapeInfo()->m_Status, kSceneInProgress);
    EXPECT_EQ(copy->m_ZoomInfos[0]->m_ItemsToWin, 5u);
    EXPECT_EQ(copy->m_LocationTitle, u"Hall");
    EXPECT_EQ(copy->m_Transitions, source->m_Transitions);

    // The next set-up makes a new puzzle.
    copy->AttachPuzzle(nullptr);
    EXPECT_NE(copy->GetPuzzle(), nullptr);
}

} // namespace

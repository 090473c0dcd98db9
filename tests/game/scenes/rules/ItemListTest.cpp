// The scene's item list file and the bonus items placed from it.
#include "tests/game/scenes/rules/RulesTestSupport.h"

#include "game/shell/records/FindListEntry.h"

#include <set>

using namespace rulestest;

namespace {

class ItemListTest : public RulesTest {
protected:
    // Empty item movies on the board, then the list read afresh from xml.
    std::vector<std::string> Read(const std::string& xml, bool* whole = nullptr) {
        // The same board serves every call, so the old items are dropped first, while the movies
        // are made once and reused. No movie is made for "ghost", which one case relies on.
        board->GetItems().clear();
        for (const char16_t* id : {u"cup", u"key", u"hat"})
            if (!board->GetChildByName(id).IsValid()) board->CreateEmptyInstance(id);
        // An empty string stands for a missing file, not for an empty one.
        if (xml.empty())
            m_files.erase(kFile);
        else
            m_files[kFile] = audiotest::Bytes(xml);
        // The parsed or loaded copy has to go, or LoadItems could see the file of the previous
        // case.
        m_cache.Remove(kFile);
        const bool read = board->LoadItems();
        if (whole) *whole = read;
        std::vector<std::string> out;
        // Each item becomes id:name:group:plural:difficulty. An item with no group and no plural
        // gives "cup:Cup:::1".
        for (const auto& item : board->GetItems())
            out.push_back(WideToUtf8(item->GetId() + u":" + item->GetName() + u":" + item->GetGroup() + u":" +
                                     item->GetPlural()) +
                          ":" + std::to_string(item->m_difficulty));
        return out;
    }
    static constexpr const char16_t* kFile = u"Levels\\hall.xml";
};

TEST_F(ItemListTest, GoodAndBadFiles) {
    struct Case {
        const char* what;
        std::string xml;
        bool whole;
        std::vector<std::string> items;
    };
    // Difficulty takes C-style prefixes: 0x4 is 4 and 010 is 8. Elements not called Item are
    // passed over, so the hat in the first case is not listed although it has a movie. A missing
    // name or difficulty stops the reading and keeps the items before it, while an id without a
    // movie loses only that item and the load still counts as whole.
    const Case cases[] = {
        {"a full list",
         R"(<Items><Item id="cup" name="Cup" difficulty="1"/>
            <Item id="key" name="Keys" difficulty="0x4" group="keys" plural="Keys"/><Other id="hat"/></Items>)",
         true,
         {"cup:Cup:::1", "key:Keys:keys:Keys:4"}},
        {"octal difficulty", R"(<Items><Item id="hat" name="Hat" difficulty="010"/></Items>)", true, {"hat:Hat:::8"}},
        {"a missing difficulty ends the list",
         R"(<Items><Item id="cup" name="Cup" difficulty="3"/><Item id="key" name="Key"/>
            <Item id="hat" name="Hat" difficulty="1"/></Items>)",
         false,
         {"cup:Cup:::3"}},
        {"a missing name ends the list", R"(<Items><Item id="cup" difficulty="3"/></Items>)", false, {}},
        {"an id without a movie is skipped",
         R"(<Items><Item id="ghost" name="Ghost" difficulty="1"/><Item id="hat" name="Hat" difficulty="2"/></Items>)",
         true,
         {"hat:Hat:::2"}},
        {"the same id twice", R"(<Items><Item id="cup" name="A" difficulty="1"/><Item id="cup" name="B" difficulty="1"/></Items>)",
         true, {"cup:A:::1", "cup:B:::1"}},
        {"no file", "", false, {}},
        {"not xml", "<Items><Item id=", false, {}},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if Read does not set
        // it.
        bool whole = !c.whole;
        EXPECT_EQ(Read(c.xml, &whole), c.items) << c.what;
        EXPECT_EQ(whole, c.whole) << c.what;
    }
}

TEST_F(ItemListTest, ItemsOfTheListAreBoundToTheirMovies) {
    // The word that marks the item is in its name, not in its id, which is plain "cup".
    Read(R"(<Items><Item id="cup" name="Bluebird cup" difficulty="1"/></Items>)");
    ASSERT_EQ(board->GetItems().size(), 1u);
    Item& cup = *board->GetItems()[0];
    EXPECT_EQ(cup.GetMovieHandle(), board->GetChildByName(u"cup"));
    EXPECT_TRUE(cup.m_special) << "a bonus name marks the item";
    EXPECT_TRUE(cup.GetMovieHandle().GetMovie<Instance_Base>()->IsInputEnabled());
}

class BonusTest : public RulesTest {
protected:
    // Adds items numbered from 1, so a count of 2 gives Bluebird_1 at x 250 and Bluebird_2 at x
    // 300.
    void Birds(int count, const char16_t* kind = u"Bluebird_") {
        for (int i = 1; i <= count; ++i) {
            const WString id = kind + Utf8ToWide(std::to_string(i));
            AddItem(*board, id.c_str(), 200.0f + 50.0f * float(i), 100);
        }
    }
    // A set drops repeated ids, so its size matches the list's only if no id was picked twice.
    std::set<std::string> Listed(const std::vector<std::unique_ptr<FindListEntry>>& list) {
        std::set<std::string> ids;
        for (const auto& entry : list) ids.insert(WideToUtf8(entry->m_ID));
        return ids;
    }
    int InPlay(const char16_t* kind) {
        int n = 0;
        for (const auto& item : board->GetItems())
            if (item->m_id.find(kind) != WString::npos && item->GetState() == kItemUnfound) ++n;
        return n;
    }
};

TEST_F(BonusTest, BluebirdsArePlacedUpToThree) {
    for (int count : {2, 5}) {
        // Both lists are emptied for each count because a stored list that is not empty suppresses
        // a new pick.
        board->GetItems().clear();
        hall->m_BluebirdList.clear();
        hall->m_DicesAllow = true;
        Birds(count);
        board->ActivateItems();
        // Two birds stay below the limit and are all placed; of five, only three are.
        const size_t placed = std::min(count, 3);
        EXPECT_EQ(hall->m_BluebirdList.size(), placed) << count << " bluebirds";
        EXPECT_EQ(Listed(hall->m_BluebirdList).size(), placed) << "each bird once";
        EXPECT_EQ(InPlay(u"Bluebird"), int(placed));
        for (const auto& entry : hall->m_BluebirdList) EXPECT_EQ(entry->m_Count, 1);
    }
}

TEST_F(BonusTest, ExactlyOneCouponAndNoneWhenNotAllowed) {
    hall->m_CouponsAllow = true;
    // Three candidates, of which one is listed and left in play.
    Birds(3, u"x_Coupon");
    board->ActivateItems();
    EXPECT_EQ(hall->m_CouponsList.size(), 1u);
    EXPECT_EQ(InPlay(u"_Coupon"), 1);

    board->GetItems().clear();
    hall->m_CouponsList.clear();
    hall->m_CouponsAllow = false;
    Birds(3, u"x_Coupon");
    board->ActivateItems();
    EXPECT_TRUE(hall->m_CouponsList.empty());
    EXPECT_EQ(InPlay(u"_Coupon"), 0);
    for (const auto& item : board->GetItems()) EXPECT_FALSE(item->m_special) << "a bonus taken out loses its mark";
}

TEST_F(BonusTest, ASecondVisitKeepsTheStoredList) {
    hall->m_DicesAllow = true;
    Birds(4);
    // Four birds are on the board and the limit is three, but the stored list of two is kept as it
    // is. Of its birds, only the one not yet found comes into play.
    auto found = std::make_unique<FindListEntry>(u"Bluebird_1", u"", u"Bluebird_1", u"", false);
    found->m_Found = true;
    hall->m_BluebirdList.push_back(std::move(found));
    hall->m_BluebirdList.push_back(std::make_unique<FindListEntry>(u"Bluebird_3", u"", u"Bluebird_3", u"", false));
    board->ActivateItems();
    EXPECT_EQ(hall->m_BluebirdList.size(), 2u) << "no new pick";
    EXPECT_EQ(board->FindItemById(u"Bluebird_1")->GetState(), kItemOutOfPlay) << "found before";
    EXPECT_EQ(board->FindItemById(u"Bluebird_3")->GetState(), kItemUnfound);
    EXPECT_EQ(board->FindItemById(u"Bluebird_2")->GetState(), kItemOutOfPlay) << "not listed";
}

TEST_F(BonusTest, AFoundBluebirdCountsAcrossTheGame) {
    hall->m_DicesAllow = true;
    Birds(1);
    board->ActivateItems();
    // The count goes from 3 to 4, which earns nothing; the next find makes it 5, but the hints
    // already stand at their limit.
    info->m_BluebirdsFound = 3;
    level->m_Hints = 5;
    board->OnBluebirdFound(u"Bluebird_1");
    EXPECT_EQ(info->m_BluebirdsFound, 4);
    EXPECT_TRUE(hall->m_BluebirdList[0]->m_Found);
    EXPECT_TRUE(Playing(u"ui_22_bluebird_found"));
    EXPECT_EQ(RulesPanel()->bluebirdUpdates, 1);
    EXPECT_EQ(level->m_Hints, 5);

    // The fifth earns a hint charge, never above five.
    board->OnBluebirdFound(u"Bluebird_1");
    EXPECT_EQ(info->m_BluebirdsFound, 5);
    EXPECT_TRUE(Playing(u"ui_23_new_charge_added_to_hint_counter"));
    EXPECT_EQ(level->m_Hints, 5);
    EXPECT_EQ(RulesPanel()->hintCount, 5);
    level->m_Hints = 2;
    // The tenth bird earns a charge as the fifth did: hints go from 2 to 3, and m_PreviousHints
    // keeps the 2. The game-wide count rises although the same id is passed each time.
    info->m_BluebirdsFound = 9;
    board->OnBluebirdFound(u"Bluebird_1");
    EXPECT_EQ(level->m_Hints, 3);
    EXPECT_EQ(level->m_PreviousHints, 2);
}

TEST_F(BonusTest, AmbientSystemsAreKeptByName) {
    m_files[u"Ambient\\hall.ini"] = audiotest::Bytes("[sounds]\n");
    board->AddAmbientSound(u"hall", false);
    // Adding a name twice keeps one entry, so the single removal below is enough to clear it.
    board->AddAmbientSound(u"hall", true);
    board->AddAmbientSound(u"nowhere", true);
    board->AddAmbientSound(u"", true);
    EXPECT_TRUE(board->HasAmbientSound(u"hall"));
    EXPECT_FALSE(board->HasAmbientSound(u"nowhere")) << "its file is missing";
    board->RemoveAmbientSound(u"hall");
    EXPECT_FALSE(board->HasAmbientSound(u"hall"));
}

} // namespace

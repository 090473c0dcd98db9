/*
 * Plays the card matching game from its XML definitions to a win or a loss. Build parses cards and
 * levels, gives the board a table and updates it until the deal is over. The tests then press
 * cards or send console commands, and use Run to let the animations finish before they look at
 * card states, sounds and effects. Twins finds a matching pair whatever the shuffle was. The last
 * test is separate and saves and restores the numbers of a panel.
 */
#include "game/minigames/concentration/ConBoard.h"
#include "tests/game/minigames/MinigameTestSupport.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace mgtest {
namespace {

using Board = Watched<ConBoard>;

// A failed parse is reported with its text, but the node is still returned. The caller owns it and
// has to keep it alive while reading from it.
std::unique_ptr<XmlNode> Parse(const std::string& text) {
    auto root = std::make_unique<XmlNode>();
    EXPECT_TRUE(root->Parse(text.c_str(), false)) << text;
    return root;
}

// Faces 10..12 in set 1, 20 in set 2, then the specials; a card without a
// frame ends the list, so the last face is never dealt.
const std::string kCards = R"(<card type="1" frame="10"/><card type="1" frame="0xB"/><card type="1" frame="12"/>
<card type="2" frame="20"/><card type="J" frame="1"/><card type="C" frame="2"/><card type="M" frame="3"/>
<card type="1"/><card type="1" frame="13"/>)";

// Special cards take up places of the grid and pairs fill the rest: 2 by 2 with two mixers leaves
// room for one pair. The arguments start with rows and cols, while the format takes them last.
std::string Level(int rows, int cols, int jokers, int clocks, int mixers) {
    return FormatA(R"(<level level="1" time="90.5" cardset="1" jokers="%d" clocks="%d" mixers="%d" rows="%d" cols="%d"/>)",
                   jokers, clocks, mixers, rows, cols);
}

class ConBoardTest : public MinigameTest {
protected:
    // The board of the restaurant scene dealt from those levels, its table
    // loaded and the card game started.
    Board* Build(const std::string& levels) {
        // A fixed seed makes draws from std::rand repeat from run to run.
        std::srand(7);
        Board* board = MakeBoard<ConBoard>(u"pm_scene_from_restaurant_scene_1");
        // The document is destroyed when Build returns while the board plays on, so the board must
        // not keep pointers into it.
        auto document = Parse("<perfectmatch>" + kCards + levels + "</perfectmatch>");
        EXPECT_TRUE(board->ReadDefinitions(document.get()));
        // The table and its background have to exist before OnLoad is given the table's handle.
        Instance_Movie* table = AddMovie(*board, u"PerfectMatch");
        AddMovie(*table, u"PM_Background");
        board->OnLoad(table->GetHandle());
        board->SetState(kBoardPlaying);
        // This update lets the deal begin. Without it Run would see the state set just above and
        // return at once, before a card is dealt.
        board->Update();
        EXPECT_TRUE(Run(*board, [&] { return board->GetState() == kBoardPlaying; }));
        return board;
    }
    // Updates until the condition holds (at most ten seconds of frames).
    bool Run(Board& board, const std::function<bool()>& done) {
        // The condition is tested before each update, so one that already holds costs no frame.
        // 600 frames are ten seconds at 60 per second.
        for (int i = 0; i < 600; ++i) {
            if (done()) return true;
            board.Update();
        }
        return done();
    }
    ConCard* Card(Board& board, size_t i) { return board.GetCards()[i].get(); }
    // The press goes straight to the card's back, so the mouse position plays no part.
    void Press(Board&, ConCard* card) { card->OnMouseDown(card->GetBack(), 0); }
    bool AllIn(Board& board, int32_t state) {
        for (const auto& card : board.GetCards())
            if (card->GetState() != state) return false;
        return true;
    }
    // The indexes of the two cards of the first face shared by two cards.
    std::pair<ConCard*, ConCard*> Twins(Board& board, int32_t kind = kConFace) {
        // Maps a face to the first card seen with it. With faces 10, 11, 10 the third card finds
        // the first, and both pointers are returned in board order. Without a match both are null.
        std::map<int32_t, ConCard*> seen;
        for (const auto& card : board.GetCards()) {
            // Cards that are removed or turned up are passed over, so this can be called again in
            // the middle of a game.
            if (card->Entry().kind != kind || card->GetState() != kCardFaceDown) continue;
            auto it = seen.find(card->Entry().faceFrame);
            if (it != seen.end()) return {it->second, card.get()};
            seen[card->Entry().faceFrame] = card.get();
        }
        return {nullptr, nullptr};
    }
};

TEST_F(ConBoardTest, ReadsCardsUntilTheFirstIncompleteOneAndRejectsIncompleteLevels) {
    Board* board = MakeBoard<ConBoard>(u"pm_scene_from_restaurant_scene_1");
    auto good = Parse("<x>" + kCards + Level(2, 2, 0, 0, 0) + "</x>");
    ASSERT_TRUE(board->ReadDefinitions(good.get()));
    // The eighth of the nine cards has no frame and ends the list, which leaves seven.
    ASSERT_EQ(board->GetDefinitions().size(), 7u);
    // The frame "0xB" is read as hexadecimal.
    EXPECT_EQ(board->GetDefinitions()[1].faceFrame, 11);
    EXPECT_EQ(board->GetDefinitions()[4].kind, kConJoker);
    // Specials belong to no numbered set, which is stored as -1.
    EXPECT_EQ(board->GetDefinitions()[4].cardSet, -1);
    EXPECT_FLOAT_EQ(board->GetLevels()[0].time, 90.5f);

    // The first document has no level, and the level of the second lacks its mixers attribute.
    for (const char* bad : {"<x><card type=\"1\" frame=\"1\"/></x>",
                            "<x><level level=\"1\" time=\"1\" cardset=\"1\" jokers=\"0\" clocks=\"0\" rows=\"1\" cols=\"2\"/></x>"}) {
        auto document = Parse(bad);
        EXPECT_FALSE(board->ReadDefinitions(document.get())) << bad;
        // The levels of the good document read before must be gone too, not just the bad ones
        // refused.
        EXPECT_TRUE(board->GetLevels().empty());
    }
    EXPECT_FALSE(board->ReadDefinitions(nullptr));
    // Nothing to deal: the board never starts a card game.
    Instance_Movie* table = AddMovie(*board, u"PerfectMatch");
    board->OnLoad(table->GetHandle());
    EXPECT_TRUE(board->GetCards().empty());
    EXPECT_EQ(board->GetDeal(), nullptr);
}

TEST_F(ConBoardTest, DealsPairsOfTheLevelsSetAndLaysThemOutColumnByColumn) {
    Board* board = Build(Level(2, 3, 0, 0, 0));
    ASSERT_EQ(board->GetCards().size(), 6u);
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    EXPECT_NE(board->TakeSounds().find("mg_14_scopa_card_setup"), std::string::npos);
    std::map<int32_t, int> faces;
    for (const auto& card : board->GetCards()) ++faces[card->Entry().faceFrame];
    // Six places need three pairs and set 1 has exactly three faces, so the result does not depend
    // on the shuffle. Face 20 belongs to set 2 and must not appear.
    EXPECT_EQ(faces, (std::map<int32_t, int>{{10, 2}, {11, 2}, {12, 2}}));
    EXPECT_TRUE(AllIn(*board, kCardFaceDown));
    EXPECT_EQ(board->GetDeal()->cardsLeft, 6);
    // Centres: column by column from (280, 16), pitch 95+35 by 138+12.
    EXPECT_FLOAT_EQ(Card(*board, 1)->Entry().x, 280 + 47.5f);
    // Card 1 is the second row of the first column: 16 + 150 + 138 / 2 = 235.
    EXPECT_FLOAT_EQ(Card(*board, 1)->Entry().y, 16 + 150 + 69);
    // With two rows, card 2 begins the second column: 280 + 130 + 95 / 2 = 457.5.
    EXPECT_FLOAT_EQ(Card(*board, 2)->Entry().x, 280 + 130 + 47.5f);
    // Names count from 0, so the sixth card has the suffix 5.
    EXPECT_TRUE(board->GetTable().GetMovie<Instance_Movie>()->GetChildByName(u"cardbackhigh5").IsValid());
    EXPECT_FALSE(board->GetScene()->m_HintAllow);
}

TEST_F(ConBoardTest, TwinsVanishOthersTurnBackAndTheLastPairWins) {
    Board* board = Build(Level(2, 2, 0, 0, 0));
    auto [a, b] = Twins(*board);
    ConCard* other = nullptr;
    // Keeps the last card whose face differs from that of a, to make a pair that cannot match.
    for (const auto& card : board->GetCards())
        if (card->Entry().faceFrame != a->Entry().faceFrame) other = card.get();
    Press(*board, a);
    Press(*board, other);
    EXPECT_TRUE(board->IsBusy());
    Press(*board, b); // ignored while a pair is resolved
    EXPECT_EQ(b->GetState(), kCardFaceDown);
    ASSERT_TRUE(Run(*board, [&] { return a->GetState() == kCardFaceDown && other->GetState() == kCardFaceDown; }));
    EXPECT_FALSE(board->IsBusy());
    // The first card is forgotten after a mismatch, so the next press begins a new pair.
    EXPECT_EQ(board->GetFirstCard(), nullptr);

    Press(*board, a);
    Press(*board, b);
    ASSERT_TRUE(Run(*board, [&] { return b->GetState() == kCardRemoved; }));
    EXPECT_EQ(a->GetState(), kCardRemoved);
    EXPECT_EQ(board->GetDeal()->cardsLeft, 2);

    // Drops the sounds so far, so that the win sound found below must come from the last pair.
    board->TakeSounds();
    board->OnConsoleCommand({u"concentration.solve"}, InstanceHandle());
    ASSERT_TRUE(Run(*board, [&] { return board->GetState() == kConWon; }));
    EXPECT_NE(board->TakeSounds().find("mg_23_scopa_win"), std::string::npos);
    // Effects are recorded as name@x,y.
    EXPECT_EQ(board->effects.back(), "zpk6_scopa_cards_complete@600,380");
    board->Skip();
    EXPECT_EQ(board->goTo, std::vector<std::string>{"restaurant_scene_1"});
}

TEST_F(ConBoardTest, AJokerFindsTheTwinOfTheOtherCard) {
    // Five places hold the joker and two pairs.
    Board* board = Build(Level(1, 5, 1, 0, 0));
    ConCard* joker = nullptr;
    for (const auto& card : board->GetCards())
        if (card->Entry().kind == kConJoker) joker = card.get();
    ASSERT_NE(joker, nullptr);
    auto [a, b] = Twins(*board);
    Press(*board, a);
    Press(*board, joker);
    // Card b was not pressed; the joker finds it and takes it away along with a. Three of five
    // cards go, which leaves two.
    ASSERT_TRUE(Run(*board, [&] { return b->GetState() == kCardRemoved; }));
    EXPECT_EQ(a->GetState(), kCardRemoved);
    EXPECT_EQ(joker->GetState(), kCardRemoved);
    EXPECT_EQ(board->GetDeal()->cardsLeft, 2);
    EXPECT_NE(board->TakeSounds().find("mg_18_scopa_joker"), std::string::npos);
}

TEST_F(ConBoardTest, AMatchedMixerPairReshufflesTheRemainingCards) {
    Board* board = Build(Level(2, 2, 0, 0, 2));
    // Both mixers show the same frame, so Twins can pair them like faces.
    auto [m1, m2] = Twins(*board, kConMixer);
    ASSERT_NE(m1, nullptr);
    Press(*board, m1);
    Press(*board, m2);
    ASSERT_TRUE(Run(*board, [&] { return board->GetState() == kConMixing; }));
    EXPECT_NE(board->TakeSounds().find("mg_20_scopa_two_mixers"), std::string::npos);
    // The request to mix is used up once mixing has begun.
    EXPECT_FALSE(board->IsMixPending());
    ASSERT_TRUE(Run(*board, [&] { return board->GetState() == kBoardPlaying; }));
    EXPECT_EQ(board->GetDeal()->cardsLeft, 2);
    EXPECT_EQ(m1->GetState(), kCardRemoved);
    EXPECT_EQ(m2->GetState(), kCardRemoved);
    // The pair is looked up again after the mix; finding it also shows that both cards lie face
    // down.
    auto [a, b] = Twins(*board);
    ASSERT_NE(a, nullptr);
    // Every card stands on a grid place again.
    for (ConCard* card : {a, b}) {
        // Reverses the layout formula: a centre at x 457.5 gives (457.5 - 280 - 47.5) / 130 = 1. A
        // fraction would mean that the card stands between two places.
        const float column = (card->Entry().x - 280 - 47.5f) / 130, row = (card->Entry().y - 16 - 69) / 150;
        EXPECT_FLOAT_EQ(column, float(int(column)));
        EXPECT_FLOAT_EQ(row, float(int(row)));
    }
}

TEST_F(ConBoardTest, AnOddSpecialCardLeftAloneIsRemovedAndTheGameIsWon) {
    // Three places hold one pair and a single clock, which has no twin to be matched with.
    Board* board = Build(Level(1, 3, 0, 1, 0));
    auto [a, b] = Twins(*board);
    Press(*board, a);
    Press(*board, b);
    ASSERT_TRUE(Run(*board, [&] { return board->GetState() == kConWon; }));
    // The clock was not pressed, yet it has to be removed as well.
    EXPECT_TRUE(AllIn(*board, kCardRemoved));
}

TEST_F(ConBoardTest, ConsoleCommandsDriveTheBoard) {
    Board* board = Build(Level(2, 3, 0, 0, 0));
    board->OnConsoleCommand({u"concentration.hint"}, InstanceHandle());
    EXPECT_EQ(board->GetState(), kConShowing);
    ASSERT_TRUE(Run(*board, [&] { return board->GetState() == kBoardPlaying; }));
    // The state and the cards are awaited one after the other, since play may resume while cards
    // are still turning back.
    ASSERT_TRUE(Run(*board, [&] { return AllIn(*board, kCardFaceDown); }));
    EXPECT_EQ(board->GetDeal()->cardsLeft, 6);

    board->OnConsoleCommand({u"concentration.showall"}, InstanceHandle());
    EXPECT_EQ(board->GetState(), kConShowing);
    ASSERT_TRUE(Run(*board, [&] { return board->GetState() == kBoardPlaying && AllIn(*board, kCardFaceDown); }));

    // The new time is passed as text in the second word of the command.
    board->OnConsoleCommand({u"concentration.settime", u"12.5"}, InstanceHandle());
    EXPECT_FLOAT_EQ(board->GetDeal()->time, 12.5f);
    board->OnConsoleCommand({u"concentration.negTimeBonus"}, InstanceHandle());
    EXPECT_EQ(board->GetRemovedClocks(), 2);
    board->OnConsoleCommand({u"concentration.mix"}, InstanceHandle());
    EXPECT_EQ(board->GetState(), kConMixing);
    ASSERT_TRUE(Run(*board, [&] { return board->GetState() == kBoardPlaying; }));
    board->OnConsoleCommand({u"concentration.lose"}, InstanceHandle());
    EXPECT_EQ(board->GetState(), kConLost);
    // Losing sets the count of removed clocks back from 2 to 0.
    EXPECT_EQ(board->GetRemovedClocks(), 0);
    // The win command works even from the lost state.
    board->OnConsoleCommand({u"concentration.win"}, InstanceHandle());
    EXPECT_EQ(board->GetState(), kConWon);
}

} // namespace
} // namespace mgtest

#include "game/minigames/concentration/PerfectMatchPanel.h"

namespace mgtest {
namespace {

TEST(PerfectMatchPanel, KeepsItsThreeNumbersAndAnEmptyElementChangesNothing) {
    PerfectMatchPanel panel;
    panel.m_CardSet = 3, panel.m_SneakPeakScore = -40, panel.m_LevelFinishBonus = 900;
    XmlNode element(u"POPUP_PANEL");
    panel.WriteState(element);
    PerfectMatchPanel restored;
    // A value unlike the default and unlike the saved 3 shows whether reading the empty element
    // overwrites it.
    restored.m_CardSet = 7;
    XmlNode empty(u"POPUP_PANEL");
    EXPECT_TRUE(restored.ReadState(empty));
    EXPECT_EQ(restored.m_CardSet, 7);
    EXPECT_TRUE(restored.ReadState(element));
    EXPECT_EQ(restored.m_CardSet, 3);
    EXPECT_EQ(restored.m_SneakPeakScore, -40);
    EXPECT_EQ(restored.m_LevelFinishBonus, 900);
}

} // namespace
} // namespace mgtest

/*
 * Tests four dialogs: the links to more games, the credits, the high scores and a caption between
 * two ornaments. A test creates the screen, adds the named children the dialog looks for and runs
 * a frame so that the dialog takes them up. Links come from files in memory by way of the XML
 * cache, scores from the store's global records. Results are read from texts, visibility, opacity
 * and positions, or from what the recording host has logged.
 */
#include "game/shell/dialogs/InfoDialogs.h"
#include "game/shell/dialogs/MenuDialogs.h"
#include "game/shell/records/HighScores.h"
#include "tests/game/shell/dialogs/DialogTestSupport.h"

using namespace dialogtest;

namespace {

class InfoDialogsTest : public DialogTest {
protected:
    void SetLinks(const std::string& xml) {
        files[MoreGamesDialog::kLinksFile] = std::vector<uint8_t>(xml.begin(), xml.end());
        // The cache may still hold the document parsed from earlier content, so it has to be
        // dropped for the new text to be read.
        xml_cache().Remove(MoreGamesDialog::kLinksFile);
    }
    // SetLinks has a parameter called xml that hides the inherited cache; this accessor gets round
    // the clash.
    XmlDocumentCache& xml_cache() { return xml; }
    MoreGamesDialog* OpenMoreGames(bool withMore = true) {
        auto* dialog = CreateScreen<MoreGamesDialog>(u"MoreGamesDialog");
        if (!dialog) return nullptr;
        for (const char16_t* name : {u"cancelButton", u"sister", u"nolink"}) AddButton(*dialog, name);
        if (withMore) AddButton(*dialog, u"more");
        Frame();
        return dialog;
    }
    CreditsDialog* OpenCredits(int pages) {
        auto* dialog = CreateScreen<CreditsDialog>(u"CreditsDialog");
        if (!dialog) return nullptr;
        for (int i = 0; i < pages; ++i) AddMovie(*dialog, FormatW(u"credits%d", i).c_str());
        // This page leaves a gap in the numbering, so the tests can tell counting up to the first
        // missing number from collecting every child named "credits".
        AddMovie(*dialog, u"credits9");
        Frame();
        return dialog;
    }
    // Relies on the high scores being the first global record; in any other order the cast gives
    // null.
    HighScores& Scores() { return *dynamic_cast<HighScores*>(Store().GetGlobalInfos().front().get()); }
};

TEST_F(InfoDialogsTest, MoreGamesReadsTheLinksAndOpensTheOneOfTheButton) {
    SetLinks(R"(<Links><URL name="sister" url="https://example.com/sister"/><URL name="more" url="https://example.com/"/>
                <URL name="nolink"/><URL url="https://example.com/nameless"/></Links>)");
    MoreGamesDialog* dialog = OpenMoreGames();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetLinks(), (std::map<WString, WString>{{u"more", u"https://example.com/"},
                                                              {u"sister", u"https://example.com/sister"}}))
        << "elements without both attributes are skipped";
    Component* more = dialog->GetComponent(u"more");
    EXPECT_TRUE(more->IsVisible());
    // The open dialog must also be among the global handlers, which are separate from the
    // listeners of its buttons.
    const std::vector<InstanceHandle>& keys = registry->GetGlobalHandlers();
    EXPECT_NE(std::find(keys.begin(), keys.end(), dialog->GetMovieHandle()), keys.end());

    Click(*dialog, u"sister");
    Click(*dialog, u"nolink");
    EXPECT_EQ(host.Take(), "link:https://example.com/sister\n") << "a button without link does nothing";
    EXPECT_NE(dialog->GetRequestedScreenState(), kScreenClosing);
    Click(*dialog, u"cancelButton");
    EXPECT_EQ(dialog->GetRequestedScreenState(), kScreenClosing);
}

TEST_F(InfoDialogsTest, WithoutAMoreLinkTheMoreButtonIsHiddenAndInert) {
    SetLinks(R"(<Links><URL name="sister" url="https://example.com/sister"/></Links>)");
    MoreGamesDialog* dialog = OpenMoreGames();
    Component* more = dialog->GetComponent(u"more");
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(more->IsVisible());
    EXPECT_FALSE(more->IsEnabled());
    EXPECT_FALSE(more->IsInputEnabled());
    // Click calls the listener directly and so passes by the disabled state; the dialog itself has
    // to notice that there is no link.
    Click(*dialog, u"more");
    EXPECT_EQ(host.Take(), "");
}

TEST_F(InfoDialogsTest, ABadOrMissingLinksFileIsLoggedAndLeavesNoLinks) {
    // The first pass has a file that breaks off inside a tag, the second, marked by null, has no
    // file at all.
    for (const char* xml : std::initializer_list<const char*>{"<Links><URL name=", nullptr}) {
        if (xml) {
            SetLinks(xml);
        } else {
            files.clear();
            xml_cache().Remove(MoreGamesDialog::kLinksFile);
        }
        testing::internal::CaptureStderr();
        MoreGamesDialog* dialog = OpenMoreGames();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->GetLinks().empty());
        EXPECT_NE(log.find("MoreGames.xml"), std::string::npos) << log;
        EXPECT_FALSE(dialog->GetComponent(u"more")->IsVisible());
        // Removes the screen so that the next pass creates a new dialog, which has to read the
        // links again.
        manager->RemoveScreen(dialog);
    }
}

TEST_F(InfoDialogsTest, CreditsFadeThePagesInTurnAndAClickSkipsTheHold) {
    CreditsDialog* credits = OpenCredits(2);
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->GetLocalY(), CreditsDialog::kTop);
    ASSERT_EQ(credits->GetPages().size(), 2u) << "pages end at the first missing number";
    Instance_Base* page0 = credits->GetPages()[0].GetMovie<Instance_Base>();
    Instance_Base* page1 = credits->GetPages()[1].GetMovie<Instance_Base>();
    EXPECT_EQ(credits->GetPhase(), CreditsDialog::kWait);
    EXPECT_EQ(page0->GetOpacityValue(), 0.0f);
    // Twenty frames of 50 ms make up the one second of waiting.
    Frame(20);
    EXPECT_EQ(credits->GetPhase(), CreditsDialog::kFadeIn) << "a second of waiting";
    // Going from 0 to 1 in steps of 0.02 takes 50 frames; the limit of 100 ends the loop should
    // the fade never finish.
    int frames = 0;
    while (credits->GetPhase() == CreditsDialog::kFadeIn && frames < 100) Frame(), ++frames;
    EXPECT_EQ(frames, 50) << "0.02 a frame";
    EXPECT_EQ(page0->GetOpacityValue(), 1.0f);
    EXPECT_EQ(credits->GetPhase(), CreditsDialog::kHold);
    EXPECT_FLOAT_EQ(credits->GetTimer(), 5.0f);

    // The hold of 5 seconds would last 100 frames; after the click a single frame is enough to
    // leave it.
    credits->OnMouseUp(credits->GetMovieHandle(), 0);
    Frame();
    EXPECT_EQ(credits->GetPhase(), CreditsDialog::kFadeOut) << "the click ended the hold";
    while (credits->GetPhase() == CreditsDialog::kFadeOut) Frame();
    EXPECT_EQ(page0->GetOpacityValue(), 0.0f);
    // The next page fades in without another wait. If the phase were kWait here, the loop below
    // would end at once and page1 would not be opaque.
    EXPECT_EQ(credits->GetPageIndex(), 1);
    while (credits->GetPhase() == CreditsDialog::kFadeIn) Frame();
    EXPECT_EQ(page1->GetOpacityValue(), 1.0f);
    credits->OnMouseUp(credits->GetMovieHandle(), 0);
    Frame();
    while (credits->GetPhase() == CreditsDialog::kFadeOut) Frame();
    EXPECT_EQ(credits->GetPageIndex(), 0) << "the first page follows the last";

    credits->OnMouseUp(credits->GetMovieHandle(), 0);
    // No frame runs after the click, so this checks the click handler alone.
    EXPECT_EQ(credits->GetPhase(), CreditsDialog::kFadeIn) << "a click outside the hold changes nothing";
}

TEST_F(InfoDialogsTest, CreditsOfAnotherNameDoNotStart) {
    auto* credits = CreateScreen<CreditsDialog>(u"OtherCredits");
    AddMovie(*credits, u"credits0");
    // Thirty frames are 1.5 seconds, longer than the initial wait, so credits that had started
    // would have left it by now.
    Frame(30);
    EXPECT_EQ(credits->GetPageIndex(), -1);
    EXPECT_EQ(credits->GetPhase(), CreditsDialog::kNotStarted);
}

TEST_F(InfoDialogsTest, HighScoresFillTheRowsOfTheTable) {
    Scores().m_ScoreList.clear();
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds; the table shows "1 : 02", with two digits
    // for the minutes and the seconds dropped.
    Scores().Insert(u"Ann", 0, 3725);
    Scores().Insert(u"Bo", 2, 54000);
    auto* dialog = CreateScreen<HighScoresDialog>(u"Menu_HighScoresDialog");
    for (int i = 1; i <= 3; ++i) {
        AddText(*dialog, FormatW(u"name%d", i).c_str(), u"-");
        AddText(*dialog, FormatW(u"gameMode%d", i).c_str(), u"-");
        // Row 2 gets no score text, to show that a missing field does not keep the row's other
        // fields from being filled.
        if (i != 2) AddText(*dialog, FormatW(u"score%d", i).c_str(), u"-");
    }
    Frame();
    EXPECT_EQ(ChildText(*dialog, u"name1"), "1. Ann");
    EXPECT_EQ(ChildText(*dialog, u"gameMode1"), "Carefree");
    EXPECT_EQ(ChildText(*dialog, u"score1"), "1 : 02");
    EXPECT_EQ(ChildText(*dialog, u"name2"), "2. Bo");
    EXPECT_EQ(ChildText(*dialog, u"gameMode2"), "Seasoned Traveler");
    EXPECT_EQ(ChildText(*dialog, u"name3"), "-") << "rows beyond the table keep their text";
    EXPECT_EQ(ChildText(*dialog, u"score3"), "-");
}

TEST_F(InfoDialogsTest, TheRealLifeCaptionIsFramedByItsOrnaments) {
    auto* dialog = CreateScreen<RealZPDialog>(u"RealZPKDialog");
    Instance_Movie* caption = AddMovie(*dialog, u"caption");
    // The art makes the caption 300 wide, with its middle at 150. Around a text 0 wide, the left
    // ornament, itself 20 wide, ends 8 before the middle and so starts at 150 - 8 - 20 = 122; the
    // right one starts at 150 + 8 = 158.
    AddBox(*caption, u"art", 0, 0, 300, 40);
    AddText(*caption, u"caption", u"");
    AddBox(*caption, u"cap_left", 0, 0, 20, 10);
    AddBox(*caption, u"cap_right", 0, 0, 20, 10);
    Frame();
    // The text draws nothing here (no font): it is 0 wide.
    EXPECT_EQ(caption->GetChildByName(WString(u"cap_left")).GetMovie<Instance_Base>()->GetLocalX(), 150 - 8 - 20);
    EXPECT_EQ(caption->GetChildByName(WString(u"cap_right")).GetMovie<Instance_Base>()->GetLocalX(), 150 + 8);
}

} // namespace

/*
 * Clicks through the main menu and the dialogs it opens, and checks which screens appear, where
 * they are placed and what the recording host hears. The fixture's constructor ties screen names
 * to registered classes, so a dialog that the menu opens by name comes up as its real type.
 * OpenMenu builds the menu with its buttons and runs a frame before a test clicks. Dialogs opened
 * by the menu come without widgets, so a test adds the buttons it needs and runs another frame.
 * Reading the host's log with Take() also empties it, so each check covers only what happened
 * since the last one.
 */
#include "game/shell/dialogs/InfoDialogs.h"
#include "game/shell/dialogs/MainMenuDialog.h"
#include "game/shell/dialogs/MenuDialogs.h"
#include "game/shell/dialogs/ProfileDialog.h"
#include "tests/game/shell/dialogs/DialogTestSupport.h"

using namespace dialogtest;

namespace {

// Records the screen manager's messages.
class QuitListenerScreen : public Screen {
    TOLV_DECLARE_RCLASS(QuitListenerScreen)

public:
    // Each message ends in ";", so a test that compares the whole string also sees a message sent
    // twice or in the wrong order.
    void OnScreenMessage(const WString& message, const WString&) override { heard += WideToUtf8(message) + ";"; }
    std::string heard;
};

TOLV_IMPLEMENT_RINSTANCECLASS(QuitListenerScreen, "QuitListenerScreen", Screen, &CreateNew<QuitListenerScreen>,
                              nullptr, nullptr)

class MainMenuDialogTest : public DialogTest {
protected:
    // A class entered here under a screen name is what the menu's buttons get when they open that
    // name. The player list also needs a timeline of two frames, as the check for frame 0 would
    // prove nothing with a single one.
    MainMenuDialogTest() {
        definitions.classes[u"Menu_ProfileDialog"] = "ProfileDialog";
        definitions.classes[u"Menu_ConfirmQuitDialog"] = "ConfirmQuitDialog";
        definitions.classes[u"OptionsDialog"] = "OptionsDialog";
        definitions.classes[u"HelpDialog"] = "HelpDialog";
        definitions.classes[u"CreditsDialog"] = "CreditsDialog";
        definitions.classes[u"Menu_HighScoresDialog"] = "HighScoresDialog";
        definitions.classes[u"MoreGamesDialog"] = "MoreGamesDialog";
        timelines.Add(u"Menu_ProfileDialog", 2);
    }
    // The scene flag and the buttons are in place before the frame runs, so the dialog's first
    // update already finds them. The flag only tells the menu where it was opened from; a test
    // that wants a real scene calls EnterScene() first.
    MainMenuDialog* OpenMenu(bool fromScene) {
        auto* menu = CreateScreen<MainMenuDialog>(u"MainMenuDialog");
        if (!menu) return nullptr;
        menu->SetFromScene(fromScene);
        for (const char16_t* name : {u"switchProfileButton", u"cancelButton", u"quitButton", u"optionsButton",
                                     u"helpbutton", u"creditsbutton", u"highScoresButton", u"moreGamesButton"})
            AddButton(*menu, name);
        Frame();
        return menu;
    }
    // The screen of that name, opened, with a 100 by 100 picture.
    Screen* Opened(const char16_t* name) {
        Screen* screen = manager->FindOpenScreen(name);
        if (screen) AddBox(*screen, u"art", 0, 0, 100, 100);
        return screen;
    }
};

// Each class is checked on three levels: its record names Screen as the direct parent, its factory
// makes an object that really is a Screen, and the table in the Lua registry lists Screen among
// its parents.
TEST_F(MainMenuDialogTest, DialogClassesAreRegisteredAsScreensByTheirNames) {
    for (const char* name : {"ProfileDialog", "ConfirmAddDialog", "ConfirmDeleteDialog", "MainMenuDialog",
                             "ConfirmQuitDialog", "HelpDialog", "MoreGamesDialog", "CreditsDialog", "HighScoresDialog",
                             "OptionsDialog", "ObjectiveDialog", "RealZPDialog"}) {
        RInstanceClass* record = RInstanceClass::Cast(RClass::FindClass(name));
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->GetParent(), Screen::GetStaticClass()) << name;
        RObject* object = record->CreateObject();
        EXPECT_NE(dynamic_cast<Screen*>(object), nullptr) << name;
        // The object was made straight from the class record and given to no screen manager, so
        // the test has to delete it.
        RObject::Delete(object);
        // Eval gives the result as text, hence the comparison with "true".
        EXPECT_EQ(Eval("debug.getregistry()['" + std::string(name) + "'].__parents['Screen'] ~= nil"), "true") << name;
    }
}

// The same button is enabled in a menu opened from the book and disabled in one opened from a
// scene. Only the first is clicked.
TEST_F(MainMenuDialogTest, ThePlayerListOpensOnlyFromTheBook) {
    MainMenuDialog* book = OpenMenu(false);
    EXPECT_TRUE(Widget<Button>(*book, u"switchProfileButton")->IsEnabled());
    EXPECT_EQ(TakeSounds(), "MainMenuDialog:screen_open MainMenuDialog:dlg_open");
    Click(*book, u"switchProfileButton");
    Screen* list = manager->FindOpenScreen(u"Menu_ProfileDialog");
    ASSERT_NE(dynamic_cast<ProfileDialog*>(list), nullptr);
    EXPECT_TRUE(list->IsModal());
    EXPECT_EQ(list->GetCurrentFrame(), 0);
    EXPECT_TRUE(list->IsVisible());
    // Both screens go before the scene part, which opens a menu under the same name again.
    manager->RemoveScreen(list);
    manager->RemoveScreen(book);

    EnterScene();
    MainMenuDialog* scene = OpenMenu(true);
    EXPECT_FALSE(Widget<Button>(*scene, u"switchProfileButton")->IsEnabled());
}

TEST_F(MainMenuDialogTest, CancelClosesAndTheSceneGoesOn) {
    EnterScene();
    MainMenuDialog* menu = OpenMenu(true);
    Click(*menu, u"cancelButton");
    // Only the requested state is checked, as a closing screen may still exist for a while.
    EXPECT_EQ(menu->GetRequestedScreenState(), kScreenClosing);
    EXPECT_EQ(host.Take(), "board resume\n");
}

// Either of the host's two flags is enough to send the question to the board. With neither set,
// the menu opens the confirmation itself and the host hears nothing, not even a resume.
TEST_F(MainMenuDialogTest, QuittingAsksTheMiniGameBoardsOwnDialogOrTheConfirmation) {
    EnterScene();
    // Round 0 sets only perfectMatch and round 1 only clearing, so each flag is tried without the
    // other.
    for (int kind = 0; kind < 2; ++kind) {
        host.perfectMatch = kind == 0;
        host.clearing = kind == 1;
        MainMenuDialog* menu = OpenMenu(true);
        Click(*menu, u"quitButton");
        // The board resumes before it is asked for the dialog. The second round can expect the
        // very same text because Take() has emptied the log.
        EXPECT_EQ(host.Take(), "board resume\nboard dialog:Game_ExitFromMinigameDialog/1\n");
        EXPECT_FALSE(IsOpen(u"Menu_ConfirmQuitDialog"));
        manager->RemoveScreen(menu);
    }
    host.perfectMatch = host.clearing = false;
    MainMenuDialog* menu = OpenMenu(true);
    Click(*menu, u"quitButton");
    EXPECT_EQ(host.Take(), "");
    Screen* confirm = manager->FindOpenScreen(u"Menu_ConfirmQuitDialog");
    ASSERT_NE(dynamic_cast<ConfirmQuitDialog*>(confirm), nullptr);
    AddButton(*confirm, u"okButton");
    AddButton(*confirm, u"cancelButton");
    Frame();
    Click(*confirm, u"cancelButton");
    EXPECT_EQ(confirm->GetRequestedScreenState(), kScreenClosing);
}

// The listener is an ordinary open screen with no tie to the confirmation, so it can hear the
// message only if it is sent to the open screens at large.
TEST_F(MainMenuDialogTest, TheQuitConfirmationAsksEveryOpenScreenToQuit) {
    OpenMenu(false);
    auto* listener = CreateScreen<QuitListenerScreen>(u"listener");
    auto* confirm = CreateScreen<ConfirmQuitDialog>(u"Menu_ConfirmQuitDialog");
    AddButton(*confirm, u"okButton");
    Frame();
    Click(*confirm, u"okButton");
    EXPECT_EQ(listener->heard, "Quit Game;");
    EXPECT_NE(confirm->GetRequestedScreenState(), kScreenClosing) << "the program quits instead";
}

// Five dialogs are opened twice, first without a scene and then in one. Outside a scene x is 512,
// half of 1024. In a scene the area starts at 200 and is 824 wide, so its centre is 200 + 412 =
// 612. The height is shared, so y stays 384.
TEST_F(MainMenuDialogTest, DialogsOpenCentredBesideTheScenePanelOnlyInAScene) {
    struct Row {
        const char16_t* button;
        const char16_t* screen;
    } rows[] = {{u"optionsButton", u"OptionsDialog"},
                {u"helpbutton", u"HelpDialog"},
                {u"creditsbutton", u"CreditsDialog"},
                {u"highScoresButton", u"Menu_HighScoresDialog"},
                {u"quitButton", u"Menu_ConfirmQuitDialog"}};
    // The order matters: the scene is entered once and never left, so the round without one must
    // come first. The check after the loop relies on still being in the scene.
    for (bool inScene : {false, true}) {
        if (inScene) EnterScene();
        for (const Row& row : rows) {
            MainMenuDialog* menu = OpenMenu(inScene);
            Click(*menu, row.button);
            Screen* screen = manager->FindOpenScreen(row.screen);
            ASSERT_NE(screen, nullptr) << WideToUtf8(row.screen);
            EXPECT_TRUE(screen->IsModal());
            // An empty screen is centred on its origin: in the whole screen, or right of x = 200.
            EXPECT_EQ(screen->GetLocalX(), inScene ? 612.0f : 512.0f) << WideToUtf8(row.screen);
            EXPECT_EQ(screen->GetLocalY(), 384.0f);
            // Every round uses the same menu name, so the dialog and the menu are both removed
            // before the next one.
            manager->RemoveScreen(screen);
            manager->RemoveScreen(menu);
        }
    }
    MainMenuDialog* menu = OpenMenu(true);
    Click(*menu, u"moreGamesButton");
    Screen* more = manager->FindOpenScreen(u"MoreGamesDialog");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->GetLocalX(), 512.0f) << "not moved beside the panel";
}

// The pages are the frames of one movie, numbered 0 to 2. Each button is enabled only while there
// is a page on its side, so the first page offers only next and the last only prev.
TEST_F(MainMenuDialogTest, HelpPagesTurnWithinTheirFrames) {
    timelines.Add(u"pages", 3);
    auto* help = CreateScreen<HelpDialog>(u"HelpDialog");
    AddMovie(*help, u"helpFrames")->SetDefinitionName(u"pages");
    for (const char16_t* name : {u"prevButton", u"nextButton", u"cancelButton"}) AddButton(*help, name);
    Frame();
    auto* pages = help->GetChildByName(WString(u"helpFrames")).GetMovie<Instance_Movie>();
    // A playing movie would move on by itself, and the frame number would no longer show what the
    // clicks did.
    pages->SetPlaying(false);
    // Gives the page number and the enabled buttons in one string, such as "1 prev next" for the
    // middle page.
    auto buttons = [&] {
        return std::to_string(pages->GetCurrentFrame()) + (Widget<Button>(*help, u"prevButton")->IsEnabled() ? " prev" : "") +
               (Widget<Button>(*help, u"nextButton")->IsEnabled() ? " next" : "");
    };
    EXPECT_EQ(buttons(), "0 next");
    Click(*help, u"nextButton");
    EXPECT_EQ(buttons(), "1 prev next");
    Click(*help, u"nextButton");
    EXPECT_EQ(buttons(), "2 prev");
    // This click lands on a button that is already disabled, and the frame must not run past 2 or
    // wrap to 0.
    Click(*help, u"nextButton");
    EXPECT_EQ(buttons(), "2 prev") << "the last page stays";
    Click(*help, u"prevButton");
    EXPECT_EQ(buttons(), "1 prev next");
    EXPECT_NE(help->GetRequestedScreenState(), kScreenClosing);
    Click(*help, u"cancelButton");
    EXPECT_EQ(help->GetRequestedScreenState(), kScreenClosing);
}

TEST_F(MainMenuDialogTest, TheObjectiveClosesOnlyByCancelAndTheSceneGoesOn) {
    EnterScene();
    auto* objective = CreateScreen<ObjectiveDialog>(u"Game_ObjectiveDialog");
    AddButton(*objective, u"okButton");
    AddButton(*objective, u"cancelButton");
    Frame();
    // The ok button exists and takes the click, but the dialog must neither close nor send the
    // host anything.
    Click(*objective, u"okButton");
    EXPECT_NE(objective->GetRequestedScreenState(), kScreenClosing);
    EXPECT_EQ(host.Take(), "");
    Click(*objective, u"cancelButton");
    EXPECT_EQ(objective->GetRequestedScreenState(), kScreenClosing);
    EXPECT_EQ(host.Take(), "board resume\n");
}

} // namespace

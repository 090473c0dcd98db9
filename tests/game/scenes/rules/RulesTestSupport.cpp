/*
 * Prepares the ground for tests of the board's rules: a hall scene already in play, with sounds,
 * effects, screens, panel and console in place. The constructor fills the in-memory files, SetUp
 * adds definitions to the library and then starts the board, and TearDown takes it apart again.
 * The order counts, because the panel class, screen manager and console must be set before
 * StartBoard makes the board that uses them.
 */
#include "tests/game/scenes/rules/RulesTestSupport.h"

#include "engine/scene/definitions/Definition_Base.h"
#include "game/scenes/rules/BoardRulesAccess.h"
#include "game/shell/records/ProfileInfo.h"

namespace rulestest {

TOLV_IMPLEMENT_RINSTANCECLASS(RulesPanelStandIn, "RulesPanelStandIn", boardtest::PanelStandIn,
                              &CreateNew<RulesPanelStandIn>, nullptr, nullptr)

namespace {

// The closing tag follows %SOUNDS% directly because each generated line brings its own line break.
const char* kRulesSounds = R"(<Audio>
    <ClassDef name="Music"/>
    <ClassDef name="Effects"/>
    <Sound name="Main_Theme" source="Audio\long.wav" class="Music"/>
    <Sound name="album_music" source="Audio\long2.wav" class="Music"/>
%SOUNDS%</Audio>)";

// Used twice, for the sound list and for the files behind it, so a name added here gets both.
const char16_t* const kRulesSoundNames[] = {
    u"ui_27_level_finished", u"ui_29_adventure_puzzle_finished", u"ui_31_minigame_finished",
    u"ui_28_level_failed", u"mg_13_minigame_lost", u"ui_24_regular_SF_item_on_click_2", u"step_deck3",
    u"ui_52_hint_heart", u"ui_60_wrong_action_puzzles", u"random_click_penalty", u"ui_51_bowstring_hint",
    u"ui_22_bluebird_found", u"ui_23_new_charge_added_to_hint_counter", u"ui_53_items_in_row", u"buzz",
};

// SetUp turns each name into a movie definition; "btn" is the one Press makes its buttons from.
const char* kScreens[] = {"Game_YouLoseDialog",        "Game_ConfirmPanicDialog",     "Game_NoTimeForPanicDialog",
                          "Game_ConfirmPanicTimeFreeDialog", "Game_ConfirmSkipPuzzlePanicDialog",
                          "Game_ConfirmSkipMinigameDialog",  "Game_UseHintBalloon",       "Game_EnterSNFLevelBalloon",
                          "Game_SNFSingleBadClickBalloon",   "Game_BadClickingBalloon",   "Game_AboutBluebirdsBalloon",
                          "Game_HintEarnedBalloon",          "scene_complete_message",    "rewards_movie",
                          "btn",                             "hall_letter"};

std::string SoundList() {
    std::string lines;
    for (const char16_t* name : kRulesSoundNames) {
        const std::string n = WideToUtf8(name);
        lines += "    <Sound name=\"" + n + "\" source=\"Audio\\" + n + ".wav\" class=\"Effects\"/>\n";
    }
    std::string all = kRulesSounds;
    all.replace(all.find("%SOUNDS%"), 8, lines);
    return all;
}

} // namespace

RulesTest::RulesTest() {
    // Static, so the pointer from c_str() stays valid after the constructor returns, and the text
    // is built once for the whole run.
    static const std::string list = SoundList();
    sounds = list.c_str();
    static const std::vector<uint8_t> wav = audiotest::SineWav(10.0);
    for (const char16_t* name : kRulesSoundNames) m_files[u"Audio\\" + WString(name) + u".wav"] = wav;
    for (const char16_t* effect : {u"zpk6_add_time_3", u"zpk6_3_in_row_2", u"zpk6_hint_2", u"zpk6_objective",
                                   u"zpk6_blue_bird_find", u"zpk5_hint_ui", u"zpk6_find_item"})
        m_files[u"effects\\" + WString(effect) + u".xml"] = audiotest::Bytes("<E><ParticleEffect></ParticleEffect></E>");
}

void RulesTest::SetUp() {
    BoardTest::SetUp();
    std::string lib = "<lib>";
    for (const char* name : kScreens)
        lib += std::string("<Definition type=\"movie\" name=\"") + name + "\" length=\"3\" fps=\"60\"/>";
    lib += "</lib>";
    XmlNode file;
    ASSERT_TRUE(file.Parse(lib.c_str(), false));
    ASSERT_TRUE(library.LoadLibraryFile(file));
    // Must come before StartBoard, so that the board's panel is made as the class RulesPanel()
    // casts to.
    if (Definition_Base* d = library.Find(u"GamePanel", 0))
        d->GetNuggets().SetInstanceClass(RInstanceClass::Cast(RulesPanelStandIn::GetStaticClass()));

    // The screen manager takes the dialog layer the book already lives in.
    screens = std::make_unique<_ScreenMgr>(root.get());
    root->Update(0);
    if (!screens->GetDialogs().IsValid()) screens->OnLoad(root->GetChildByName(u"_dialogs"));
    ASSERT_TRUE(screens->GetDialogs().IsValid());
    console = std::make_unique<Console>(nullptr);
    SetBoardConsole(console.get());

    info->m_TutorialBalloonsEnable = true;
    hall->m_Status = kSceneInProgress;
    board = StartBoard(hall);
    ASSERT_NE(board, nullptr);
    Step(3);
    ASSERT_EQ(board->GetState(), kBoardPlaying);
}

// The game goes first, while the screens and console still exist, and the board's console pointer
// is cleared before the console is freed.
void RulesTest::TearDown() {
    game.reset();
    SetBoardConsole(nullptr);
    console.reset();
    screens.reset();
    BoardTest::TearDown();
}

// A failed assertion here leaves only this helper, so the calling test runs on.
void RulesTest::Press(Screen& screen, const char16_t* name) {
    Instance_Base* child = nullptr;
    screen.CreateChildInstance(u"btn", name, true, RInstanceClass::Cast(Button::GetStaticClass()), &child);
    auto* button = dynamic_cast<Button*>(child);
    ASSERT_NE(button, nullptr);
    board->OnButtonClick(button);
}

} // namespace rulestest

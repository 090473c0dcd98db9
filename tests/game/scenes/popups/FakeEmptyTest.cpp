// The empty popup panel of a scene popup: it sits below the popup's art,
// takes the mouse, and is saved with its popup as that popup's one panel.
#include "tests/game/scenes/letters/LettersTestSupport.h"

#include "engine/scene/definitions/Definition_Base.h"
#include "game/scenes/popups/FakeEmpty.h"
#include "game/scenes/popups/ScenePopup.h"

#include <algorithm>
#include <vector>

using namespace letterstest;

namespace {

// One cover for each case, since the test looks a panel up on the board by its cover's name;
// desk_art serves all three popups.
constexpr const char* kDeskLibrary = R"(<lib>
    <Definition type="movie" name="desk_art" length="2" fps="60"/>
    <Definition type="movie" name="desk_cover_0" length="1" fps="60"/>
    <Definition type="movie" name="desk_cover_1" length="1" fps="60"/>
    <Definition type="movie" name="desk_cover_2" length="1" fps="60"/>
</lib>)";

class FakeEmptyTest : public LettersTest {
protected:
    FakeEmptyTest() : LettersTest({}, true) {}
};

TEST_F(FakeEmptyTest, ThePanelSitsBelowThePopupTakesTheMouseAndIsSavedWithIt) {
    struct Case {
        const char* flags;
        std::vector<const char16_t*> saved;
    };
    // Each case pairs the flags in the puzzle text with the attributes expected in the saved
    // element. A flag that is not set must be missing there, not written as false.
    const Case cases[] = {
        {"", {}},
        {R"(move_to_front="true")", {u"move_to_front"}},
        {R"(is_hidden="true" change_ispy_panel_list_active="true")", {u"is_hidden", u"change_ispy_panel_list_active"}},
    };
    AddDefinitions(kDeskLibrary);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Each case has a popup and a panel of its own.
        const WString id = FormatW(u"desk_%d_spopup", n), coverName = FormatW(u"desk_cover_%d", n++);
        Definition_Base* cover = library.Find(coverName, 0);
        ASSERT_NE(cover, nullptr);
        // Set before the puzzle is loaded, because the popup makes its panel from this definition
        // and the class decides that it becomes a FakeEmpty.
        cover->GetNuggets().SetInstanceClass(RInstanceClass::Cast(FakeEmpty::GetStaticClass()));
        // The popup is put on the board under the very id that the puzzle text names, ahead of
        // loading that text.
        ASSERT_NE(Make<ScenePopup>(*board, u"desk_art", id.c_str()), nullptr);
        const std::string text = "<PUZZLE name=\"desk\"><SCENE_POPUP id=\"" + WideToUtf8(id) +
                                 "\"><FRAME number=\"1\"/><POPUP_PANEL name=\"" + WideToUtf8(coverName) + "\" " +
                                 c.flags + "/></SCENE_POPUP></PUZZLE>";
        Puzzle* puzzle = LoadPuzzle(text.c_str());
        ASSERT_NE(puzzle, nullptr);
        Step();
        // The panel is looked for on the board itself and not inside the popup. The cast also
        // fails if the definition gave some other class.
        auto* panel = dynamic_cast<FakeEmpty*>(board->GetChildByName(coverName).GetMovie<Instance_Base>());
        ASSERT_NE(panel, nullptr) << "the popup made its panel from the definition";
        EXPECT_FLOAT_EQ(panel->GetLocalX(), FakeEmpty::kPlaceX);
        EXPECT_FLOAT_EQ(panel->GetLocalY(), FakeEmpty::kPlaceY);
        EXPECT_TRUE(panel->IsEatingMouse(panel->GetMovieHandle()));

        XmlNode saved(u"SCENE");
        ASSERT_TRUE(puzzle->WriteXML(&saved));
        const XmlNode* element = saved.FindChild(u"PUZZLE");
        ASSERT_NE(element, nullptr);
        const XmlNode* popup = nullptr;
        // Picks this case's popup out of the puzzle's children by its id. A child without an id is
        // passed over, as the attribute pointer is tested before it is read.
        for (const XmlNode* child : element->GetChildren())
            if (const WString* saveId = child->FindAttribute(u"id"); saveId && *saveId == id) popup = child;
        ASSERT_NE(popup, nullptr);
        std::vector<XmlNode*> panels;
        popup->FindChildren(u"POPUP_PANEL", panels);
        ASSERT_EQ(panels.size(), 1u) << "one panel element, as it is read back";
        EXPECT_EQ(*panels[0]->FindAttribute(u"name"), coverName);
        // All three flags are tested in each case, so one that is saved without having been set
        // fails as well as one that gets lost.
        for (const char16_t* flag : {u"is_hidden", u"change_ispy_panel_list_active", u"move_to_front"}) {
            const bool set = std::find(c.saved.begin(), c.saved.end(), WString(flag)) != c.saved.end();
            const WString* value = panels[0]->FindAttribute(flag);
            EXPECT_EQ(value != nullptr, set) << WideToUtf8(flag);
            if (value) {
                EXPECT_EQ(*value, u"true");
            }
        }
        EXPECT_TRUE(panels[0]->GetChildren().empty()) << "the panel keeps no values of its own";
    }
}

} // namespace

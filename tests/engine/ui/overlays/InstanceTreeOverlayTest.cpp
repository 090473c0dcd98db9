// The "Instance Tree" overlay: paging of the child list, the property and
// step buttons, and tweak mode with its "tweaks.xml" record.
#include "engine/ui/overlays/ConsoleOverlayInstanceTree.h"

#include "engine/core/console/Console.h"
#include "engine/core/files/StorageRoot.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/store/XmlFileStore.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/scene/definitions/Definition_Image.h"
#include "engine/scene/instances/Instance_Image.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/input/UserInterface.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using namespace TolvEngine;
using Overlay = CConsoleOverlayInstanceTree;

class InstanceTreeOverlayTest : public ::testing::Test {
protected:
    // The canvas factory is set before Init, so movies made from then on get the recording canvas.
    // The target's definition name and its position of (100, 50) are the values that the saved
    // tweaks are later compared with. The overlay starts without a current instance.
    InstanceTreeOverlayTest() {
        EXPECT_TRUE(lua.Init());
        ui.GetRegistry().SetCanvasFactory([] { return std::make_unique<uitest::RegionCanvas>(); });
        ui.Init();
        root = ui.GetRoot();
        panelMovie = root->CreateEmptyInstance(u"overlay").GetMovie<Instance_Movie>();
        target = root->CreateEmptyInstance(u"target").GetMovie<Instance_Movie>();
        target->SetDefinitionName(u"target_def");
        target->SetPosition(100, 50);
        overlay.SetStorage(&storage);
    }

    // The canvas is fetched after drawing, since GetCanvas is called with false here and the
    // overlay has to have drawn first. The next drawing replaces what the returned canvas holds,
    // so read it before calling Draw again.
    uitest::RegionCanvas& Draw() {
        overlay.Draw(ui, panelMovie->GetMovieHandle(), 0, 0, 1024, 768);
        return *static_cast<uitest::RegionCanvas*>(panelMovie->GetCanvas(false));
    }
    // Gives null when nothing was saved. The caller owns the loaded tree, and child nodes taken
    // from it are valid only as long as it lives.
    std::unique_ptr<XmlNode> SavedTweaks() {
        return std::unique_ptr<XmlNode>(XmlFileStore::LoadFromFile(&storage, u"tweaks.xml", false));
    }
    // Presses a button by its id, past the pointer and the regions, so it works without a Draw
    // before it.
    void Button(int32_t id) { overlay.Click(ui, Overlay::kGroupButton, id); }
    // Insists that the key is taken, so it fits only keys that tweak mode handles, and only while
    // that mode is on.
    void Key(uint32_t key, bool shift = false, bool control = false) { EXPECT_TRUE(overlay.OnKey(key, shift, control)); }

    // Members are built in this order: the directory first, then the variable that names it, then
    // the storage, which so finds the temporary home already set.
    tolvtest::TempDir home;
    tolvtest::ScopedEnv homeEnv{"TOLV_HOME", home.Path().c_str()};
    StorageRoot storage{u"Overlay Test"};
    LuaMgr2 lua;
    UserInterface ui{nullptr, nullptr};
    Instance_Movie* root = nullptr;
    Instance_Movie* panelMovie = nullptr;
    Instance_Movie* target = nullptr;
    Overlay overlay;
};

TEST_F(InstanceTreeOverlayTest, ThirtyChildrenMakeTwoPagesOfTwentyThreeAndSeven) {
    Instance_Movie* parent = root->CreateEmptyInstance(u"parent").GetMovie<Instance_Movie>();
    for (int i = 0; i < 30; ++i) parent->CreateEmptyInstance(FormatW(u"c%d", i));
    overlay.SetCurrent(parent->GetMovieHandle());
    uitest::RegionCanvas* canvas = &Draw();
    // A page holds 23 lines, so c0 to c22 are here and c23 to c29, seven of them, on the next.
    EXPECT_EQ(canvas->CountGroup(Overlay::kGroupChild), 23);
    EXPECT_EQ(canvas->CountGroup(Overlay::kGroupMoveUp), 22) << "the first child has no move-up arrow";
    EXPECT_EQ(canvas->Count(Overlay::kGroupButton, Overlay::kNextPage), 1);
    EXPECT_EQ(canvas->Count(Overlay::kGroupButton, Overlay::kPreviousPage), 0);
    EXPECT_EQ(canvas->Count(Overlay::kGroupButton, Overlay::kUp), 1);

    Button(Overlay::kNextPage);
    canvas = &Draw();
    EXPECT_EQ(canvas->CountGroup(Overlay::kGroupChild), 7);
    EXPECT_EQ(canvas->CountGroup(Overlay::kGroupMoveDown), 6) << "the last child has no move-down arrow";
    EXPECT_EQ(canvas->Count(Overlay::kGroupButton, Overlay::kNextPage), 0);
    EXPECT_EQ(canvas->Count(Overlay::kGroupButton, Overlay::kPreviousPage), 1);

    // A child line makes that child current, page 0.
    overlay.Click(ui, Overlay::kGroupChild, 25);
    // The id is the place in the whole child list, not the line on the page: 25 is the third line
    // of the second page.
    EXPECT_EQ(overlay.GetCurrent().GetMovie<Instance_Movie>()->GetName(), u"c25");
    EXPECT_EQ(overlay.GetPage(), 0);
    Button(Overlay::kUp);
    EXPECT_EQ(overlay.GetCurrent().GetMovie<Instance_Movie>(), parent);
}

TEST_F(InstanceTreeOverlayTest, AnInvalidCurrentInstanceBecomesTheRootWhichCannotBeTweaked) {
    overlay.SetTweaking(true);
    EXPECT_FALSE(overlay.IsTweaking()) << "nothing current yet";
    // Drawing is what puts the root in place of the invalid handle, so tweaking can be switched on
    // afterwards. The next drawing then ends it, because the root is current.
    Draw();
    EXPECT_EQ(overlay.GetCurrent(), ui.GetRootHandle());
    EXPECT_EQ(Draw().Count(Overlay::kGroupButton, Overlay::kUp), 0);
    overlay.SetTweaking(true);
    EXPECT_TRUE(overlay.IsTweaking());
    Draw();
    EXPECT_FALSE(overlay.IsTweaking());
    // No file exists at all, whereas ending through the button writes one even when nothing was
    // changed.
    EXPECT_EQ(SavedTweaks(), nullptr) << "ended silently, nothing recorded";
}

TEST_F(InstanceTreeOverlayTest, ButtonsSwitchPropertiesAndCycleTheSteps) {
    overlay.SetCurrent(target->GetMovieHandle());
    Button(Overlay::kVisible);
    EXPECT_FALSE(target->IsVisible());
    Button(Overlay::kInput);
    EXPECT_FALSE(target->IsInputEnabled());
    // The blend mode sits in the low bits and 5 is its last value, so the next press gives 0. The
    // bit 0x80000 is there to show that the rest of the word survives.
    target->SetMaterial(5 | 0x80000);
    Button(Overlay::kBlendMode);
    EXPECT_EQ(target->GetMaterial(), 0u | 0x80000) << "the mode wraps, upper bits stay";
    // The mask goes from none to 0x10000, then to 0x40000, and back to none, so the two bits are
    // not set together. Mask clear is a bit of its own, 0x20000.
    Button(Overlay::kMask);
    EXPECT_EQ(target->GetMaterial() & 0x50000, 0x10000u);
    Button(Overlay::kMask);
    EXPECT_EQ(target->GetMaterial() & 0x50000, 0x40000u);
    Button(Overlay::kMask);
    EXPECT_EQ(target->GetMaterial() & 0x50000, 0u);
    Button(Overlay::kMaskClear);
    EXPECT_EQ(target->GetMaterial() & 0x20000, 0x20000u);
    Button(Overlay::kDimBackground);
    EXPECT_FALSE(overlay.IsDimBackground());

    // Both steps start at 1, so the first press gives the largest, 10. The next wraps to 0.001,
    // and from there each press is ten times the last.
    const float scaleCycle[] = {10, 0.001f, 0.01f, 0.1f, 1};
    for (float step : scaleCycle) {
        Button(Overlay::kScaleStep);
        Button(Overlay::kRotationStep);
        EXPECT_EQ(overlay.GetScaleStep(), step);
        EXPECT_EQ(overlay.GetRotationStep(), step);
    }
    // Moving has three steps only and none finer than 0.1.
    const float moveCycle[] = {10, 0.1f, 1};
    for (float step : moveCycle) {
        Button(Overlay::kMoveStep);
        EXPECT_EQ(overlay.GetMoveStep(), step);
    }
    // Resizing knows just 10 and 1, as box sizes are whole numbers.
    Button(Overlay::kResizeStep);
    EXPECT_EQ(overlay.GetResizeStep(), 10);
    Button(Overlay::kResizeStep);
    EXPECT_EQ(overlay.GetResizeStep(), 1);

    // Snapping rounds down and not toward zero: 3.7 becomes 3, but -2.2 becomes -3, where cutting
    // off the fraction would give -2.
    target->SetPosition(3.7f, -2.2f);
    Button(Overlay::kSnap);
    EXPECT_EQ(target->GetLocalX(), 3.0f);
    EXPECT_EQ(target->GetLocalY(), -3.0f);
}

TEST_F(InstanceTreeOverlayTest, MoveArrowsReorderTheDrawListAndNextBookmarkWraps) {
    Instance_Movie* second = root->CreateEmptyInstance(u"second").GetMovie<Instance_Movie>();
    overlay.SetCurrent(ui.GetRootHandle());
    // Draw order: overlay, target, second.
    overlay.Click(ui, Overlay::kGroupMoveUp, 2);
    // Moving entry 2 up gives overlay, second, target. Moving entry 0 down then gives second,
    // overlay, target. The front of the list is drawn first, so it lies behind the others.
    EXPECT_TRUE(second->IsBehind(target->GetHandle()));
    overlay.Click(ui, Overlay::kGroupMoveDown, 0);
    EXPECT_EQ(root->DrawList().front(), second);

    // Init has already bookmarked the root, so there are now two entries. The button goes from the
    // root to the target and then wraps around.
    ui.SetHandleListed(target->GetMovieHandle(), true);
    Button(Overlay::kNextBookmark);
    EXPECT_EQ(overlay.GetCurrent(), target->GetMovieHandle());
    Button(Overlay::kNextBookmark);
    EXPECT_EQ(overlay.GetCurrent(), ui.GetRootHandle());
}

TEST_F(InstanceTreeOverlayTest, OnlyLeftPressesAreTakenAndEveryOneOfThem) {
    // Presses are looked up among the regions of the last drawing, so there has to be one first.
    Draw();
    EXPECT_FALSE(overlay.OnMouse(ui, panelMovie->GetMovieHandle(), 1, 0, 0));
    ui.OnMouseMove(1000, 760); // no region there
    EXPECT_TRUE(overlay.OnMouse(ui, panelMovie->GetMovieHandle(), 0, 0, 0));
    // The press that hit no region was taken but switched nothing.
    EXPECT_TRUE(overlay.IsDimBackground());
    ui.OnMouseMove(500, 20); // the dim button
    EXPECT_TRUE(overlay.OnMouse(ui, panelMovie->GetMovieHandle(), 0, 0, 0));
    EXPECT_FALSE(overlay.IsDimBackground());
}

TEST_F(InstanceTreeOverlayTest, TweakingWithoutAChangeRecordsNothingButRewritesTheFile) {
    overlay.SetCurrent(target->GetMovieHandle());
    EXPECT_FALSE(overlay.OnKey(39, false, false)) << "keys only while tweaking";
    Button(Overlay::kTweak);
    EXPECT_TRUE(overlay.IsTweaking());
    // A key without a meaning in tweak mode is left for others, even while the mode is on.
    EXPECT_FALSE(overlay.OnKey(65, false, false));
    EXPECT_FALSE(overlay.OnKey(38, false, true)) << "Ctrl with up or down is no rotation";
    Button(Overlay::kTweak);
    std::unique_ptr<XmlNode> saved = SavedTweaks();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetName(), u"root");
    // The file is written with a bare root element: an unchanged instance adds no tweak to it.
    EXPECT_TRUE(saved->GetChildren().empty());
}

TEST_F(InstanceTreeOverlayTest, TweaksAccumulateWithTheChangedPartsOnly) {
    overlay.SetCurrent(target->GetMovieHandle());
    Button(Overlay::kMoveStep); // 10
    Button(Overlay::kTweak);
    // Two presses of the right arrow at a step of 10 take x from 100 to 120. The unchanged y of 50
    // is recorded too, because a changed part is written whole.
    Key(39);
    Key(39);
    // With shift the arrows change the scale, here by the starting step of 1, so y goes from 1 to
    // 2.
    Key(40, true); // scale y + 1
    Button(Overlay::kTweak);

    Button(Overlay::kRotationStep); // 10 degrees
    Button(Overlay::kTweak);
    // Nine turns of 10 degrees make 90 degrees, about 1.5708 radians.
    for (int i = 0; i < 9; ++i) Key(39, false, true);
    Key(37, true, true); // taken, nothing changes for a movie
    Button(Overlay::kTweak);

    std::unique_ptr<XmlNode> saved = SavedTweaks();
    ASSERT_NE(saved, nullptr);
    // The second round of tweaking adds an element after the first and does not replace it.
    ASSERT_EQ(saved->GetChildren().size(), 2u);
    const XmlNode* moved = saved->GetChildren()[0];
    EXPECT_EQ(moved->GetName(), u"tweak");
    EXPECT_EQ(moved->GetAttributeOr(u"instance", u""), u"root.target");
    EXPECT_EQ(moved->GetAttributeOr(u"sourcedefinition", u""), u"target_def");
    EXPECT_EQ(moved->FindChild(u"position/from")->GetAttributeOr(u"x", u""), u"100.000000");
    EXPECT_EQ(moved->FindChild(u"position/to")->GetAttributeOr(u"x", u""), u"120.000000");
    EXPECT_EQ(moved->FindChild(u"position/to")->GetAttributeOr(u"y", u""), u"50.000000");
    EXPECT_EQ(moved->FindChild(u"scale/to")->GetAttributeOr(u"y", u""), u"2.000000");
    // A part that did not change has no element at all, which is how a reader of the record tells
    // what was tweaked.
    EXPECT_EQ(moved->FindChild(u"rotation"), nullptr);

    const XmlNode* turned = saved->GetChildren()[1];
    EXPECT_EQ(turned->FindChild(u"position"), nullptr);
    EXPECT_EQ(turned->FindChild(u"size"), nullptr);
    const XmlNode* to = turned->FindChild(u"rotation/to");
    ASSERT_NE(to, nullptr);
    // The angle is the sum of nine steps, so it is compared with a tolerance, while the untouched
    // starting angle can be compared as text.
    EXPECT_NEAR(turned->FindChild(u"rotation/to")->GetAttributeDouble(u"cwdegrees", 0), 90.0, 1e-3);
    EXPECT_NEAR(to->GetAttributeDouble(u"cwradians", 0), 1.5708, 1e-4);
    EXPECT_EQ(turned->FindChild(u"rotation/from")->GetAttributeOr(u"cwdegrees", u""), u"0.000000");
}

TEST_F(InstanceTreeOverlayTest, TextInstancesShowTheirTextAndTweakTheirLayoutSize) {
    Instance_Base* child = nullptr;
    target->CreateChildInstance(u"", u"label", false, RInstanceClass::Cast(Instance_Text::GetStaticClass()), &child);
    auto* label = dynamic_cast<Instance_Text*>(child);
    ASSERT_NE(label, nullptr);
    label->SetText(u"Hello");
    label->SetWidth(100);
    label->SetHeight(20);
    overlay.SetCurrent(target->GetMovieHandle());
    const std::vector<WString>& lines = Draw().texts;
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"Instance_Text: label = \"Hello\""), lines.end());

    // A label is no movie, so its plain handle is used here.
    overlay.SetCurrent(label->GetHandle());
    EXPECT_NE(Draw().texts.size(), 0u);
    Button(Overlay::kTweak);
    // With shift and control, 39 and 37 change the width and 40 and 38 the height, each by the
    // step of 1. The six keys lead back to 100 by 20 and out again to 101 by 21. The record holds
    // only where the tweaking began and where it ended.
    struct Step {
        uint32_t key;
        uint32_t width, height;
    } steps[] = {{39, 101, 20}, {40, 101, 21}, {37, 100, 21}, {38, 100, 20}, {39, 101, 20}, {40, 101, 21}};
    for (const Step& step : steps) {
        Key(step.key, true, true);
        EXPECT_EQ(label->GetBoxWidth(), step.width) << step.key;
        EXPECT_EQ(label->GetBoxHeight(), step.height) << step.key;
    }
    Button(Overlay::kTweak);
    std::unique_ptr<XmlNode> saved = SavedTweaks();
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetChildren().size(), 1u);
    const XmlNode* size = saved->GetChildren()[0]->FindChild(u"size");
    ASSERT_NE(size, nullptr);
    // Sizes are written as whole numbers, without the six decimals that positions have.
    EXPECT_EQ(size->FindChild(u"from")->GetAttributeOr(u"cx", u""), u"100");
    EXPECT_EQ(size->FindChild(u"from")->GetAttributeOr(u"cy", u""), u"20");
    EXPECT_EQ(size->FindChild(u"to")->GetAttributeOr(u"cx", u""), u"101");
    EXPECT_EQ(size->FindChild(u"to")->GetAttributeOr(u"cy", u""), u"21");
    EXPECT_EQ(saved->GetChildren()[0]->FindChild(u"position"), nullptr);
}

TEST_F(InstanceTreeOverlayTest, TheImagePanelShowsTheOneImageOfTheSubtreeFitted) {
    // Gives null if the created child is not an image, which the callers check. The picture id 42
    // is only a mark to look for among the drawn textures.
    const auto addImage = [](Instance_Movie& parent, const char16_t* name, float w, float h) {
        Instance_Base* child = nullptr;
        parent.CreateChildInstance(u"", name, false, RInstanceClass::Cast(Instance_Image::GetStaticClass()), &child);
        auto* image = dynamic_cast<Instance_Image*>(child);
        ImagePlacement p;
        p.width = w;
        p.height = h;
        p.right = p.bottom = 1;
        if (image) image->SetPicture(42, p);
        return image;
    };
    // The image is put two levels below the current instance, so finding it takes a search of the
    // whole subtree and not just of the children.
    Instance_Movie* holder = target->CreateEmptyInstance(u"holder").GetMovie<Instance_Movie>();
    ASSERT_NE(addImage(*holder, u"wide", 480, 120), nullptr);
    overlay.SetCurrent(target->GetMovieHandle());
    const std::vector<uitest::RegionCanvas::Region>& drawn = Draw().textures;
    ASSERT_EQ(drawn.size(), 1u) << "found below the child";
    EXPECT_EQ(drawn[0].v[0], 42);
    // 240 wide inside the 5-unit margin of the 250 by 250 body: half size, centred.
    EXPECT_FLOAT_EQ(drawn[0].l, 530);
    // The width is 770 - 530 = 240, half of 480, so the height of 120 becomes 60. Centred on 245,
    // the picture reaches from 215 to 275.
    EXPECT_FLOAT_EQ(drawn[0].r, 770);
    EXPECT_FLOAT_EQ(drawn[0].b - drawn[0].t, 60);
    EXPECT_FLOAT_EQ((drawn[0].t + drawn[0].b) / 2, 245);

    ASSERT_NE(addImage(*target, u"second", 10, 10), nullptr);
    EXPECT_TRUE(Draw().textures.empty()) << "two images: none is shown";
}

TEST_F(InstanceTreeOverlayTest, TheLogOverlayDrawsTheNewestTwentyFiveLinesNewestFirst) {
    Console& console = *ui.GetConsole();
    // The doubled percent sign leaves a plain %s in the printed line. If the console or the
    // overlay took that line as a format again, the text would not come out as it went in.
    for (int i = 0; i < 30; ++i) console.Print(FormatW(u"line %d %%s", i));
    IConsoleOverlay& log = *console.GetOverlays().at(0).overlay;
    EXPECT_EQ(log.GetName(), u"Log");
    log.Draw(ui, panelMovie->GetMovieHandle(), 0, 0, 1024, 768);
    const auto& canvas = *static_cast<uitest::RegionCanvas*>(panelMovie->GetCanvas(false));
    ASSERT_EQ(canvas.texts.size(), 25u);
    EXPECT_EQ(canvas.texts.front(), u"line 29 %s") << "drawn literally, the newest at the bottom";
    EXPECT_EQ(canvas.texts.back(), u"line 5 %s");
    // The log declines presses, so they can go on to the instances below it.
    EXPECT_FALSE(log.OnMouse(ui, panelMovie->GetMovieHandle(), 0, 0, 0));
}

} // namespace

/*
 * Each test builds a bare ScenePopup, reads a hand-made SCENE_POPUP node into it and checks the
 * flags or position that result. Init comes before ReadXML, and a node can be read again into the
 * same popup after its attributes change.
 */
#include "game/scenes/popups/ScenePopup.h"

#include "engine/core/xml/XmlNode.h"

#include <gtest/gtest.h>

using namespace TolvEngine;

namespace {

struct MouseCase {
    const char16_t* value;  // nullptr: attribute absent
    bool eats;
};

TEST(ScenePopupTest, MouseEatingOnlyWhenTrue) {
    const MouseCase cases[] = {{nullptr, false}, {u"true", true}, {u"false", false}, {u"yes", false}};
    for (const MouseCase& c : cases) {
        ScenePopup popup;
        popup.Init(u"a_spopup");
        EXPECT_FALSE(popup.IsMouseEating());
        XmlNode node(u"SCENE_POPUP");
        node.SetAttribute(u"id", u"a_spopup");
        // The null case leaves the attribute out and so checks the default. The word yes does not
        // count as true.
        if (c.value) node.SetAttribute(u"is_mouse_eating", c.value);
        popup.ReadXML(node);
        EXPECT_EQ(popup.IsEatingMouse(InstanceHandle()), c.eats);
        EXPECT_EQ(popup.GetPopupType(), kPopupScene);
    }
}

TEST(ScenePopupTest, HiddenPopupCountsAsDisabledAndStaysHidden) {
    ScenePopup popup;
    popup.Init(u"a_spopup");
    XmlNode node(u"SCENE_POPUP");
    node.SetAttribute(u"is_visible", u"false");
    popup.ReadXML(node);
    EXPECT_TRUE(popup.IsDisabled());
    popup.SetPosition(5, 6);
    popup.Activate();
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_FALSE(popup.IsVisible());
}

TEST(ScenePopupTest, KeepsPositionUnlessBothOffsetsSet) {
    ScenePopup popup;
    popup.Init(u"a_spopup");
    XmlNode node(u"SCENE_POPUP");
    // With dx alone, the 5 from SetPosition survives. Once dy joins it, the next read and
    // placement move the popup to (40, 50).
    node.SetAttribute(u"dx", u"40");
    popup.ReadXML(node);
    popup.SetPosition(5, 6);
    popup.PlaceOnScreen();
    EXPECT_EQ(popup.GetLocalX(), 5);
    node.SetAttribute(u"dy", u"50");
    popup.ReadXML(node);
    popup.PlaceOnScreen();
    EXPECT_EQ(popup.GetLocalX(), 40);
    EXPECT_EQ(popup.GetLocalY(), 50);
}

}  // namespace

/*
 * Supplies what a panel test needs to run without a real board: texts of predictable size,
 * definitions that fill in row templates, and lookups answered from maps. The PanelsTest
 * constructor ties these together by installing the definitions and the host and giving the host
 * its scene and board; the destructor takes the host away again. Texts from AddText() and from the
 * definitions come from one helper, so they all measure alike.
 */
#include "tests/game/scenes/panels/PanelsTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ScenePuzzle.h"
#include "tests/game/shell/records/RecordsTestSupport.h"

// The widget tests' scene tree, built into this test program too.
#include "tests/engine/ui/widgets/WidgetTestSupport.cpp"

namespace panelstest {

TOLV_IMPLEMENT_RINSTANCECLASS(MeasuredText, "MeasuredText", Instance_Text, &CreateNew<MeasuredText>, nullptr, nullptr)

int32_t MeasuredText::CharWidth() const {
    // Just "text" followed by one digit from 1 to 9 counts as a reduced font: text1 gives 8 units
    // a character, text2 gives 6 and text3 gives 4. Plain "text" keeps the full 10.
    const WString& name = GetName();
    if (name.size() == 5 && name.compare(0, 4, u"text") == 0 && name[4] >= u'1' && name[4] <= u'9')
        return 10 - 2 * (name[4] - u'0');
    return 10;
}

namespace {
// Names the class outright, so the child is a MeasuredText whatever the definitions hold. The
// result is null if no text was made.
Instance_Text* Text(Instance_Movie& parent, const char16_t* name, uint32_t width) {
    Instance_Base* child = nullptr;
    parent.CreateChildInstance(WString(), name, true, RInstanceClass::Cast(MeasuredText::GetStaticClass()), &child);
    auto* text = dynamic_cast<Instance_Text*>(child);
    if (text) {
        text->SetWidth(width);
        text->SetHeight(16);
    }
    return text;
}

bool IsRowTemplate(const WString& definition) {
    // The prefix is exactly 20 characters long, so the _img_text and _img_counter_text templates
    // match too, while a shorter name compares unequal.
    return definition.compare(0, 20, u"FindListItemNoStripe") == 0;
}
} // namespace

Instance_Base* PanelDefinitions::CreateInstance(const WString& definition, const WString& name, RInstanceClass* c) {
    Instance_Base* instance = TestDefinitions::CreateInstance(definition, name, c);
    auto* movie = dynamic_cast<Instance_Movie*>(instance);
    if (!movie) return instance;
    if (IsRowTemplate(definition)) {
        Text(*movie, u"text", textWidth);
        for (const char16_t* reduced : {u"text1", u"text2", u"text3"}) Text(*movie, reduced, textWidth);
        auto* popup = movie->CreateEmptyInstance(u"popup").GetMovie<Instance_Movie>();
        Text(*popup, u"text", 300);
        movie->CreateInstance(u"picture", u"image");
        Text(*movie, u"counter", 20);
    }
    return instance;
}

bool FakeHost::FindItem(Board*, const WString& id, bool& inPopup, WString& name) {
    auto it = items.find(id);
    // On a miss the output arguments keep what the caller put in them.
    if (it == items.end()) return false;
    inPopup = it->second.first;
    name = it->second.second;
    return true;
}

bool FakeHost::FindZoneGroup(Board*, const WString& zone, WString& group) {
    auto it = zoneGroups.find(zone);
    if (it == zoneGroups.end()) return false;
    group = it->second;
    return true;
}

PanelsTest::PanelsTest() {
    // The board is a stand-in, so the scene gets the inert puzzle, never the real one.
    SetScenePuzzleFactory(nullptr);
    registry->SetDefinitions(&panelDefinitions);
    SetPanelHost(&host);
    host.scene = &scene;
    host.current = board;
    timelines.Add(u"FindListItemNoStripe", 2);
    timelines.Add(u"FindListItemNoStripe_img_counter_text", 2);
    timelines.Add(u"FindListItemNoStripe_img_text", 2);
    timelines.Add(u"messages", 3);
    timelines.Add(u"count", 10);
    timelines.Add(u"icon", 2);
    timelines.Add(u"bluebirdCounter", 5);
    MovieTimeline& picture = timelines.timelines[u"picture"];
    picture.length = 4;
    SetMaxFontReduce("2");
}

// The host is a member of this fixture, so the registered pointer must be cleared before the
// member goes away.
PanelsTest::~PanelsTest() { SetPanelHost(nullptr); }

void PanelsTest::SetMaxFontReduce(const char* value) {
    if (!value) {
        host.config.reset();
        return;
    }
    host.config = recordstest::ParseXml(
        (std::string("<Config><max_font_reduce value=\"") + value + "\"/></Config>").c_str());
}

Instance_Text* PanelsTest::AddText(Instance_Movie& parent, const char16_t* name, uint32_t width) {
    return Text(parent, name, width);
}

FindListEntry* PanelsTest::AddEntry(const char16_t* id, const char16_t* name, const char16_t* plural,
                                    const char16_t* group) {
    // The scene's list owns the entry. The returned pointer stays good while the list grows,
    // because the list holds pointers and not the entries themselves.
    scene.m_FindList.push_back(std::make_unique<FindListEntry>(name, plural, id, group, false));
    return scene.m_FindList.back().get();
}

void PanelsTest::Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
}

void PanelsTest::Frame() {
    AdvanceTime(50);
    Step();
}

} // namespace panelstest

/*
 * Feeds small XML snippets to the movie reader and checks the per-frame keys, labels, events and
 * text fields that come out, then builds instances from what was read. The plain tests go through
 * ReadMovie and need neither scene nor library. The fixture tests add a scene, and two of them
 * hand a DefinitionLibrary to the registry, because a record names its definition and the name is
 * looked up when the child is built. Image, text and nugget hooks are process-wide, so a test
 * saves them before it installs its own and puts them back at the end.
 */
#include "engine/scene/definitions/Definition_Movie.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/definitions/Definition_Image.h"
#include "tests/engine/scene/definitions/ScopedPlugIns.h"
#include "tests/engine/scene/instances/InstanceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>

using namespace TolvEngine;

namespace {

// The start tag is left open, so a test can append more attributes or go straight on with
// "><Frame/></Instance>". Create 0 and death 3 give a record of three keys, numbered 0 to 2.
const char* kRecordHead =
    R"(<Instance type="library" instancename="c" definition="pic" depth="2" create="0" death="3" regx="1.5" regy="2")";

// A null result means that Read refused the definition. A snippet that is not even XML fails the
// parse expectation instead, so a typing mistake in a test is not taken for a rejection.
std::unique_ptr<Definition_Movie> ReadMovie(const std::string& body, const char* attributes = R"(length="3" fps="30")") {
    XmlNode node;
    const std::string text = std::string("<Definition ") + attributes + ">" + body + "</Definition>";
    EXPECT_TRUE(node.Parse(text.c_str(), false)) << text;
    auto movie = std::make_unique<Definition_Movie>();
    if (!movie->Read(node)) return nullptr;
    return movie;
}

} // namespace

TEST(DefinitionMovieTest, FramesCoverTheirLengthAndTheLastOneTheRest) {
    // In the first record, length 1 makes the first Frame cover key 0, and the second Frame, which
    // has no length, fills keys 1 and 2. The second record spells its type "Library", so the type
    // is matched without regard to case.
    auto movie = ReadMovie(std::string(kRecordHead) +
                           R"(><Frame length="1" alpha="50" color="0x00FF00"/><Frame alpha="100" color="010" isTween="1"/></Instance>)" +
                           R"(<Instance type="Library" instancename="d" definition="pic" depth="1" create="0" death="3" regx="0" regy="0">)" +
                           R"(<Frame length="0" alpha="20"/><Frame alpha="90"/></Instance>)");
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->GetRecords().size(), 2u);
    const MovieChildRecord& r = *movie->GetRecords()[0];
    EXPECT_EQ(r.depth, 2u);
    EXPECT_EQ(r.deathFrame, 3u);
    EXPECT_EQ(r.regX, 1.5f);
    // Alpha is written in percent: 50 becomes 0.5.
    EXPECT_FLOAT_EQ(r.keys[0].opacity, 0.5f);
    EXPECT_EQ(r.keys[0].color, 0x00FF00u);
    // The leading zero makes "010" octal, hence 8, just as "0x" marks the hexadecimal colour of
    // key 0.
    EXPECT_EQ(r.keys[1].color, 8u);
    EXPECT_EQ(r.keys[2].tween, 1);
    const MovieChildRecord& d = *movie->GetRecords()[1];
    EXPECT_EQ(d.index, 1);
    // The first Frame of this record keeps all three keys, so the alpha of 90 in the second one is
    // not reached.
    EXPECT_FLOAT_EQ(d.keys[2].opacity, 0.2f) << "a length of 0 never runs out";

    // Without an alpha attribute the opacity is 0, not 1, so such a record is invisible. A missing
    // colour reads as all bits set.
    auto noAlpha = ReadMovie(std::string(kRecordHead) + "><Frame/></Instance>");
    ASSERT_NE(noAlpha, nullptr);
    EXPECT_EQ(noAlpha->GetRecords()[0]->keys[2].opacity, 0.0f);
    EXPECT_EQ(noAlpha->GetRecords()[0]->keys[2].color, 0xFFFFFFFFu);
}

TEST(DefinitionMovieTest, TransformsDecomposeIntoPositionScaleAndRotation) {
    // The last two of the six numbers are the position, and text records get 2 taken off both: 10
    // 20 becomes 8 18. A negative angle is moved up by a full turn, so a quarter turn back reads
    // as about 4.712. A mirrored X axis gives scaleX -1 with rotation 0, not a half turn. A Y
    // scale of 0.995 beside an X scale of exactly 1 snaps to 1, but 0.995 on both axes is kept.
    struct Case {
        const char16_t* transform;
        bool text;
        float x, y, scaleX, scaleY, rotation;
    } cases[] = {
        {u"1 0 0 1 10 20", false, 10, 20, 1, 1, 0},
        {u"1 0 0 1 10 20", true, 8, 18, 1, 1, 0},
        {u"0 1 -1 0 0 0", false, 0, 0, 1, 1, 1.5707964f},
        {u"0 -1 1 0 0 0", false, 0, 0, 1, 1, 6.283185f - 1.5707964f},
        {u"-1 0 0 1 0 0", false, 0, 0, -1, 1, 0},
        {u"1 0 0 0.995 0 0", false, 0, 0, 1, 1, 0},
        {u"0.995 0 0 0.995 0 0", false, 0, 0, 0.995f, 0.995f, 0},
    };
    for (const Case& c : cases) {
        MovieRecordKey key;
        ASSERT_TRUE(DecomposeMovieTransform(c.transform, c.text, key)) << WideToUtf8(c.transform);
        EXPECT_FLOAT_EQ(key.x, c.x) << WideToUtf8(c.transform);
        EXPECT_FLOAT_EQ(key.y, c.y) << WideToUtf8(c.transform);
        EXPECT_FLOAT_EQ(key.scaleX, c.scaleX) << WideToUtf8(c.transform);
        EXPECT_FLOAT_EQ(key.scaleY, c.scaleY) << WideToUtf8(c.transform);
        // The angle gets an absolute tolerance, because the expected values are rounded constants
        // and one of them is a difference.
        EXPECT_NEAR(key.rotation, c.rotation, 1e-5) << WideToUtf8(c.transform);
    }
    // Five numbers are one short, so the string is refused rather than filled up with a zero.
    MovieRecordKey key;
    EXPECT_FALSE(DecomposeMovieTransform(u"1 0 0 1 5", false, key));
}

TEST(DefinitionMovieTest, TextSpacingShrinksBeforeWordsOnly) {
    // A run of spaces of any tested length shrinks to one when a word follows. Spaces at the end
    // of the text or before a dash stay as they are.
    EXPECT_EQ(NormalizeMovieText(u"End.  Next"), u"End. Next");
    EXPECT_EQ(NormalizeMovieText(u"End.    Next"), u"End. Next");
    EXPECT_EQ(NormalizeMovieText(u"End.  "), u"End.  ");
    EXPECT_EQ(NormalizeMovieText(u"a,  -b"), u"a,  -b");
    // The input holds a backslash and an n as two characters, which become one real line break.
    EXPECT_EQ(NormalizeMovieText(u"line\\nnext"), u"line\nnext");
}

TEST(DefinitionMovieTest, LabelsEventsAndTextRecords) {
    // The name "intro" stands on frames 2 and 1, and frame 2 also carries "late". Frame 2 has two
    // events as well, so this one snippet covers duplicate names and duplicate frames.
    auto movie = ReadMovie(R"(<Label name="intro" frame="2"/><Label name="intro" frame="1"/><Label name="late" frame="2"/>
        <Event frame="0" type="gotoLabelAndPlay" targetframe="intro"/>
        <Event frame="1" type="gotoLabelAndStop" targetframe="missing"/>
        <Event frame="2" type="gotoAndStop" targetframe="0x1"/>
        <Event frame="2" type="deleteSelf"/>
        <Instance type="text" instancename="t" depth="1" create="0" death="1" regx="0" regy="0" text="Hi.  You"
                  face="Arial" size="12" color="0xFFFFFF" align="center" valign="bottom" width="99" height="19" bold="1">
            <Frame transform="1 0 0 1 5 5"/></Instance>)");
    ASSERT_NE(movie, nullptr);
    // Labels are keyed by frame, so the later "late" has replaced "intro" on frame 2.
    EXPECT_EQ(movie->GetLabels().at(2), u"late");
    // The label is resolved while reading: the stored event is a plain goto with a frame number,
    // and nothing looks the name up again during play.
    EXPECT_EQ(movie->GetEvents().at(0).type, kMovieFrameGotoAndPlay);
    EXPECT_EQ(movie->GetEvents().at(0).targetFrame, 1) << "the lower frame of the label";
    EXPECT_EQ(movie->GetEvents().count(1), 0u) << "a missing label drops the event";
    // One event is kept for a frame, and the later deleteSelf has replaced the gotoAndStop.
    EXPECT_EQ(movie->GetEvents().at(2).type, kMovieFrameDeleteSelf);
    const MovieChildRecord& t = *movie->GetRecords()[0];
    EXPECT_EQ(t.kind, kMovieRecordText);
    // The double space is already reduced when the record is read, by the rule that
    // NormalizeMovieText follows.
    EXPECT_EQ(t.source, u"Hi. You");
    EXPECT_EQ(t.textFlags, 0x11 | 8);
    // The box is one larger than the attributes say: 99 by 19 becomes 100 by 20.
    EXPECT_EQ(t.boxWidth, 100);
    EXPECT_EQ(t.boxHeight, 20);
    EXPECT_EQ(t.bold, 1);
    // The text offset of 2 applies here too: 5 - 2 = 3.
    EXPECT_FLOAT_EQ(t.keys[0].x, 3);
}

TEST(DefinitionMovieTest, MalformedElementsFailTheDefinition) {
    // Stops before the alignment, so that each case can supply its own. The text test further down
    // reads a record without valign, so a missing valign is not what fails the "Center" case.
    const std::string text = R"(<Instance type="text" instancename="t" depth="1" create="0" death="1" regx="0" regy="0" text="x"
                  face="Arial" size="12" color="0" width="9" height="9" )";
    // Each pair is a body and the attributes of its Definition. One bad element fails the whole
    // definition instead of being skipped, unlike an event whose label is missing, which is merely
    // dropped. Alignment words are matched with their case, so "Center" fails where "center" is
    // accepted. A record needs at least one Frame and a type, and a length of four thousand
    // million frames is refused.
    const std::pair<std::string, const char*> cases[] = {
        {"", R"(length="3")"},
        {R"(<Label frame="1"/>)", R"(length="3" fps="30")"},
        {R"(<Event frame="1" type="jump"/>)", R"(length="3" fps="30")"},
        {R"(<Event frame="1" type="gotoAndPlay"/>)", R"(length="3" fps="30")"},
        {text + R"(align="Center"><Frame/></Instance>)", R"(length="3" fps="30")"},
        {text + R"(align="left" valign="middle"><Frame/></Instance>)", R"(length="3" fps="30")"},
        {std::string(kRecordHead) + "></Instance>", R"(length="3" fps="30")"},
        {R"(<Instance instancename="c" definition="p" depth="1" create="0" death="1" regx="0" regy="0"><Frame/></Instance>)",
         R"(length="1" fps="30")"},
        {std::string(kRecordHead) + R"(><Frame transform="1 0 0"/></Instance>)", R"(length="1" fps="30")"},
        {"", R"(length="4000000000" fps="30")"},
    };
    for (const auto& [body, attributes] : cases) {
        EXPECT_EQ(ReadMovie(body, attributes), nullptr) << attributes << body;
    }
}

class DefinitionMovieInstanceTest : public scenetest::SceneTest {
protected:
    // The registry is told to forget the library here, because the library member is destroyed
    // right after this body while the scene of the base class still exists.
    ~DefinitionMovieInstanceTest() override { registry->SetDefinitions(nullptr); }
    // Remembers the program's image factory before a test body can replace it.
    scenetest::ScopedImageFactory imageFactory;
    DefinitionLibrary library;
};

TEST_F(DefinitionMovieInstanceTest, MoviesAndTheirRecordChildrenAreBuiltFromTheLibrary) {
    registry->SetDefinitions(&library);
    registry->SetDefaultInstanceClass(RInstanceClass::Cast(Instance_Movie::GetStaticClass()));
    XmlNode file;
    ASSERT_TRUE(file.Parse((std::string(R"(<l><Definition type="movie" name="m" length="3" fps="30">)") + kRecordHead +
                            R"( userdata="u"><Frame/></Instance></Definition></l>)")
                               .c_str(),
                           false));
    // The movie is loaded before "pic" exists. That works because its record keeps the name and
    // looks the definition up when a child is created.
    ASSERT_TRUE(library.LoadLibraryFile(file));
    ASSERT_TRUE(library.AddImageDefinition(u"pic", u"p.png"));
    // The factory passes on nothing but the name. The definition name, record index and pivot
    // checked on the child below are therefore filled in by the code that calls it.
    Definition_Image::SetInstanceFactory([](const Definition_Image&, const WString& name) {
        auto* box = new scenetest::TestBox();
        box->Init(name);
        return box;
    });

    auto* movie = root->CreateInstance(u"m", u"mv").GetMovie<Instance_Movie>();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetDefinitionName(), u"m");
    EXPECT_EQ(movie->GetDefinitionIndex(), 0);

    auto* definition = static_cast<Definition_Movie*>(library.Find(u"m", -1));
    EXPECT_EQ(definition->CreateInstance(u"x", BoxClass()), nullptr) << "the class must make a movie";
    // A box class in the nuggets makes creation fail although the default class could make a
    // movie, which shows which of the two is asked first.
    definition->GetNuggets().SetInstanceClass(BoxClass());
    EXPECT_EQ(definition->CreateInstance(u"x", nullptr), nullptr) << "the nuggets' class comes before the default";
    definition->GetNuggets().SetInstanceClass(nullptr);
    // The child has no parent yet, so the test owns it and must delete it.
    std::unique_ptr<Instance_Base> child(definition->CreateChildInstance(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetName(), u"c");
    EXPECT_EQ(child->GetDefinitionName(), u"pic");
    EXPECT_EQ(child->GetRecordIndex(), 0);
    EXPECT_EQ(child->GetPivotX(), 1.5f);
    // There is one record, so index 1 is just past the end and gives null.
    EXPECT_EQ(definition->CreateChildInstance(1), nullptr);

    // The definition is the timeline its movies play.
    MovieTimeline* timeline = FindMovieTimeline(u"m", 0);
    ASSERT_EQ(timeline, static_cast<MovieTimeline*>(definition));
    EXPECT_EQ(timeline->length, 3u);
    EXPECT_EQ(timeline->fps, 30u);
    ASSERT_EQ(timeline->records.size(), 1u);
    // One key for each frame from creation up to, but not including, death: 3 - 0 = 3.
    EXPECT_EQ(timeline->records[0].keyData.size(), 3u);
    EXPECT_EQ(FindMovieTimeline(u"pic", 0), nullptr) << "an image has no timeline";

    library.Remove(u"pic");
    EXPECT_EQ(definition->CreateChildInstance(0), nullptr) << "a record whose definition is gone builds nothing";
}

TEST_F(DefinitionMovieInstanceTest, TextRecordsUseTheTextFactoryAndRecordNuggetsApply) {
    // Static, because the hook below captures nothing and still has to reach it. It outlives the
    // test, so it is cleared first in case the test is repeated.
    static std::vector<const NuggetList*> applied;
    applied.clear();
    // Must come before the two assignments below, since it saves the hooks as they are at this
    // point.
    scenetest::ScopedNuggetHooks hooks;
    // Adds one null entry per call, so the size of a list tells how often the reader ran for it.
    NuggetHooks::read = [](NuggetList& list, const XmlNode&) { list.GetNuggets().push_back(nullptr); };
    NuggetHooks::applyToInstance = [](const NuggetList& list, Instance_Base&) { applied.push_back(&list); };
    auto movie = ReadMovie(R"(<Instance type="text" instancename="Label" depth="1" create="0" death="1" regx="0"
        regy="0" text="x" face="a.fnt" size="12" color="0" align="left" width="9" height="9"><Frame/></Instance>)");
    ASSERT_NE(movie, nullptr);
    XmlNode nuggets;
    ASSERT_TRUE(nuggets.Parse("<Nuggets/>", false));
    // The name is compared without regard to case, so "label" finds the record "Label". "other"
    // matches no record and is dropped, and an empty name means the movie itself. That leaves one
    // entry in each of the two lists.
    movie->AddNuggets(nuggets, u"label");
    movie->AddNuggets(nuggets, u"other");
    movie->AddNuggets(nuggets, WString());
    const MovieChildRecord& record = *movie->GetRecords()[0];
    EXPECT_EQ(record.nuggets.GetNuggets().size(), 1u);
    EXPECT_EQ(movie->GetNuggets().GetNuggets().size(), 1u);

    const Definition_Movie::TextInstanceFactory programTexts = Definition_Movie::GetTextInstanceFactory();
    Definition_Movie::SetTextInstanceFactory(nullptr); // the text kinds install theirs at start-up
    EXPECT_EQ(movie->CreateChildInstance(0), nullptr) << "no text kind without the factory";
    Definition_Movie::SetTextInstanceFactory([](const MovieChildRecord& r) {
        auto* box = new scenetest::TestBox();
        box->Init(r.instanceName);
        box->SetRecordIndex(r.index);
        return box;
    });
    std::unique_ptr<Instance_Base> text(movie->CreateChildInstance(0));
    // Restored before the assertion below, which would leave the test early on failure and keep
    // the fake factory installed.
    Definition_Movie::SetTextInstanceFactory(programTexts);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), u"Label");
    // Creating a child applies the list of its record once. The movie's own list is not applied to
    // it.
    EXPECT_EQ(applied, std::vector<const NuggetList*>{&record.nuggets});

    movie->ClearNuggets();
    EXPECT_TRUE(record.nuggets.GetNuggets().empty());
    EXPECT_TRUE(movie->GetNuggets().GetNuggets().empty());
}

TEST_F(DefinitionMovieInstanceTest, AChainOfMoviesTooDeepStopsWithOneLine) {
    registry->SetDefinitions(&library);
    registry->SetDefaultInstanceClass(RInstanceClass::Cast(Instance_Movie::GetStaticClass()));
    // m0 places m1, which places m2 ... far deeper than any scene nests.
    constexpr int kChain = 400;
    std::string text = "<l>";
    // Each movie places the next one, and the last has no record, so the chain is finite and not a
    // cycle.
    for (int i = 0; i < kChain; ++i) {
        text += "<Definition type=\"movie\" name=\"m" + std::to_string(i) + "\" length=\"1\" fps=\"30\">";
        if (i + 1 < kChain)
            text += "<Instance type=\"library\" instancename=\"c\" definition=\"m" + std::to_string(i + 1) +
                    "\" depth=\"1\" create=\"0\" death=\"1\" regx=\"0\" regy=\"0\"><Frame/></Instance>";
        text += "</Definition>";
    }
    XmlNode file;
    ASSERT_TRUE(file.Parse((text + "</l>").c_str(), false));
    ASSERT_TRUE(library.LoadLibraryFile(file));
    // Capturing starts after loading, so the line counted below can come only from building the
    // instances.
    testing::internal::CaptureStderr();
    auto* movie = root->CreateInstance(u"m0", u"top").GetMovie<Instance_Movie>();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(movie, nullptr);
    int depth = 0;
    // Follows the first child downwards and counts the movies that have one. A complete chain
    // would give 399, so a smaller count proves that building stopped, and more than 64 proves
    // that ordinary nesting is far from the limit.
    for (const Instance_Movie* m = movie; m && !m->Children().empty(); ++depth)
        m = dynamic_cast<const Instance_Movie*>(m->Children().front());
    EXPECT_GT(depth, 64);
    EXPECT_LT(depth, kChain - 1);
    // A single line break means the stop is reported once, not again by every enclosing movie as
    // the calls return.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("placed"), std::string::npos) << err;
}

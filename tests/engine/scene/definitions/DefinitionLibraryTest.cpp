/*
 * Checks how definitions get into a library from XML elements, listed files and run-time calls,
 * and how they are found again by name and index. LoadLibraries works in a fixed order: the listed
 * files, then the optional reference check, then the meta file that attaches nuggets, and a
 * failure on the way ends the load there. The tests feed it from an in-memory file map and record
 * nuggets through a hook. The last group loads movies that place each other and checks which
 * records are dropped to break the cycle.
 */
#include "engine/scene/definitions/DefinitionLibrary.h"

#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/definitions/Definition_Image.h"
#include "engine/scene/definitions/Definition_Movie.h"
#include "tests/engine/scene/definitions/ScopedPlugIns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>

using namespace TolvEngine;

namespace {

// Most callers pass the result as a temporary, which is destroyed when the load statement ends, so
// what they look up later must be held by the library itself.
std::unique_ptr<XmlNode> Xml(const std::string& text) {
    auto node = std::make_unique<XmlNode>();
    EXPECT_TRUE(node->Parse(text.c_str(), false)) << text;
    return node;
}

// An index of -1 asks for the latest definition. A missing name, a bad index and a definition of
// another kind all end as "(none)", since the cast yields null for each.
WString Src(const DefinitionLibrary& library, const char16_t* name, int32_t index) {
    auto* image = dynamic_cast<Definition_Image*>(library.Find(name, index));
    return image ? image->GetImageFile() : u"(none)";
}

// Records the nugget elements the library hands on, by the list they go to.
struct NuggetRecorder {
    NuggetRecorder() {
        // The log is shared by the whole process, so it is emptied here to keep entries of an
        // earlier test out.
        log().clear();
        NuggetHooks::read = [](NuggetList& list, const XmlNode& element) {
            // Notes the name of the first child, which the meta files below use as a label telling
            // which element arrived.
            log().push_back({&list, element.GetChildren().empty() ? WString() : element.GetChildren()[0]->GetName()});
        };
    }
    // Members are constructed before the constructor body runs, so this one exists before the body
    // replaces the read hook.
    scenetest::ScopedNuggetHooks saved;
    // Static, so the hook can reach it without capturing the recorder.
    static std::vector<std::pair<NuggetList*, WString>>& log() {
        static std::vector<std::pair<NuggetList*, WString>> entries;
        return entries;
    }
};

} // namespace

TEST(DefinitionLibraryTest, LaterDefinitionsShadowEarlierOnesThatKeepTheirIndex) {
    DefinitionLibrary library;
    ASSERT_TRUE(library.LoadLibraryFile(*Xml(R"(<lib><Definition type="image" name="a" src="one.png"/>
        <Definition type="IMAGE" name="A" src="upper.png"/></lib>)")));
    // The second load adds another "a" at index 1 and leaves index 0 alone. The type is matched
    // without regard to case, while names are not: "A" stays a separate name.
    ASSERT_TRUE(library.LoadLibraryFile(*Xml(R"(<x><Definition type="Image" name="a" src="two.png"/></x>)")));

    EXPECT_EQ(Src(library, u"a", -1), u"two.png");
    EXPECT_EQ(Src(library, u"a", 0), u"one.png");
    EXPECT_EQ(Src(library, u"a", 1), u"two.png");
    EXPECT_EQ(library.Find(u"a", 0)->GetIndex(), 0);
    EXPECT_EQ(library.Find(u"a", 1)->GetIndex(), 1);
    EXPECT_EQ(library.Find(u"a", 1)->GetLibrary(), &library);
    EXPECT_EQ(Src(library, u"A", -1), u"upper.png") << "names differing in case are different";

    EXPECT_EQ(library.Find(u"", -1), nullptr);
    EXPECT_EQ(library.Find(u"b", -1), nullptr);
    EXPECT_EQ(library.Find(u"a", 2), nullptr);
    // Only -1 has the special meaning of latest; other negative indices find nothing.
    EXPECT_EQ(library.Find(u"a", -2), nullptr);
}

TEST(DefinitionLibraryTest, OneFileDefiningANameTwiceKeepsOnlyTheLaterElement) {
    DefinitionLibrary library;
    ASSERT_TRUE(library.LoadLibraryFile(*Xml(R"(<lib><Definition type="image" name="a" src="first.png"/>
        <Definition type="image" name="a" src="second.png"/></lib>)")));
    // Within one file a repeated name replaces the earlier element, so the count is 1, where two
    // separate files would give 2.
    EXPECT_EQ(library.GetDefinitionCount(u"a"), 1u);
    EXPECT_EQ(Src(library, u"a", 0), u"second.png");
}

TEST(DefinitionLibraryTest, OneUnreadableDefinitionLeavesTheLibraryUnchanged) {
    // In order: unknown type, no type, no name, no source file, seven numbers, nine numbers, an
    // empty part in the middle of the numbers, and a movie without its length and rate.
    const char* bad[] = {
        R"(<Definition type="sound" name="c" src="x.png"/>)",
        R"(<Definition name="c" src="x.png"/>)",
        R"(<Definition type="image" src="x.png"/>)",
        R"(<Definition type="image" name="c"/>)",
        R"(<Definition type="image" name="c" src="x.png" bi="1 2 3 4 5 6 7"/>)",
        R"(<Definition type="image" name="c" src="x.png" bi="1 2 3 4 5 6 7 8 9"/>)",
        R"(<Definition type="image" name="c" src="x.png" bi="1 2 3  4 5 6 7 8"/>)",
        R"(<Definition type="movie" name="c"/>)",
    };
    for (const char* element : bad) {
        DefinitionLibrary library;
        ASSERT_TRUE(library.AddImageDefinition(u"keep", u"k.png"));
        // Two good definitions stand before the bad one, so a loader that stored elements as it
        // read them would leave "a" behind. Only "keep", added earlier, may remain.
        const std::string file = std::string(R"(<lib><Definition type="image" name="a" src="a.png"/>)") +
                                 R"(<Definition type="image" name="b" src="b.png"/>)" + element + "</lib>";
        EXPECT_FALSE(library.LoadLibraryFile(*Xml(file))) << element;
        EXPECT_EQ(library.GetNameCount(), 1u) << element;
        EXPECT_EQ(library.Find(u"a", -1), nullptr) << element;
    }
}

TEST(DefinitionLibraryTest, RunTimeImagesAreAppendedAndRemovedByName) {
    DefinitionLibrary library;
    EXPECT_FALSE(library.AddImageDefinition(u"", u"x.png"));
    ASSERT_TRUE(library.AddImageDefinition(u"splash", u"one.png"));
    ASSERT_TRUE(library.AddImageDefinition(u"splash", u"two.png"));
    EXPECT_EQ(library.Find(u"splash", 0)->GetIndex(), 0);
    EXPECT_EQ(library.Find(u"splash", 1)->GetIndex(), 1);
    EXPECT_EQ(library.Find(u"splash", 1)->GetKind(), kDefinitionImage);
    EXPECT_FALSE(static_cast<Definition_Image*>(library.Find(u"splash", -1))->HasAtlasData());
    // An empty or unknown name is ignored. Removing "splash" takes both of its definitions at
    // once.
    library.Remove(u"");
    library.Remove(u"other");
    library.Remove(u"splash");
    EXPECT_EQ(library.Find(u"splash", 0), nullptr);
    EXPECT_EQ(library.GetNameCount(), 0u);
}

class LoadLibrariesTest : public ::testing::Test {
protected:
    LoadLibrariesTest()
        : cache([this](const WString& name, std::vector<uint8_t>& content) {
              // Files come from the map and not from disk. A name that is not in it returns false,
              // which the cache sees as a failed read, and only successful reads are counted.
              auto it = files.find(WideToUtf8(name));
              if (it == files.end()) return false;
              ++reads[it->first];
              content.assign(it->second.begin(), it->second.end());
              return true;
          }) {}

    // The map and the counters are declared before the cache whose callback uses them, so they are
    // constructed first and destroyed last.
    std::map<std::string, std::string> files;
    std::map<std::string, int> reads;
    XmlDocumentCache cache;
    DefinitionLibrary library;
    NuggetRecorder nuggets;
};

TEST_F(LoadLibrariesTest, FilesAreReadAfreshInOrderAndAFailureStopsTheLoad) {
    files["one.xml"] = R"(<l><Definition type="image" name="a" src="1.png"/></l>)";
    files["bad.xml"] = R"(<l><Definition type="bogus" name="b"/></l>)";
    files["three.xml"] = R"(<l><Definition type="image" name="c" src="3.png"/></l>)";
    // Fills the cache, making one read. The load has to read the file again, which brings the
    // count to 2.
    cache.Get(u"one.xml");
    auto libraries = Xml(R"(<libs><library file="one.xml"/><library file="bad.xml"/><library file="three.xml"/></libs>)");
    auto meta = Xml(R"(<m><Definition name="a"><Nuggets><MaterialNugget/></Nuggets></Definition></m>)");

    EXPECT_FALSE(library.LoadLibraries(libraries.get(), meta.get(), false));
    EXPECT_EQ(reads["one.xml"], 2) << "the cached copy is dropped";
    EXPECT_NE(library.Find(u"a", -1), nullptr) << "earlier files stay";
    EXPECT_EQ(library.Find(u"c", -1), nullptr);
    // Uses count() because operator[] would insert the key it is asking about.
    EXPECT_EQ(reads.count("three.xml"), 0u);
    EXPECT_TRUE(NuggetRecorder::log().empty()) << "the meta file is not read";

    // One entry lacks the file attribute, the other names a file that cannot be read; both make
    // the load fail.
    for (const char* broken : {R"(<libs><library/></libs>)", R"(<libs><library file="missing.xml"/></libs>)"}) {
        EXPECT_FALSE(library.LoadLibraries(Xml(broken).get(), nullptr, false)) << broken;
    }
    // Without either document there is nothing to load, and that counts as success.
    EXPECT_TRUE(library.LoadLibraries(nullptr, nullptr, true));
}

TEST_F(LoadLibrariesTest, MetaNuggetsGoToTheLastDefinitionAndToRecordsIgnoringCase) {
    files["lib.xml"] = R"(<l>
        <Definition type="image" name="pic" src="p.png"/>
        <Definition type="movie" name="m" length="1" fps="30">
            <Instance type="library" instancename="Child" definition="pic" depth="1" create="0" death="1"
                      regx="0" regy="0"><Frame/></Instance>
        </Definition></l>)";
    // Takes index 0 before the file adds its own "pic" at index 1, so the test can tell that the
    // nugget goes to the latest one.
    ASSERT_TRUE(library.AddImageDefinition(u"pic", u"old.png"));
    auto libraries = Xml(R"(<libs><library file="lib.xml"/></libs>)");
    // Elements with an unknown or absent name are skipped without failing the load, so no "Lost"
    // may reach the log. The record is called "Child" in the library and "child" here, and still
    // matches.
    auto meta = Xml(R"(<m>
        <Definition name="nosuch"><Nuggets><Lost/></Nuggets></Definition>
        <Definition><Nuggets><Lost/></Nuggets></Definition>
        <Definition name="pic"><Nuggets><Own/></Nuggets></Definition>
        <Definition name="m"><Nuggets><MovieOwn/></Nuggets>
            <Instance name="child"><Nuggets><Rec/></Nuggets></Instance>
            <Instance><Nuggets><Lost/></Nuggets></Instance>
            <Instance name="absent"><Nuggets><Lost/></Nuggets></Instance>
        </Definition></m>)");

    ASSERT_TRUE(library.LoadLibraries(libraries.get(), meta.get(), true));
    auto* movie = dynamic_cast<Definition_Movie*>(library.Find(u"m", -1));
    ASSERT_NE(movie, nullptr);
    // Pairs the address of each list with the label, in the order of the meta file, so a nugget
    // given to the wrong owner fails as surely as a missing one.
    const std::vector<std::pair<NuggetList*, WString>> expected = {
        {&library.Find(u"pic", 1)->GetNuggets(), u"Own"},
        {&movie->GetNuggets(), u"MovieOwn"},
        {&movie->GetRecords()[0]->nuggets, u"Rec"},
    };
    EXPECT_EQ(NuggetRecorder::log(), expected);

    // Reading the meta file again appends the nuggets again.
    NuggetRecorder::log().clear();
    ASSERT_TRUE(library.LoadLibraries(nullptr, meta.get(), true));
    EXPECT_EQ(NuggetRecorder::log().size(), 3u);
}

TEST_F(LoadLibrariesTest, AMissingReferenceFailsTheCheckBeforeTheMetaFile) {
    files["lib.xml"] = R"(<l><Definition type="movie" name="m" length="1" fps="30">
        <Instance type="library" instancename="c" definition="gone" depth="1" create="0" death="1" regx="0"
                  regy="0"><Frame/></Instance></Definition></l>)";
    auto libraries = Xml(R"(<libs><library file="lib.xml"/></libs>)");
    auto meta = Xml(R"(<m><Definition name="m"><Nuggets><X/></Nuggets></Definition></m>)");
    // The last argument turns the reference check on. It fails because "gone" is not defined, and
    // the meta file is never reached, but the loaded movie stays in the library.
    EXPECT_FALSE(library.LoadLibraries(libraries.get(), meta.get(), true));
    EXPECT_TRUE(NuggetRecorder::log().empty());
    EXPECT_NE(library.Find(u"m", -1), nullptr);
    // The check looks at the library as it stands, so supplying the name afterwards is enough to
    // make it pass.
    ASSERT_TRUE(library.AddImageDefinition(u"gone", u"g.png"));
    EXPECT_TRUE(library.CheckReferences());
}

TEST_F(LoadLibrariesTest, TheSamplePackageLibraryLoads) {
    const std::string folder = std::string(TOLV_SOURCE_DIR) + "/data/game/input/";
    for (const char* name : {"libraries.xml", "library.xml"}) {
        std::FILE* f = std::fopen((folder + name).c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        std::string content;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) content.append(buffer, n);
        std::fclose(f);
        // Puts the real file into the map, so the fixture's callback serves it under its bare
        // name.
        files[name] = content;
    }
    XmlNode* libraries = cache.Get(u"libraries.xml");
    ASSERT_NE(libraries, nullptr);
    ASSERT_TRUE(library.LoadLibraries(libraries, nullptr, true));
    // The path comes back as written in the XML, with its backslashes.
    EXPECT_EQ(Src(library, u"Background_color", -1), u"..\\for_fading.png");
}

namespace {

struct CycleCase {
    const char* name;
    // Each string holds the elements of one library file, and the files are loaded in this order.
    std::vector<std::string> files;
    // Movie and record instance name that must be dropped; every other record stays.
    std::vector<std::pair<const char16_t*, const char16_t*>> dropped;
    std::vector<const char*> named; // in the log line
};

// Named by its case in test listings.
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

// Builds a movie element with one record for each pair of instance name and placed definition. The
// remaining attributes are fixed values that the reader accepts.
std::string Movie(const std::string& name, const std::vector<std::pair<std::string, std::string>>& children) {
    std::string text = "<Definition type=\"movie\" name=\"" + name + "\" length=\"1\" fps=\"30\">";
    for (const auto& [instance, definition] : children)
        text += "<Instance instancename=\"" + instance + "\" type=\"library\" definition=\"" + definition +
                "\" depth=\"1\" create=\"0\" death=\"1\" regx=\"0\" regy=\"0\"><Frame/></Instance>";
    return text + "</Definition>";
}

class DefinitionCycleTest : public ::testing::TestWithParam<CycleCase> {};

} // namespace

TEST_P(DefinitionCycleTest, RecordsThatWouldPlaceTheirOwnMovieAreDroppedWithOneLine) {
    const CycleCase& c = GetParam();
    DefinitionLibrary library;
    // Capture starts before the load because the line is written while the files are read.
    testing::internal::CaptureStderr();
    bool loaded = true;
    // The load stands left of && so that each file is read even after a failure; the other way
    // round, a false value would skip the rest.
    for (const std::string& file : c.files) loaded = library.LoadLibraryFile(*Xml("<lib>" + file + "</lib>")) && loaded;
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded) << err;
    // One newline per cycle case, none where no record is dropped.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.dropped.empty() ? 0 : 1) << err;
    for (const char* name : c.named) EXPECT_NE(err.find(std::string("\"") + name + "\""), std::string::npos) << err;
    for (const char16_t* movieName : {u"a", u"b", u"c"}) {
        // Looks at the latest definition of each name. In the case with two files that is the
        // second "c", the one whose record closes the cycle.
        auto* movie = dynamic_cast<Definition_Movie*>(library.Find(movieName, -1));
        if (!movie) continue;
        for (const auto& record : movie->GetRecords()) {
            bool drop = false;
            // Both sides are compared as text: one operand is made a WString, since two bare
            // pointers would compare addresses.
            for (const auto& [m, r] : c.dropped) drop = drop || (WString(m) == movieName && record->instanceName == r);
            EXPECT_EQ(record->kind, drop ? kMovieRecordDropped : kMovieRecordLibrary)
                << WideToUtf8(movieName) << "/" << WideToUtf8(record->instanceName);
        }
    }
    EXPECT_TRUE(library.CheckReferences());
}

// The record that closes the cycle is the one dropped. With a placing b and b placing a, "tob"
// stays and "toa" goes. In the two-file case a, b and an empty c load without trouble, and the new
// c that places a completes a, b, c, a. In the last case a reaches c both directly and through b,
// but nothing leads back to a, so each record stays.
INSTANTIATE_TEST_SUITE_P(
    Libraries, DefinitionCycleTest,
    ::testing::Values(
        CycleCase{"ItselfDirectly", {Movie("a", {{"self", "a"}, {"other", "b"}}) + Movie("b", {})},
                  {{u"a", u"self"}}, {"a"}},
        CycleCase{"EachOther", {Movie("a", {{"tob", "b"}}) + Movie("b", {{"toa", "a"}})}, {{u"b", u"toa"}},
                  {"a", "b"}},
        CycleCase{"ClosedByALaterFile",
                  {Movie("a", {{"tob", "b"}}) + Movie("b", {{"toc", "c"}}) + Movie("c", {}),
                   Movie("c", {{"toa", "a"}})},
                  {{u"c", u"toa"}},
                  {"a", "b", "c"}},
        CycleCase{"SharedChildIsNoCycle", {Movie("a", {{"one", "c"}, {"two", "b"}}) + Movie("b", {{"x", "c"}}) + Movie("c", {})},
                  {}, {}}),
    [](const ::testing::TestParamInfo<CycleCase>& info) { return info.param.name; });

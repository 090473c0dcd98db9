/*
 * Checks how a requested font name, size and style become a FreeType face and a set of render
 * options. Font files and the XML configuration go into the game files first, and the manager is
 * built afterwards. FindFace then returns the face and fills the options passed to it, so the
 * option checks in a test read what its latest lookup left behind. The cases cover file fallbacks,
 * aliases, render entries, bitmap names and damaged fonts, and the last one reads a configuration
 * from a real folder.
 */
#include "engine/render/text/FontManager.h"

#include "engine/core/PathUtil.h"
#include "engine/core/files/FSLooseFiles.h"
#include "tests/engine/render/text/TextTestSupport.h"
#include "tests/support/TempDir.h"

#include <filesystem>

#include <gtest/gtest.h>

using namespace TolvEngine;
using namespace texttest;

namespace {

FontDescriptor Request(const char16_t* face, int32_t size = 20, bool bold = false, bool italic = false) {
    FontDescriptor d;
    d.face = face;
    d.size = size;
    d.bold = bold;
    d.italic = italic;
    return d;
}

class FontManagerTest : public ::testing::Test {
protected:
    void SetUp() override { TEXT_REQUIRE_DEJAVU(); }
    // The faces are game fonts under these names; the configuration as given.
    void Build(const std::string& xml, std::map<WString, std::string> fonts = {{u"DejaVuSans.TTF", "DejaVuSans.ttf"}}) {
        // The map goes from the name in the game to the file that supplies the bytes. The default
        // pair differs in the case of its ending, so the scan meets an upper-case .TTF.
        for (const auto& [name, file] : fonts) m_game.files[u"fonts\\" + name] = DejaVu(file);
        if (!xml.empty()) m_game.SetConfig(xml);
        m_manager = std::make_unique<FontManager>();
    }
    // Each call writes to the shared m_options; read them before the next lookup.
    FT_Face Find(const FontDescriptor& request, bool plain = false) {
        return m_manager->FindFace(request, plain, m_options);
    }

    // Declared before the manager, so the game files are still there while the manager is
    // destroyed.
    GameFiles m_game;
    std::unique_ptr<FontManager> m_manager;
    FontRenderOptions m_options;
};

} // namespace

TEST_F(FontManagerTest, ScanLoadsUpperCaseEndingAndFileElementFindsThatFace) {
    Build(R"(<Fonts><file src="dejavusans.ttf"/></Fonts>)");
    // The scan and the file element name the same font in different case, and together they give
    // one face, not two.
    EXPECT_EQ(m_manager->GetFaceCount(), 1u);
    FT_Face face = Find(Request(u"dejavu sans"));
    ASSERT_NE(face, nullptr) << "faces match without regard to case";
    EXPECT_EQ(Find(Request(u"DejaVu Sans", 20, true)), nullptr) << "no bold face loaded";
}

TEST_F(FontManagerTest, WithoutConfigurationBuiltInDefaultsApply) {
    Build("");
    ASSERT_NE(Find(Request(u"DejaVu Sans")), nullptr);
    // With no configuration there are no load flags at all; option sets read from XML start with
    // the no-bitmap flag instead.
    EXPECT_EQ(m_options.loadFlags, 0u);
    EXPECT_DOUBLE_EQ(m_options.gamma, 1.1);
    EXPECT_DOUBLE_EQ(m_options.heightMultiplier, 1.07);
    EXPECT_EQ(m_options.leftOffset.x, 2);
    EXPECT_EQ(m_options.leftOffset.y, -3);
    EXPECT_EQ(m_options.rightOffset.x, -3);
    // The same face asked for with plain set: the height multiplier and the alignment offsets drop
    // to zero.
    Find(Request(u"DejaVu Sans"), true);
    EXPECT_EQ(m_options.heightMultiplier, 0.0) << "plain metrics";
    EXPECT_EQ(m_options.leftOffset.x, 0);
    EXPECT_EQ(m_options.centerOffset.y, 0);
    EXPECT_EQ(Find(Request(u"Missing Face")), nullptr);
}

TEST_F(FontManagerTest, SystemFileWithOtherEndingFailsAndOnlyTheUsedFallbackGivesAliases) {
    Build(R"(<Fonts>
        <file src="DejaVuSans-Bold.fon" system="true">
            <fallback src="missing.ttf"><alias><from name="Unused"/><to name="DejaVu Sans"/></alias></fallback>
            <fallback src="DejaVuSans-Bold.ttf" system="true">
                <alias><from name="Heading"/><to name="DejaVu Sans" bold="true"/></alias>
            </fallback>
            <fallback src="DejaVuSans-Oblique.ttf" system="true"/>
        </file>
    </Fonts>)", {});
    // The game has no fonts here, so this one face comes from the fallback list. It is tried in
    // order: missing.ttf fails and its alias is dropped with it, the bold file loads, and the
    // oblique one is left alone.
    EXPECT_EQ(m_manager->GetFaceCount(), 1u) << "the later fallback is not loaded";
    EXPECT_NE(Find(Request(u"Heading")), nullptr);
    EXPECT_NE(Find(Request(u"DejaVu Sans", 12, true)), nullptr) << "found through fontconfig";
    EXPECT_EQ(Find(Request(u"Unused")), nullptr);
}

TEST_F(FontManagerTest, OneAliasAppliesAndAliasesDoNotChain) {
    Build(R"(<Fonts>
        <alias><from name="A"/><to name="B"/></alias>
        <alias><from name="A"/><to name="DejaVu Sans"/></alias>
        <alias><from name="C"/><to name="A"/></alias>
        <alias><from name="D"/><To name="DejaVu Sans"/></alias>
        <alias><from name="E"/></alias>
        <alias><from name=""/><to name="DejaVu Sans"/></alias>
    </Fonts>)");
    // A lookup goes through the aliases once and takes the first whose source matches. The second
    // entry for A would lead to a real face but is not reached.
    EXPECT_EQ(Find(Request(u"A")), nullptr) << "the first alias maps A to the missing B";
    EXPECT_EQ(Find(Request(u"C")), nullptr) << "C maps to A, not further";
    EXPECT_NE(Find(Request(u"D")), nullptr) << "to is found without regard to case";
    // An alias without a target, like one with an empty source name, leads nowhere.
    EXPECT_EQ(Find(Request(u"E")), nullptr);
    EXPECT_EQ(Find(Request(u"")), nullptr);
}

TEST_F(FontManagerTest, RenderEntriesMatchNameStyleAndSize) {
    Build(R"(<Fonts>
        <render name="DejaVu Sans" size="18" gamma="2.0"/>
        <render name="dejavu sans" size="0" gamma="1.5" heightMultiplier="1.2" offsetLeftAlign="4,5"/>
    </Fonts>)");
    // Both entries fit size 18, since names are compared without case and size 0 fits everything.
    // The one listed first, which also names the size, supplies the gamma.
    Find(Request(u"DejaVu Sans", 18));
    EXPECT_DOUBLE_EQ(m_options.gamma, 2.0);
    EXPECT_EQ(m_options.loadFlags, uint32_t(FT_LOAD_NO_BITMAP)) << "read option sets carry no-bitmap";
    Find(Request(u"DejaVu Sans", 30), true);
    EXPECT_DOUBLE_EQ(m_options.gamma, 1.5) << "size 0 matches every size";
    EXPECT_DOUBLE_EQ(m_options.heightMultiplier, 1.2) << "a matching entry wins over plain metrics";
    EXPECT_EQ(m_options.leftOffset.x, 4);
    EXPECT_EQ(m_options.leftOffset.y, 5);
    // The entry sets only the left offset, so the right one keeps its built-in value.
    EXPECT_EQ(m_options.rightOffset.x, -3) << "inherited";
}

TEST_F(FontManagerTest, RenderOptionAttributes) {
    Build(R"(<Fonts>
        <OPTIONS antialias="none" disableHinting="true" gamma="1.8"/>
        <render name="DejaVu Sans" size="10" antialias="LiGhT"/>
        <render name="DejaVu Sans" size="11" antialias=""/>
        <render name="DejaVu Sans" size="12" antialias="normal" disableHinting="false" forceAutoHinting="1"/>
        <render name="DejaVu Sans" size="13" antialias="other" disableAutoHinting="yes"/>
    </Fonts>)");
    // FreeType packs the render target into these four bits, so the mask compares it apart from
    // the hinting flags. The normal target is 0 and leaves no bit set.
    constexpr uint32_t kTarget = 0xF0000;
    // No render entry has size 20, so this reads the values of the options element itself, which
    // the entries then start from.
    Find(Request(u"DejaVu Sans", 20));
    EXPECT_EQ(m_options.loadFlags, uint32_t(FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP));
    EXPECT_DOUBLE_EQ(m_options.gamma, 1.8);
    EXPECT_DOUBLE_EQ(m_manager->GetDefaultGamma(), 1.8);
    Find(Request(u"DejaVu Sans", 10));
    EXPECT_EQ(m_options.loadFlags & kTarget, uint32_t(FT_LOAD_TARGET_LIGHT));
    EXPECT_NE(m_options.loadFlags & FT_LOAD_NO_HINTING, 0u) << "inherited from options";
    Find(Request(u"DejaVu Sans", 11));
    EXPECT_EQ(m_options.loadFlags & kTarget, uint32_t(FT_LOAD_TARGET_MONO)) << "empty inherits the target";
    // "normal" replaces the inherited mono target, "false" takes away the inherited no-hinting
    // flag, and "1" counts as true.
    Find(Request(u"DejaVu Sans", 12));
    EXPECT_EQ(m_options.loadFlags, uint32_t(FT_LOAD_FORCE_AUTOHINT | FT_LOAD_NO_BITMAP));
    // An unknown antialias word gives the normal target, unlike an empty one, which inherits mono.
    // "yes" counts as true, and no-hinting is inherited because the entry doesn't mention it.
    Find(Request(u"DejaVu Sans", 13));
    EXPECT_EQ(m_options.loadFlags, uint32_t(FT_LOAD_NO_AUTOHINT | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP));
}

TEST_F(FontManagerTest, BitmapAliases) {
    Build(R"(<Fonts>
        <bitmapalias src="Title" dest="Big"/>
        <bitmapalias src="Title" dest="Bigger"/>
        <bitmapalias src="Body" dest=""/>
    </Fonts>)");
    // For a source named twice, the later entry replaces the earlier one, the opposite of font
    // aliases.
    EXPECT_EQ(m_manager->GetBitmapAlias(u"Title"), u"Bigger");
    EXPECT_EQ(m_manager->GetBitmapAlias(u"title"), u"title") << "exact keys";
    // An empty destination counts as no alias, and the name comes back unchanged, as for an
    // unknown name.
    EXPECT_EQ(m_manager->GetBitmapAlias(u"Body"), u"Body");
}

TEST_F(FontManagerTest, DamagedFontFilesGiveNoFace) {
    m_game.files[u"fonts\\broken.ttf"] = Bytes("not a font at all");
    m_game.files[u"fonts\\empty.otf"] = {};
    std::vector<uint8_t> cut = DejaVu();
    // A third of the font still has its beginning, so FreeType may or may not open it. That is why
    // the face count below has an upper limit instead of an exact value.
    cut.resize(cut.size() / 3);
    m_game.files[u"fonts\\cut.ttf"] = cut;
    Build(R"(<Fonts><file src="broken.ttf"><fallback src="DejaVuSans.TTF"/></file></Fonts>)");
    EXPECT_NE(Find(Request(u"DejaVu Sans")), nullptr);
    EXPECT_LE(m_manager->GetFaceCount(), 2u);
}

TEST(FontManager, WithoutFilesOrCacheHasNoFaces) {
    FontManager manager;
    FontRenderOptions options;
    EXPECT_EQ(manager.GetFaceCount(), 0u);
    EXPECT_EQ(manager.FindFace(Request(u"DejaVu Sans"), false, options), nullptr);
    // The manager registers itself when it is made, which is how fonts find it without being given
    // one.
    EXPECT_EQ(FontManager::GetInstance(), &manager);
}

TEST(FontManagerLoose, ReadsTheSampleConfigurationFromALooseFolder) {
    TEXT_REQUIRE_DEJAVU();
    // The game's own "fonts\fonts.xml" names DejaVu Sans as a system font;
    // a game font lies beside it under an upper-case ending.
    tolvtest::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "fonts");
    tolvtest::WriteFileBytes(dir.Path() / "fonts" / "fonts.xml",
                             tolvtest::ReadFileBytes(std::filesystem::path(TOLV_SOURCE_DIR) /
                                                     "data/game/input/fonts/fonts.xml"));
    const std::vector<uint8_t>& mono = DejaVu("DejaVuSansMono.ttf");
    tolvtest::WriteFileBytes(dir.Path() / "fonts" / "Mono.TTF", std::string(mono.begin(), mono.end()));
    // The manager isn't handed these two, so they have to exist before it, and being declared
    // earlier they also outlive it.
    FileManager files;
    XmlDocumentCache cache;
    files.AddSource(std::make_unique<FSLooseFiles>(FromSystemPath(dir.Path().string()) + u"\\", u"System"));
    FontManager manager;
    FontRenderOptions options;
    // This is not the name of either DejaVu font used here, so the configuration has to lead from
    // it to a face.
    FontDescriptor request = Request(u"Game Font");
    EXPECT_NE(manager.FindFace(request, false, options), nullptr);
    request.bold = 1;
    EXPECT_NE(manager.FindFace(request, false, options), nullptr);
    // The face name stored in the font is what matches, not the file name Mono.TTF.
    EXPECT_NE(manager.FindFace(Request(u"DejaVu Sans Mono"), false, options), nullptr) << "scanned game font";
    EXPECT_NE(manager.FindFace(Request(u"Lucida Console"), false, options), nullptr);
}

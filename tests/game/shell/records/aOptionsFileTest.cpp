/*
 * Feeds small option texts to the parser from memory and checks the sections, keys and values it
 * produces. The fixture registers MemoryFiles with a FileManager, and Parse finds files by name
 * through it, so a test stores its text in the files map before parsing. The expectations pin the
 * parser's exact leniencies, which existing data files may rely on.
 */
#include "game/shell/records/aOptionsFile.h"

#include "engine/core/files/FileManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

using namespace TolvEngine;

namespace {

// Game files from memory.
class MemoryFiles final : public FileManager::IFSSource {
public:
    // Keeps a reference rather than a copy, so texts put into the map after the source is
    // registered are still found.
    explicit MemoryFiles(std::map<WString, std::string>& files) : m_files(files) {}
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool IsOpen() override { return true; }
    bool ReadFile(const WString& name, std::vector<uint8_t>& data) override {
        const auto it = m_files.find(name);
        if (it == m_files.end()) return false;
        data.assign(it->second.begin(), it->second.end());
        return true;
    }
    bool FileExists(const WString& name) override { return m_files.count(name) != 0; }
    const WString& GetGroupName() const override { return m_group; }
    uint32_t EnumerateFiles(const WString&, std::vector<WString>*, std::vector<WString>*) override { return 0; }

private:
    std::map<WString, std::string>& m_files;
    WString m_group = u"test";
};

class aOptionsFileTest : public ::testing::Test {
protected:
    aOptionsFileTest() { manager.AddSource(std::make_unique<MemoryFiles>(files)); }
    aOptionsFile& Parse(const std::string& text) {
        files[u"test.ini"] = text;
        options.Parse("test.ini", true);
        return options;
    }
    // Declared before manager so that it is destroyed after it, because the registered source
    // refers to this map.
    std::map<WString, std::string> files;
    FileManager manager;
    aOptionsFile options;
};

TEST_F(aOptionsFileTest, KeyLines) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    // The key ends at a space or equals sign, and the run of both that follows is skipped, so "=="
    // works but the second "=" in "a=b" stays in the value. Cutting at ";" leaves the space before
    // it, giving "0.5 ". Leading spaces are dropped, a leading tab is not.
    const Case cases[] = {
        {"volume=0.5", "volume", "0.5"},
        {"volume = 0.5", "volume", "0.5"},
        {"volume 0.5", "volume", "0.5"},
        {"volume == 0.5", "volume", "0.5"},
        {"volume = 0.5 ; quiet", "volume", "0.5 "},
        {"   volume = a=b", "volume", "a=b"},
        {"volume =", "volume", ""},
        {"#comment", "#comment", ""},
        {"\tvolume = 1", "\tvolume", "1"},
    };
    for (const Case& c : cases) {
        // A new reader for each line keeps the section and pair counts at exactly one.
        aOptionsFile reader;
        files[u"test.ini"] = std::string("[s]\n") + c.line + "\n";
        reader.Parse("test.ini", true);
        ASSERT_EQ(reader.GetSections().size(), 1u) << c.line;
        ASSERT_EQ(reader.GetSections()[0].pairs.size(), 1u) << c.line;
        EXPECT_EQ(reader.GetSections()[0].pairs[0].key, c.key) << c.line;
        EXPECT_EQ(reader.GetValue("s", c.key), c.value) << c.line;
    }
}

TEST_F(aOptionsFileTest, SectionsCommentsAndLineBreaks) {
    // Mixes CRLF, a lone CR and LF, and includes a header without its closing bracket, text after
    // a header and a last line with no line break.
    Parse("ignored = 1\r\n\r\n; comment\n   ;indented comment\n[ rain ] trailing\r[wind\n"
          "speed = 3\n[rain]\nspeed = 4\nspeed = 5\n[empty]");
    const auto& sections = options.GetSections();
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0].name, " rain ");
    EXPECT_TRUE(sections[0].pairs.empty()) << "key lines before the first header are ignored";
    EXPECT_EQ(sections[1].name, "wind");
    EXPECT_EQ(options.GetValue("wind", "speed"), "3");
    // The first of two equal keys wins, although both pairs are stored.
    EXPECT_EQ(options.GetValue("rain", "speed"), "4");
    EXPECT_EQ(sections[2].pairs.size(), 2u) << "repeats stay";
    // Spaces inside the brackets belong to the name, so this is a different section from "rain",
    // and it has no pairs.
    EXPECT_EQ(options.GetValue(" rain ", "speed"), "") << "only the first section of a name is searched";
    EXPECT_EQ(options.GetValue("nothing", "speed"), "");
    EXPECT_EQ(sections[3].name, "empty");
}

TEST_F(aOptionsFileTest, AByteOrderMarkHidesTheFirstHeader) {
    // The three mark bytes stand before the bracket, so the line is not taken as a header. With no
    // section open, "key = 1" is dropped too.
    Parse("\xEF\xBB\xBF[first]\nkey = 1\n[second]\nkey = 2\n");
    ASSERT_EQ(options.GetSections().size(), 1u);
    EXPECT_EQ(options.GetValue("second", "key"), "2");
}

TEST_F(aOptionsFileTest, ValueLists) {
    Parse("[s]\nsounds = a, b,,c  d\nnone =\n");
    std::vector<std::string> list{"kept"};
    options.GetValueList("s", "sounds", list);
    // Commas and spaces both separate items and empty items vanish. Results are appended, so the
    // caller's "kept" stays in front.
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "a", "b", "c", "d"}));
    options.GetValueList("s", "none", list);
    EXPECT_EQ(list.size(), 5u);
}

TEST_F(aOptionsFileTest, TheCursorVisitsEverySection) {
    Parse("[a]\nx = 1\n[b]\ny = 2\n[a]\nx = 3\n");
    EXPECT_TRUE(options.IsCursorAtEnd()) << "until the owner sets it";
    std::vector<std::string> seen;
    // Both sections named "a" are visited separately, which a lookup by name cannot do. Past the
    // end, the cursor calls return false or empty strings.
    for (options.SetCursorToFirst(); !options.IsCursorAtEnd(); options.MoveCursorNext())
        seen.push_back(options.GetCurrentSectionName() + "=" + options.GetCurrentValue("x") +
                       (options.HasKey("y") ? "+y" : ""));
    EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=+y", "a=3"}));
    EXPECT_FALSE(options.HasKey("x"));
    EXPECT_EQ(options.GetCurrentValue("x"), "");
    EXPECT_EQ(options.GetCurrentSectionName(), "");
}

TEST_F(aOptionsFileTest, IncludesShareTheSectionList) {
    files[u"inner.ini"] = "inner_key = 1\n[inner]\nown = 2\n";
    Parse("[outer]\n#include \"inner.ini\"\nafter = 3\n#include\"inner.ini\"\n#includes \"inner.ini\" x\n"
          "#include no quotes\n");
    const auto& sections = options.GetSections();
    // Read twice: "#includes" qualifies, a quote right after the word and a line without quotes do not.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(options.GetValue("outer", "inner_key"), "1") << "goes to the including file's open section";
    EXPECT_EQ(sections[1].name, "inner");
    // The three pairs are own, after and inner_key, the last from the second inclusion, which ran
    // while this section was still open.
    ASSERT_EQ(sections[1].pairs.size(), 3u);
    EXPECT_EQ(sections[1].pairs[1].key, "after") << "the include's last header receives the lines after it";
    EXPECT_EQ(sections[1].pairs[2].key, "inner_key");
    EXPECT_EQ(sections[2].name, "inner");
}

TEST_F(aOptionsFileTest, MissingFilesCyclesAndLongLines) {
    options.Parse("missing.ini", true);
    EXPECT_TRUE(options.GetSections().empty());

    files[u"loop.ini"] = "[loop]\n#include \"loop.ini\"\n";
    options.Parse("loop.ini", true);
    // A file that includes itself is stopped by the depth limit, and each level adds one section,
    // the outermost included.
    EXPECT_EQ(options.GetSections().size(), size_t(aOptionsFile::kMaxIncludeDepth) + 1);

    aOptionsFile reader;
    files[u"long.ini"] = "[s]\nkey = " + std::string(5000, 'v') + "\n";
    reader.Parse("long.ini", true);
    // The line is cut at kMaxLineLength and "key = " uses 6 of those characters.
    EXPECT_EQ(reader.GetValue("s", "key").size(), aOptionsFile::kMaxLineLength - 6);
}

TEST_F(aOptionsFileTest, TheSampleMapFileReads) {
    const std::string folder = std::string(TOLV_SOURCE_DIR) + "/data/game/input/Ambient/";
    // The map lookup is exact, so these names need the same backslashes that the parser asks for.
    files[u"Ambient\\map.ini"] = tolvtest::ReadFileBytes(folder + "map.ini");
    files[u"Ambient\\map_birds.ini"] = tolvtest::ReadFileBytes(folder + "map_birds.ini");
    options.Parse("Ambient\\map.ini", true);
    EXPECT_EQ(options.GetValue("wind", "sound"), "amb_wind");
    std::vector<std::string> sounds;
    options.GetValueList("birds", "sound", sounds);
    EXPECT_EQ(sounds, (std::vector<std::string>{"amb_birds_1", "amb_birds_2"}));
    EXPECT_EQ(options.GetValue("birds", "volume"), "0.4 ");
}

} // namespace

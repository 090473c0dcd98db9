/*
 * Checks numbered strings, translations by key, and the bar markers that are resolved through
 * both. Files come from a map in memory by way of an XmlDocumentCache. Neither the cache nor the
 * table is passed to the static loaders and free lookup functions, so the fixture's objects have
 * to be alive when these are called. The cache keeps what it has parsed, so a test that replaces a
 * file removes the old document first. The last test loads the game's own table from the source
 * tree.
 */
#include "engine/core/strings/StringTable.h"

#include "engine/core/xml/XmlDocumentCache.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

using namespace TolvEngine;

namespace {

// Game files served from memory through the document cache.
class StringTableTest : public ::testing::Test {
protected:
    std::map<WString, std::string> files;
    // Looks into the map at the time of the request, so tests can add files after the cache
    // exists. Returning false means there is no such file.
    XmlDocumentCache cache{[this](const WString& name, std::vector<uint8_t>& content) {
        const auto found = files.find(name);
        if (found == files.end()) return false;
        content.assign(found->second.begin(), found->second.end());
        return true;
    }};
    StringTable table;
};

TEST_F(StringTableTest, EntriesAreTrimmedLineByLineAndLaterIdsWin) {
    files[u"StringTable.xml"] =
        "<StringTable>"
        "<Entry id=\"1\"><Text>  First line \r\n  Second line  </Text></Entry>"
        "<Entry id=\"0x10\"><Text>sixteen</Text></Entry>"
        "<Entry id=\"2\"><Text>a\n\n b</Text></Entry>"
        "<Other id=\"3\"><Text>ignored</Text></Other>"
        "<Entry id=\"1\"><Text>replaced</Text></Entry>"
        "<Entry id=\"4\"><Text>four</Text></Entry>"
        "</StringTable>";
    ASSERT_TRUE(StringTable::Load(table.Strings()));
    EXPECT_EQ(LookupStringMap(1), u"replaced");
    EXPECT_EQ(LookupStringMap(16), u"sixteen");
    // The empty line in the middle stays, and only the spaces around each line go.
    EXPECT_EQ(LookupStringMap(2), u"a\n\nb");
    EXPECT_EQ(LookupStringMap(3), u"");
    EXPECT_EQ(LookupStringMap(4), u"four");

    // Entry 1 was replaced above, so its trimming could not be seen there. This second load, into
    // a map of its own, shows that the carriage return goes as well.
    StringMap other;
    // Without this the cache would answer with the document it parsed before.
    cache.Remove(u"StringTable.xml");
    files[u"StringTable.xml"] = "<S><Entry id=\"7\"><Text>  One \r\n  Two  </Text></Entry></S>";
    ASSERT_TRUE(StringTable::Load(other));
    EXPECT_EQ(other[7], u"One\nTwo");
}

TEST_F(StringTableTest, MalformedEntryEndsTheTableAndMissingFileIsNoError) {
    EXPECT_TRUE(StringTable::Load(table.Strings())) << "no file";
    EXPECT_TRUE(table.Strings().empty());

    // No removal is needed first, as the failed search above left nothing in the cache. The second
    // entry has no id, so loading stops there: entry 1 stays and entry 3 is never reached.
    files[u"StringTable.xml"] = "<S><Entry id=\"1\"><Text>one</Text></Entry><Entry><Text>x</Text></Entry>"
                                "<Entry id=\"3\"><Text>three</Text></Entry></S>";
    EXPECT_FALSE(StringTable::Load(table.Strings()));
    EXPECT_EQ(LookupStringMap(1), u"one");
    EXPECT_EQ(LookupStringMap(3), u"");

    cache.Remove(u"StringTable.xml");
    files[u"StringTable.xml"] = "<S><Entry id=\"5\"><Text></Text></Entry></S>";
    // An entry with an empty text counts as malformed too.
    EXPECT_FALSE(StringTable::Load(table.Strings()));
}

TEST_F(StringTableTest, TranslationKeysIgnoreCaseAndTheFirstSpellingWins) {
    // The element's name plays no part, only its attributes. Unlike a malformed string entry, an
    // element without KEY or VALUE is passed over and loading goes on.
    files[u"translator_en.xml"] =
        "<Translations>"
        "<T KEY=\"Hello\" VALUE=\"Hello there\" SOURCE=\"menu.lua\"/>"
        "<Any KEY=\"HELLO\" VALUE=\"second\"/>"
        "<T KEY=\"NoValue\"/>"
        "<T VALUE=\"no key\"/>"
        "<T KEY=\"Plain\" VALUE=\"plain text\"/>"
        "</Translations>";
    EXPECT_TRUE(StringTable::LoadTranslator(u"en", table.Translations()));
    EXPECT_TRUE(StringTable::LoadTranslatorWithSource(u"en", table.TranslationsWithSource()));
    EXPECT_EQ(StringTable::GetString(u"hello"), u"Hello there");
    EXPECT_EQ(StringTable::GetString(u"HeLLo"), u"Hello there");
    EXPECT_EQ(StringTable::GetString(u"Missing Key"), u"Missing Key");
    EXPECT_EQ(StringTable::GetString(u"NoValue"), u"NoValue");
    // Only Hello and Plain are held, as the second spelling of Hello adds nothing.
    EXPECT_EQ(table.Translations().size(), 2u);
    // Asking whether a key is there follows the same case rule as the lookup.
    for (const auto& [key, held] : std::vector<std::pair<WString, bool>>{
             {u"hello", true}, {u"HELLO", true}, {u"Plain", true}, {u"NoValue", false}, {u"Missing", false}})
        EXPECT_EQ(StringTable::HasKey(key), held) << WideToUtf8(key);

    WString source = u"untouched";
    EXPECT_EQ(StringTable::Translate(u"HELLO", source), u"Hello there");
    EXPECT_EQ(source, u"menu.lua");
    EXPECT_EQ(StringTable::Translate(u"plain", source), u"plain text");
    // The key was found but has no SOURCE, so the old value is overwritten with an empty one. When
    // the key is unknown, as below, the caller's string is left alone.
    EXPECT_EQ(source, u"");
    source = u"untouched";
    EXPECT_EQ(StringTable::Translate(u"Nope", source), u"Nope");
    EXPECT_EQ(source, u"untouched");

    // A missing language keeps what is there.
    EXPECT_TRUE(StringTable::LoadTranslator(u"de", table.Translations()));
    EXPECT_EQ(table.Translations().size(), 2u);
}

TEST_F(StringTableTest, MarkersResolveThroughTheTables) {
    table.Strings()[42] = u"forty-two";
    table.Strings()[7] = u"";
    table.Translations()[u"title"] = u"The Title";
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    };
    // A number after a bar is replaced by its entry, with or without the closing bar. An unknown
    // id, an empty entry, zero or a number too large leaves the text as it is. S and String skip
    // the note and give the text after it, so "  |S|x|Hello|" becomes "  Hello" with its leading
    // spaces kept. T markers are not handled by this function.
    const Case cases[] = {
        {u"", u""},
        {u"plain text", u"plain text"},
        {u"|42|", u"forty-two"},
        {u"|42", u"forty-two"},
        {u" \t|42|", u" \tforty-two"},
        {u"|43|", u"|43|"},
        {u"|7|", u"|7|"},
        {u"|0", u"|0"},
        {u"|abc", u"|abc"},
        {u"|99999999999999999999|", u"|99999999999999999999|"},
        {u"  |S|x|Hello|", u"  Hello"},
        {u"|String|note|Wanted text|", u"Wanted text"},
        {u"|S|no bar", u"|S|no bar"},
        {u"  |S|note|", u"  "},
        {u"|T|title", u"|T|title"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveTextEx(c.text), c.expected) << WideToUtf8(c.text);
    EXPECT_EQ(ResolveText(u"|42|"), u"forty-two");

    // The marker is taken off and the rest looked up without regard to case. An unknown key comes
    // back without its marker, and a text without a marker is not looked up, even when it equals a
    // key.
    EXPECT_EQ(ResolveTextReference(u"|T|TITLE"), u"The Title");
    EXPECT_EQ(ResolveTextReference(u"|T|Vowmere - Orvenna"), u"Vowmere - Orvenna");
    EXPECT_EQ(ResolveTextReference(u"title"), u"title");
}

// A plain test without the fixture, so no table and no cache exist while it runs.
TEST(StringTableWithoutServiceTest, LookupsReturnTheirInput) {
    EXPECT_EQ(StringTable::GetString(u"Key"), u"Key");
    EXPECT_EQ(LookupStringMap(1), u"");
    EXPECT_EQ(ResolveText(u"|1|"), u"|1|");
    StringMap strings;
    EXPECT_TRUE(StringTable::Load(strings)) << "no document cache: nothing to read";
}

} // namespace

namespace {

TEST(SampleStringTableTest, TheGameDataTableLoadsWhole) {
    XmlDocumentCache cache([](const WString& name, std::vector<uint8_t>& content) {
        const std::string bytes = tolvtest::ReadFileBytes(std::filesystem::path(TOLV_SOURCE_DIR) / "data/game/input" /
                                                          WideToUtf8(name));
        content.assign(bytes.begin(), bytes.end());
        // A file that reads as empty is reported as missing.
        return !bytes.empty();
    });
    StringTable table;
    // Loading also succeeds when the file is missing, so it is the lookups below that show the
    // table was really read.
    ASSERT_TRUE(StringTable::Load(table.Strings()));
    EXPECT_EQ(LookupStringMap(1), u"Vowmere - Orvenna");
    EXPECT_EQ(LookupStringMap(2), u"Loading...");
    EXPECT_EQ(LookupStringMap(3), u"Your progress is saved automatically.\nIt is kept for each player profile.");
}

} // namespace

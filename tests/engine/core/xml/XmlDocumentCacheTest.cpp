/*
 * Checks a cache that turns XML files into node trees, one root per exact name, and the byte
 * parsing beneath it. The fixture gives the cache a reader over an in-memory map that counts
 * reads, so a test can tell a cached answer from a fresh load. Roots from Get stay with the cache,
 * while a root from ParseContent is deleted by the test after its cache-owned flag is cleared. The
 * last test swaps the in-memory reader for a FileManager over a temporary directory.
 */
#include "engine/core/xml/XmlDocumentCache.h"

#include "engine/core/PathUtil.h"
#include "engine/core/files/FSLooseFiles.h"
#include "engine/core/files/FileManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

using namespace TolvEngine;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Writes the two mark bytes as given, then each 16-bit unit in the chosen order: U+20AC becomes AC
// 20, or 20 AC when bigEndian is set. The mark does not set the order, so callers must pass a
// matching pair.
std::vector<uint8_t> Utf16(const WString& text, uint8_t first, uint8_t second, bool bigEndian) {
    std::vector<uint8_t> bytes{first, second};
    for (char16_t c : text) {
        const uint8_t low = uint8_t(c & 0xFF), high = uint8_t(c >> 8);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
}

// Files held in memory; counts the reads.
class XmlDocumentCacheTest : public ::testing::Test {
protected:
    XmlDocumentCacheTest()
        : m_cache([this](const WString& name, std::vector<uint8_t>& content) {
              // Counted before the lookup, so a read of a missing file counts too.
              ++m_reads[name];
              auto it = m_files.find(name);
              if (it == m_files.end()) return false;
              content = it->second;
              return true;
          }) {}

    // Both maps are declared before m_cache, so they are built before the cache whose reader uses
    // them and destroyed after it.
    std::map<WString, std::vector<uint8_t>> m_files;
    std::map<WString, int> m_reads;
    XmlDocumentCache m_cache;
};

} // namespace

TEST_F(XmlDocumentCacheTest, OneRootPerExactName) {
    m_files[u"Data.xml"] = Bytes("<data v=\"1\"/>");
    m_files[u"data.xml"] = Bytes("<data v=\"2\"/>");
    EXPECT_EQ(XmlDocumentCache::GetInstance(), &m_cache);
    XmlNode* first = m_cache.Get(u"Data.xml");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_cache.Get(u"Data.xml"), first);
    EXPECT_EQ(m_reads[u"Data.xml"], 1);
    EXPECT_TRUE(first->IsCacheOwned());
    EXPECT_EQ(first->GetFileName(), u"Data.xml");
    // A name differing in case is another entry, read again.
    XmlNode* other = m_cache.Get(u"data.xml");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(m_cache.GetCount(), 2u);
}

TEST_F(XmlDocumentCacheTest, RemoveReloads) {
    m_files[u"a.xml"] = Bytes("<a v=\"1\"/>");
    ASSERT_NE(m_cache.Get(u"a.xml"), nullptr);
    // Changing the file does not touch the cached tree; only the Remove below makes the next Get
    // read again.
    m_files[u"a.xml"] = Bytes("<a v=\"2\"/>");
    m_cache.Remove(u"a.xml");
    // Removing a name that was never loaded must be accepted and leave the other entries alone.
    m_cache.Remove(u"never.xml");
    XmlNode* again = m_cache.Get(u"a.xml");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetAttributeOr(u"v", u""), u"2");
    EXPECT_EQ(m_reads[u"a.xml"], 2);
}

TEST_F(XmlDocumentCacheTest, FailuresAreNotCached) {
    m_files[u"bad.xml"] = Bytes("<a><b></a>");
    m_files[u"short.xml"] = Bytes("<a");
    EXPECT_EQ(m_cache.Get(u"missing.xml"), nullptr);
    EXPECT_EQ(m_cache.Get(u"bad.xml"), nullptr);
    EXPECT_EQ(m_cache.Get(u"short.xml"), nullptr);
    EXPECT_EQ(m_cache.GetCount(), 0u);
    m_files[u"bad.xml"] = Bytes("<a/>");
    EXPECT_NE(m_cache.Get(u"bad.xml"), nullptr);
    // One read for the failed parse and one after the repair: a failure leaves no entry that would
    // block a later load.
    EXPECT_EQ(m_reads[u"bad.xml"], 2);
}

TEST(XmlDocumentContentTest, EncodingsByByteOrderMark) {
    const WString text = u"<r n=\"Gr\u00FC\u00DF \u20AC\">t\u00E9xt</r>";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    const Case cases[] = {
        {"UTF-8", Bytes(WideToUtf8(text)), true},
        {"UTF-8 with mark", Bytes("\xEF\xBB\xBF" + WideToUtf8(text)), true},
        {"UTF-16LE with mark", Utf16(text, 0xFF, 0xFE, false), true},
        {"UTF-16BE with mark", Utf16(text, 0xFE, 0xFF, true), false},
    };
    for (const Case& c : cases) {
        XmlNode* root = XmlDocumentCache::ParseContent(u"f.xml", c.bytes, false);
        EXPECT_EQ(root != nullptr, c.loads) << c.what;
        if (!root) continue;
        EXPECT_EQ(root->GetAttributeOr(u"n", u""), u"Gr\u00FC\u00DF \u20AC") << c.what;
        EXPECT_EQ(root->GetText(), u"t\u00E9xt") << c.what;
        // The root comes back marked as cache-owned, but no cache holds it here, so the test takes
        // it over before deleting it.
        root->SetCacheOwned(false);
        delete root;
    }
}

TEST(XmlDocumentCacheFilesTest, ReadsThroughTheFileManager) {
    tolvtest::TempDir dir;
    tolvtest::WriteFileBytes(dir.Path() / "Data" / "engine.xml", "<engine fps=\"60\"/>");
    tolvtest::WriteFileBytes(dir.Path() / "broken.xml", "<engine>");
    FileManager files;
    ASSERT_TRUE(files.AddSource(std::make_unique<FSLooseFiles>(FromSystemPath(dir.Path().string()) + u"\\", u"System")));
    XmlDocumentCache cache;
    XmlNode* root = cache.Get(u"Data\\engine.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetAttributeUInt(u"fps"), 60u);
    EXPECT_EQ(root->GetFileName(), u"Data\\engine.xml");
    EXPECT_EQ(cache.Get(u"Data\\missing.xml"), nullptr);
    EXPECT_EQ(cache.Get(u"broken.xml"), nullptr);
    EXPECT_EQ(cache.GetCount(), 1u);
}

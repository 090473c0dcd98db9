/*
 * Checks the XML node tree from both ends: parsing text through TinyXML into nodes, looking nodes
 * and attributes up, and writing a tree out so that it reads back the same. Two pieces of state
 * outlive a single test. TinyXML's white space switch is process-wide and stays off once a parse
 * has asked to keep white space, so expectations on spacing depend on what ran before. Element and
 * attribute names are shared copies, which lets tests compare them by address. Malformed, badly
 * encoded and too deeply nested input is covered as well, the nesting by a depth walk that is also
 * tested alone.
 */
#include "engine/core/xml/XmlNode.h"

#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlTextCheck.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <thread>
#include <vector>

using namespace TolvEngine;

namespace {

// Gives null on a failed parse, so a test cannot go on with a partly filled node.
std::unique_ptr<XmlNode> ParseOrNull(const char* text, bool keepWhiteSpace = false) {
    auto node = std::make_unique<XmlNode>();
    if (!node->Parse(text, keepWhiteSpace)) return nullptr;
    return node;
}

class XmlTreeTest : public ::testing::Test {
protected:
    // Two a elements show which match a lookup picks. The top-level B differs only in case from
    // the nested b elements, which shows whether case counts and whether a search goes deeper than
    // it should.
    void SetUp() override {
        m_root = ParseOrNull(R"(<root>
            <a id="1"><b id="first"/><b id="second"/><c>cee</c></a>
            <a id="2"><b id="third"/></a>
            <B id="upper"/>
        </root>)");
        ASSERT_NE(m_root, nullptr);
    }
    std::unique_ptr<XmlNode> m_root;
};

} // namespace

// Each path segment picks the first direct child with that exact name, with spaces around the
// segment ignored. An empty path is the node itself. A plain b finds nothing, because the b
// elements sit one level further down.
TEST_F(XmlTreeTest, FindChildFollowsPathsExactCase) {
    EXPECT_EQ(m_root->FindChild(u""), m_root.get());
    ASSERT_NE(m_root->FindChild(u"a/b"), nullptr);
    EXPECT_EQ(m_root->FindChild(u"a/b")->GetAttributeOr(u"id", u""), u"first");
    EXPECT_EQ(m_root->FindChild(u" a / c ")->GetText(), u"cee");
    EXPECT_EQ(m_root->FindChild(u"A/b"), nullptr);
    EXPECT_EQ(m_root->FindChild(u"a/x"), nullptr);
    EXPECT_EQ(m_root->FindChild(u"b"), nullptr);
    EXPECT_EQ(m_root->FindChild(u"B")->GetAttributeOr(u"id", u""), u"upper");
    EXPECT_EQ(m_root->GetChildText(u"a/c"), u"cee");
    EXPECT_EQ(m_root->GetChildText(u"a/missing"), u"");
}

TEST_F(XmlTreeTest, FindChildByNameIgnoresCase) {
    XmlNode* a = m_root->FindChild(u"a");
    EXPECT_EQ(a->FindChildByName(u"B"), a->GetChildren()[0]);
    // Still limited to direct children: the b elements under a come earlier in the document, yet
    // the top-level B is the match.
    EXPECT_EQ(m_root->FindChildByName(u"b"), m_root->FindChild(u"B"));
    EXPECT_EQ(a->FindChildByName(u"nothing"), nullptr);
}

TEST_F(XmlTreeTest, FindChildrenCollectsLastSegment) {
    // Starts with a stale entry to show that FindChildren replaces the content of the vector
    // instead of appending to it.
    std::vector<XmlNode*> found{m_root.get()};
    m_root->FindChildren(u"a/b", found); // only the first a is walked
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1]->GetAttributeOr(u"id", u""), u"second");
    m_root->FindChildren(u"a", found);
    EXPECT_EQ(found.size(), 2u);
    // A path that breaks off before its last segment must also clear the two entries left by the
    // call above.
    m_root->FindChildren(u"x/b", found);
    EXPECT_TRUE(found.empty());
    // The last segment is matched with exact case, so the top-level B does not count.
    m_root->FindChildren(u"b", found);
    EXPECT_TRUE(found.empty());
}

TEST(XmlNodeTest, AttributeGetters) {
    auto node = ParseOrNull(R"(<n yes="Yes" two="2" t="T" no="false" hex="0x10" oct="010" neg="-1"
        p="12,34" p1="12" p2=" 7;-3" dbl="2.5e1" bad="abc"/>)");
    ASSERT_NE(node, nullptr);
    struct BoolCase {
        const char16_t* name;
        bool fallback;
        bool expected;
    };
    // For attributes that are present the fallback is the opposite of the expected result, which
    // proves that the value was read. A present value that does not mean true, such as 2, gives
    // false and not the fallback.
    for (const BoolCase& c : {BoolCase{u"yes", false, true}, BoolCase{u"two", true, false},
                              BoolCase{u"t", false, true}, BoolCase{u"no", true, false},
                              BoolCase{u"missing", true, true}, BoolCase{u"missing", false, false}}) {
        EXPECT_EQ(node->GetAttributeBool(c.name, c.fallback), c.expected) << WideToUtf8(c.name);
    }
    bool found = false;
    // The prefix picks the base: 0x10 is 16 and 010 is 8. A negative number wraps, so -1 becomes
    // 4294967295.
    EXPECT_EQ(node->GetAttributeUInt(u"hex", &found), 16u);
    EXPECT_TRUE(found);
    EXPECT_EQ(node->GetAttributeUInt(u"oct"), 8u);
    EXPECT_EQ(node->GetAttributeUInt(u"neg"), 4294967295u);
    // An unreadable number gives 0, the same as a missing attribute; only the found flag tells the
    // two apart.
    EXPECT_EQ(node->GetAttributeUInt(u"bad"), 0u);
    EXPECT_EQ(node->GetAttributeUInt(u"missing", &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_DOUBLE_EQ(node->GetAttributeDouble(u"dbl", 0), 25.0);
    EXPECT_DOUBLE_EQ(node->GetAttributeDouble(u"missing", 1.5), 1.5);

    struct PointCase {
        const char16_t* name;
        int32_t x, y;
    };
    // The fallbacks 5 and 6 apply only when the attribute is missing. With a single number, as in
    // p1, y becomes 0 and not 6. A semicolon separates as well as a comma, and a leading space is
    // skipped.
    for (const PointCase& c : {PointCase{u"p", 12, 34}, PointCase{u"p1", 12, 0}, PointCase{u"p2", 7, -3},
                               PointCase{u"missing", 5, 6}}) {
        XmlPoint p = node->GetAttributePoint(c.name, 5, 6);
        EXPECT_EQ(p.x, c.x) << WideToUtf8(c.name);
        EXPECT_EQ(p.y, c.y) << WideToUtf8(c.name);
    }

    // A failed GetAttribute must empty the output, so no value from an earlier call leaks through.
    WString value = u"stale";
    EXPECT_FALSE(node->GetAttribute(u"missing", value));
    EXPECT_EQ(value, u"");
    EXPECT_TRUE(node->GetAttribute(u"two", value));
    EXPECT_EQ(value, u"2");
    EXPECT_EQ(node->FindAttribute(u"missing"), nullptr);
    EXPECT_EQ(node->GetAttributeOr(u"missing", u"dflt", &found), u"dflt");
    EXPECT_FALSE(found);
}

TEST(XmlNodeTest, ParseTextCommentsAndEntities) {
    auto node = ParseOrNull(
        "<?xml version=\"1.0\"?><!-- head --><r a=\"x &amp; &lt;y&gt; &quot;q&quot;\">one<!-- c --><k/>two"
        "<![CDATA[<raw>]]></r>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetName(), u"r");
    EXPECT_EQ(node->GetAttributeOr(u"a", u""), u"x & <y> \"q\"");
    // Text pieces and CDATA are joined in document order, while the comment and the child between
    // them leave no trace: one, two and the raw section.
    EXPECT_EQ(node->GetText(), u"onetwo<raw>");
    ASSERT_EQ(node->GetChildren().size(), 1u);
    EXPECT_TRUE(node->GetChildren()[0]->IsEmpty());
    EXPECT_FALSE(node->IsEmpty());
}

TEST(XmlNodeTest, ParseDecodesUtf8) {
    // Multi-byte sequences must become single characters: C3 BC is U+00FC, C3 9F is U+00DF and E2
    // 82 AC is U+20AC.
    auto node = ParseOrNull("<r n=\"Gr\xC3\xBC\xC3\x9F\">\xE2\x82\xAC</r>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetAttributeOr(u"n", u""), u"Gr\u00FC\u00DF");
    EXPECT_EQ(node->GetText(), u"\u20AC");
}

TEST(XmlNodeTest, ParseFailures) {
    for (const char* text : {"", "no markup", "<!-- only a comment -->", "<a><b></a>", "<a", "<a x=\"1></a>"}) {
        EXPECT_EQ(ParseOrNull(text), nullptr) << text;
    }
    std::string deep;
    // The loop runs once more than the cap, so this opens kMaxXmlDepth + 1 elements.
    for (int i = 0; i <= kMaxXmlDepth; ++i) deep += "<a>";
    std::string error;
    XmlNode node;
    EXPECT_FALSE(node.Parse(deep.c_str(), false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(node.Parse(nullptr, false));

    // Just within the cap, and comments that do not count as nesting.
    std::string ok;
    // The self-closing b adds no depth either, so the innermost level still has exactly
    // kMaxXmlDepth open elements.
    for (int i = 0; i < kMaxXmlDepth; ++i) ok += "<a><!-- <x> --><b/>";
    for (int i = 0; i < kMaxXmlDepth; ++i) ok += "</a>";
    EXPECT_NE(ParseOrNull(ok.c_str()), nullptr);
}

TEST(XmlNodeTest, WriterGoldenOutput) {
    XmlNode root(u"Profiles");
    root.SetAttribute(u"version", u"3");
    XmlNode* profile = XmlNode::CreateChild(u"m_Name", &root);
    // Set before type on purpose: the writer puts attributes in name order, so type comes first in
    // the expected text.
    profile->SetAttribute(u"value", u"A&B <C> \"D\"");
    profile->SetAttribute(u"type", u"String");
    XmlNode* list = XmlNode::CreateChild(u"m_List", &root);
    XmlNode::CreateChild(u"m_List0", list);
    XmlNode* text = XmlNode::CreateChild(u"Note", &root);
    text->SetText(u"say \"hi\"");
    // Setting an empty text is not the same as setting none. This element is written with a start
    // and an end tag, while m_List0, which never got a text, takes the short form.
    XmlNode::CreateChild(u"Empty", &root)->SetText(u"");

    const WString expected =
        u"<Profiles version=\"3\">\n"
        u"    <m_Name type=\"String\" value=\"A&amp;B &lt;C&gt; &quot;D&quot;\"/>\n"
        u"    <m_List>\n"
        u"        <m_List0/>\n"
        u"    </m_List>\n"
        u"    <Note>say &quot;hi&quot;</Note>\n"
        u"    <Empty></Empty>\n"
        u"</Profiles>\n";
    EXPECT_EQ(root.ToString(), expected);

    // What the writer makes reads back as it was.
    auto back = ParseOrNull(WideToUtf8(root.ToString()).c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FindChild(u"m_Name")->GetAttributeOr(u"value", u""), u"A&B <C> \"D\"");
    EXPECT_EQ(back->GetChildText(u"Note"), u"say \"hi\"");
    // Counts direct children only: m_Name, m_List, Note and Empty, but not the nested m_List0.
    EXPECT_EQ(back->GetChildren().size(), 4u);
}

// The long form survives only where there is text. The parsed e with nothing between its tags is
// written short, unlike a built node whose text was set to an empty string.
TEST(XmlNodeTest, ParsedElementWithContentButNoChildrenKeepsLongForm) {
    auto node = ParseOrNull("<r><t>text</t><e></e><s/></r>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->ToString(), u"<r>\n    <t>text</t>\n    <e/>\n    <s/>\n</r>\n");
}

TEST(XmlNodeTest, KeepingWhiteSpaceIsProcessWide) {
    const char* text = "<r>  a \n  b  <c/></r>";
    // Guarded because a test that ran earlier in the same process may have turned condensing off
    // already, and then this expectation would not hold.
    if (TiXmlBase::IsWhiteSpaceCondensed()) {
        EXPECT_EQ(ParseOrNull(text, false)->GetText(), u"a b");
    }
    EXPECT_EQ(ParseOrNull(text, true)->GetText(), u"  a \n  b  ");
    EXPECT_FALSE(TiXmlBase::IsWhiteSpaceCondensed());
    // Never switched back on.
    EXPECT_EQ(ParseOrNull(text, false)->GetText(), u"  a \n  b  ");
    // Text made only of white space between elements is still dropped.
    EXPECT_EQ(ParseOrNull("<r>\n    <c/>\n</r>", false)->GetText(), u"");
}

TEST(XmlNodeTest, TheNestingCapHoldsWhateverTheTagSyntax) {
    // One level each; the last three hide a closing tag from a plain count of
    // tags (in a quoted value, a declaration's value, a numeric entity).
    const char* levels[] = {"<a>", "<a\n\t>", "<a b=c>", "<a b='>'>", "<a b='/>'>", "<a><!-- x --><?pi x?>",
                            "<a><?xml version=\"></a>\"?>", "<a>&#x</a>x1;", "<a b=\"&#x\"</a>x1;\">"};
    for (const char* level : levels) {
        // The first count is the smallest that must be refused. TinyXML reads nested elements by
        // recursion, so the second has to be turned down before the parser descends that far.
        for (int count : {kMaxXmlDepth + 1, 100000}) {
            // A declaration or a byte-order mark in front must not throw the count off.
            for (const char* head : {"", "<?xml version=\"1.0\" encoding=\"utf-8\"?>", "\xEF\xBB\xBF"}) {
                std::string text = head;
                for (int i = 0; i < count; ++i) text += level;
                std::string error;
                XmlNode node;
                EXPECT_FALSE(node.Parse(text.c_str(), false, &error)) << level << " x" << count;
                // These documents also lack closing tags, so failure alone proves little; the
                // message shows that depth was the reason.
                EXPECT_NE(error.find("nested deeper"), std::string::npos) << level << ": " << error;
            }
        }
    }
}

TEST(XmlNodeTest, TextThatIsNotUtf8IsReadAsReplacementCharacters) {
    // Some literals are split after a hex escape, because a following b would otherwise be read as
    // one more hex digit.
    struct Case {
        const char* name;
        // Content with a zero byte is built with an explicit length, since a plain C string would
        // end there. The r element around a, C3, 00 and b takes 3 + 4 + 4 = 11 bytes.
        std::string content;
        // Empty means that the outcome is left open: the parse may fail, or it may give a tree
        // that then only has to survive the round trip.
        WString text;
    } cases[] = {
        // A document cut inside a sequence, read as UTF-8 because of its declaration.
        {"cut lead byte", std::string("<?xml version=\"1.0\"?><r>ab\xE2"), u""},
        {"zero after a lead byte", std::string("<r>a\xC3\0b</r>", 11), u"a\uFFFD\uFFFDb"},
        {"zero byte", std::string("<r>a\0b</r>", 10), u"a\uFFFDb"},
        {"stray continuation", "<?xml version=\"1.0\"?><r>a\x80" "b</r>", u"a\uFFFDb"},
        {"lead byte eats the quote", "<?xml version=\"1.0\"?><r v=\"\xE2\"/><x/>", u""},
        {"control character", "<r>a\x01" "b</r>", u"a\uFFFDb"},
        {"entity for zero", "<r>a&#0;b</r>", u"a\uFFFDb"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes(c.content.begin(), c.content.end());
        // Captures what the parse prints for bad input and drops it, so it does not clutter the
        // test output.
        testing::internal::CaptureStderr();
        XmlNode* root = XmlDocumentCache::ParseContent(u"bad.xml", bytes, false);
        testing::internal::GetCapturedStderr();
        if (!root) {
            EXPECT_TRUE(c.text.empty()) << c.name;
            continue;
        }
        if (!c.text.empty()) {
            EXPECT_EQ(root->GetText(), c.text) << c.name;
        }
        // Whatever was read writes out and reads back the same.
        auto back = ParseOrNull(WideToUtf8(root->ToString()).c_str());
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(back->GetText(), root->GetText()) << c.name;
        EXPECT_EQ(back->GetAttributes(), root->GetAttributes()) << c.name;
        root->SetCacheOwned(false);
        delete root;
    }
}

TEST(XmlNodeTest, TheWriterWritesOnlyWhatReadsBackTheSame) {
    // Each value is awkward to write: white space alone, the mark that ends a CDATA section, a
    // zero, U+FFFF and half a surrogate pair, which XML cannot hold, and a carriage return, which
    // readers may fold into a line feed.
    const WString texts[] = {u"   ", u"\n\t", u" lead and trail ", u"a]]>b", u"]]>", WString(u"x\0y", 3), u"\uFFFF",
                             WString(u"\xD800") + u"z", u"\U0001F600 ok", u"\r\n"};
    for (const WString& value : texts) {
        XmlNode root(u"r");
        XmlNode::CreateChild(u"t", &root)->SetText(value);
        XmlNode::CreateChild(u"v", &root)->SetAttribute(u"value", value);
        const std::string written = WideToUtf8(root.ToString());
        // The text is passed on as a C string below, so a zero byte would cut it short.
        EXPECT_EQ(written.find('\0'), std::string::npos);
        // White space has to be kept here, or the values made of blanks could not come back. This
        // also switches condensing off for the rest of the process.
        auto back = ParseOrNull(written.c_str(), true);
        ASSERT_NE(back, nullptr) << written;
        WString expected = value;
        // Characters that XML cannot hold do not survive writing, so the result is compared with
        // the value after the same replacement.
        ReplaceBadChars(expected);
        EXPECT_EQ(back->GetChildText(u"t"), expected) << written;
        EXPECT_EQ(back->FindChild(u"v")->GetAttributeOr(u"value", u"?"), expected) << written;
    }
}

// A parsed tree and a built one hold the same names, whatever their bytes:
// the attributes of both compare equal only if their names are one copy.
TEST(XmlNodeTest, ParsedAndBuiltElementsShareTheirNames) {
    auto parsed = ParseOrNull("<Frame transform=\"1,0\" caf\xC3\xA9=\"x\" length=\"6\"/>");
    ASSERT_NE(parsed, nullptr);
    XmlNode built(u"Frame");
    // Set in another order than in the parsed text, so equality cannot depend on the order of
    // insertion.
    built.SetAttribute(u"length", u"6");
    built.SetAttribute(u"caf\u00E9", u"x");
    built.SetAttribute(u"transform", u"1,0");
    // Compares addresses, not text: both elements must refer to the same shared copy of the name.
    EXPECT_EQ(&built.GetName(), &parsed->GetName());
    EXPECT_EQ(built.GetAttributes(), parsed->GetAttributes());
    built.SetAttribute(u"length", u"7");
    EXPECT_NE(built.GetAttributes(), parsed->GetAttributes());

    WString order;
    // Iteration follows the text of the names, neither the order of setting nor the addresses of
    // the shared copies.
    for (const auto& [name, value] : parsed->GetAttributes()) order += name + u";";
    EXPECT_EQ(order, u"caf\u00E9;length;transform;");

    // Names met first on other threads are the same copies too.
    std::vector<const WString*> seen(8);
    std::vector<std::thread> threads;
    // Odd threads compete to be the first to add a new name, while even ones look up Frame, which
    // already exists.
    for (size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes only its own slot in a vector sized beforehand, so no lock is needed.
        // The index is captured by value because the loop goes on changing it.
        threads.emplace_back([&seen, i] {
            XmlNode node;
            // The node is gone when the thread ends, so the address stays usable only because it
            // belongs to the shared copy. A failed parse leaves the slot null and fails the check
            // below.
            if (node.Parse(i % 2 ? "<fresh_name_on_a_thread/>" : "<Frame/>", false)) seen[i] = &node.GetName();
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], i % 2 ? &InternXmlName(u"fresh_name_on_a_thread") : &parsed->GetName()) << i;
    }
}

namespace {

// Name, empty flag ("/"), attributes in map order, text and children of a tree.
void DumpTree(const XmlNode& node, WString& out) {
    // An r with attribute a=1, text t and one empty child k comes out as r[a=1;]{t}(k/[]{}()).
    out += node.GetName();
    if (node.IsEmpty()) out += u"/";
    out += u"[";
    for (const auto& [name, value] : node.GetAttributes()) out += name + u"=" + value + u";";
    out += u"]{" + node.GetText() + u"}(";
    for (const XmlNode* child : node.GetChildren()) DumpTree(*child, out);
    out += u")";
}

} // namespace

// Trees and nesting depths of documents that exercise TinyXML's reading
// (entities, encodings, CDATA, white space, unquoted values, odd markup); the
// tree builder and the depth walk must keep giving exactly these.
TEST(XmlNodeTest, ParsedTreesOfADocumentTable) {
    struct Case {
        const char* name;
        const char* text;
        // The largest number of elements open at once. A self-closing tag adds none, so a lone
        // short r is 0, and tags inside comments or CDATA do not count. The depth is checked for
        // texts that fail to parse too.
        int depth;
        const char16_t* tree; // null: the parse fails
    } cases[] = {
        {"attribute order", "<r b=\"2\" a=\"1\" c=\"3\" B=\"4\" _=\"5\" A=\"6\"/>", 0,
         u"r/[A=6;B=4;_=5;a=1;b=2;c=3;]{}()"},
        {"text around children", "<r>one<!-- c -->two<k x='y'/>three<![CDATA[ <raw> & ]]]></r>", 1,
         u"r[]{onetwothree <raw> & ]}(k/[x=y;]{}())"},
        {"entities", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"&amp;&lt;&gt;&quot;&apos;\">&#65;&#x42;&#x20AC;&#233;&#x1F600;</r>", 1,
         u"r[a=&<>\"';]{AB\x20AC" u"\x00E9" u"\xD83D" u"\xDE00" u"}()"},
        {"legacy encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"&#233;\">&#xE9;\xC3\xA9</r>", 1,
         u"r[a=\xFFFD" u";]{\xFFFD" u"\x00E9" u"}()"},
        {"byte-order mark", "\xEF\xBB\xBF<r>bom</r>", 1,
         u"r[]{bom}()"},
        {"unquoted and spaced values", "<r a=unquoted b = 'sp' c\n=\n\"nl\"\n>x</r>", 1,
         u"r[a=unquoted;b=sp;c=nl;]{x}()"},
        {"white space kept", "<r>  lead  <c/>  mid\n\t<c/>  </r>", 1,
         u"r[]{  lead    mid\x000A" u"\x0009" u"}(c/[]{}()c/[]{}())"},
        {"nested", "<a><b><c><d>deep</d></c></b><b2/></a>", 4,
         u"a[]{}(b[]{}(c[]{}(d[]{deep}()))b2/[]{}())"},
        {"empty forms", "<r><e></e><s/><t> </t><u>\n</u></r>", 2,
         u"r[]{}(e/[]{}()s/[]{}()t/[]{}()u/[]{}())"},
        {"odd entities", "<r>a &unknown; b &#0; c & d &#x; e</r>", 1,
         u"r[]{a unknown; b \xFFFD" u" c  d \xFFFD" u" e}()"},
        {"non-ASCII names", "<\xC3\xA9l\xC3\xA9ment \xC3\xA0ttr=\"v\xE2\x82\xAC\" z\xE2\x82\xAC=\"\xF0\x9F\x98\x80\"/>", 0,
         u"\x00E9" u"l\x00E9" u"ment/[z\x20AC" u"=\xD83D" u"\xDE00" u";\x00E0" u"ttr=v\x20AC" u";]{}()"},
        {"broken UTF-8", "<r a=\"\xFF\">a\xFF b\xC3 c\xE2\x82 d\xED\xA0\x80</r>", 1,
         u"r[a=\xFFFD" u";]{a\xFFFD" u" b\xFFFD" u" c\xFFFD" u" d\xFFFD" u"}()"},
        {"control characters", "<r a=\"\x01\">\x02x\x7F</r>", 1,
         u"r[a=\xFFFD" u";]{\xFFFD" u"x\x007F" u"}()"},
        {"values with line breaks", "<r a=\"x\ny\tz\r\nw\" b='\"' c=\"'\"/>", 0,
         u"r/[a=x\x000A" u"y\x0009" u"z\x000D" u"\x000A" u"w;b=\";c=';]{}()"},
        {"greater-than in text", "<r>a > b >> c</r>", 1,
         u"r[]{a > b >> c}()"},
        {"doctype and instruction", "<!DOCTYPE r><r><?pi data?>x<!weird>y</r>", 1,
         u"r[]{xy}()"},
        {"two top elements", "<r a=\"1\"/><s b=\"2\"/>", 0,
         u"r/[a=1;]{}()"},
        {"CDATA with brackets", "<r><![CDATA[a]]b]]]]><![CDATA[>c]]></r>", 1,
         u"r[]{a]]b]]>c}()"},
        {"declaration after root", "<r/><?xml version=\"1.0\"?>", 0,
         u"r/[]{}()"},
        {"name characters", "<ns:a-b.c x:y=\"1\" _q.r-s=\"2\"><ns:a-b.c/></ns:a-b.c>", 1,
         u"ns:a-b.c[_q.r-s=2;x:y=1;]{}(ns:a-b.c/[]{}())"},
        {"byte 127 up after the bracket", "<\xC3\xA9/>", 0,
         u"\x00E9" u"/[]{}()"},
        {"end tag with space", "<r><c></c ></r >", 2,
         u"r[]{}(c/[]{}())"},
        {"declaration inside", "<r><?xml version=\"1.0\"?>t</r>", 1,
         u"r[]{t}()"},
        {"comment at top", "<!-- a --><r>t</r><!-- b -->", 1,
         u"r[]{t}()"},
        {"numeric entity without semicolon", "<r>&#x0;&#65</r>", 1,
         nullptr},
        {"mismatched end", "<a><b></a></b>", 2,
         nullptr},
        {"repeated attribute", "<a b=\"1\" b=\"2\"/>", 0,
         nullptr},
        {"cut start", "<a", 0,
         nullptr},
        {"nothing", "", 0,
         nullptr},
        {"text only", "no markup", 0,
         nullptr},
        {"quote in unquoted value", "<a b=c\"d/>", 0,
         nullptr},
        {"empty value", "<a b=\"\" c=''/>", 0,
         u"a/[b=;c=;]{}()"},
        {"supplementary entity in legacy", "<?xml version=\"1.0\" encoding=\"latin1\"?><r>&#x1F600;&#xFFFD;</r>", 1,
         u"r[]{\xFFFD" u"\xFFFD" u"}()"},
        {"deep with comments", "<a><!-- <b> --><b><![CDATA[<c>]]><c x=\"<d>\"><d/></c></b></a>", 3,
         u"a[]{}(b[]{<c>}(c[x=<d>;]{}(d/[]{}())))"},
        {"long text", "<r>0123456789012345678901234567890123456789 abcdefghijklmnopqrstuvwxyz</r>", 1,
         u"r[]{0123456789012345678901234567890123456789 abcdefghijklmnopqrstuvwxyz}()"},
        {"long attribute", "<r transform=\"1.000000,0.000000,0.000000,1.000000,12.500000,-3.250000\" definition=\"img_123456\"/>", 0,
         u"r/[definition=img_123456;transform=1.000000,0.000000,0.000000,1.000000,12.500000,-3.250000;]{}()"},
    };
    for (const Case& c : cases) {
        // A copy, because ReplaceBadUtf8 changes its argument. The depth walk gets the repaired
        // text, while Parse further down gets the raw one.
        std::string checked = c.text;
        ReplaceBadUtf8(checked);
        EXPECT_EQ(TinyXmlNestingDepth(checked.c_str(), kMaxXmlDepth), c.depth) << c.name;
        XmlNode node;
        // Keeping white space makes the table independent of test order, since the process-wide
        // switch may or may not have been flipped before.
        const bool parsed = node.Parse(c.text, true);
        EXPECT_EQ(parsed, c.tree != nullptr) << c.name;
        // A row that fails has no tree to dump, and its expected tree is a null pointer that must
        // not reach the comparison.
        if (!parsed || !c.tree) continue;
        WString dump;
        DumpTree(node, dump);
        EXPECT_EQ(dump, c.tree) << c.name;
    }
}

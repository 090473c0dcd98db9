#include "engine/core/xml/XmlNode.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TolvEngine;

namespace {

std::unique_ptr<XmlNode> ParseOrNull(const char* text, bool keepWhiteSpace = false) {
    auto node = std::make_unique<XmlNode>();
    if (!node->Parse(text, keepWhiteSpace)) return nullptr;
    return node;
}

class XmlTreeTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(m_root->FindChildByName(u"b"), m_root->FindChild(u"B"));
    EXPECT_EQ(a->FindChildByName(u"nothing"), nullptr);
}

TEST_F(XmlTreeTest, FindChildrenCollectsLastSegment) {
    std::vector<XmlNode*> found{m_root.get()};
    m_root->FindChildren(u"a/b", found); // only the first a is walked
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1]->GetAttributeOr(u"id", u""), u"second");
    m_root->FindChildren(u"a", found);
    EXPECT_EQ(found.size(), 2u);
    m_root->FindChildren(u"x/b", found);
    EXPECT_TRUE(found.empty());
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
    for (const BoolCase& c : {BoolCase{u"yes", false, true}, BoolCase{u"two", true, false},
                              BoolCase{u"t", false, true}, BoolCase{u"no", true, false},
                              BoolCase{u"missing", true, true}, BoolCase{u"missing", false, false}}) {
        EXPECT_EQ(node->GetAttributeBool(c.name, c.fallback), c.expected) << WideToUtf8(c.name);
    }
    bool found = false;
    EXPECT_EQ(node->GetAttributeUInt(u"hex", &found), 16u);
    EXPECT_TRUE(found);
    EXPECT_EQ(node->GetAttributeUInt(u"oct"), 8u);
    EXPECT_EQ(node->GetAttributeUInt(u"neg"), 4294967295u);
    EXPECT_EQ(node->GetAttributeUInt(u"bad"), 0u);
    EXPECT_EQ(node->GetAttributeUInt(u"missing", &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_DOUBLE_EQ(node->GetAttributeDouble(u"dbl", 0), 25.0);
    EXPECT_DOUBLE_EQ(node->GetAttributeDouble(u"missing", 1.5), 1.5);

    struct PointCase {
        const char16_t* name;
        int32_t x, y;
    };
    for (const PointCase& c : {PointCase{u"p", 12, 34}, PointCase{u"p1", 12, 0}, PointCase{u"p2", 7, -3},
                               PointCase{u"missing", 5, 6}}) {
        XmlPoint p = node->GetAttributePoint(c.name, 5, 6);
        EXPECT_EQ(p.x, c.x) << WideToUtf8(c.name);
        EXPECT_EQ(p.y, c.y) << WideToUtf8(c.name);
    }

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
    EXPECT_EQ(node->GetText(), u"onetwo<raw>");
    ASSERT_EQ(node->GetChildren().size(), 1u);
    EXPECT_TRUE(node->GetChildren()[0]->IsEmpty());
    EXPECT_FALSE(node->IsEmpty());
}

TEST(XmlNodeTest, ParseDecodesUtf8) {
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
    for (int i = 0; i <= kMaxXmlDepth; ++i) deep += "<a>";
    std::string error;
    XmlNode node;
    EXPECT_FALSE(node.Parse(deep.c_str(), false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(node.Parse(nullptr, false));

    // Just within the cap, and comments that do not count as nesting.
    std::string ok;
    for (int i = 0; i < kMaxXmlDepth; ++i) ok += "<a><!-- <x> --><b/>";
    for (int i = 0; i < kMaxXmlDepth; ++i) ok += "</a>";
    EXPECT_NE(ParseOrNull(ok.c_str()), nullptr);
}

TEST(XmlNodeTest, WriterGoldenOutput) {
    XmlNode root(u"Profiles");
    root.SetAttribute(u"version", u"3");
    XmlNode* profile = XmlNode::CreateChild(u"m_Name", &root);
    profile->SetAttribute(u"value", u"A&B <C> \"D\"");
    profile->SetAttribute(u"type", u"String");
    XmlNode* list = XmlNode::CreateChild(u"m_List", &root);
    XmlNode::CreateChild(u"m_List0", list);
    XmlNode* text = XmlNode::CreateChild(u"Note", &root);
    text->SetText(u"say \"hi\"");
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
    EXPECT_EQ(back->GetChildren().size(), 4u);
}

TEST(XmlNodeTest, ParsedElementWithContentButNoChildrenKeepsLongForm) {
    auto node = ParseOrNull("<r><t>text</t><e></e><s/></r>");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->ToString(), u"<r>\n    <t>text</t>\n    <e/>\n    <s/>\n</r>\n");
}

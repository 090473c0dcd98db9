/*
 * Checks how records are written to XML elements and read back, for single scalars, lists of one
 * known type and objects whose class is named in a type attribute. Small test classes are
 * registered with the class system, so that reading can look up a type name and create the
 * matching object. Most checks write to a node or parse literal XML, read into fresh objects and
 * compare. Raw pointers that go into a list or come out of a read belong to the test, which
 * deletes them.
 */
#include "engine/core/xml/SerialXMLClass.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TolvEngine;

namespace {

using S = SerialXMLClass;

// Writes and reads one member of each scalar kind under its own name. The defaults matter to the
// tests, since a member whose element is missing keeps the value it had before loading.
class TestScore : public SerialXMLClass {
    TOLV_DECLARE_RCLASS(TestScore)
    int32_t m_Int = 0;
    uint32_t m_UInt = 0;
    float m_Float = 0;
    double m_Double = 0;
    bool m_Bool = false;
    // A non-empty default lets a test tell a string that was read as empty from one that was not
    // read.
    WString m_Name = u"unset";

    bool SaveXML(XmlNode* node) const override {
        S::WriteIntMember(m_Int, u"m_Int", node);
        S::WriteUIntMember(m_UInt, u"m_UInt", node);
        S::WriteFloatMember(m_Float, u"m_Float", node);
        S::WriteDoubleMember(m_Double, u"m_Double", node);
        S::WriteBoolMember(m_Bool, u"m_Bool", node);
        S::WriteStringMember(m_Name, u"m_Name", node);
        return true;
    }
    bool LoadXML(const XmlNode* node) override {
        // The lookup gives null for a missing child, and the read helper then leaves the member
        // alone, so LoadXML() needs no checks of its own and still returns true.
        S::ReadIntMember(m_Int, u"m_Int", node->FindChildByName(u"m_Int"));
        S::ReadUIntMember(m_UInt, u"m_UInt", node->FindChildByName(u"m_UInt"));
        S::ReadFloatMember(m_Float, u"m_Float", node->FindChildByName(u"m_Float"));
        S::ReadDoubleMember(m_Double, u"m_Double", node->FindChildByName(u"m_Double"));
        S::ReadBoolMember(m_Bool, u"m_Bool", node->FindChildByName(u"m_Bool"));
        S::ReadStringMember(m_Name, u"m_Name", node->FindChildByName(u"m_Name"));
        return true;
    }
};

// A record of another kind.
class TestOtherRecord : public SerialXMLClass {
    TOLV_DECLARE_RCLASS(TestOtherRecord)
};
// An instance class that is no record at all.
class TestNotRecord : public RObject {
    TOLV_DECLARE_RCLASS(TestNotRecord)
};
class TestAbstractRecord : public SerialXMLClass {
    TOLV_DECLARE_RCLASS(TestAbstractRecord)
};

// Reading by type name needs the registered name and a creation function. TestAbstractRecord gets
// null for the latter, so it is known by name but cannot be created.
TOLV_IMPLEMENT_RINSTANCECLASS(TestScore, "TestScore", SerialXMLClass, &CreateNew<TestScore>, u"TestScore", nullptr)
TOLV_IMPLEMENT_RINSTANCECLASS(TestOtherRecord, "TestOtherRecord", SerialXMLClass, &CreateNew<TestOtherRecord>,
                              nullptr, nullptr)
TOLV_IMPLEMENT_RINSTANCECLASS(TestNotRecord, "TestNotRecord", RObject, &CreateNew<TestNotRecord>, nullptr, nullptr)
TOLV_IMPLEMENT_RINSTANCECLASS(TestAbstractRecord, "TestAbstractRecord", SerialXMLClass, nullptr, nullptr, nullptr)

std::unique_ptr<XmlNode> Parse(const char* text) {
    // A failed parse is reported but the node is still returned, because ASSERT_TRUE cannot be
    // used in a function that returns a value.
    auto node = std::make_unique<XmlNode>();
    EXPECT_TRUE(node->Parse(text, false)) << text;
    return node;
}

} // namespace

TEST(SerialXMLClassTest, ScalarsWrittenAndReadBack) {
    TestScore score;
    score.m_Int = -42;
    // The largest 32-bit value is written as -1, the same bits seen as signed, and must come back
    // as 4294967295.
    score.m_UInt = 4294967295u;
    score.m_Float = 0.0000004f;
    score.m_Double = 2.5;
    score.m_Bool = true;
    // An empty string is written without a value attribute; reading that element must replace the
    // default "unset" with an empty string.
    score.m_Name = u"";
    XmlNode root(u"r");
    ASSERT_TRUE(score.SaveXML(&root));
    EXPECT_EQ(root.ToString(),
              u"<r>\n"
              u"    <m_Int type=\"int\" value=\"-42\"/>\n"
              u"    <m_UInt type=\"uint\" value=\"-1\"/>\n"
              u"    <m_Float type=\"float\" value=\"0.000000\"/>\n"
              u"    <m_Double type=\"double\" value=\"2.500000\"/>\n"
              u"    <m_Bool type=\"bool\" value=\"1\"/>\n"
              u"    <m_Name type=\"String\"/>\n"
              u"</r>\n");

    auto back = Parse(WideToUtf8(root.ToString()).c_str());
    TestScore read;
    // Starts away from 0, so the 0 expected below can only come from the element.
    read.m_Float = 9;
    ASSERT_TRUE(read.LoadXML(back.get()));
    EXPECT_EQ(read.m_Int, -42);
    EXPECT_EQ(read.m_UInt, 4294967295u);
    EXPECT_EQ(read.m_Float, 0.0f); // six decimals only
    EXPECT_EQ(read.m_Double, 2.5);
    EXPECT_TRUE(read.m_Bool);
    EXPECT_EQ(read.m_Name, u"");
}

TEST(SerialXMLClassTest, MissingAndOddElements) {
    // Names match without regard to case; missing members keep their values;
    // a string element without value empties the string; junk numbers read 0.
    auto node = Parse(R"(<r><M_INT value="0x10"/><m_uint value="junk"/><m_Name type="String"/>
                         <m_Bool value="2"/></r>)");
    TestScore read;
    // Non-default starting values separate the two cases: m_Float has no element and stays 1.5,
    // while m_UInt has a junk one and drops from 7 to 0.
    read.m_Float = 1.5f;
    read.m_UInt = 7;
    read.LoadXML(node.get());
    EXPECT_EQ(read.m_Int, 16);
    EXPECT_EQ(read.m_UInt, 0u);
    EXPECT_EQ(read.m_Float, 1.5f);
    EXPECT_EQ(read.m_Name, u"");
    EXPECT_TRUE(read.m_Bool);

    int32_t untouched = 5;
    S::ReadIntMember(untouched, u"m_X", nullptr);
    EXPECT_EQ(untouched, 5);
    // Without a parent node nothing is written and null is returned.
    EXPECT_EQ(S::WriteIntMember(1, u"m_X", nullptr), nullptr);

    // The base class has no members to store: both calls report false and leave the node without
    // children.
    SerialXMLClass base;
    XmlNode root(u"r");
    EXPECT_FALSE(base.SaveXML(&root));
    EXPECT_FALSE(base.LoadXML(&root));
    EXPECT_TRUE(root.GetChildren().empty());
}

TEST(SerialXMLClassTest, ObjectListWithHoles) {
    std::vector<TestScore*> items{new TestScore(), nullptr, new TestScore()};
    items[0]->m_Int = 1;
    items[2]->m_Int = 3;
    XmlNode root(u"r");
    // Children are named after the list plus the index, here m_X0 to m_X2. The null item still
    // gets an empty m_X1, so later items keep their positions.
    XmlNode* list = S::WriteObjectList(items, u"m_X", &root);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetChildren().size(), 3u);
    EXPECT_EQ(list->GetChildren()[1]->GetName(), u"m_X1");
    EXPECT_TRUE(list->GetChildren()[1]->IsEmpty());
    for (TestScore* item : items) delete item;

    std::vector<std::unique_ptr<TestScore>> read;
    // The list is found although the case differs, and its items are created by the reader and
    // owned by the vector.
    S::ReadObjectList<TestScore>(read, u"M_x", &root);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0]->m_Int, 1);
    EXPECT_EQ(read[1]->m_Int, 0); // the empty child gives a default item
    EXPECT_EQ(read[2]->m_Int, 3);
    // A missing list leaves the vector as it was and does not empty it.
    S::ReadObjectList<TestScore>(read, u"m_Missing", &root);
    EXPECT_EQ(read.size(), 3u);
}

TEST(SerialXMLClassTest, PolymorphicMembers) {
    auto node = Parse(R"(<r>
        <m_Score type="TestScore"><m_Int value="7"/></m_Score>
        <m_Null type="NULL"/>
        <m_Unknown type="NoSuchClass"/>
        <m_Case type="testscore"/>
        <m_Abstract type="TestAbstractRecord"/>
        <m_Other type="TestOtherRecord"/>
        <m_NotRecord type="TestNotRecord"/>
        <m_Plain type="RObject"/>
        <m_Untyped><m_Int value="1"/></m_Untyped>
    </r>)");
    // One read: the element to look up, the class the member accepts, and the class the resulting
    // object must have.
    struct Case {
        const char16_t* member;
        const RClass* expected;   // the kind the member holds
        const RClass* readsAs;    // null: no object
    };
    const RClass* any = RObject::GetStaticClass();
    const RClass* score = TestScore::GetStaticClass();
    // The same element can pass or fail depending on the accepted class: m_Other is refused for a
    // TestScore member but created for an RObject one. Type names must match in case, so
    // "testscore" finds nothing. An element without a type gives an object whose class is
    // RObject's own, which is too general for a TestScore member.
    const Case cases[] = {
        {u"m_Score", score, score},
        {u"m_Score", any, score},
        {u"m_Null", any, nullptr},
        {u"m_Missing", any, nullptr},
        {u"m_Unknown", any, nullptr},
        {u"m_Case", any, nullptr},
        {u"m_Abstract", any, nullptr},
        {u"m_Other", score, nullptr}, // another kind of record
        {u"m_Other", any, TestOtherRecord::GetStaticClass()},
        {u"m_NotRecord", any, nullptr},
        {u"m_Plain", any, nullptr},  // not an instance class
        {u"m_Untyped", any, any},    // placeholder
        {u"m_Untyped", score, nullptr},
    };
    for (const Case& c : cases) {
        SerialXMLClass* object = S::ReadPolymorphicObject(c.member, node.get(), c.expected);
        if (!c.readsAs) {
            EXPECT_EQ(object, nullptr) << WideToUtf8(c.member);
        } else {
            // Stops the test before a null object is dereferenced on the next line.
            ASSERT_NE(object, nullptr) << WideToUtf8(c.member);
            EXPECT_EQ(object->GetClass(), c.readsAs) << WideToUtf8(c.member);
        }
        RObject::Delete(object);
    }
    TestScore* typed = nullptr;
    // Member names ignore case, unlike type names: m_score finds m_Score.
    S::ReadPolymorphic(typed, u"m_score", node.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->m_Int, 7);
    delete typed;
}

TEST(SerialXMLClassTest, PolymorphicRoundTripAndListWithHoles) {
    std::vector<SerialXMLClass*> items{new TestScore(), nullptr, new TestOtherRecord()};
    // These characters need escaping in XML, so the text survives only if writing and parsing
    // agree on it.
    static_cast<TestScore*>(items[0])->m_Name = u"A&B <C>";
    XmlNode root(u"r");
    S::WritePolymorphicList(u"m_X", &root, items);
    for (SerialXMLClass* item : items) delete item;
    const XmlNode* list = root.FindChild(u"m_X");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->FindChild(u"m_X0")->GetAttributeOr(u"type", u""), u"TestScore");
    // A null item is written as an element of type NULL, which keeps its slot and reads back as
    // null. In the object list above, a hole came back as a default item instead.
    EXPECT_EQ(list->FindChild(u"m_X1")->GetAttributeOr(u"type", u""), u"NULL");
    EXPECT_EQ(list->FindChild(u"m_X2")->GetAttributeOr(u"type", u""), u"TestOtherRecord");

    auto back = Parse(WideToUtf8(root.ToString()).c_str());
    std::vector<std::unique_ptr<SerialXMLClass>> read;
    S::ReadPolymorphicList<SerialXMLClass>(read, u"m_X", back.get());
    ASSERT_EQ(read.size(), 3u);
    ASSERT_NE(read[0], nullptr);
    // The cast relies on m_X0 having been written with type TestScore.
    EXPECT_EQ(static_cast<TestScore*>(read[0].get())->m_Name, u"A&B <C>");
    EXPECT_EQ(read[1], nullptr);
    ASSERT_NE(read[2], nullptr);
    EXPECT_EQ(read[2]->GetClass(), TestOtherRecord::GetStaticClass());

    // Items are found by name, not position: m_X1 missing gives null, m_X2 is not read.
    auto holes = Parse(R"(<r><m_X><m_X0 type="TestScore"/><m_X2 type="TestScore"/></m_X></r>)");
    std::vector<TestScore*> typed;
    S::ReadPolymorphicList<TestScore>(typed, u"m_X", holes.get());
    // The list has two children, so two slots are filled, from m_X0 and m_X1.
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_NE(typed[0], nullptr);
    EXPECT_EQ(typed[1], nullptr);
    // This vector holds raw pointers, so its items are deleted by hand; deleting the null one does
    // nothing.
    for (TestScore* item : typed) delete item;
}

/*
 * Exercises the runtime class registry with a small family of test classes. The macros tie each
 * class to a record holding its name, parent and optional factory; instance classes add a
 * definition tag and a script callback. The tests then look records up by name, walk parent links,
 * compare positions in the class list and create objects through the factories. The registry is
 * shared by the whole program, so the tests only read it, except the last, which empties it in a
 * process of its own.
 */
#include "engine/core/classes/RInstanceClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace TolvEngine;

namespace {

// Nothing resets this counter, so a test has to compare it with a value taken beforehand.
int g_scriptRegistrations = 0;
void RegisterAnimalScript() { ++g_scriptRegistrations; }

// Pup is implemented (and so registered) before its parents, to show that a
// getter registers the parent chain first.
class TestAnimal : public RObject {
    TOLV_DECLARE_RCLASS(TestAnimal)
    virtual int Legs() const = 0;
};

// Implements the pure Legs, which makes it the first class of the chain that a factory can create.
class TestDog : public TestAnimal {
    TOLV_DECLARE_RCLASS(TestDog)
    int Legs() const override { return 4; }
};

// Inherits Legs from TestDog, so it can be created too, and gives the chain a third level for the
// derivation tests.
class TestPup : public TestDog {
    TOLV_DECLARE_RCLASS(TestPup)
};

// A plain RClass record (not an instance class).
class TestPlain : public RObject {
    TOLV_DECLARE_RCLASS(TestPlain)
};

// Sits beside the animals directly under RObject, and so serves wherever a test needs an unrelated
// class.
class TestOther : public RObject {
    TOLV_DECLARE_RCLASS(TestOther)
};

// Two records under one name: the map keeps the later.
class TestTwinA : public RObject {
    TOLV_DECLARE_RCLASS(TestTwinA)
};
class TestTwinB : public RObject {
    TOLV_DECLARE_RCLASS(TestTwinB)
};

// The order of these lines matters: TestPup comes ahead of its parents, and TestTwinB after
// TestTwinA, because the later record is the one the name must find. TestAnimal passes null for
// its factory since an abstract class cannot be instantiated.
TOLV_IMPLEMENT_RINSTANCECLASS(TestPup, "TestPup", TestDog, &CreateNew<TestPup>, u"Pup", nullptr)
TOLV_IMPLEMENT_RINSTANCECLASS(TestDog, "TestDog", TestAnimal, &CreateNew<TestDog>, u"Dog", &RegisterAnimalScript)
TOLV_IMPLEMENT_RINSTANCECLASS(TestAnimal, "TestAnimal", RObject, nullptr, nullptr, nullptr)
TOLV_IMPLEMENT_RCLASS(TestPlain, "TestPlain", RObject, &CreateNew<TestPlain>)
TOLV_IMPLEMENT_RINSTANCECLASS(TestOther, "TestOther", RObject, &CreateNew<TestOther>, u"TestOther", nullptr)
TOLV_IMPLEMENT_RINSTANCECLASS(TestTwinA, "TestTwin", RObject, &CreateNew<TestTwinA>, nullptr, nullptr)
TOLV_IMPLEMENT_RINSTANCECLASS(TestTwinB, "TestTwin", RObject, &CreateNew<TestTwinB>, nullptr, nullptr)

ptrdiff_t IndexInList(const RClass* record) {
    // Gives the position of a record in the class list, or -1 if it is not there. Comparing two
    // positions shows which class was registered first.
    const auto& list = RClass::GetClassList();
    auto it = std::find(list.begin(), list.end(), record);
    return it == list.end() ? -1 : it - list.begin();
}

} // namespace

TEST(RClassTest, RootRecords) {
    RClass* object = RObject::GetStaticClass();
    RClass* rclass = RClass::GetStaticClass();
    RClass* rinstance = RInstanceClass::GetStaticClass();
    EXPECT_STREQ(object->GetName(), "RObject");
    // The root is the one record in these checks without a parent, which is where a walk up the
    // chain ends. It also has no factory, so CreateObject returns null.
    EXPECT_EQ(object->GetParent(), nullptr);
    EXPECT_EQ(object->GetFlag(), 1);
    EXPECT_EQ(object->CreateObject(), nullptr);
    EXPECT_EQ(rclass->GetParent(), object);
    EXPECT_EQ(rclass->GetFlag(), 0);
    EXPECT_EQ(rinstance->GetParent(), rclass);
    // A record answers the class of its own kind.
    EXPECT_EQ(rclass->GetClass(), rclass);
    // Which macro implemented a class decides the kind of its record: TestPlain has a plain
    // RClass, TestDog an RInstanceClass.
    EXPECT_EQ(TestPlain::GetStaticClass()->GetClass(), rclass);
    EXPECT_EQ(TestDog::GetStaticClass()->GetClass(), rinstance);
    EXPECT_EQ(IndexInList(object), 0);
}

TEST(RClassTest, FindClassIsExactCase) {
    EXPECT_EQ(RClass::FindClass("TestDog"), TestDog::GetStaticClass());
    EXPECT_EQ(RClass::FindClass("testdog"), nullptr);
    // A mere prefix of a registered name must not match.
    EXPECT_EQ(RClass::FindClass("TestDo"), nullptr);
    EXPECT_EQ(RClass::FindClass(nullptr), nullptr);
    EXPECT_EQ(RClass::FindClass("RInstanceClass"), RInstanceClass::GetStaticClass());
}

TEST(RClassTest, ParentsAreListedBeforeSubclasses) {
    const auto& list = RClass::GetClassList();
    // The position of every parent has to be smaller than that of its child, whatever order the
    // source files registered them in. Code that walks the list from the front can therefore count
    // on meeting a parent first.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->GetParent()) {
            EXPECT_LT(IndexInList(list[i]->GetParent()), static_cast<ptrdiff_t>(i)) << list[i]->GetName();
        }
    }
    // TestPup was implemented first, yet the list must read TestAnimal, TestDog, TestPup.
    EXPECT_LT(IndexInList(TestAnimal::GetStaticClass()), IndexInList(TestDog::GetStaticClass()));
    EXPECT_LT(IndexInList(TestDog::GetStaticClass()), IndexInList(TestPup::GetStaticClass()));
}

TEST(RClassTest, DerivationAndKind) {
    RClass* dog = TestDog::GetStaticClass();
    RClass* pup = TestPup::GetStaticClass();
    // A class counts as derived from itself, so callers can use one check for "this class or a
    // subclass". Null is the ancestor of nothing.
    EXPECT_TRUE(dog->IsDerivedFrom(dog));
    EXPECT_FALSE(dog->IsDerivedFrom(nullptr));
    EXPECT_TRUE(pup->IsDerivedFrom(dog));
    EXPECT_FALSE(dog->IsDerivedFrom(pup));
    EXPECT_FALSE(dog->IsDerivedFrom(TestOther::GetStaticClass()));

    TestPup puppy;
    EXPECT_EQ(puppy.GetClass(), pup);
    EXPECT_TRUE(puppy.IsKindOf(RObject::GetStaticClass()));
    EXPECT_TRUE(puppy.IsKindOf(TestAnimal::GetStaticClass()));
    EXPECT_FALSE(puppy.IsKindOf(TestOther::GetStaticClass()));
    EXPECT_FALSE(puppy.IsKindOf(nullptr));
    RObject plain;
    EXPECT_TRUE(plain.IsKindOf(RObject::GetStaticClass()));
    EXPECT_FALSE(plain.IsKindOf(dog));
}

TEST(RClassTest, InstanceClassDescription) {
    // Cast yields null for a plain record and for null itself, as the end of this test shows, so
    // its result has to be checked before use.
    RInstanceClass* dog = RInstanceClass::Cast(TestDog::GetStaticClass());
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->GetDefinitionTag(), u"Dog");
    EXPECT_EQ(dog->GetTypeIdentity(), &typeid(TestDog));
    ASSERT_NE(dog->GetScriptRegistration(), nullptr);
    // Other tests in this program may have started a script manager, which
    // registers every class: count from here, and the callback alone does
    // not mark the class.
    const int before = g_scriptRegistrations;
    const auto wasRegistered = dog->GetScriptRegistered();
    // The first pair of parentheses fetches the function pointer, the second calls it.
    dog->GetScriptRegistration()();
    EXPECT_EQ(g_scriptRegistrations, before + 1);
    EXPECT_EQ(dog->GetScriptRegistered(), wasRegistered);

    RInstanceClass* animal = RInstanceClass::Cast(TestAnimal::GetStaticClass());
    ASSERT_NE(animal, nullptr);
    // A null tag given to the macro reads back as empty text, and a class without a factory has no
    // type identity.
    EXPECT_TRUE(animal->GetDefinitionTag().empty());
    EXPECT_EQ(animal->GetTypeIdentity(), nullptr);
    EXPECT_EQ(RInstanceClass::Cast(TestPlain::GetStaticClass()), nullptr);
    EXPECT_EQ(RInstanceClass::Cast(nullptr), nullptr);
}

TEST(RClassTest, NameRegisteredTwiceMapsToLater) {
    EXPECT_EQ(RClass::FindClass("TestTwin"), TestTwinB::GetStaticClass());
    // The earlier twin loses only its entry under the name; both records stay in the list.
    EXPECT_GE(IndexInList(TestTwinA::GetStaticClass()), 0);
    EXPECT_GE(IndexInList(TestTwinB::GetStaticClass()), 0);
}

TEST(RClassTest, CreateObjectByName) {
    // Creation succeeds only if the name is known, the record has a factory, the class derives
    // from the given base, and, when instanceOnly is set, the record is an instance class.
    // TestPlain appears twice to show that the flag alone changes the outcome.
    struct Case {
        const char* name;
        const RClass* base;
        bool instanceOnly;
        const RClass* expected; // null: nothing created
    };
    const Case cases[] = {
        {"TestDog", TestAnimal::GetStaticClass(), true, TestDog::GetStaticClass()},
        {"TestPup", RObject::GetStaticClass(), true, TestPup::GetStaticClass()},
        {"TestAnimal", RObject::GetStaticClass(), true, nullptr},    // abstract
        {"RObject", RObject::GetStaticClass(), false, nullptr},      // root has no factory
        {"TestOther", TestAnimal::GetStaticClass(), true, nullptr},  // wrong kind
        {"TestPlain", RObject::GetStaticClass(), true, nullptr},     // not an instance class
        {"TestPlain", RObject::GetStaticClass(), false, TestPlain::GetStaticClass()},
        {"testdog", nullptr, false, nullptr},                        // case
        {"Missing", nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        // The caller owns the object and must hand it to RObject::Delete, which also accepts the
        // null of a refused creation.
        RObject* object = RClass::CreateObjectByName(c.name, c.base, c.instanceOnly);
        if (!c.expected) {
            EXPECT_EQ(object, nullptr) << c.name;
        } else {
            ASSERT_NE(object, nullptr) << c.name;
            EXPECT_EQ(object->GetClass(), c.expected) << c.name;
        }
        RObject::Delete(object);
    }
    RObject::Delete(nullptr);
}

// Shutdown empties the registry; run apart, since every class is gone afterwards.
TEST(RClassDeathTest, DeleteAllClassesEmptiesTheRegistry) {
    // The threadsafe style starts the test program afresh for the child, which then builds its own
    // registry; emptying it there leaves this process untouched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 if both list and map are empty. The empty pattern
    // accepts any error output.
    EXPECT_EXIT(
        {
            RClass::DeleteAllClasses();
            const bool empty = RClass::GetClassList().empty() && RClass::GetClassMap().empty();
            std::exit(empty ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

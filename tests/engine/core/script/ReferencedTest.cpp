/*
 * Checks counted ownership: an object is deleted when its last strong holder releases it, while
 * weak holders share one small block that can outlive the object and then reads null.
 */
#include "engine/core/Referenced.h"

#include <gtest/gtest.h>

using namespace TolvEngine;

namespace {

// Counts deaths through an outside pointer, since a deleted object cannot be asked.
class Counted : public Referenced {
public:
    explicit Counted(int* deaths) : m_deaths(deaths) {}
    ~Counted() override { ++*m_deaths; }

private:
    int* m_deaths;
};

} // namespace

TEST(ReferencedTest, TheLastStrongHolderDeletesAndWeakHoldersSeeNull) {
    int deaths = 0;
    auto* object = new Counted(&deaths);
    object->AddRef();
    object->AddRef();
    WeakRef weak(object);
    WeakRef second = weak.Share();
    // Two strong references are held, so the object must refuse to go.
    EXPECT_FALSE(object->DeleteIfUnreferenced());
    object->Release();
    EXPECT_EQ(weak.Get(), object);
    object->Release();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(second);
}

TEST(ReferencedTest, GetWeakRefSharesOneBlockAndAcceptsNull) {
    int deaths = 0;
    auto* object = new Counted(&deaths);
    WeakRefBlock* a = nullptr;
    WeakRefBlock* b = nullptr;
    Referenced::GetWeakRef(object, &a);
    Referenced::GetWeakRef(object, &b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->holders, 2);
    Referenced::ReleaseWeakRef(&b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(a->holders, 1);
    // The block outlives the object while a holder counts on it (ASan checks the frees).
    EXPECT_TRUE(object->DeleteIfUnreferenced());
    EXPECT_EQ(a->object, nullptr);
    Referenced::ReleaseWeakRef(&a);

    // The bogus starting value shows that a null object makes GetWeakRef write null, not leave the
    // pointer untouched.
    WeakRefBlock* none = reinterpret_cast<WeakRefBlock*>(1);
    Referenced::GetWeakRef(nullptr, &none);
    EXPECT_EQ(none, nullptr);
    Referenced::ReleaseWeakRef(&none);
}

TEST(ReferencedTest, AnObjectWhoseHoldersAllLeftFreesItsBlockWithIt) {
    int deaths = 0;
    auto* object = new Counted(&deaths);
    { WeakRef weak(object); }
    // The only weak holder has already left, and there was never a strong one, so the object and
    // its block go together.
    EXPECT_TRUE(object->DeleteIfUnreferenced());
    EXPECT_EQ(deaths, 1);
}

#include "engine/core/Singleton.h"

#include <gtest/gtest.h>

namespace {

struct OtherBase {
    virtual ~OtherBase() = default;
    int padding = 7;
};

// A polymorphic service whose Singleton part is not its first base.
class Service : public OtherBase, public TolvEngine::Singleton<Service> {
public:
    virtual int Value() const { return 42; }
};

TEST(Singleton, PublishesTheCompleteObjectAndWithdrawsIt) {
    EXPECT_EQ(Service::GetInstance(), nullptr);
    {
        Service s;
        ASSERT_EQ(Service::GetInstance(), &s);
        EXPECT_EQ(Service::GetInstance()->Value(), 42);
    }
    EXPECT_EQ(Service::GetInstance(), nullptr);
}

} // namespace

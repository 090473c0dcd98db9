// The whole process killed while it saves: the profile file must always read
// back as one complete save, old or new, and never be kept aside as broken.
#include "engine/core/store/XmlFileStore.h"
#include "engine/core/xml/XmlNode.h"
#include "tests/engine/core/store/UserDataHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace TolvEngine;
namespace fs = std::filesystem;

namespace {

constexpr int kKills = 12;
constexpr int kMaxDelayMs = 60;

pid_t StartDriver() {
    char path[] = TOLV_PROFILE_SAVE_DRIVER;
    char* argv[] = {path, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) return -1;
    return pid;
}

void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

TEST(ProfileKillTest, EveryKillLeavesACompleteSave) {
    storetest::UserDataHome user{u"Kill Test"};
    const fs::path file = user.SaveFolder() / "zpk6.save";

    // The first run makes the file; from then on there is always an old one.
    const pid_t first = StartDriver();
    ASSERT_GT(first, 0);
    for (int i = 0; i < 2000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Kill(first);
    ASSERT_TRUE(fs::exists(file));

    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> delay(0, kMaxDelayMs);
    std::set<std::string> contents;
    for (int k = 0; k < kKills; ++k) {
        const pid_t pid = StartDriver();
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + delay(random)));
        Kill(pid);

        const std::unique_ptr<XmlNode> root{XmlFileStore::LoadFromFile(&user.storage, u"zpk6.save", false)};
        ASSERT_TRUE(root) << "kill " << k << " left an unreadable file";
        const XmlNode* version = root->FindChildByName(u"version");
        ASSERT_TRUE(version);
        EXPECT_EQ(version->GetAttributeOr(u"value", u""), u"125");
        const XmlNode* profiles = root->FindChildByName(u"m_Profiles");
        ASSERT_TRUE(profiles);
        ASSERT_FALSE(profiles->GetChildren().empty());
        const XmlNode* name = profiles->GetChildren()[0]->FindChildByName(u"m_Name");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->GetAttributeOr(u"value", u"").substr(0, 6), u"Player");
        EXPECT_FALSE(fs::exists(user.SaveFolder() / "zpk6.save.bad-1")) << "a run found a broken file";
        contents.insert(tolvtest::ReadFileBytes(file));
    }
    // The runs really saved (a driver that stopped early would prove nothing).
    EXPECT_GT(contents.size(), size_t(kKills / 2));
}

} // namespace

// The whole process killed while it saves: the profile file must always read
// back as one complete save, old or new, and never be kept aside as broken.
#include "engine/core/store/XmlFileStore.h"
#include "engine/core/xml/XmlNode.h"
#include "tests/engine/core/store/UserDataHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace TolvEngine;
namespace fs = std::filesystem;

namespace {

constexpr int kKills = 12;
constexpr int kMaxDelayMs = 40;

// Starts the driver and waits for its first complete save; -1 when it ended first.
pid_t StartDriver(int run) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char path[] = TOLV_PROFILE_SAVE_DRIVER;
    std::string runText = std::to_string(run);
    char* argv[] = {path, runText.data(), nullptr};
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, path, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char c = 0;
    const bool saved = started && read(out[0], &c, 1) == 1;
    close(out[0]);
    if (started && !saved) waitpid(pid, nullptr, 0);
    return saved ? pid : -1;
}

void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(ProfileKillTest, EveryKillLeavesACompleteSave) {
    storetest::UserDataHome user{u"Kill Test"};
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> delay(0, kMaxDelayMs);
    for (int run = 1; run <= kKills; ++run) {
        const pid_t pid = StartDriver(run);
        ASSERT_GT(pid, 0) << "the driver did not save";
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        Kill(pid);

        const std::unique_ptr<XmlNode> root{XmlFileStore::LoadFromFile(&user.storage, u"zpk6.save", false)};
        ASSERT_TRUE(root) << "kill " << run << " left an unreadable file";
        const XmlNode* version = root->FindChildByName(u"version");
        ASSERT_TRUE(version);
        EXPECT_EQ(version->GetAttributeOr(u"value", u""), u"125");
        const XmlNode* profiles = root->FindChildByName(u"m_Profiles");
        ASSERT_TRUE(profiles);
        ASSERT_FALSE(profiles->GetChildren().empty());
        const XmlNode* name = profiles->GetChildren()[0]->FindChildByName(u"m_Name");
        ASSERT_TRUE(name);
        // One of this run's saves: it completed one before the kill.
        const WString prefix = u"Player" + Utf8ToWide(std::to_string(run)) + u"-";
        EXPECT_EQ(name->GetAttributeOr(u"value", u"").substr(0, prefix.size()), prefix);
        EXPECT_FALSE(fs::exists(user.SaveFolder() / "zpk6.save.bad-1")) << "a run found a broken file";
    }
}

} // namespace

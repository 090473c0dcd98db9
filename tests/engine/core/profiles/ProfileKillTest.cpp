// The whole process killed while it saves, at each moment of the replacing
// write where the disk differs: the profile file must read back as exactly
// the last complete save, old or new, and never be kept aside as broken.
#include "engine/core/store/XmlFileStore.h"
#include "engine/core/xml/XmlNode.h"
#include "tests/engine/core/store/UserDataHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace TolvEngine;
namespace fs = std::filesystem;

namespace {

// Runs the driver until it stops itself; its wait status.
int RunDriver(int run, const char* step, unsigned save) {
    char path[] = TOLV_PROFILE_SAVE_DRIVER;
    std::string runText = std::to_string(run), stepText = step, saveText = std::to_string(save);
    char* argv[] = {path, runText.data(), stepText.data(), saveText.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The player name the file holds, or why it could not be read.
std::string SavedName(storetest::UserDataHome& user) {
    const std::unique_ptr<XmlNode> root{XmlFileStore::LoadFromFile(&user.storage, u"zpk6.save", false)};
    if (!root) return "(unreadable)";
    const XmlNode* version = root->FindChildByName(u"version");
    if (!version || version->GetAttributeOr(u"value", u"") != u"125") return "(no version)";
    const XmlNode* profiles = root->FindChildByName(u"m_Profiles");
    if (!profiles || profiles->GetChildren().empty()) return "(no profiles)";
    const XmlNode* name = profiles->GetChildren()[0]->FindChildByName(u"m_Name");
    return name ? WideToUtf8(name->GetAttributeOr(u"value", u"")) : "(no name)";
}

TEST(ProfileKillTest, EachKillPointLeavesTheLastCompleteSave) {
    constexpr unsigned kSave = 3; // saves 0 to 2 complete before the stop
    // Each run starts where the previous kill left the disk, so the later
    // runs also show that a ".tmp" left behind is written over.
    const struct {
        const char* step;
        unsigned kept;  // the save the file must hold
        bool temporary; // the kill left the ".tmp" behind
    } cases[] = {
        {"written", kSave - 1, true},
        {"flushed", kSave - 1, true},
        {"renamed", kSave, false},
    };
    storetest::UserDataHome user{u"Kill Test"};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        ++run;
        const int status = RunDriver(run, c.step, kSave);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the driver did not stop itself";
        EXPECT_EQ(SavedName(user), "Player" + std::to_string(run) + "-" + std::string(c.kept, 'x'));
        EXPECT_EQ(fs::exists(user.SaveFolder() / "zpk6.save.tmp"), c.temporary);
        EXPECT_FALSE(fs::exists(user.SaveFolder() / "zpk6.save.bad-1")) << "a run found a broken file";
    }
}

} // namespace

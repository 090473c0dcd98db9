// The whole program on run trees and per-user files damaged one way each:
// every start ends by itself (exit 0 or 1), without a sanitizer report, with
// a log line naming the damaged file, and the player's profile stays or is
// kept aside.
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path FindFile(const fs::path& folder, const std::string& name) {
    if (!fs::exists(folder)) return {};
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename() == name) return entry.path();
    return {};
}

bool HasFileStartingWith(const fs::path& folder, const std::string& prefix) {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}

// A document nested far deeper than any reader allows, one level written as unit.
std::string Deep(const std::string& unit) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    for (int i = 0; i < 60000; ++i) text += unit;
    return text;
}

// The ways of writing one level: plain tags, a '>' inside a quoted value, and
// closing tags that only look like closing tags (inside a declaration's value
// or a numeric entity).
const char* const kLevels[] = {"<a>", "<a b='/>'>", "<a><?xml version=\"></a>\"?>", "<a>&#x</a>x1;"};

// The player's files of a normal run, made once and copied for every case.
const fs::path& BaselineHome() {
    static tolvtest::TempDir home;
    static const bool made = [] {
        tolvtest::ProgramOptions options;
        options.frameLimit = 60;
        options.env["XDG_DATA_HOME"] = home.Path().string();
        const auto result = tolvtest::RunProgram(options);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return true;
    }();
    (void)made;
    return home.Path();
}

struct DamageCase {
    std::string name;
    // The file the log must name.
    std::string named;
    // Damages the run tree's copy and the player's folder.
    std::function<void(const fs::path& tree, const fs::path& dataHome)> damage;
    // The damaged file is the profile file: it must be kept aside.
    bool profile = false;
    // Damages the packed run tree (packages in their archives).
    bool packed = false;
};

// Named by its case in test listings.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

void ReplaceUserFile(const fs::path& dataHome, const std::string& name, const std::string& bytes) {
    const fs::path file = FindFile(dataHome, name);
    ASSERT_FALSE(file.empty()) << name;
    tolvtest::WriteFileBytes(file, bytes);
}

void MakePipe(const fs::path& path) {
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

std::vector<DamageCase> Cases() {
    std::vector<DamageCase> cases;
    for (size_t i = 0; i < std::size(kLevels); ++i) {
        const std::string level = kLevels[i];
        const std::string kind = std::to_string(i);
        cases.push_back({"DeepSave" + kind, "zpk6.save",
                         [level](const fs::path&, const fs::path& home) { ReplaceUserFile(home, "zpk6.save", Deep(level)); },
                         true});
        cases.push_back({"DeepSettings" + kind, "System.prefs", [level](const fs::path&, const fs::path& home) {
                             ReplaceUserFile(home, "System.prefs", Deep(level));
                         }});
        cases.push_back({"DeepEngineConfig" + kind, "engine.xml", [level](const fs::path& tree, const fs::path&) {
                             tolvtest::WriteFileBytes(tree / "game/input/engine.xml", Deep(level));
                         }});
    }
    cases.push_back({"MovieThatContainsItself", "UIMarker", [](const fs::path& tree, const fs::path&) {
                         tolvtest::WriteFileBytes(tree / "game/ui/ui_library.xml", R"(<library>
  <Definition type="movie" name="UIMarker" length="1" fps="30">
    <Instance instancename="again" type="library" definition="UIMarker" depth="1" create="0" death="1" regx="0" regy="0"><Frame/></Instance>
  </Definition>
</library>)");
                     }});
    cases.push_back({"MoviesThatContainEachOther", "UIMarker", [](const fs::path& tree, const fs::path&) {
                         tolvtest::WriteFileBytes(tree / "game/ui/ui_library.xml", R"(<library>
  <Definition type="movie" name="UIMarker" length="1" fps="30">
    <Instance instancename="other" type="library" definition="UIOther" depth="1" create="0" death="1" regx="0" regy="0"><Frame/></Instance>
  </Definition>
  <Definition type="movie" name="UIOther" length="1" fps="30">
    <Instance instancename="back" type="library" definition="UIMarker" depth="1" create="0" death="1" regx="0" regy="0"><Frame/></Instance>
  </Definition>
</library>)");
                     }});
    cases.push_back({"EffectThatEmitsItself", "\"Trail\"", [](const fs::path& tree, const fs::path&) {
                         // Every Trail particle makes three more at its birth.
                         tolvtest::WriteFileBytes(tree / "game/input/effects/zpk6_sparkle_trail.xml", R"(<Effect>
  <ParticleEffect>
    <Template name="Trail" lifetime="2.0" autoemit="true">
      <BehaviorItem layer="0" event="creation"><Action><ExplosionEmitterAction>
        <ParticleType>Trail</ParticleType><Interval>1;linear;0;1;0,1;0,100;0,20,0</Interval>
        <MinParticles>3</MinParticles><MaxParticles>3</MaxParticles>
      </ExplosionEmitterAction></Action></BehaviorItem>
    </Template>
  </ParticleEffect>
</Effect>)");
                         tolvtest::WriteFileBytes(tree / "game/input/script/main.luc",
                                                  "root:CreateParticleEffect('zpk6_sparkle_trail', 'trail', 100, 100)\n");
                     }});
    cases.push_back({"PipeAsTheDataArchive", "data.dat",
                     [](const fs::path& tree, const fs::path&) { MakePipe(tree / "game/data.dat"); }});
    cases.push_back({"PipeAsAnInputFile", "config.xml",
                     [](const fs::path& tree, const fs::path&) { MakePipe(tree / "game/input/config.xml"); }});
    cases.push_back({"PipeAsAPackageArchive", "ui.dat",
                     [](const fs::path& tree, const fs::path&) { MakePipe(tree / "game/ui.dat"); }, false, true});
    return cases;
}

class DamagedDataProgramTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedDataProgramTest, EndsByItselfNamesTheFileAndKeepsTheProfile) {
    const DamageCase& c = GetParam();
    tolvtest::TempDir dataHome;
    fs::copy(BaselineHome(), dataHome.Path(), fs::copy_options::recursive);
    ASSERT_FALSE(FindFile(dataHome.Path(), "zpk6.save").empty());
    const fs::path saveFile = FindFile(dataHome.Path(), "zpk6.save");
    const std::string goodSave = tolvtest::ReadFileBytes(saveFile);

    tolvtest::ProgramOptions options;
    options.frameLimit = 60;
    options.timeoutSeconds = 120;
    options.env["XDG_DATA_HOME"] = dataHome.Path().string();
    options.packed = c.packed;
    std::string damagedSave;
    options.prepare = [&](const fs::path& tree) {
        c.damage(tree, dataHome.Path());
        if (c.profile) damagedSave = tolvtest::ReadFileBytes(saveFile);
    };
    const auto result = tolvtest::RunProgram(options);

    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << result.exitCode << "\n" << result.err;
    for (const char* bad : {"runtime error", "AddressSanitizer", "LeakSanitizer", "Assertion"})
        EXPECT_EQ(result.err.find(bad), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    if (c.profile) {
        // Kept aside whole, beside the profile file.
        bool keptAside = false;
        for (const auto& entry : fs::directory_iterator(saveFile.parent_path()))
            if (entry.path().filename().string().rfind("zpk6.save.bad-", 0) == 0)
                keptAside = keptAside || tolvtest::ReadFileBytes(entry.path()) == damagedSave;
        EXPECT_TRUE(keptAside);
    } else {
        EXPECT_FALSE(HasFileStartingWith(dataHome.Path(), "zpk6.save.bad-"));
        if (result.exitCode == 1) EXPECT_EQ(tolvtest::ReadFileBytes(saveFile), goodSave);
        else EXPECT_FALSE(tolvtest::ReadFileBytes(saveFile).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDataProgramTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

} // namespace

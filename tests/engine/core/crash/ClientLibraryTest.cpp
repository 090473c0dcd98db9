/*
 * Runs the engine's client library calls against a stub shared library and reads back what the
 * stub recorded. A test points the library folder at a stub folder, calls StartClientLibrary to
 * bind the exported ordinals, makes report calls and checks the recorded values through a
 * StubView. View and engine share one loaded copy of the file, so they see the same static
 * counters. The bound entries and the library folder are process-wide, so the fixture resets both
 * after each test. The last two tests take the same path through a whole EngineManager.
 */
#include "engine/core/crash/ClientLibrary.h"
#include "engine/core/FrameTimer.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineManager.h"
#include "platform/DynamicLibrary.h"
#include "platform/Process.h"
#include "tests/engine/core/crash/CrashTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace TolvEngine;
using crashtest::StubFolder;
using crashtest::StubView;

namespace {

// Copies the bytes out, since reading a byte array through a uint32_t pointer would break aliasing
// and alignment rules.
uint32_t WordAt(const ClientStartRecord& record, size_t offset) {
    uint32_t word;
    std::memcpy(&word, record.data() + offset, sizeof word);
    return word;
}

class ClientLibraryTest : public ::testing::Test {
protected:
    // Entries bound by one test would otherwise still reach the stub in the next, where defaults
    // may be expected.
    void TearDown() override {
        ResetClientEntries();
        platform::SetLibraryFolder("");
    }
};

TEST_F(ClientLibraryTest, StartRecordHoldsTheMagicAndVersionWordsAndZeroesElsewhere) {
    struct Case {
        platform::FileVersion version;
        uint32_t word;
    };
    // The word is build * 10000 + revision, kept to 16 bits: 1 * 10000 + 45 = 10045, while 7 *
    // 10000 + 5000 = 75000 wraps to 9464. Major and minor play no part.
    const Case cases[] = {
        {{true, 2, 3, 1, 45}, 10045},
        {{true, 1, 2, 7, 5000}, 9464}, // 75000 modulo 65536
        {{}, 0},                       // no version information
    };
    for (const Case& c : cases) {
        FixedFileInfo info;
        // Each word packs two 16-bit numbers, the first on top: build 1, revision 45 gives
        // 0x0001002D.
        info.fileVersionMS = uint32_t(c.version.major) << 16 | c.version.minor;
        info.fileVersionLS = uint32_t(c.version.build) << 16 | c.version.revision;
        const ClientStartRecord record = MakeClientStartRecord(GetBuildNumber(info));
        EXPECT_EQ(WordAt(record, 8), 0x1000Bu);
        EXPECT_EQ(WordAt(record, 32), c.word);
        for (size_t i = 0; i < record.size(); ++i) {
            if ((i < 8 || i >= 12) && (i < 32 || i >= 36)) {
                EXPECT_EQ(record[i], 0) << "byte " << i;
            }
        }
    }
}

TEST_F(ClientLibraryTest, WithoutALibraryEveryEntryDoesNothingAndAnswersFalse) {
    tolvtest::TempDir empty;
    platform::SetLibraryFolder(empty.Path().string());
    const ClientStartRecord record = MakeClientStartRecord(1);
    EXPECT_FALSE(StartClientLibrary(record));

    const ClientEntryTable& e = ClientEntries();
    EXPECT_FALSE(e.start(record.data()));
    EXPECT_FALSE(e.entry2());
    EXPECT_FALSE(e.entry24());
    EXPECT_FALSE(e.entry26());
    // The calls the program makes go nowhere.
    ReportShutdownToClient(u"ui");
    ReportFullScreenToClient(u"on");
    const WString names[kClientOptionCount] = {u"FullScreen", u"Widescreen", u"SoftwareMode", u"ForcedSoftware", u"16Bit"};
    const WString values[kClientOptionCount] = {u"1", u"1", u"0", u"0", u"0"};
    ReportOptionsToClient(names, values, kClientOptionCount, 1.5);
    ReportScreenOpenedToClient(u"MainMenu");
    ReportFramePresentedToClient();
    e.entry6(1, 2, 3, 4, 5, 6);
    e.entry18(1, 2, 3, 4, 5, 6, 7, 8, 9);
}

TEST_F(ClientLibraryTest, ExportedOrdinalsAreBoundAndReceiveTheirArguments) {
    StubView stub(crashtest::ReleaseStubPath());
    ASSERT_TRUE(stub.Loaded());
    // The counters are static in the library and last while it stays loaded. They are cleared
    // before the start, because the start itself counts as a call to ordinal 1.
    stub.Reset();
    platform::SetLibraryFolder(StubFolder("release"));
    ASSERT_TRUE(StartClientLibrary(MakeClientStartRecord(10045)));
    EXPECT_EQ(stub.Calls(1), 1);
    EXPECT_EQ(stub.Magic(), 0x1000Bu);
    EXPECT_EQ(stub.Version(), 10045u);

    ReportShutdownToClient(u"ui");
    EXPECT_EQ(stub.Calls(4), 1);
    EXPECT_EQ(stub.Text(0), "ui");

    ReportFullScreenToClient(u"off");
    EXPECT_EQ(stub.Calls(10), 1);
    EXPECT_EQ(stub.Text(1), "fullscreen");
    EXPECT_EQ(stub.Text(2), "off");
    EXPECT_EQ(stub.Extra(), -1);

    const WString names[kClientOptionCount] = {u"FullScreen", u"Widescreen", u"SoftwareMode", u"ForcedSoftware", u"16Bit"};
    const WString values[kClientOptionCount] = {u"1", u"0", u"0", u"1", u"0"};
    ReportOptionsToClient(names, values, kClientOptionCount, 12.25);
    EXPECT_EQ(stub.Calls(19), 1);
    EXPECT_EQ(stub.Text(3), "Options");
    EXPECT_EQ(stub.Time(), 12.25);
    EXPECT_EQ(stub.Count(), 5u);
    EXPECT_EQ(stub.Extra(), -1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(stub.Name(i), WideToUtf8(names[i]));
        EXPECT_EQ(stub.Value(i), WideToUtf8(values[i]));
    }

    ReportFramePresentedToClient();
    ReportFramePresentedToClient();
    EXPECT_EQ(stub.Calls(27), 2);

    ReportScreenOpenedToClient(u"MainMenu");
    EXPECT_EQ(stub.Calls(9), 1);
    // Ordinals 9 and 10 write the same text slot, so this replaces the "fullscreen" left above.
    EXPECT_EQ(stub.Text(1), "MainMenu");
    // The options call left 12.25 in the shared time field, so 0.0 must come from this call.
    EXPECT_EQ(stub.Time(), 0.0) << "the engine time: no frame timer, no time yet";

    // The ordinals it does not export keep their defaults.
    EXPECT_FALSE(ClientEntries().entry2());
    EXPECT_FALSE(ClientEntries().entry24());
}

TEST_F(ClientLibraryTest, ALibraryThatRefusesTheStartStillReceivesItsCalls) {
    StubView stub(crashtest::ReleaseStubPath());
    ASSERT_TRUE(stub.Loaded());
    stub.Reset();
    platform::SetLibraryFolder(StubFolder("release"));
    ClientStartRecord record{}; // no magic word: the stand-in refuses
    EXPECT_FALSE(StartClientLibrary(record));
    EXPECT_EQ(stub.Calls(1), 1);
    // A false start does not mean that nothing is bound: the entries stay connected here, unlike
    // in the case with no library, which returns false too.
    ReportShutdownToClient(u"ui");
    EXPECT_EQ(stub.Calls(4), 1);
}

TEST_F(ClientLibraryTest, TheDebugNamedLibraryIsPreferred) {
    platform::SetLibraryFolder(StubFolder("both"));
    EXPECT_TRUE(StartClientLibrary(MakeClientStartRecord(0)));
    // Opened after the start and only if already loaded, so Loaded() proves that
    // StartClientLibrary picked this file. A plain open would load it and prove nothing.
    StubView debug(StubFolder("both") + "/libKespClientD.so", true);
    ASSERT_TRUE(debug.Loaded());
    EXPECT_EQ(debug.Calls(1), 1);
    EXPECT_FALSE(StubView(StubFolder("both") + "/libKespClient.so", true).Loaded());
    // The debug stand-in exports ordinal 1 only, so this is the default.
    ReportShutdownToClient(u"ui");
    EXPECT_EQ(debug.Calls(4), 0);
}

// The engine starts the library, reports each presented frame and says "ui" at shutdown.
TEST_F(ClientLibraryTest, EngineStartsTheLibraryReportsFramesAndShutdown) {
    crashtest::EngineEnvironment env;
    const platform::FileVersion savedVersion = platform::GetProgramFileVersion();
    // Must be set before Init, which starts the library with this version; build 1, revision 45
    // gives the 10045 expected below.
    platform::SetProgramFileVersion({true, 2, 3, 1, 45});
    StubView stub(crashtest::ReleaseStubPath());
    ASSERT_TRUE(stub.Loaded());
    stub.Reset();
    platform::SetLibraryFolder(StubFolder("release"));
    setenv("TOLV_FRAME_LIMIT", "3", 1);
    {
        EngineManager engine;
        ASSERT_TRUE(engine.Init(env.config, &env.game));
        EXPECT_TRUE(engine.IsClientLibraryActive());
        EXPECT_EQ(stub.Version(), 10045u);
        engine.Run();
        // Every present is told, the three presented frames among them.
        EXPECT_GE(stub.Calls(27), 3);
        // Leaving Run does not count as a shutdown; that report comes with SaveAndShutdown below.
        EXPECT_EQ(stub.Calls(4), 0);
        // Switching the display mode is reported with the engine time.
        const double now = engine.GetFrameTimer()->EngineSeconds();
        const bool startedFull = engine.IsFullScreen();
        // Goes to the other mode and back, so both calls are real changes whatever the start mode
        // was. From a windowed start the reports are "on", then "off".
        for (const bool full : {!startedFull, startedFull}) {
            engine.SetFullScreen(full);
            EXPECT_EQ(stub.Text(1), "fullscreen");
            EXPECT_EQ(stub.Text(2), full ? "on" : "off");
            EXPECT_EQ(stub.Extra(), -1);
            EXPECT_EQ(stub.Time(), now);
        }
        // Counted since Reset, so this also shows that neither Init nor Run reported a mode.
        EXPECT_EQ(stub.Calls(10), 2);
        ReportScreenOpenedToClient(u"MainMenu");
        EXPECT_EQ(stub.Time(), now) << "dialogs are reported with the engine time too";
        engine.SaveAndShutdown();
        EXPECT_EQ(stub.Calls(4), 1);
        EXPECT_EQ(stub.Text(0), "ui");
    }
    platform::SetProgramFileVersion(savedVersion);
}

TEST_F(ClientLibraryTest, EngineWithoutTheLibraryIsNotClientActive) {
    crashtest::EngineEnvironment env;
    tolvtest::TempDir empty;
    platform::SetLibraryFolder(empty.Path().string());
    EngineManager engine;
    // Init succeeds without a library too; the lack of one shows only in the active flag.
    ASSERT_TRUE(engine.Init(env.config, &env.game));
    EXPECT_FALSE(engine.IsClientLibraryActive());
    engine.SaveAndShutdown();
}

} // namespace

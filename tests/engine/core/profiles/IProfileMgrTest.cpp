/*
 * Opens the profile store over a real save folder and a recording host, then checks what reaches
 * the disk, what a reopened store reads back and what the engine is told on selection. A test
 * changes the store through its own methods, then either reopens it or parses the file directly
 * with Stored(). Store() works the other way round and plants a file before opening. The folder
 * and the host belong to the fixture, so both outlast the stores a test opens in turn, and a
 * display mode set for one store is still there for the next.
 */
#include "engine/core/profiles/IProfileMgr.h"

#include "engine/core/profiles/IProfileHost.h"
#include "engine/core/store/XmlFileStore.h"
#include "engine/core/xml/XmlNode.h"
#include "tests/engine/core/store/UserDataHome.h"
#include "tests/support/RecordRoundTrip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TolvEngine;
namespace fs = std::filesystem;

// A global record of the store's own tests; the game's records are its own.
class StoreTestInfo : public SerialXMLClass {
    TOLV_DECLARE_RCLASS(StoreTestInfo)
public:
    // Writes no members, so the class name in the item's type attribute is what a round trip has
    // to carry.
    bool SaveXML(XmlNode*) const override { return true; }
    bool LoadXML(const XmlNode*) override { return true; }
};
// The quoted name is what the file stores as the type, and the class is found again by it.
// Renaming it here means changing the expected strings and the XML in the global infos test too.
TOLV_IMPLEMENT_RINSTANCECLASS(StoreTestInfo, "StoreTestInfo", ::TolvEngine::RObject,
                              &::TolvEngine::CreateNew<StoreTestInfo>, nullptr, nullptr)

// A profile record with one member, made again from its class name.
class StoreTestRecord : public SerialXMLClass {
    TOLV_DECLARE_RCLASS(StoreTestRecord)
public:
    bool SaveXML(XmlNode* node) const override {
        WriteIntMember(level, u"level", node);
        return true;
    }
    bool LoadXML(const XmlNode* node) override {
        // Both a null node and a missing "level" element arrive at ReadIntMember as a null
        // pointer.
        ReadIntMember(level, u"level", node ? node->FindChildByName(u"level") : nullptr);
        return true;
    }
    // Starts at 0, so the 42 expected after a round trip can come only from the file.
    int32_t level = 0;
};
TOLV_IMPLEMENT_RINSTANCECLASS(StoreTestRecord, "StoreTestRecord", ::TolvEngine::RObject,
                              &::TolvEngine::CreateNew<StoreTestRecord>, nullptr, nullptr)

namespace {

// Records what the store asks of the engine, until the sound service exists.
class RecordingHost final : public IProfileHost {
public:
    bool IsFullScreen() const override { return fullScreen; }
    bool IsWidescreen() const override { return widescreen; }
    // Changes the state as well as the log, so a later IsFullScreen() reports the mode the store
    // asked for.
    void SetFullScreen(bool value) override {
        fullScreen = value;
        switches.push_back(value);
    }
    void SetClassVolume(const WString& soundClass, float volume) override {
        // Appended in call order, so comparing the whole vector checks the order of the calls as
        // well as their values.
        volumes.emplace_back(WideToUtf8(soundClass), volume);
    }

    // Tests write this directly to play the part of a player changing the mode. That bypasses
    // `switches`, which holds just the changes asked for through SetFullScreen().
    bool fullScreen = false;
    bool widescreen = true;
    std::vector<bool> switches;
    std::vector<std::pair<std::string, float>> volumes;
};

class IProfileMgrTest : public ::testing::Test {
protected:
    std::unique_ptr<IProfileMgr> Open() {
        // 125 is the version the store writes into its file and expects there; a file marked 124
        // is put aside. Storage and host are passed by address, so they must outlive the store.
        return std::make_unique<IProfileMgr>(u"zpk6.save", 0, 125, &user.storage, &host);
    }
    fs::path File(const char* name = "zpk6.save") { return user.SaveFolder() / name; }
    std::unique_ptr<XmlNode> Stored() {
        // Reads the file without a store in between, so the written layout is checked apart from
        // the store's own loading. The unique_ptr takes over the raw pointer, which is null when
        // the load fails.
        return std::unique_ptr<XmlNode>(XmlFileStore::LoadFromFile(&user.storage, u"zpk6.save", false));
    }
    // Returns void because ASSERT_TRUE leaves the function it stands in. A failure here ends the
    // helper, not the calling test.
    void Store(const char* xml) {
        XmlNode node;
        ASSERT_TRUE(node.Parse(xml, false)) << xml;
        ASSERT_TRUE(XmlFileStore::SaveToFile(&node, &user.storage, u"zpk6.save", false, true));
    }
    // Keeps the list order, so comparisons with an expected vector also check that order.
    static std::vector<WString> Names(IProfileMgr& store) {
        std::vector<WString> names;
        for (const auto& p : store.GetProfiles()) names.push_back(p->GetName());
        return names;
    }

    storetest::UserDataHome user{u"Profile Test"};
    RecordingHost host;
};

TEST_F(IProfileMgrTest, ProfilesSurviveARestartOfTheStore) {
    {
        auto store = Open();
        // Opening a store without a file gives an empty list and no current profile, and writes
        // nothing until the first change.
        EXPECT_TRUE(store->GetProfiles().empty());
        EXPECT_EQ(store->GetCurrentProfile(), nullptr);
        EXPECT_FALSE(fs::exists(File()));

        IProfile* anna = store->CreateProfile(u"Anna");
        // On disk at once, current and complete.
        auto stored = Stored();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->FindChildByName(u"version")->GetAttributeOr(u"value", u""), u"125");
        EXPECT_EQ(stored->FindChildByName(u"currentProfile")->GetAttributeOr(u"value", u""), u"Anna");
        EXPECT_EQ(stored->FindChildByName(u"m_Profiles")->GetChildren().size(), 1u);
        EXPECT_EQ(store->GetCurrentProfile(), anna);
        EXPECT_TRUE(anna->m_Widescreen);

        // The markup characters in the name have to be escaped in the XML and come back unchanged,
        // both in the profile and as the current name.
        store->CreateProfile(u"Tom & <Jerry>");
        store->CreateProfile(u"Cleo");
        store->SelectProfile(u"Tom & <Jerry>");
        // A direct write to a member tells the store nothing; the Save() below is what guarantees
        // that it reaches the file.
        store->GetCurrentProfile()->m_MusicVolume = 0.25;
        // Works because "Tom & <Jerry>" was selected first: DeleteProfile leaves the current
        // profile alone, and creating Cleo had made her current.
        store->DeleteProfile(u"Cleo");
        store->Save();
        EXPECT_FALSE(fs::exists(File("zpk6.save.tmp")));
    }
    auto store = Open();
    EXPECT_EQ(Names(*store), (std::vector<WString>{u"Anna", u"Tom & <Jerry>"}));
    ASSERT_TRUE(store->GetCurrentProfile());
    EXPECT_EQ(store->GetCurrentProfile()->GetName(), u"Tom & <Jerry>");
    EXPECT_DOUBLE_EQ(store->GetCurrentProfile()->m_MusicVolume, 0.25);

    // Deleting the current profile selects no successor in the running store. The fallback to the
    // first profile happens on the next load.
    store->DeleteCurrentProfile();
    EXPECT_EQ(store->GetCurrentProfile(), nullptr);
    // Reset first, because `store = Open()` alone would build the new store while the old one
    // still existed.
    store.reset();
    store = Open();
    EXPECT_EQ(Names(*store), (std::vector<WString>{u"Anna"}));
    EXPECT_EQ(store->GetCurrentProfile()->GetName(), u"Anna") << "no current name: the first";
}

TEST_F(IProfileMgrTest, SelectionAppliesVolumesAndTheDisplayMode) {
    auto store = Open();
    IProfile* first = store->CreateProfile(u"First");
    first->m_MusicVolume = 0.1;
    first->m_EffectsVolume = 0.2;
    first->m_AmbientVolume = 0.3;
    store->CreateProfile(u"Second");
    // Drops whatever creating the two profiles recorded, so that the list compared below comes
    // from SelectProfile alone.
    host.volumes.clear();

    host.fullScreen = true; // the player changed the mode while "Second" played
    // The order inside the call matters: the host's full screen must be stored in "Second" before
    // the window mode of "First" is applied. The other way round, "Second" would be saved with the
    // mode of "First".
    store->SelectProfile(u"First");
    const std::vector<std::pair<std::string, float>> expected{
        {"Music", 0.1f}, {"Effects", 0.2f}, {"Ambient", 0.3f}};
    EXPECT_EQ(host.volumes, expected);
    // `switches` was not cleared above, so this also shows that creating the two profiles asked
    // for no switch.
    EXPECT_EQ(host.switches, std::vector<bool>{false}) << "First prefers a window";
    EXPECT_TRUE(store->GetProfiles()[1]->m_PrefersFullscreen) << "saved before switching";

    // Creating a profile leaves the previous player with the mode chosen meanwhile.
    host.fullScreen = true;
    store->CreateProfile(u"Third");
    EXPECT_TRUE(first->m_PrefersFullscreen) << "the player being left keeps full screen";
    store.reset();
    store = Open();
    EXPECT_TRUE(store->GetProfiles()[0]->m_PrefersFullscreen) << "and it is on disk";
    // The old pointer belonged to the destroyed store, so the profile has to be fetched again from
    // the new one.
    first = store->GetProfiles()[0].get();
    store->SelectProfile(u"First");

    // A name nobody has: nothing changes, nothing is written.
    host.fullScreen = true;
    const std::string before = tolvtest::ReadFileBytes(File());
    // Cleared so that a volume call made for the unknown name would show.
    host.volumes.clear();
    store->SelectProfile(u"Nobody");
    EXPECT_EQ(store->GetCurrentProfile(), first);
    EXPECT_TRUE(host.volumes.empty());
    EXPECT_EQ(tolvtest::ReadFileBytes(File()), before);
}

TEST_F(IProfileMgrTest, TheCurrentNameNamingNobodySelectsTheFirst) {
    // The first file names a profile that is not in the list. The second has no currentProfile at
    // all and writes VERSION and M_NAME in capitals, so it loads only if element names are matched
    // without regard to case. Both must end with A current.
    const char* const files[] = {
        "<Root><version value=\"125\" type=\"uint\"/><currentProfile value=\"Ghost\" type=\"String\"/>"
        "<m_Profiles><m_Profiles0><m_Name value=\"A\" type=\"String\"/></m_Profiles0>"
        "<m_Profiles1><m_Name value=\"B\" type=\"String\"/></m_Profiles1></m_Profiles></Root>",
        "<Root><VERSION value=\"125\" type=\"uint\"/>"
        "<m_Profiles><m_Profiles0><M_NAME value=\"A\" type=\"String\"/></m_Profiles0>"
        "<m_Profiles1><m_Name value=\"B\" type=\"String\"/></m_Profiles1></m_Profiles></Root>",
    };
    for (const char* xml : files) {
        Store(xml);
        auto store = Open();
        EXPECT_EQ(Names(*store), (std::vector<WString>{u"A", u"B"})) << xml;
        ASSERT_TRUE(store->GetCurrentProfile()) << xml;
        EXPECT_EQ(store->GetCurrentProfile()->GetName(), u"A") << xml;
        EXPECT_DOUBLE_EQ(store->GetCurrentProfile()->m_MusicVolume, 0.5) << "default when missing";
    }
}

TEST_F(IProfileMgrTest, ProfilesOfTheSameNameAreDeletedByIdentity) {
    auto store = Open();
    IProfile* first = store->CreateProfile(u"Same");
    first->m_MusicVolume = 0.9;
    IProfile* second = store->CreateProfile(u"Same");
    EXPECT_EQ(store->GetCurrentProfile(), second);
    // Both profiles are called "Same", so a search by name would hit the first. The second is
    // current and is the one that has to go.
    store->DeleteCurrentProfile();
    ASSERT_EQ(store->GetProfiles().size(), 1u);
    EXPECT_EQ(store->GetProfiles()[0].get(), first) << "the other one of that name survives";

    // The deletion left no current profile. Selecting the survivor makes it current, and then both
    // forms of DeleteProfile, by name and by pointer, must refuse it.
    store->SelectProfile(u"Same");
    store->DeleteProfile(u"Same");
    store->DeleteProfile(first);
    EXPECT_EQ(store->GetProfiles().size(), 1u) << "the current profile is not deleted this way";

    IProfile* other = store->CreateProfile(u"Other");
    // Creating "Other" made it current, so another profile must be selected before it can be
    // deleted.
    store->SelectProfile(u"Same");
    store->DeleteProfile(other);
    store.reset();
    EXPECT_EQ(Names(*Open()), std::vector<WString>{u"Same"});
}

TEST_F(IProfileMgrTest, UnreadableOrOtherVersionFilesAreKeptAside) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The length of the first text is given by hand: four escaped bytes and 22 characters make 26.
    // It has to follow any change to the text.
    const Case cases[] = {
        {"garbage", std::string("\x12\x34\x56\x78garbage that is no xml", 26)},
        {"another version",
         "<Root><version value=\"124\" type=\"uint\"/><m_Profiles><m_Profiles0>"
         "<m_Name value=\"Old\" type=\"String\"/></m_Profiles0></m_Profiles></Root>"},
        {"a wrong root", "<Savegame><players count=\"4000000000\"/></Savegame>"},
        {"truncated", "<Root><version value=\"125\" type=\"uint\"/><m_Profiles>"},
    };
    // The cases share one folder and the files put aside stay there, so each case takes the next
    // number: the first expects bad-1, the fourth bad-4.
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        tolvtest::WriteFileBytes(File(), c.bytes);
        auto store = Open();
        EXPECT_TRUE(store->GetProfiles().empty()) << c.what;
        EXPECT_EQ(store->GetCurrentProfile(), nullptr) << c.what;
        const fs::path aside = File(("zpk6.save.bad-" + std::to_string(n)).c_str());
        EXPECT_EQ(tolvtest::ReadFileBytes(aside), c.bytes) << c.what;
        // The bad file is moved, not copied, which leaves its name free for the save that follows.
        EXPECT_FALSE(fs::exists(File())) << c.what;
        store->CreateProfile(u"New");
        EXPECT_EQ(tolvtest::ReadFileBytes(aside), c.bytes) << c.what << ": the copy stays";
        store.reset();
        // The replacement must be a normal file: a new store reads it and finds the profile just
        // created.
        EXPECT_EQ(Names(*Open()), std::vector<WString>{u"New"}) << c.what;
    }
}

TEST_F(IProfileMgrTest, GlobalInfosKeepTheirClassAndUnknownOnesAreDropped) {
    {
        auto store = Open();
        // GetGlobalInfos() gives access to the store's own list, which takes ownership of the
        // record; Save() then writes it.
        store->GetGlobalInfos().push_back(std::make_unique<StoreTestInfo>());
        store->Save();
    }
    auto stored = Stored();
    ASSERT_TRUE(stored);
    const XmlNode* item = stored->FindChild(u"m_GlobalInfos/m_GlobalInfos0");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetAttributeOr(u"type", u""), u"StoreTestInfo");
    {
        auto store = Open();
        ASSERT_EQ(store->GetGlobalInfos().size(), 1u);
        EXPECT_TRUE(store->GetGlobalInfos()[0]->IsKindOf(StoreTestInfo::GetStaticClass()));
    }

    // Four entries go in and one comes back. The unknown class and "NULL" give no record, and just
    // one of the two StoreTestInfo entries may count, since number 9 breaks the run of 0, 1, 2.
    Store("<Root><version value=\"125\" type=\"uint\"/><m_GlobalInfos>"
          "<m_GlobalInfos0 type=\"NoSuchClass\"/><m_GlobalInfos1 type=\"StoreTestInfo\"/>"
          "<m_GlobalInfos2 type=\"NULL\"/><m_GlobalInfos9 type=\"StoreTestInfo\"/></m_GlobalInfos></Root>");
    auto store = Open();
    ASSERT_EQ(store->GetGlobalInfos().size(), 1u);
    // Dropped entries leave no null behind here, unlike a profile's m_ProfileInfos, where a
    // missing record keeps its place.
    EXPECT_NE(store->GetGlobalInfos()[0], nullptr);
}

TEST_F(IProfileMgrTest, SelectOnFailurePicksNothingFromAnEmptyStore) {
    // Passes 1 where Open() passes 0; with no file there is still nothing to select.
    IProfileMgr store(u"zpk6.save", 1, 125, &user.storage, &host);
    EXPECT_EQ(store.GetCurrentProfile(), nullptr);
    // Constructing the store is enough to make it the instance; no further call is needed.
    EXPECT_EQ(IProfileMgr::GetInstance(), &store);
    EXPECT_EQ(store.GetFileName(), u"zpk6.save");
}

// Every member of a profile set to a value of its own comes back from the
// store's file, with its records at their places (a missing one stays null).
TEST_F(IProfileMgrTest, EveryProfileMemberSurvivesTheFile) {
    using tolvtest::SavedMember;
    using R = IProfile;
    // Each row's check gets the written profile, the one read back and a fresh default one. The
    // records need a check written by hand, because they are owned through base pointers and their
    // class has to be tested too.
    const std::vector<SavedMember<R>> table = {
        TOLV_SAVED_MEMBER(R, m_Name),
        TOLV_SAVED_MEMBER(R, m_PrefersFullscreen),
        TOLV_SAVED_MEMBER(R, m_Widescreen),
        TOLV_SAVED_MEMBER(R, m_MusicVolume),
        TOLV_SAVED_MEMBER(R, m_AmbientVolume),
        TOLV_SAVED_MEMBER(R, m_EffectsVolume),
        {"m_ProfileInfos",
         [](const R&, const R& read, const R&) {
             ASSERT_EQ(read.m_ProfileInfos.size(), 3u);
             EXPECT_EQ(read.m_ProfileInfos[0], nullptr);
             const auto* record = dynamic_cast<const StoreTestRecord*>(read.m_ProfileInfos[1].get());
             ASSERT_TRUE(record);
             EXPECT_EQ(record->level, 42);
             ASSERT_TRUE(dynamic_cast<const StoreTestRecord*>(read.m_ProfileInfos[2].get()));
         }},
    };
    // The three volumes differ from one another, so members swapped in the file would show, and
    // each is exact in binary.
    auto fill = [](IProfile& profile) {
        profile.m_PrefersFullscreen = true;
        profile.m_Widescreen = false;
        profile.m_MusicVolume = 0.125;
        profile.m_AmbientVolume = 0.75;
        profile.m_EffectsVolume = 1.0;
        // The null comes first on purpose: if it were dropped, the records behind it would move up
        // and fail at their places.
        profile.m_ProfileInfos.emplace_back(nullptr);
        // The raw pointer is kept to set the level; the list owns the record once it is added.
        auto* record = new StoreTestRecord();
        record->level = 42;
        profile.m_ProfileInfos.emplace_back(record);
        profile.m_ProfileInfos.emplace_back(new StoreTestRecord());
    };
    IProfile written(u"Ann & <Bo>");
    fill(written);
    // Tests the profile's own XML first, so a failure here points at the profile and not at the
    // store.
    tolvtest::ExpectRoundTrip(written, table, "profile");

    // Through the store's own file, where the current profile's display
    // choice is taken from the engine when it saves.
    host.fullScreen = true;
    {
        auto store = Open();
        // fill() sets m_PrefersFullscreen, and the host has to agree, because the store copies the
        // host's mode over that member when it saves. With a windowed host the row for it would
        // fail.
        fill(*store->CreateProfile(u"Ann & <Bo>"));
        // The host still reports a wide screen, so reading false back shows that saving does not
        // overwrite this member.
        store->GetCurrentProfile()->m_Widescreen = false;
        store->Save();
        const auto stored = Stored();
        ASSERT_TRUE(stored);
        // Checks the order of the top-level elements too, and that m_GlobalInfos is written even
        // when the list is empty.
        EXPECT_EQ(tolvtest::ChildNames(*stored),
                  (std::vector<std::string>{"version", "currentProfile", "m_Profiles", "m_GlobalInfos"}));
    }
    auto store = Open();
    ASSERT_EQ(store->GetProfiles().size(), 1u);
    const IProfile fresh;
    for (const SavedMember<R>& row : table) {
        SCOPED_TRACE(row.element);
        row.check(written, *store->GetProfiles()[0], fresh);
    }
}

} // namespace

/*
 * Follows a tree through the file store: SaveToFile writes it as UTF-16 text behind an FF FE mark,
 * plain or enciphered, and LoadFromFile returns an equal tree or null. Tests take stored files
 * apart by hand, damage them, try names that lead out of the folders and make writes fail midway.
 * The fixture's application name sets both the storage folders and the cipher key. The last test
 * checks how that key is built from a name.
 */
#include "engine/core/store/XmlFileStore.h"

#include "engine/core/files/ByteBuffer.h"
#include "engine/core/files/Xxtea.h"
#include "engine/core/xml/XmlNode.h"
#include "tests/engine/core/store/UserDataHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <set>
#include <sys/resource.h>

using namespace TolvEngine;
namespace fs = std::filesystem;

namespace {

// The value holds & and angle brackets, so a round trip also covers escaping. The number of
// children sets the size of the file: 400 of them go well past the limit used for the failing
// write.
std::unique_ptr<XmlNode> SampleTree(int children = 3) {
    auto root = std::make_unique<XmlNode>(u"Root");
    for (int i = 0; i < children; ++i) {
        XmlNode* child = XmlNode::CreateChild(u"item", root.get());
        child->SetAttribute(u"value", FormatW(u"entry %d & <more>", i));
        child->SetAttribute(u"type", u"String");
    }
    return root;
}

class XmlFileStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<XmlNode> Load(const WString& name, bool local = false) {
        return std::unique_ptr<XmlNode>(XmlFileStore::LoadFromFile(&user.storage, name, local));
    }
    // Looks in the save folder only, so it fits files saved with the local flag false.
    std::string Bytes(const char* name) { return tolvtest::ReadFileBytes(user.SaveFolder() / name); }

    storetest::UserDataHome user{u"Store Test"};
};

TEST_F(XmlFileStoreTest, EncipheredRoundTripKeepsTheTreeAndTheFormat) {
    const auto tree = SampleTree();
    ASSERT_TRUE(XmlFileStore::SaveToFile(tree.get(), &user.storage, u"a.save", false, true));
    const std::string stored = Bytes("a.save");
    const WString text = tree->ToString();
    // Two bytes of mark and two for each UTF-16 unit.
    const size_t plainSize = 2 + 2 * text.size();
    // Four bytes of checksum, then the text rounded up to whole 32-bit words. A text of 4 units
    // takes 2 + 8 = 10 bytes, is padded to 12 and makes a file of 16.
    EXPECT_EQ(stored.size(), 4 + (plainSize + 3) / 4 * 4);
    EXPECT_FALSE(fs::exists(user.SaveFolder() / "a.save.tmp"));

    // The format by hand: CRC of the rest, then FF FE and the text under XXTEA.
    auto* bytes = reinterpret_cast<const uint8_t*>(stored.data());
    EXPECT_EQ(LoadLE32(bytes), Crc32(bytes + 4, stored.size() - 4));
    std::vector<uint8_t> payload(bytes + 4, bytes + stored.size());
    uint8_t key[kStorageKeySize];
    BuildStorageKeyFrom(u"Store Test", key);
    // Deciphers in place and takes its length in 32-bit words, not bytes.
    XxteaDecipherBytes(payload.data(), uint32_t(payload.size() / 4), key);
    ASSERT_GE(payload.size(), plainSize);
    EXPECT_EQ(payload[0], 0xFF);
    EXPECT_EQ(payload[1], 0xFE);
    EXPECT_EQ(LoadLE16(&payload[2]), text[0]);
    for (size_t i = plainSize; i < payload.size(); ++i) EXPECT_EQ(payload[i], 0) << "padding";

    const auto back = Load(u"a.save");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToString(), text);
    // The store hands over a tree that no document cache owns, which is why Load can keep it in a
    // unique_ptr.
    EXPECT_FALSE(back->IsCacheOwned());
}

TEST_F(XmlFileStoreTest, EncipheredFilesOfEveryLengthLoadWithoutADamageLine) {
    // The text's length decides how many zeros pad it to whole words; none
    // of them may read back as a character.
    std::set<size_t> paddings;
    for (int children = 0; children < 6; ++children) {
        auto tree = SampleTree(children);
        for (int extra = 0; extra < 2; ++extra) {
            if (extra) tree->SetAttribute(u"odd", u"x");
            const WString text = tree->ToString();
            // The plain size is always even, so the padding is either 0 or 2 bytes: an odd number
            // of units needs none, an even number needs two.
            paddings.insert((4 - (2 + 2 * text.size()) % 4) % 4);
            ASSERT_TRUE(XmlFileStore::SaveToFile(tree.get(), &user.storage, u"p.save", false, true));
            // A padding zero read as a character would show up as a logged line and not as a
            // failed load, so the error stream is captured. The capture is ended before the
            // assertion that could leave the test.
            testing::internal::CaptureStderr();
            const auto back = Load(u"p.save");
            const std::string logged = testing::internal::GetCapturedStderr();
            ASSERT_TRUE(back);
            EXPECT_EQ(back->ToString(), text);
            EXPECT_EQ(logged, "") << children << " children";
        }
    }
    // Makes sure the trees above really produced both paddings. Otherwise the loop could pass
    // without trying one of them.
    EXPECT_EQ(paddings, (std::set<size_t>{0, 2}));
}

TEST_F(XmlFileStoreTest, PlainFilesAndOrdinaryXmlLoad) {
    const auto tree = SampleTree(1);
    // The first flag picks the local data folder, the second leaves the file plain.
    ASSERT_TRUE(XmlFileStore::SaveToFile(tree.get(), &user.storage, u"plain.xml", true, false));
    const std::string stored = tolvtest::ReadFileBytes(user.LocalDataFolder() / "plain.xml");
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(uint8_t(stored[0]), 0xFF);
    EXPECT_EQ(uint8_t(stored[1]), 0xFE);
    // A plain file has neither checksum nor padding, only the mark and the text.
    EXPECT_EQ(stored.size(), 2 + 2 * tree->ToString().size());
    auto back = Load(u"plain.xml", true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToString(), tree->ToString());

    // Single-byte text with no mark and no checksum, as a person would write it in an editor, has
    // to load as well.
    tolvtest::WriteFileBytes(user.SaveFolder() / "utf8.xml", "<Settings><Version>2</Version></Settings>");
    back = Load(u"utf8.xml");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetChildText(u"Version"), u"2");
}

TEST_F(XmlFileStoreTest, DamagedShortOrForeignFilesLoadAsNull) {
    const auto tree = SampleTree();
    ASSERT_TRUE(XmlFileStore::SaveToFile(tree.get(), &user.storage, u"a.save", false, true));
    const std::string good = Bytes("a.save");

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    // Byte 9 lies behind the four checksum bytes, in the enciphered part.
    flipped[9] = char(flipped[9] ^ 0x01);
    std::string badCrc = good;
    badCrc[0] = char(badCrc[0] ^ 0x80);
    // The four-byte file is a checksum with nothing behind it. The big-endian text needs its
    // length of 10 spelled out, because its zero bytes would otherwise end the string early.
    const Case cases[] = {
        {"one byte flipped after the checksum", flipped},
        {"checksum changed", badCrc},
        {"four bytes", good.substr(0, 4)},
        {"empty", ""},
        {"big-endian mark", std::string("\xFE\xFF\0<\0a\0/\0>", 10)},
    };
    for (const Case& c : cases) {
        tolvtest::WriteFileBytes(user.SaveFolder() / "b.save", c.bytes);
        EXPECT_FALSE(Load(u"b.save")) << c.what;
    }
    EXPECT_FALSE(Load(u"missing.save"));

    // The same program under another application name cannot read it.
    SetStorageKeyName(u"Another Game");
    EXPECT_FALSE(Load(u"a.save"));
}

TEST_F(XmlFileStoreTest, NamesOutsideThePerUserFoldersAreRefused) {
    const auto tree = SampleTree(1);
    for (const char16_t* name : {u"..\\escape.save", u"../escape.save", u"C:escape.save", u"/tmp/escape.save",
                                 u"\\escape.save", u".hidden", u""}) {
        EXPECT_FALSE(XmlFileStore::SaveToFile(tree.get(), &user.storage, name, false, false)) << WideToUtf8(name);
        EXPECT_FALSE(Load(name)) << WideToUtf8(name);
    }
    EXPECT_FALSE(XmlFileStore::SaveToFile(tree.get(), nullptr, u"a.save", false, false)) << "no folders";
    EXPECT_FALSE(fs::exists(user.home.Path().parent_path() / "escape.save"));
}

// A write that fails part-way (the file-size limit), a temporary that cannot
// be created, and a target that cannot be replaced: the old file stays, and
// no ".tmp" is left behind.
TEST_F(XmlFileStoreTest, FailedWritesLeaveTheOldFileAndNoTemporary) {
    const auto oldTree = SampleTree(1);
    ASSERT_TRUE(XmlFileStore::SaveToFile(oldTree.get(), &user.storage, u"a.save", false, true));
    const std::string oldBytes = Bytes("a.save");
    const fs::path folder = user.SaveFolder();
    const auto newTree = SampleTree(400);

    {
        struct rlimit saved {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write fails with an error that the store can report.
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered, so the old one can be set again without special rights.
        small.rlim_cur = 256;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved2 = XmlFileStore::SaveToFile(newTree.get(), &user.storage, u"a.save", false, true);
        // The limit and the handler are put back before the checks, since a failing check may
        // itself write to a file.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved2);
        EXPECT_EQ(Bytes("a.save"), oldBytes);
        EXPECT_FALSE(fs::exists(folder / "a.save.tmp"));
    }

    // A directory in the place of the temporary keeps the store from creating that file.
    fs::create_directory(folder / "a.save.tmp");
    EXPECT_FALSE(XmlFileStore::SaveToFile(newTree.get(), &user.storage, u"a.save", false, true));
    EXPECT_EQ(Bytes("a.save"), oldBytes);
    fs::remove(folder / "a.save.tmp");

    // Here the temporary can be written but cannot replace a directory, so the store has to remove
    // it again.
    fs::create_directory(folder / "dir.save");
    EXPECT_FALSE(XmlFileStore::SaveToFile(newTree.get(), &user.storage, u"dir.save", false, true));
    EXPECT_TRUE(fs::is_directory(folder / "dir.save"));
    EXPECT_FALSE(fs::exists(folder / "dir.save.tmp"));

    // With the obstacles gone the same save succeeds, so the failures above came from them and not
    // from the tree.
    ASSERT_TRUE(XmlFileStore::SaveToFile(newTree.get(), &user.storage, u"a.save", false, true));
    EXPECT_EQ(Load(u"a.save")->ToString(), newTree->ToString());
}

TEST(StorageKeyTest, WalksTheNonZeroBytesOfTheName) {
    uint8_t key[kStorageKeySize];
    // Byte 5 wraps round to 1 in a name of four bytes. That byte is zero and is skipped, so the
    // key starts with the B at 2, then takes the A at 0, and goes on in turns.
    BuildStorageKeyFrom(u"AB", key);
    // UTF-16LE "41 00 42 00", walked from byte 5 (that is 1) with the zeros skipped.
    for (size_t i = 0; i < kStorageKeySize; ++i) EXPECT_EQ(key[i], i % 2 ? 'A' : 'B') << i;

    uint8_t other[kStorageKeySize];
    // The names differ only in their last character, which must be enough to change the key.
    BuildStorageKeyFrom(u"Vowmere - Orvenna", key);
    BuildStorageKeyFrom(u"Vowmere - Orvennb", other);
    EXPECT_NE(0, std::memcmp(key, other, kStorageKeySize));

    // Nothing to walk: a fixed key rather than an endless walk.
    BuildStorageKeyFrom(u"", key);
    BuildStorageKeyFrom(WString(3, u'\0'), other);
    EXPECT_EQ(0, std::memcmp(key, other, kStorageKeySize));
}

} // namespace

/*
 * Checks FSCompressedSource against zip archives made by BuildZip, some of them damaged on
 * purpose. Most tests wrap the bytes in an in-memory stream with MemoryArchive, open the source
 * from it and look names up through Read or the source itself. A fault in the directory must show
 * when the archive opens, a fault in an entry only when that entry is read. The last test uses
 * files on disk and a FileManager to check which source answers first.
 */
#include "engine/core/files/FSCompressedSource.h"

#include "engine/core/PathUtil.h"
#include "engine/core/files/ByteBuffer.h"
#include "engine/core/files/FSLooseFiles.h"
#include "engine/core/files/Stream.h"
#include "tests/engine/core/files/ZipBuilder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace TolvEngine;
using tolvtest::BuildZip;
using tolvtest::ZipEntry;

namespace {

// The StreamRef takes the new buffer before anything is written, so nothing here deletes it; the
// raw pointer only serves to fill it.
StreamRef MemoryArchive(const std::string& bytes) {
    auto* buffer = new ByteBuffer::IBuffer;
    StreamRef ref(buffer);
    buffer->Write(0, bytes.data(), uint32_t(bytes.size()));
    return ref;
}

// A failed read gives "<fail>", which differs from the "" of an empty file; ok hands back the
// result itself.
std::string Read(FSCompressedSource& zip, const WString& name, bool* ok = nullptr) {
    std::vector<uint8_t> data;
    const bool read = zip.ReadFile(name, data);
    if (ok) *ok = read;
    return read ? std::string(data.begin(), data.end()) : "<fail>";
}

// The third field is the zip method, 0 for stored and 8 for deflated. The folder "sub" appears
// twice, through its own entry and through the file in it.
std::vector<ZipEntry> SampleEntries() {
    return {
        {"levels/scene1.xml", std::string(5000, 'x') + "end"},
        {"script/ui/main.lua", "print(1)", 0},
        {"script/ui/sub/x.lua", "x"},
        {"script/ui/sub/", "", 0},
        {"empty.txt", "", 8},
        {"empty0.txt", "", 0},
    };
}

} // namespace

TEST(FSCompressedSource, ReadsStoredAndDeflatedEntriesByNormalisedName) {
    FSCompressedSource zip(u"data.dat", u"System");
    ASSERT_TRUE(zip.OpenFrom(MemoryArchive(BuildZip(SampleEntries()))));
    // The literal holds two backslashes in a row, which count as one separator.
    EXPECT_EQ(Read(zip, u"Levels\\\\Scene1.XML"), std::string(5000, 'x') + "end");
    EXPECT_EQ(Read(zip, u"SCRIPT/UI\\main.lua"), "print(1)");
    EXPECT_TRUE(zip.FileExists(u"script\\ui\\MAIN.lua"));
    EXPECT_FALSE(zip.FileExists(u"script/ui/none.lua"));
    bool ok = false;
    EXPECT_EQ(Read(zip, u"empty.txt", &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Read(zip, u"empty0.txt", &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(zip.GetGroupName(), u"System");
}

TEST(FSCompressedSource, EnumerationStaysInTheFolderAndSplitsFolders) {
    FSCompressedSource zip(u"data.dat", u"System");
    ASSERT_TRUE(zip.OpenFrom(MemoryArchive(BuildZip(SampleEntries()))));
    std::vector<WString> files, folders;
    // sub/x.lua has the right extension too but lies one folder deeper, so the count is 1.
    EXPECT_EQ(zip.EnumerateFiles(u"Script\\UI\\*.lua", &files, &folders), 1u);
    EXPECT_EQ(files, std::vector<WString>{u"main.lua"});
    EXPECT_TRUE(folders.empty());
    files.clear();
    // One file and one folder: "sub" is listed once although two entries name it.
    EXPECT_EQ(zip.EnumerateFiles(u"script/ui/*", &files, &folders), 2u);
    EXPECT_EQ(files, std::vector<WString>{u"main.lua"});
    EXPECT_EQ(folders, std::vector<WString>{u"sub"});
    files.clear();
    // Without a list for folders, "sub" is left out of the count as well.
    EXPECT_EQ(zip.EnumerateFiles(u"script/ui/*", &files, nullptr), 1u);
}

TEST(FSCompressedSource, MalformedArchivesFailToOpen) {
    std::string longName(260, 'n');
    std::string cutDirectory = BuildZip(SampleEntries());
    // With no comment the end record is the last 22 bytes and its directory offset starts at byte
    // 16, so size - 6 is the low byte of that offset.
    cutDirectory[cutDirectory.size() - 6] = char(0xF0); // directory offset past the end
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"trailing comment", BuildZip(SampleEntries(), "a comment")},
        {"name of 260 characters", BuildZip({{longName, "x"}})},
        {"too short", "PK"},
        {"no end record", std::string(100, 'z')},
        {"directory outside the archive", cutDirectory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FSCompressedSource zip(u"bad.dat", u"System");
        EXPECT_FALSE(zip.OpenFrom(MemoryArchive(c.bytes)));
        EXPECT_FALSE(zip.IsOpen());
    }
    // One character less than the failing case above, which pins the limit at 259.
    FSCompressedSource shortName(u"ok.dat", u"System");
    EXPECT_TRUE(shortName.OpenFrom(MemoryArchive(BuildZip({{std::string(259, 'n'), "x"}}))));
}

TEST(FSCompressedSource, DamagedOrUnsupportedEntriesFailToRead) {
    FSCompressedSource zip(u"data.dat", u"System");
    // The fields after the method ask for a wrong checksum, cut data and a false size: short.bin
    // claims 5 and long.bin 11 for ten bytes.
    ASSERT_TRUE(zip.OpenFrom(MemoryArchive(BuildZip({
        {"method12.bin", "abc", 12},
        {"cut.bin", std::string(20000, 'q') + "tail", 8, false, true},
        {"crc.bin", "content", 8, true},
        {"crcstored.bin", "content", 0, true},
        {"short.bin", "0123456789", 8, false, false, 5},
        {"long.bin", "0123456789", 8, false, false, 11},
        {"huge.bin", "0123456789", 8, false, false, 0x7FFFFFFF},
        {"beyond.bin", "0123456789", 0, false, false, 4000},
        {"good.bin", "fine"},
    }))));
    for (const WString name : {u"method12.bin", u"cut.bin", u"crc.bin", u"crcstored.bin", u"short.bin",
                               u"long.bin", u"huge.bin", u"beyond.bin"}) {
        SCOPED_TRACE(WideToUtf8(name));
        bool ok = true;
        Read(zip, name, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(zip.FileExists(name));
    }
    EXPECT_EQ(Read(zip, u"good.bin"), "fine");
}

TEST(FSCompressedSource, ArchiveOnDiskComesBeforeLaterLooseFolder) {
    tolvtest::TempDir dir;
    tolvtest::WriteFileBytes(dir.Path() / "data.dat", BuildZip({{"both.xml", "archive"}, {"a/b.txt", "b"}}));
    tolvtest::WriteFileBytes(dir.Path() / "input" / "both.xml", "loose");
    tolvtest::WriteFileBytes(dir.Path() / "input" / "loose.xml", "only loose");
    const WString root = FromSystemPath(dir.Path().string()) + u"\\";
    FileManager files;
    // Sources are asked in the order they were added, so the archive's both.xml hides the loose
    // one. Swapping these two calls would change the result.
    ASSERT_TRUE(files.AddSource(std::make_unique<FSCompressedSource>(root + u"data.dat", u"System")));
    ASSERT_TRUE(files.AddSource(std::make_unique<FSLooseFiles>(root + u"input\\", u"System")));
    EXPECT_FALSE(files.AddSource(std::make_unique<FSCompressedSource>(root + u"missing.dat", u"ui")));
    Stream s;
    ASSERT_TRUE(s.Open(u"both.xml"));
    auto bytes = s.CopyRemaining();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "archive");
    ASSERT_TRUE(s.Open(u"Loose.xml"));
    bytes = s.CopyRemaining();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "only loose");
    EXPECT_TRUE(files.FileExists(u"A\\B.txt"));
}

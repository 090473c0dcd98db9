/*
 * Serves whole files out of a ZIP archive that stays open between reads. OpenFrom checks the end
 * record and turns the central directory into a map keyed by lower-case name; lookups normalise
 * the asked name and search that map. ReadFile then goes back to the archive for the local header
 * and the data, and checks sizes, stream end and CRC before it reports success. Every archive read
 * passes through ReadAt, which keeps it inside the size noted at opening.
 */
#include "engine/core/files/FSCompressedSource.h"

#include "engine/core/Log.h"
#include "engine/core/PathUtil.h"
#include "engine/core/files/SystemFileSource.h"
#include "engine/core/files/Xxtea.h"

#include <algorithm>
#include <zlib.h>

namespace TolvEngine {

namespace {
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
} // namespace

FSCompressedSource::FSCompressedSource(WString archivePath, WString groupName)
    : m_archivePath(std::move(archivePath)), m_groupName(std::move(groupName)) {}

FSCompressedSource::~FSCompressedSource() { Close(); }

WString FSCompressedSource::NormaliseName(WStringView name) {
    WString lower = ToLowerCopy(name);
    std::replace(lower.begin(), lower.end(), u'\\', u'/');
    WString out;
    out.reserve(lower.size());
    // Skips one slash after each one copied, so "a//b" becomes "a/b" but "a///b" still keeps two.
    for (size_t i = 0; i < lower.size(); ++i) {
        out.push_back(lower[i]);
        if (lower[i] == u'/' && i + 1 < lower.size() && lower[i + 1] == u'/') ++i;
    }
    return out;
}

bool FSCompressedSource::Open() {
    // A missing archive is normal (the loose folders serve); nothing to report.
    CountedRef<SystemFileSource> file(new SystemFileSource(m_archivePath, false));
    if (!file->IsOpen()) return false;
    return OpenFrom(file);
}

// Closing here also drops the entries gathered so far, so a damaged directory never leaves a
// half-filled map behind.
bool FSCompressedSource::Fail(const char* reason) {
    Log(kLogFs, "%ls: not a readable archive (%s)", m_archivePath.c_str(), reason);
    Close();
    return false;
}

bool FSCompressedSource::ReadAt(uint32_t position, void* buffer, uint32_t count) {
    // The sum is made in 64 bits because offsets come from the archive and could wrap in 32. A
    // short read counts as a failure too.
    if (uint64_t(position) + count > m_archiveSize) return false;
    if (count == 0) return true;
    uint32_t got = 0;
    return m_archive->Read(position, buffer, count, &got) && got == count;
}

// Any archive opened before is given up first, even when the new one turns out to be unusable.
bool FSCompressedSource::OpenFrom(StreamRef archive) {
    Close();
    if (!archive || !archive->IsOpen()) return false;
    m_archive = std::move(archive);
    m_archiveSize = m_archive->GetSize();

    // The end record is looked for only at the very end: no archive comment.
    uint8_t end[kEndRecordSize];
    if (m_archiveSize < kEndRecordSize || !ReadAt(m_archiveSize - kEndRecordSize, end, kEndRecordSize))
        return Fail("too short");
    // An archive comment would push the signature away from this fixed place, so such an archive
    // is refused here.
    if (LoadLE32(end) != kEndSignature) return Fail("no end record at the end");
    if (LoadLE16(end + 6) != 0) return Fail("spanned");
    const uint16_t total = LoadLE16(end + 10);
    // The entry count for this disk must equal the count for the whole archive; a difference means
    // that parts lie on other disks.
    if (LoadLE16(end + 8) != total) return Fail("spanned");

    uint32_t position = LoadLE32(end + 16);
    for (uint16_t i = 0; i < total; ++i) {
        Entry entry;
        if (!ReadAt(position, entry.record.data(), kCentralRecordSize)) return Fail("directory cut short");
        const uint8_t* r = entry.record.data();
        const uint16_t nameLength = LoadLE16(r + 28);
        if (nameLength >= kMaxNameLength) return Fail("entry name too long");
        std::string name(nameLength, '\0');
        if (!ReadAt(position + kCentralRecordSize, name.data(), nameLength)) return Fail("directory cut short");
        entry.method = LoadLE16(r + 10);
        entry.crc = LoadLE32(r + 16);
        entry.compressedSize = LoadLE32(r + 20);
        entry.uncompressedSize = LoadLE32(r + 24);
        entry.localHeaderOffset = LoadLE32(r + 42);
        // The extra field and the comment are not used but must be stepped over: a 10-character
        // name with neither puts the next record 56 bytes on. The check against the 32-bit archive
        // size makes the narrowing below lossless.
        const uint64_t next = uint64_t(position) + kCentralRecordSize + nameLength + LoadLE16(r + 30) + LoadLE16(r + 32);
        if (next > m_archiveSize) return Fail("directory cut short");
        position = uint32_t(next);
        // A repeated name replaces the earlier record.
        m_entries.insert_or_assign(ToLowerCopy(Utf8ToWide(name)), entry);
    }
    return true;
}

bool FSCompressedSource::Close() {
    const bool wasOpen = static_cast<bool>(m_archive);
    m_archive.Reset();
    m_archiveSize = 0;
    m_entries.clear();
    return wasOpen;
}

bool FSCompressedSource::FileExists(const WString& name) { return m_entries.count(NormaliseName(name)) != 0; }

bool FSCompressedSource::ReadFile(const WString& name, std::vector<uint8_t>& data) {
    data.clear();
    if (!m_archive) return false;
    const auto found = m_entries.find(NormaliseName(name));
    if (found == m_entries.end()) return false;
    const Entry& e = found->second;
    // Each failure after the entry is found ends here, so the caller gets an empty vector and not
    // a partly filled one.
    auto bad = [&](const char* reason) {
        Log(kLogFs, "%ls: entry %ls cannot be read (%s)", m_archivePath.c_str(), found->first.c_str(), reason);
        data.clear();
        return false;
    };
    // Method 0 is stored and 8 is deflate; the rest of the code tells only these two apart.
    if (e.method != 0 && e.method != 8) return bad("unsupported method");

    // Recorded sizes are checked before anything is allocated.
    if (e.uncompressedSize > kMaxEntrySize) return bad("size beyond the cap");
    uint8_t local[kLocalHeaderSize];
    if (!ReadAt(e.localHeaderOffset, local, kLocalHeaderSize) || LoadLE32(local) != kLocalSignature)
        return bad("no local header");
    // The local header carries its own name and extra lengths, which may differ from those in the
    // central directory, so the start of the data has to be worked out from the local ones.
    const uint64_t start = uint64_t(e.localHeaderOffset) + kLocalHeaderSize + LoadLE16(local + 26) + LoadLE16(local + 28);
    // A stored entry takes up its uncompressed size; its recorded compressed size is not
    // consulted.
    const uint64_t stored = e.method == 0 ? e.uncompressedSize : e.compressedSize;
    if (start + stored > m_archiveSize) return bad("data beyond the end of the archive");
    // The spare 64 bytes leave room for tiny streams: 10 packed bytes may claim up to 10384. This
    // runs before the output is allocated, so a damaged record cannot ask for a huge buffer.
    if (e.method == 8 && e.uncompressedSize > uint64_t(e.compressedSize) * kMaxDeflateRatio + 64)
        return bad("implausible size");

    if (e.method == 0) {
        data.resize(e.uncompressedSize);
        if (!ReadAt(uint32_t(start), data.data(), e.uncompressedSize)) return bad("short read");
    } else {
        std::vector<uint8_t> packed(e.compressedSize);
        if (!ReadAt(uint32_t(start), packed.data(), e.compressedSize)) return bad("short read");
        // One spare byte shows a stream that produces more than recorded.
        data.resize(size_t(e.uncompressedSize) + 1);
        z_stream z{};
        // Negative window bits select raw deflate, since ZIP entries carry no zlib header or
        // checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return bad("inflate init");
        z.next_in = packed.data();
        z.avail_in = uInt(packed.size());
        z.next_out = data.data();
        z.avail_out = uInt(data.size());
        // Input and output are both complete, so one call must reach the end of the stream. With
        // 100 bytes recorded the room is 101: a longer stream either ends at 101 and fails the
        // size check, or does not end and fails the one before it.
        const int result = inflate(&z, Z_SYNC_FLUSH);
        const uLong produced = z.total_out;
        // Released before the results are judged, so neither failure return leaks the zlib state.
        inflateEnd(&z);
        if (result != Z_STREAM_END) return bad("deflate stream damaged or cut short");
        if (produced != e.uncompressedSize) return bad("size differs from the record");
        data.resize(e.uncompressedSize);
    }
    if (Crc32(data.data(), data.size()) != e.crc) return bad("CRC mismatch");
    return true;
}

uint32_t FSCompressedSource::EnumerateFiles(const WString& pattern, std::vector<WString>* files,
                                            std::vector<WString>* folders) {
    const WString normal = NormaliseName(pattern);
    const size_t slash = normal.rfind(u'/');
    uint32_t added = 0;
    for (const auto& [name, entry] : m_entries) {
        // Folder entries end in a slash, which is taken off before matching so that a pattern need
        // not have it.
        const bool isFolder = !name.empty() && name.back() == u'/';
        std::vector<WString>* list = isFolder ? folders : files;
        if (!list) continue;
        const WString matched = isFolder ? name.substr(0, name.size() - 1) : name;
        if (!WildcardMatch(matched, normal, false)) continue;
        WString reported = slash == WString::npos ? matched : matched.substr(std::min(slash + 1, matched.size()));
        if (reported.find(u'/', 1) != WString::npos) continue; // in a deeper folder
        // The list may already hold names from other sources; those are neither added nor counted
        // again.
        if (std::find(list->begin(), list->end(), reported) != list->end()) continue;
        list->push_back(std::move(reported));
        ++added;
    }
    return added;
}

} // namespace TolvEngine

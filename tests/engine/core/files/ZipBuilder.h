/*
 * Each entry's header, name and data go straight to the output, while its central directory record
 * is gathered in a second string that is appended after the last entry. Offsets are the output
 * size at the moment they are taken, so the order of the writes matters. The flags in ZipEntry
 * spoil one aspect of an entry and leave the rest of the archive well formed, which gives readers
 * precise faults to detect.
 */
#pragma once
// Builds small ZIP archives in memory for tests, benchmarks and fuzz seeds.
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace tolvtest {

struct ZipEntry {
    std::string name;
    std::string content;
    uint16_t method = 8;        // 0 stored, 8 deflated, others stored as given
    bool wrongCrc = false;
    bool cutDeflate = false;     // drop the end of the deflate stream
    // Wider than the 32-bit field it fills, so -1 stays distinct from any size that can be
    // recorded.
    int64_t recordedSize = -1;   // the uncompressed size to record (-1: the real one)
};

// Low byte first, as ZIP requires: 0x1234 is written as 34 12. Bits above 16 are dropped.
inline void Put16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline std::string RawDeflate(const std::string& in) {
    z_stream z{};
    // Negative window bits select a bare deflate stream without the zlib header and trailer, which
    // is the form ZIP stores.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so one deflate call with Z_FINISH can complete the
    // stream.
    std::string out(deflateBound(&z, uLong(in.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::string BuildZip(const std::vector<ZipEntry>& entries, const std::string& comment = {}) {
    std::string out, directory;
    for (const ZipEntry& e : entries) {
        std::string data = e.method == 8 ? RawDeflate(e.content) : e.content;
        // Cut before the headers are written, so they record the shortened length and the next
        // entry is still found where expected.
        if (e.cutDeflate) data.resize(data.size() / 2);
        // ZIP defines the checksum over the uncompressed content, so cutting the data leaves it
        // unchanged.
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.content.data()), uInt(e.content.size())));
        if (e.wrongCrc) crc ^= 0x1234;
        const uint32_t size = e.recordedSize >= 0 ? uint32_t(e.recordedSize) : uint32_t(e.content.size());
        // Must be taken before the local header is written, because the directory points at the
        // start of that header.
        const uint32_t offset = uint32_t(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20); Put16(out, 0); Put16(out, e.method); Put32(out, 0);
        Put32(out, crc); Put32(out, uint32_t(data.size())); Put32(out, size);
        Put16(out, uint32_t(e.name.size())); Put16(out, 0);
        out += e.name;
        out += data;
        Put32(directory, 0x02014b50);
        Put16(directory, 20); Put16(directory, 20); Put16(directory, 0); Put16(directory, e.method);
        Put32(directory, 0); Put32(directory, crc); Put32(directory, uint32_t(data.size())); Put32(directory, size);
        Put16(directory, uint32_t(e.name.size())); Put16(directory, 0); Put16(directory, 0);
        Put16(directory, 0); Put16(directory, 0); Put32(directory, 0); Put32(directory, offset);
        directory += e.name;
    }
    // Must be taken before the directory is appended, since the end record stores where the
    // directory begins.
    const uint32_t directoryOffset = uint32_t(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0); Put16(out, 0);
    Put16(out, uint32_t(entries.size())); Put16(out, uint32_t(entries.size()));
    Put32(out, uint32_t(directory.size())); Put32(out, directoryOffset);
    Put16(out, uint32_t(comment.size()));
    out += comment;
    return out;
}

} // namespace tolvtest

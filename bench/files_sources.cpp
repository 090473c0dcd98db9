// File layer: opening a large archive, inflating a large entry beside a
// plain zlib loop over the same bytes, and loose-file lookups on a warm cache.
#include "engine/core/PathUtil.h"
#include "engine/core/files/ByteBuffer.h"
#include "engine/core/files/FSCompressedSource.h"
#include "engine/core/files/FSLooseFiles.h"
#include "tests/engine/core/files/ZipBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using namespace TolvEngine;

namespace {

// The size is cast to 32 bits, so an archive must stay below 4 GiB.
StreamRef MemoryArchive(const std::string& bytes) {
    auto* buffer = new ByteBuffer::IBuffer;
    StreamRef ref(buffer);
    buffer->Write(0, bytes.data(), uint32_t(bytes.size()));
    return ref;
}

// Builds 20,000 tiny entries in 200 folders of 100, once, and keeps the archive for later calls.
const std::string& ManyEntries() {
    static const std::string zip = [] {
        std::vector<tolvtest::ZipEntry> entries;
        for (int i = 0; i < 20000; ++i)
            entries.push_back({"levels/scene" + std::to_string(i / 100) + "/item" + std::to_string(i) + ".xml", "<x/>", 0});
        return tolvtest::BuildZip(entries);
    }();
    return zip;
}

// Text-like content that deflates about as well as the game's XML.
const std::string& LargeContent() {
    // The fixed seed gives the same text on each run, ending with the word that reaches 16 MiB.
    static const std::string text = [] {
        std::mt19937 random(1);
        const char* words[] = {"<item ", "name=\"", "scene", "\" x=\"", "12", "34", "\"/>\n", "movie", "frame"};
        std::string out;
        while (out.size() < (16u << 20)) out += words[random() % 9];
        return out;
    }();
    return text;
}

void BM_OpenArchive20000(benchmark::State& state) {
    const std::string& zip = ManyEntries();
    // Each pass opens a fresh source over a fresh buffer, so writing the archive into memory and
    // destroying the source are timed too.
    for (auto _ : state) {
        FSCompressedSource source(u"bench.dat", u"System");
        benchmark::DoNotOptimize(source.OpenFrom(MemoryArchive(zip)));
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_OpenArchive20000)->Unit(benchmark::kMillisecond);

void BM_InflateLargeEntry(benchmark::State& state) {
    const std::string& content = LargeContent();
    FSCompressedSource source(u"bench.dat", u"System");
    // Opened once before the loop, so only ReadFile is timed.
    source.OpenFrom(MemoryArchive(tolvtest::BuildZip({{"big.xml", content}})));
    std::vector<uint8_t> data;
    for (auto _ : state) benchmark::DoNotOptimize(source.ReadFile(u"big.xml", data));
    // Counts uncompressed bytes, as BM_InflatePlainZlib does, so the two rates compare directly.
    state.SetBytesProcessed(state.iterations() * int64_t(content.size()));
}
BENCHMARK(BM_InflateLargeEntry)->Unit(benchmark::kMillisecond);

// The reference: raw inflate of the same bytes straight into a buffer, no CRC.
void BM_InflatePlainZlib(benchmark::State& state) {
    const std::string& content = LargeContent();
    const std::string packed = tolvtest::RawDeflate(content);
    std::vector<uint8_t> out(content.size());
    for (auto _ : state) {
        z_stream z{};
        // Negative window bits select raw deflate data, with no zlib header or checksum. The state
        // is set up anew each pass because inflate uses it up.
        inflateInit2(&z, -MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        z.avail_in = uInt(packed.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        // The whole input and room for the whole output are there, so one call can finish the
        // stream.
        benchmark::DoNotOptimize(inflate(&z, Z_SYNC_FLUSH));
        inflateEnd(&z);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(content.size()));
}
BENCHMARK(BM_InflatePlainZlib)->Unit(benchmark::kMillisecond);

void BM_LooseLookups10000(benchmark::State& state) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char templ[] = "/tmp/tolvbench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(templ);
    for (int f = 0; f < 20; ++f)
        for (int i = 0; i < 50; ++i) {
            // The files are created in mixed case but looked up in lower case, so a hit depends on
            // matching names without regard to case.
            const auto path = dir / ("Folder" + std::to_string(f)) / ("File" + std::to_string(i) + ".XML");
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "x";
        }
    FSLooseFiles loose(FromSystemPath(dir.string()) + u"\\", u"System");
    std::vector<WString> names;
    for (int i = 0; i < 10000; ++i) {
        // The file number moves on after each round of 20 folders: i = 1007 gives folder 7, file
        // 50, the first number that does not exist. The 10,000 names are 2,000 different paths,
        // five times each.
        const int f = i % 20, n = (i / 20) % 100; // half of them past the 50 that exist
        names.push_back(u"folder" + Utf8ToWide(std::to_string(f)) + u"\\file" + Utf8ToWide(std::to_string(n)) + u".xml");
    }
    for (const auto& name : names) loose.FileExists(name); // warm the cache
    for (auto _ : state)
        for (const auto& name : names) benchmark::DoNotOptimize(loose.FileExists(name));
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
    // Runs after the timed loop, so deleting the files is not measured.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LooseLookups10000)->Unit(benchmark::kMillisecond);

} // namespace

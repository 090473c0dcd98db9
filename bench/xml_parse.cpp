// Parse and tree-build of a "libraries.xml"-shaped document of about 5 MB,
// beside TinyXML alone on the same bytes: the ratio of the two is the figure.
#include "engine/core/xml/XmlNode.h"

#include "bench/PairedTiming.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

namespace {

// Movie and image definitions with instances and frames, as a package library has them.
const std::string& LibraryText() {
    static const std::string text = [] {
        std::string out = "<Library>\n";
        int index = 0;
        while (out.size() < 5u * 1024 * 1024) {
            const std::string n = std::to_string(index++);
            out += "  <Definition type=\"image\" name=\"img_" + n + "\" file=\"Images\\Scene\\img_" + n +
                   ".png\" rect=\"0,0,128,64\"/>\n";
            out += "  <Definition type=\"movie\" name=\"mov_" + n + "\" length=\"24\" fps=\"30\">\n";
            out += "    <Label frame=\"0\" name=\"start\"/>\n";
            for (int child = 0; child < 3; ++child) {
                out += "    <Instance definition=\"img_" + n + "\" name=\"part" + std::to_string(child) +
                       "\" create=\"0\" death=\"24\" depth=\"" + std::to_string(child) + "\" reg=\"64,32\">\n";
                for (int frame = 0; frame < 4; ++frame) {
                    out += "      <Frame length=\"6\" transform=\"1.000000,0.000000,0.000000,1.000000,"
                           "12.500000,-3.250000\" alpha=\"1.0\" color=\"0xFFFFFFFF\"/>\n";
                }
                out += "    </Instance>\n";
            }
            out += "  </Definition>\n";
        }
        out += "</Library>\n";
        return out;
    }();
    return text;
}

void BM_XmlNodeParse(benchmark::State& state) {
    const std::string& text = LibraryText();
    for (auto _ : state) {
        TolvEngine::XmlNode root;
        benchmark::DoNotOptimize(root.Parse(text.c_str(), true));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_XmlNodeParse)->Unit(benchmark::kMillisecond);

void BM_TinyXmlAlone(benchmark::State& state) {
    const std::string& text = LibraryText();
    TiXmlBase::SetCondenseWhiteSpace(false);
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TinyXmlAlone)->Unit(benchmark::kMillisecond);

// Both in alternating batches of three parses on the thread's CPU clock,
// keeping the fastest batch of each: "ratio" is the engine's parse over
// TinyXML's. A parse leaves the allocator's free lists shaped for the next
// one, so a single parse's time swings with what ran before it; a batch
// holds that swing, and each side starts its batch after the other's.
void BM_XmlNodeOverTinyXml(benchmark::State& state) {
    const std::string& text = LibraryText();
    TiXmlBase::SetCondenseWhiteSpace(false);
    constexpr int kBatch = 3;
    benchpair::RunPaired(
        state, kBatch,
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                TolvEngine::XmlNode root;
                benchmark::DoNotOptimize(root.Parse(text.c_str(), true));
            }
        },
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                TiXmlDocument document;
                document.Parse(text.c_str());
                benchmark::DoNotOptimize(document.RootElement());
            }
        });
    state.counters["first_ms"] = state.counters["first_ns"] / 1e6;
    state.counters["second_ms"] = state.counters["second_ns"] / 1e6;
}
BENCHMARK(BM_XmlNodeOverTinyXml)->Iterations(6)->Unit(benchmark::kMillisecond);

// One parse of each side, each in its own child forked from this process,
// alternating: every file of the game is parsed once, on whatever heap the
// start-up left, and this compares the two from the same heap rather than
// from the free lists each leaves the other (which is what swings the two
// benchmarks above by a factor of two from parse to parse).
void BM_XmlNodeOverTinyXmlFirstParse(benchmark::State& state) {
    const std::string& text = LibraryText();
    TiXmlBase::SetCondenseWhiteSpace(false);
    benchpair::RunPairedInChildren(
        state,
        [&] {
            TolvEngine::XmlNode root;
            benchmark::DoNotOptimize(root.Parse(text.c_str(), true));
        },
        [&] {
            TiXmlDocument document;
            document.Parse(text.c_str());
            benchmark::DoNotOptimize(document.RootElement());
        });
}
BENCHMARK(BM_XmlNodeOverTinyXmlFirstParse)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

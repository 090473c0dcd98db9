// Script preprocessing throughput and the cost of the engine's protected
// call beside a bare lua_pcall of the same empty function (the ratio is the
// figure to watch).
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/lua/LuaState.h"
#include "engine/core/lua/ScriptPreprocessor.h"

#include "bench/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

using namespace TolvEngine;

namespace {

// About 100 KB of typical script text: constants, class declarations,
// function-like macros, comments and a conditional per block.
std::string MakeScript() {
    std::string text = "#define CLAMP(v, lo, hi) math.max(lo, math.min(hi, v))\n";
    for (int i = 0; text.size() < 100 * 1024; ++i) {
        const std::string n = std::to_string(i);
        text += "-- block " + n + "\n";
        text += "_clType(Thing" + n + ")\n_clParent(Base)\n_clMember(x, y).speed = 1\n_clEnd()\n";
        text += "function Thing" + n + ":Update(dt)\n";
        text += "    local kind = INSTANCE_IMAGE + eMaterialMaskedIn -- flags\n";
        text += "    self.x = CLAMP(self.x + dt * 2.5e1, 0, 1024)\n";
        text += "    --[[ keep\n         lines ]] self.name = \"GAME_TIME \" .. " + n + "\n";
        text += "end\n#ifdef DEBUG_BLOCKS\nprint('" + n + "')\n#endif\n";
    }
    return text;
}

void BM_PreprocessScript100KB(benchmark::State& state) {
    ScriptPreprocessor::DefineGlobalMacros(LuaMgr2::kClassPreamble);
    const std::string script = MakeScript();
    std::string out;
    for (auto _ : state) {
        ScriptPreprocessor pp;
        if (!pp.Run(script, out)) state.SkipWithError(pp.GetError().c_str());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
}
BENCHMARK(BM_PreprocessScript100KB);

lua_State* StateWithEmptyFunction() {
    lua_State* L = CreateLuaState();
    luaL_loadstring(L, "function empty() end");
    lua_call(L, 0, 0);
    return L;
}

void BM_SafeCallEmptyFunction(benchmark::State& state) {
    lua_State* L = StateWithEmptyFunction();
    for (auto _ : state) {
        lua_getfield(L, LUA_GLOBALSINDEX, "empty");
        benchmark::DoNotOptimize(lua::SafeCall(L, 0, 0));
    }
    CloseLuaState(L);
}
BENCHMARK(BM_SafeCallEmptyFunction);

void BM_BarePcallEmptyFunction(benchmark::State& state) {
    lua_State* L = StateWithEmptyFunction();
    for (auto _ : state) {
        lua_getfield(L, LUA_GLOBALSINDEX, "empty");
        benchmark::DoNotOptimize(lua_pcall(L, 0, 0, 0));
    }
    CloseLuaState(L);
}
BENCHMARK(BM_BarePcallEmptyFunction);

// Both calls in alternating batches of 1,000: "ratio" is the engine's
// protected call over the bare lua_pcall.
void BM_SafeCallOverBarePcall(benchmark::State& state) {
    lua_State* L = StateWithEmptyFunction();
    constexpr int kBatch = 1000;
    benchpair::RunPaired(
        state, kBatch,
        [L] {
            for (int i = 0; i < kBatch; ++i) {
                lua_getfield(L, LUA_GLOBALSINDEX, "empty");
                benchmark::DoNotOptimize(lua::SafeCall(L, 0, 0));
            }
        },
        [L] {
            for (int i = 0; i < kBatch; ++i) {
                lua_getfield(L, LUA_GLOBALSINDEX, "empty");
                benchmark::DoNotOptimize(lua_pcall(L, 0, 0, 0));
            }
        });
    CloseLuaState(L);
}
BENCHMARK(BM_SafeCallOverBarePcall)->Iterations(3000);

} // namespace

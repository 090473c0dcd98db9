// The cost of the object binding: a million script calls of a native method
// on a bound object beside a bare C function doing the same work (the ratio
// is the figure to watch), and "OnUpdate" raised on 5,000 objects per frame
// with and without a script handler.
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/script/LuaArgs.h"
#include "engine/core/script/LuaBaseSubclass.h"

#include "bench/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <vector>

using namespace TolvEngine;

namespace {

// A bound class with one native method, Add, is compared with a plain C function that does the
// same sum, both called from Lua loops. GetLuaClassSpec gives the binding the method's name and
// function. The call benchmarks publish the globals counter and bare_add, compile their loops once
// and run them from the registry. A further benchmark raises "OnUpdate" from the C++ side on 5,000
// objects.
class BenchCounter : public LuaSubclass {
    TOLV_DECLARE_RCLASS(BenchCounter)
    TOLV_DECLARE_LUA_CLASS(BenchCounter)

public:
    int total = 0;
};

// With o:Add(1) the object is argument 1 and the number argument 2. If either cannot be read, the
// total stays as it is; no result is returned to Lua.
int Add(lua_State* L) {
    lua::Self<BenchCounter> self(L);
    int n = 0;
    if (self && lua::GetInt(L, n, 2)) self->total += n;
    return 0;
}

int g_bareTotal = 0;
// A plain call passes no object, so the number is argument 1 here.
int BareAdd(lua_State* L) {
    int n = 0;
    if (lua::GetInt(L, n, 1)) g_bareTotal += n;
    return 0;
}

TOLV_IMPLEMENT_LUA_RCLASS(BenchCounter, "BenchCounter", LuaSubclass, nullptr, nullptr)
const LuaClassSpec& BenchCounter::GetLuaClassSpec() {
    static const LuaClassSpec desc{"BenchCounter", {&LuaSubclass::GetLuaClassName}, {{"Add", Add}}, nullptr};
    return desc;
}

// The global is copied to a local first, so the loop does not pay for a global lookup on each
// turn; kBareLoop does the same.
constexpr const char* kMethodLoop = "local o = counter for i = 1, 1000000 do o:Add(1) end";
constexpr const char* kBareLoop = "local add = bare_add for i = 1, 1000000 do add(1) end";

void RunLoop(benchmark::State& state, const char* code, bool bound) {
    LuaMgr2 mgr;
    mgr.Init();
    lua_State* L = mgr.GetState();
    // Declared after the manager, the counter is destroyed before it.
    BenchCounter counter;
    counter.PushToLua();
    counter.PushTable();
    lua_setglobal(L, "counter");
    lua_pushcfunction(L, BareAdd);
    lua_setglobal(L, "bare_add");
    luaL_loadstring(L, code);
    // luaL_ref pops the compiled chunk and keeps it in the registry, so compiling stays outside
    // the timing.
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        // lua_call removes the function from the stack, so the chunk is pushed again for each run.
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_call(L, 0, 0);
    }
    benchmark::DoNotOptimize(bound ? counter.total : g_bareTotal);
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_MillionNativeMethodCalls(benchmark::State& state) { RunLoop(state, kMethodLoop, true); }
void BM_MillionBareCFunctionCalls(benchmark::State& state) { RunLoop(state, kBareLoop, false); }

// The same two loops in alternating batches of 10,000 calls: "ratio" is the
// method call's cost over the bare function's.
void BM_NativeMethodOverBareCFunction(benchmark::State& state) {
    LuaMgr2 mgr;
    mgr.Init();
    lua_State* L = mgr.GetState();
    BenchCounter counter;
    counter.PushToLua();
    counter.PushTable();
    lua_setglobal(L, "counter");
    lua_pushcfunction(L, BareAdd);
    lua_setglobal(L, "bare_add");
    luaL_loadstring(L, "local o = counter for i = 1, 10000 do o:Add(1) end");
    const int method = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_loadstring(L, "local add = bare_add for i = 1, 10000 do add(1) end");
    const int bare = luaL_ref(L, LUA_REGISTRYINDEX);
    const auto run = [L](int chunk) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_call(L, 0, 0);
    };
    // The 10,000 must match the loop count written in both chunks.
    benchpair::RunPaired(state, 10000, [&] { run(method); }, [&] { run(bare); });
    benchmark::DoNotOptimize(counter.total + g_bareTotal);
}

void BM_OnUpdate5000Objects(benchmark::State& state) {
    LuaMgr2 mgr;
    mgr.Init();
    lua_State* L = mgr.GetState();
    // With argument 1 the handler goes into the class's shared __index table, so one assignment
    // serves all objects; with 0 none is installed.
    if (state.range(0))
        luaL_dostring(L, "debug.getregistry().BenchCounter.__index.OnUpdate = function(self) self.t = (self.t or 0) + 1 end");
    std::vector<std::unique_ptr<BenchCounter>> objects;
    for (int i = 0; i < 5000; ++i) {
        objects.push_back(std::make_unique<BenchCounter>());
        objects.back()->PushToLua();
    }
    for (auto _ : state)
        for (auto& o : objects) benchmark::DoNotOptimize(o->RaiseEvent("OnUpdate"));
    state.SetItemsProcessed(state.iterations() * 5000);
    // The objects are destroyed while the manager and its Lua state still exist.
    objects.clear();
}

} // namespace

BENCHMARK(BM_MillionNativeMethodCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MillionBareCFunctionCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeMethodOverBareCFunction)->Iterations(300);
BENCHMARK(BM_OnUpdate5000Objects)->ArgName("handler")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

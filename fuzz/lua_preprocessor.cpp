// Fuzz target for the script preprocessor: any input must end with a result
// or a failure message, without a crash, a hang or unbounded memory.
// Built and run by scripts/fuzz.
#include "engine/core/lua/ScriptPreprocessor.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using TolvEngine::ScriptPreprocessor;

namespace {

// A few include files so nesting, self-inclusion and plain-text errors are reachable.
bool ReadInclude(const std::string& path, std::string& text) {
    if (path == "script\\self") text = "#include \"self\"\n";
    else if (path == "script\\defs") text = "-- shared\n#define INC(a, #r) a(r)\n#define ONE 1\n";
    else if (path == "script\\text") text = "#define X 1\nx = X\n";
    else if (path == "script\\open") text = "#ifdef ONE\n";
    else return false;
    return true;
}

struct GlobalMacros {
    GlobalMacros() {
        // Shapes of the engine's class-declaration macros: stringizing and variadic.
        ScriptPreprocessor::DefineGlobalMacros(
            "#define _clType(x) local __type = {}; __type._type = #x; __type._parents = {}\n"
            "#define _clParent(x) table.insert(__type._parents, #x)\n"
            "#define _clMember(#x) __type._fields\n");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GlobalMacros globals;
    ScriptPreprocessor pp(ReadInclude);
    std::string out;
    const bool ok = pp.Run(std::string_view(reinterpret_cast<const char*>(data), size), out);
    // A failure hands back no output; a success keeps every input line.
    if (!ok && !out.empty()) std::abort();
    return 0;
}

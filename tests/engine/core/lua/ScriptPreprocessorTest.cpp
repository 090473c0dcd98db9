/*
 * Feeds short scripts to ScriptPreprocessor and compares the output text, the error and the
 * warnings. Most tests go through Preprocess, which uses a new preprocessor for each script, so
 * local macros cannot pass from one case to the next; the global macros are defined once for the
 * suite. Include files come from reader callbacks, so no files on disk are needed. A rule running
 * through the tests is that lines removed by directives, conditionals or comments stay as empty
 * lines, which keeps line numbers in the output equal to those in the script.
 */
#include "engine/core/lua/ScriptPreprocessor.h"

#include "engine/core/lua/LuaMgr2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace TolvEngine;

namespace {

struct Result {
    bool ok = false;
    std::string output;
    std::string error;
    std::vector<std::string> warnings;
};

// The error and warnings are copied into the result because the preprocessor is gone once this
// returns. Without a reader, an #include fails as a file that can not be opened.
Result Preprocess(std::string_view text, ScriptPreprocessor::IncludeReader reader = {}) {
    ScriptPreprocessor pp(std::move(reader));
    Result r;
    r.ok = pp.Run(text, r.output);
    r.error = pp.GetError();
    r.warnings = pp.GetWarnings();
    return r;
}

// Counts line breaks, so a last line without one is not included.
size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

// Include files by data name; "script\n<k>" includes "n<k+1>" below the deepest level.
ScriptPreprocessor::IncludeReader NestedIncludes(int deepest) {
    // The limit is captured by value because the returned function outlives this call. The
    // preprocessor turns "n1" into the path "script\n1", with a real backslash followed by the
    // letter n.
    return [deepest](const std::string& path, std::string& text) {
        // A prefix test: rfind with position 0 can match only at the start.
        if (path.rfind("script\\n", 0) != 0) return false;
        // The prefix is 8 characters long, so the rest is the number. With deepest = 10, n1 to n9
        // each include the next file and n10 is the leaf.
        const int k = std::stoi(path.substr(8));
        text = k < deepest ? "#include \"n" + std::to_string(k + 1) + "\"\n" : "-- leaf\n";
        return true;
    };
}

class ScriptPreprocessorTest : public ::testing::Test {
protected:
    // The definitions belong to the class and not to one preprocessor, so a single call before the
    // first test serves every script.
    static void SetUpTestSuite() { ScriptPreprocessor::DefineGlobalMacros(LuaMgr2::kClassPreamble); }
};

// The failure test reuses this pair with the expected error message in the output member.
struct Golden {
    const char* input;
    const char* output;
};

} // namespace

TEST_F(ScriptPreprocessorTest, GoldenExpansions) {
    // A directive leaves an empty line, and non-empty output ends in a line break even if the
    // input does not. Commas inside parentheses or braces do not split arguments: ADD(1, f(2, 3))
    // has the two arguments 1 and f(2, 3). A #rest parameter takes what remains, and in V(1) it is
    // empty and its comma goes too. A call over two input lines is joined on the first and
    // followed by an empty line, so __LINE__ after it still gives 4.
    const Golden cases[] = {
        // Engine constants.
        {"x = INSTANCE_IMAGE", "x = 1\n"},
        {"m = eMaterialMaskedIn + eMaterialCanvas", "m = 65536 + 16\n"},
        {"t = GAME_TIME\ns = SYSTEM_TIME", "t = 1\ns = 0\n"},
        // Class-declaration macros.
        {"_clType(Chair)",
         "local __type = {}; __type._type =\"Chair\"; __type._parents = {}; __type._fields = {}\n"},
        {"_clParent(Seat)", "table.insert(__type._parents,\"Seat\")\n"},
        {"_clMember(a, b).x = 1\n_clMember().y = 2", "__type._fields.x = 1\n__type._fields.y = 2\n"},
        {"_clEnd(Chair, 1)", "BuildType(__type); __type = nil\n"},
        // Function-like macros: arguments, nesting, stringizing, pasting, variadic.
        {"#define ADD(a, b) ((a) + (b))\nx = ADD(1, f(2, 3))", "\nx = ((1) + (f(2, 3)))\n"},
        {"#define ADD(a, b) a + b\nx = ADD(ADD(1, 2), 3)", "\nx = 1 + 2 + 3\n"},
        {"#define CAT(a, b) a ## b\n#define STR(a) s = #a\nCAT(foo, bar)\nSTR(hi there)",
         "\n\nfoobar\ns =\"hi there\"\n"},
        {"#define V(a, #rest) f(a, rest)\nV(1, 2, 3)\nV(1)", "\nf(1, 2,3)\nf(1 )\n"},
        {"#define T(x) {x}\nT({a, b})", "\n{{a, b}}\n"},
        {"#define Z() 0\nz = Z()", "\nz = 0\n"},
        // Arguments over several lines keep the line count.
        {"#define F(a) a\nx = F(1 +\n  2)\ny = __LINE__", "\nx = 1 + 2\n\ny = 4\n"},
        {"f = __FILE__", "f = \"[string]\"\n"},
        // Conditionals leave empty lines for what they skip.
        {"#ifdef GAME_TIME\na\n#else\nb\n#endif\n#ifndef NOPE\nc\n#endif", "\na\n\n\n\n\nc\n\n"},
        {"#ifdef NOPE\n#ifdef GAME_TIME\na\n#else\nb\n#endif\n#else\nc\n#endif", "\n\n\n\n\n\n\nc\n\n"},
        {"#if 0\nx", "\nx\n"}, // unknown directives are ignored
        // Text that is not expanded or is kept as it stands.
        {"s = \"INSTANCE_IMAGE\" .. 'GAME_TIME' .. [[INSTANCE_TEXT]]",
         "s = \"INSTANCE_IMAGE\" .. 'GAME_TIME' .. [[INSTANCE_TEXT]]\n"},
        {"x = 1..2", "x = 1..2\n"},
        {"x = 1.5e-3 >= 2", "x = 1.5e-3 >= 2\n"},
        {"   indented = 1\r\nnext = 2\rlast = 3", "indented = 1\nnext = 2\nlast = 3\n"},
        {"joined = 1 + \\  \n 2", "joined = 1 +  2\n\n"},
        {"x = 1 \\ y\nz = 2\\", "x = 1 \\ y\nz = 2\n"}, // a kept backslash, a dropped last one
        {"s = 'it\\'s' .. \"q\\\"\"", "s = 'it\\'s' .. \"q\\\"\"\n"},
        // A later pass expands what an earlier one produced.
        {"#define A(x) x + 1\n#define B A\ny = B(2)", "\n\ny = 2 + 1\n"},
        // Comments: a line comment leaves one blank, a block comment its line breaks.
        {"x = 1 -- note\ny = 2--tight", "x = 1 \ny = 2\n"},
        {"a --[[ one\ntwo [[nested]] ]] b", "a \n b\n"},
        {"#define A 1 -- the comment is not in the body\nx = A", "\nx = 1\n"},
        {"", ""},
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.input);
        const Result r = Preprocess(c.input);
        // Stops at the first script that fails; the trace above names it, since the cases share
        // one assertion.
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.output, c.output);
    }
}

TEST_F(ScriptPreprocessorTest, FailuresCarryTheirMessage) {
    // The second string is the error message here. "#define A A" yields a macro again on every
    // pass, so it ends at the pass limit rather than settling. A decimal point or exponent needs
    // digits after it, which is why "1." and "1e+" are refused.
    const Golden cases[] = {
        {"f = _clType\n", "Expected '('."},
        {"#define A A\nx = A", "Maximum macro-inside-macro level."},
        {"#ifdef X\nx = 1\n", "Unexpected end of file, expected #endif."},
        {"#ifdef X\n#else\n#else\n#endif", "#else after #else."},
        {"#else", "#else without corresponding #if<...>."},
        {"#endif", "#endif without corresponding #if<...>."},
        {"#define 1 2", "Expected identifier."},
        {"#define A+1", "Expected '(' or ' '."},
        {"#define F(a b) a", "Expected ')'."},
        {"#define F(a, #) a", "Expected identifier."},
        {"#define A 1 --[[ c ]]", "Unexpected multiline comment."},
        {"#define A 'open", "Unexpected symbols."},
        {"x = 1.", "Unexpected symbols."},
        {"x = 1e+", "Unexpected symbols."},
        {"s = [[open", "Unexpected symbols."},
        {"--[[ open", "Unexpected symbols."},
        {"#define F(a) a\nF(1", "Unexpected end of line."},
        {"#define F(a) a\nF({)", "Unexpected ')'."},
        {"#define F(a) a\nF(})", "Unexpected '}'."},
        {"#define F(a, b) a\nF(1)", "Macro <F> used with wrong number of arguments."},
        {"#define F(a) a,,a\nF(1)", "Expected identifier."},
        {"#error \"stop here\"", "stop here"},
        {"#include \"missing\"", "Can not open include file 'missing'."},
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.input);
        const Result r = Preprocess(c.input);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.output);
        // Lines handled before the error must not reach the caller, so a failed run gives no
        // partial script.
        EXPECT_TRUE(r.output.empty());
    }
}

TEST_F(ScriptPreprocessorTest, OutputKeepsTheInputsLineCount) {
    const std::string script =
        "-- header\n"
        "#define LIMIT(a) \\\n"
        "    math.min(a, 10)\n"
        "\n"
        "#ifdef NOT_DEFINED\n"
        "skipped()\n"
        "#endif\n"
        "--[[ a block\n comment ]]\n"
        "x = LIMIT(\n  12)\n"
        "#warning \"just a warning\"\n"
        "s = [[long\nstring]]\n"
        "last = 1";
    const Result r = Preprocess(script);
    ASSERT_TRUE(r.ok) << r.error;
    // The script has 14 line breaks, so 15 are expected. Its continued #define, skipped block,
    // block comment, two-line call and long string each span lines that could be lost.
    EXPECT_EQ(Lines(r.output), Lines(script) + 1); // the unterminated last line gains its break
    // The argument starts at the line break after "(", which becomes a blank.
    EXPECT_NE(r.output.find("x = math.min( 12, 10)"), std::string::npos);
    // A #warning is collected while the run goes on and succeeds.
    EXPECT_EQ(r.warnings, std::vector<std::string>{"just a warning"});
}

TEST_F(ScriptPreprocessorTest, LocalDefinesDoNotLeakAndGlobalOnesStay) {
    ScriptPreprocessor pp;
    std::string out;
    ASSERT_TRUE(pp.Run("#define LOCAL_X 5\nx = LOCAL_X", out));
    EXPECT_EQ(out, "\nx = 5\n");
    // The same preprocessor runs again: LOCAL_X is forgotten between runs, and the output is
    // replaced rather than appended to.
    ASSERT_TRUE(pp.Run("x = LOCAL_X", out));
    EXPECT_EQ(out, "x = LOCAL_X\n");

    // GAME_TIME keeps its value 1 through both the #define and the #undef. All four conflicts are
    // warnings, listed in script order, and the run still succeeds.
    const Result r = Preprocess("#define GAME_TIME 7\n#undef GAME_TIME\n#define L 1\n#define L 2\n#undef Q\nx = GAME_TIME");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.output, "\n\n\n\n\nx = 1\n");
    EXPECT_EQ(r.warnings, (std::vector<std::string>{"System macro 'GAME_TIME' can not be redefined.",
                                                    "System macro 'GAME_TIME' can not be undefined.",
                                                    "Macro 'L' redefinition.",
                                                    "Macro 'Q' not defined, #undef ignored."}));
    // Looks at the shared table itself, since a change there would reach every later script.
    EXPECT_EQ(ScriptPreprocessor::GetGlobalDefines().at("GAME_TIME").body, "1");
}

TEST_F(ScriptPreprocessorTest, IncludesContributeDefinitionsOnly) {
    std::vector<std::string> asked;
    // Records each request, so the test can see that a file included twice is also read twice.
    // Even the same body then counts as a redefinition.
    auto reader = [&](const std::string& path, std::string& text) {
        asked.push_back(path);
        if (path == "script\\defs\\common.h") text = "-- shared\n#define FROM_INC 3\n--[[ note ]]\n";
        else if (path == "script\\text.h") text = "#define OK 1\nprint(1)\n";
        else return false;
        return true;
    };
    Result r = Preprocess("#include \"defs/common.h\"\n#include \"defs/common.h\"\nx = FROM_INC", reader);
    ASSERT_TRUE(r.ok) << r.error;
    // Each #include becomes one empty line although the file has three lines, so the including
    // script keeps its own numbering.
    EXPECT_EQ(r.output, "\n\nx = 3\n");
    EXPECT_EQ(asked, (std::vector<std::string>{"script\\defs\\common.h", "script\\defs\\common.h"}));
    EXPECT_EQ(r.warnings, std::vector<std::string>{"Macro 'FROM_INC' redefinition."});

    // The #define in this file is accepted; it is the print(1) after it that makes the include
    // fail.
    r = Preprocess("#include \"text.h\"", reader);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Plain text in includes.");
}

TEST_F(ScriptPreprocessorTest, TenNestedIncludesSucceedAndTheEleventhFails) {
    Result r = Preprocess("#include \"n1\"\nx = 1", NestedIncludes(10));
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output, "\nx = 1\n");
    // Now n10 includes n11, one level beyond the ten allowed.
    r = Preprocess("#include \"n1\"\nx = 1", NestedIncludes(11));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Maximum include level.");
    // A file that includes itself ends at the same limit.
    r = Preprocess("#include \"n1\"", [](const std::string&, std::string& text) {
        text = "#include \"n1\"\n";
        return true;
    });
    EXPECT_EQ(r.error, "Maximum include level.");
}

TEST_F(ScriptPreprocessorTest, MultiplyingMacrosFailInsteadOfGrowingWithoutBound) {
    // Ten uses per pass over eleven passes would be 10^11 copies.
    const Result r = Preprocess("#define A A A A A A A A A A A\nx = A");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Maximum macro-inside-macro level.");
    // The same through a function-like macro that doubles its argument.
    std::string nested = "#define D(x) x x x x x x x x\ny = ";
    for (int i = 0; i < 12; ++i) nested += "D(";
    nested += "1" + std::string(12, ')');
    EXPECT_FALSE(Preprocess(nested).ok);
}

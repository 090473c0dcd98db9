#pragma once
// The C-like preprocessor that script text passes through before it is
// compiled: defines, includes, conditionals and macro expansion over narrow
// text, keeping the input's line structure so Lua's line numbers stay right.
// Every run is bounded: nesting, passes and the size of what expansion may
// produce are capped, so any input ends with a result or a failure message.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace TolvEngine {

struct ScriptMacro {
    std::string name;
    std::string body;
    bool variadic = false; // the last parameter collects the remaining arguments
    std::vector<std::string> parameters;
    bool objectLike = true;
};

using ScriptMacroTable = std::map<std::string, ScriptMacro, std::less<>>;

// Enters an object-like macro with the value's decimal text into the global
// table, replacing an entry of the same name.
void AddScriptDefine(const std::string& name, int value);

class ScriptPreprocessor {
public:
    // Reads an include file by its data name ("script\..."); false when no
    // source has it. Without a reader every include is a missing file.
    using IncludeReader = std::function<bool(const std::string& path, std::string& text)>;

    static constexpr int kMaxIncludeDepth = 10;
    static constexpr int kMaxExpansionPass = 10;
    // Upper bound on the bytes that macro uses may write in one run (all
    // passes together): macros that multiply text fail instead of exhausting
    // memory or time. Text around the uses is only copied, at most once a pass.
    static constexpr size_t kMaxExpansionBytes = size_t(2) << 20;

    ScriptPreprocessor() = default;
    explicit ScriptPreprocessor(IncludeReader reader) : m_reader(std::move(reader)) {}

    // Processes a whole text; on success output receives the result.
    bool Run(std::string_view input, std::string& output);

    // Runs a fresh preprocessor over text and copies its macros into the
    // global table under each name the table does not have yet.
    static void DefineGlobalMacros(std::string_view text);
    static ScriptMacroTable& GetGlobalDefines();

    // The failure of the last run (empty after a success) and its warnings.
    const std::string& GetError() const { return m_error; }
    const std::vector<std::string>& GetWarnings() const { return m_warnings; }

private:
    struct Token;
    class Tokenizer;

    bool ProcessText(std::string_view text);
    bool FlushBlock(const std::string& block, int firstLine);
    bool HandleDirective(std::string_view line);
    bool Define(Tokenizer& tokens, std::string_view line);
    bool Include(const std::string& name);
    static std::string StringArgument(Tokenizer& tokens);
    bool Expand(const std::string& block, int firstLine, std::string& result);
    bool ExpandPass(std::string_view text, std::string& out, bool& changed);
    bool ReadArguments(Tokenizer& tokens, std::string_view text, std::vector<std::string>& args, int& breaks);
    bool Substitute(const ScriptMacro& macro, const std::vector<std::string>& args, std::string& out);
    const ScriptMacro* Find(std::string_view name) const;
    bool IsDefined(std::string_view name) const;
    void SetState(int state);
    bool Spend(size_t bytes);
    bool Fail(std::string message);

    IncludeReader m_reader;
    std::string m_fileName;
    int m_line = 0;
    int m_depth = 0;
    int m_state = 0;                // bit 0: branch skipped, bit 1: its else seen
    std::vector<int> m_stateStack;
    int m_skippedOnStack = 0;       // pushed states with bit 0 set
    bool m_active = true;
    ScriptMacroTable m_local;
    std::string m_output;
    size_t m_spent = 0;
    std::string m_error;
    std::vector<std::string> m_warnings;
};

} // namespace TolvEngine

/*
 * Turns script text with C-style directives into plain script text. Run resets the state and hands
 * the text to ProcessText, where LineReader yields logical lines: directives go to
 * HandleDirective, other lines gather into blocks that FlushBlock expands. Expansion repeats whole
 * passes over a block until no macro name is left, and each pass reads tokens, collects call
 * arguments and substitutes them. The global table is shared by all instances, while local macros
 * last for one Run. Directives, comments and calls spread over lines leave newlines behind, so
 * that later lines keep their numbers.
 */
#include "engine/core/lua/ScriptPreprocessor.h"

#include <algorithm>

namespace TolvEngine {

namespace {

// A newline is not a blank: it has a token of its own, which the passes use to count lines.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

// The engine's script constants: instance kinds, clocks and material flags.
struct EngineDefines {
    // Runs during static initialisation through the constant object defined below. AddScriptDefine
    // reaches the table through GetGlobalDefines, which builds it on first use, so the order in
    // which source files are initialised does not matter.
    EngineDefines() {
        static const struct {
            const char* name;
            int value;
        } kDefines[] = {
            {"INSTANCE_MOVIE", 0},       {"INSTANCE_IMAGE", 1},          {"INSTANCE_TEXT", 2},
            {"INSTANCE_EFFECT", 3},      {"SYSTEM_TIME", 0},             {"GAME_TIME", 1},
            {"eMaterialNoBlend", 0},     {"eMaterialAlpha", 1},          {"eMaterialAdditive", 2},
            {"eMaterialNoTexture", 3},   {"eMaterialMaskLayer", 4},      {"eMaterialDebug", 5},
            {"eMaterialCount", 6},       {"eMaterialCanvas", 0x10},      {"eMaterialMaskedIn", 0x10000},
            {"eMaterialMaskClear", 0x20000}, {"eMaterialMaskedOut", 0x40000}, {"eMaterialNoAutoInherit", 0x80000},
        };
        for (const auto& d : kDefines) AddScriptDefine(d.name, d.value);
    }
};
const EngineDefines g_engineDefines;

} // namespace

// ---------------------------------------------------------------------------
// Tokenizer

struct ScriptPreprocessor::Token {
    // Error stands for text that cannot be split, such as an unclosed string. Other covers single
    // characters the passes merely copy.
    enum Kind {
        End, LineBreak, LineComment, BlockComment, Identifier, Hash, DoubleHash,
        OpenParen, CloseParen, Comma, OpenBrace, CloseBrace, Dot, Concat, Ellipsis,
        String, LongString, Number, Comparison, Other, Error,
    };
    Kind kind = End;
    // The three offsets index the tokenizer's own text. Lead and text are kept apart so that a
    // pass can copy the spacing as written, or drop it when "##" joins two tokens.
    size_t lead = 0;  // start of the blanks before the token
    size_t start = 0;
    size_t end = 0;
};

// Holds only a view, so the text must outlive the tokenizer and stay unchanged while tokens are
// read from it.
class ScriptPreprocessor::Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : m_s(text) {}

    std::string_view Text(const Token& t) const { return m_s.substr(t.start, t.end - t.start); }
    std::string_view Lead(const Token& t) const { return m_s.substr(t.lead, t.start - t.lead); }
    size_t Position() const { return m_pos; }

    Token Next() {
        Token t;
        t.lead = m_pos;
        while (m_pos < m_s.size() && IsBlank(m_s[m_pos])) ++m_pos;
        t.start = m_pos;
        t.kind = Scan();
        t.end = m_pos;
        return t;
    }

private:
    // Reading past the end gives a zero character, which matches none of the characters tested
    // for, so lookahead needs no bounds checks of its own.
    char At(size_t i) const { return i < m_s.size() ? m_s[i] : '\0'; }

    // Moves past a "[[ ... ]]" pair (nesting) whose "[[" starts at m_pos.
    bool SkipLongBrackets() {
        m_pos += 2;
        // Depth counts open pairs: "[[a[[b]]c]]" goes 1, 2, 1, 0 and is one token. Running out of
        // text first returns false with the position at the end, and the caller reports Error.
        int depth = 1;
        while (m_pos < m_s.size()) {
            if (m_s[m_pos] == '[' && At(m_pos + 1) == '[') {
                ++depth;
                m_pos += 2;
            } else if (m_s[m_pos] == ']' && At(m_pos + 1) == ']') {
                m_pos += 2;
                if (--depth == 0) return true;
            } else {
                ++m_pos;
            }
        }
        return false;
    }

    void SkipDigits() {
        while (m_pos < m_s.size() && IsDigit(m_s[m_pos])) ++m_pos;
    }

    // Consumes one token from the first non-blank character. Each path except End moves forward,
    // so loops that read until End finish. A case that breaks out of the switch, such as a lone
    // '-' or '[', falls through to the single-character Other at the bottom.
    Token::Kind Scan() {
        if (m_pos >= m_s.size()) return Token::End;
        const char c = m_s[m_pos];
        const char n = At(m_pos + 1);
        switch (c) {
        case '\n': ++m_pos; return Token::LineBreak;
        case '#':
            if (n == '#') { m_pos += 2; return Token::DoubleHash; }
            ++m_pos;
            return Token::Hash;
        case '(': ++m_pos; return Token::OpenParen;
        case ')': ++m_pos; return Token::CloseParen;
        case ',': ++m_pos; return Token::Comma;
        case '{': ++m_pos; return Token::OpenBrace;
        case '}': ++m_pos; return Token::CloseBrace;
        case '.':
            if (n == '.') {
                if (At(m_pos + 2) == '.') { m_pos += 3; return Token::Ellipsis; }
                m_pos += 2;
                return Token::Concat;
            }
            ++m_pos;
            return Token::Dot;
        case '"':
        case '\'':
            ++m_pos;
            while (m_pos < m_s.size()) {
                const char d = m_s[m_pos];
                if (d == c) { ++m_pos; return Token::String; }
                // A backslash takes the next character with it, so an escaped quote does not close
                // the string. On a final backslash this steps beyond the text, which is why the
                // position is set back to the end below; Text would otherwise compute a wrong
                // length.
                m_pos += (d == '\\') ? 2 : 1;
            }
            m_pos = m_s.size();
            return Token::Error;
        case '=':
        case '~':
            if (n == '=') { m_pos += 2; return Token::Comparison; }
            ++m_pos;
            return Token::Other;
        case '<':
        case '>':
            m_pos += (n == '=') ? 2 : 1;
            return Token::Comparison;
        case '-':
            if (n != '-') break;
            // Tested before the line comment, since both begin with two dashes. The dashes are
            // skipped first because SkipLongBrackets expects to stand on the "[[".
            if (At(m_pos + 2) == '[' && At(m_pos + 3) == '[') {
                m_pos += 2;
                return SkipLongBrackets() ? Token::BlockComment : Token::Error;
            }
            while (m_pos < m_s.size() && m_s[m_pos] != '\n') ++m_pos;
            return Token::LineComment;
        case '[':
            if (n != '[') break;
            return SkipLongBrackets() ? Token::LongString : Token::Error;
        default:
            break;
        }
        if (IsIdentStart(c)) {
            while (m_pos < m_s.size() && IsIdentChar(m_s[m_pos])) ++m_pos;
            return Token::Identifier;
        }
        if (IsDigit(c)) {
            SkipDigits();
            // The second test keeps concatenation apart from a fraction: "1..2" gives Number,
            // Concat, Number, while "1.5" is one Number. A hexadecimal "0x10" comes out as Number
            // "0" and Identifier "x10", with no blanks between, so copying both restores it.
            if (At(m_pos) == '.' && At(m_pos + 1) != '.') {
                if (!IsDigit(At(m_pos + 1))) { ++m_pos; return Token::Error; }
                ++m_pos;
                SkipDigits();
            }
            if (At(m_pos) == 'e' || At(m_pos) == 'E') {
                ++m_pos;
                if (At(m_pos) == '+' || At(m_pos) == '-') ++m_pos;
                if (!IsDigit(At(m_pos))) return Token::Error;
                SkipDigits();
            }
            return Token::Number;
        }
        ++m_pos;
        return Token::Other;
    }

    std::string_view m_s;
    size_t m_pos = 0;
};

namespace {

// One logical line: leading blanks skipped, backslash-newline joins applied.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_s(text) {}

    // False at the end of the text.
    bool Read(std::string& text, int& physicalLines, bool& directive) {
        while (m_pos < m_s.size() && IsBlank(m_s[m_pos])) ++m_pos;
        // Blanks were skipped first, so a tail of nothing but blanks counts as the end and yields
        // no line. A last line without a newline is still returned, by the final return.
        if (m_pos >= m_s.size()) return false;
        text.clear();
        physicalLines = 1;
        directive = false;
        // The '#' and the blanks after it are removed, so "  #  define X" reaches HandleDirective
        // as "define X".
        if (m_s[m_pos] == '#') {
            directive = true;
            ++m_pos;
            while (m_pos < m_s.size() && IsBlank(m_s[m_pos])) ++m_pos;
        }
        while (m_pos < m_s.size()) {
            // Copy the run up to the next character that needs a look.
            size_t run = m_pos;
            while (run < m_s.size() && m_s[run] != '\n' && m_s[run] != '\r' && m_s[run] != '\\') ++run;
            text.append(m_s.substr(m_pos, run - m_pos));
            m_pos = run;
            if (m_pos >= m_s.size()) break;
            const char c = m_s[m_pos];
            if (c == '\n') { ++m_pos; return true; }
            if (c == '\r') {
                ++m_pos;
                if (m_pos < m_s.size() && m_s[m_pos] == '\n') ++m_pos;
                return true;
            }
            // A backslash: a join, a trailing one, or kept with its follower.
            size_t q = m_pos + 1;
            // A backslash that is the very last character is dropped, and the line ends there.
            if (q >= m_s.size()) { m_pos = q; break; }
            while (q < m_s.size() && IsBlank(m_s[q])) ++q;
            // Blanks between the backslash and the newline do not prevent the join. Each join
            // raises physicalLines, so a line written over three rows reports 3 and ProcessText
            // can put three newlines back.
            if (q < m_s.size() && m_s[q] == '\n') {
                m_pos = q + 1;
                ++physicalLines;
            } else if (q + 1 < m_s.size() && m_s[q] == '\r' && m_s[q + 1] == '\n') {
                m_pos = q + 2;
                ++physicalLines;
            } else {
                // The follower is copied together with the backslash so that it is not examined
                // again. With two backslashes before a newline, the second is consumed here and
                // the newline ends the line instead of joining it.
                text.append(m_s.substr(m_pos, 2));
                m_pos += 2;
            }
        }
        return true;
    }

private:
    std::string_view m_s;
    size_t m_pos = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Global table

ScriptMacroTable& ScriptPreprocessor::GetGlobalDefines() {
    static ScriptMacroTable table; // first use may come from a static initialiser
    return table;
}

// Replaces an existing entry of the same name. The value is stored as decimal text, so 0x10
// becomes the body "16".
void AddScriptDefine(const std::string& name, int value) {
    ScriptMacro macro;
    macro.name = name;
    macro.body = std::to_string(value);
    ScriptPreprocessor::GetGlobalDefines()[name] = std::move(macro);
}

void ScriptPreprocessor::DefineGlobalMacros(std::string_view text) {
    ScriptPreprocessor pp;
    std::string ignored;
    pp.Run(text, ignored);
    ScriptMacroTable& global = GetGlobalDefines();
    // Only the local macros are wanted; the expanded text is discarded. Since emplace never
    // overwrites, a name already in the global table keeps its meaning. Run's result is not
    // consulted, so definitions read before a failure are added too.
    for (const auto& [name, macro] : pp.m_local) global.emplace(name, macro);
}

// ---------------------------------------------------------------------------
// Run and the line level

bool ScriptPreprocessor::Run(std::string_view input, std::string& output) {
    // All state of an earlier Run is cleared here, which lets one object process several texts in
    // turn. Macros defined by the previous text are forgotten as well; only global ones carry
    // over.
    m_fileName = "[string]";
    m_line = 0;
    m_depth = 0;
    m_state = 0;
    m_stateStack.clear();
    m_skippedOnStack = 0;
    m_active = true;
    m_local.clear();
    m_output.clear();
    m_spent = 0;
    m_error.clear();
    m_warnings.clear();
    // On failure the caller's output string is left as it was, while the error and the warnings
    // stay in the object.
    if (!ProcessText(input)) {
        m_output.clear();
        return false;
    }
    output = std::move(m_output);
    m_output.clear();
    return true;
}

bool ScriptPreprocessor::Fail(std::string message) {
    // The first message wins, because it is nearest to the cause. Returning false lets callers
    // write "return Fail(...)" and unwind at once.
    if (m_error.empty()) m_error = std::move(message);
    return false;
}

// The budget covers the whole Run, not one block. The pass limit alone would not bound memory: if
// every pass doubles the text, 20 passes already make about a million copies.
bool ScriptPreprocessor::Spend(size_t bytes) {
    m_spent += bytes;
    if (m_spent > kMaxExpansionBytes) return Fail("Maximum macro-inside-macro level.");
    return true;
}

const ScriptMacro* ScriptPreprocessor::Find(std::string_view name) const {
    const ScriptMacroTable& global = GetGlobalDefines();
    // Global macros take precedence, so a script cannot change an engine constant by defining the
    // same name. The returned pointer leads into a table; expansion uses it freely because it
    // changes neither table.
    if (auto it = global.find(name); it != global.end()) return &it->second;
    if (auto it = m_local.find(name); it != m_local.end()) return &it->second;
    return nullptr;
}

bool ScriptPreprocessor::IsDefined(std::string_view name) const { return Find(name) != nullptr; }

// Bit 1 of the state means the current branch is skipped, bit 2 that its #else has been seen. Text
// is active only if no enclosing branch is skipped either, so m_skippedOnStack must be up to date
// before this call.
void ScriptPreprocessor::SetState(int state) {
    m_state = state;
    m_active = !(m_state & 1) && m_skippedOnStack == 0;
}

bool ScriptPreprocessor::ProcessText(std::string_view text) {
    // Stops includes that lead back to themselves: each level adds one to m_depth until this limit
    // is passed.
    if (m_depth > kMaxIncludeDepth) return Fail("Maximum include level.");
    m_line = 0;
    LineReader reader(text);
    // Plain lines are gathered instead of expanded one by one, so that the arguments of a macro
    // call may run over several lines.
    std::string pending;
    int pendingFirst = 0;
    std::string line;
    int physical = 0;
    bool directive = false;
    for (;;) {
        const bool got = reader.Read(line, physical, directive);
        if (!got || directive) {
            // The block must be expanded before the directive takes effect: text above a #define
            // or #undef sees the macros as they stood there. It also means m_active cannot change
            // within a block.
            if (!pending.empty()) {
                if (!FlushBlock(pending, pendingFirst)) return false;
                pending.clear();
            }
            if (!got) break;
            // In the main text a directive is replaced by as many newlines as it occupied, so a
            // two-row #define leaves two.
            if (m_depth == 0) m_output.append(size_t(physical), '\n');
            if (!HandleDirective(line)) return false;
            m_line += physical;
            continue;
        }
        if (pending.empty()) pendingFirst = m_line;
        // Skipped lines of the main text add only their newlines. Inside an include their text is
        // kept, so that FlushBlock rejects plain text there even in a skipped branch.
        if (m_active || m_depth > 0) pending += line;
        pending.append(size_t(physical), '\n');
        m_line += physical;
    }
    // Balance is judged only at the end of the outermost text, as an include shares the condition
    // stack with the text that includes it.
    if (m_depth == 0 && !m_stateStack.empty()) return Fail("Unexpected end of file, expected #endif.");
    return true;
}

bool ScriptPreprocessor::FlushBlock(const std::string& block, int firstLine) {
    if (m_depth > 0) {
        // An include contributes definitions only.
        Tokenizer tokens(block);
        for (;;) {
            const Token t = tokens.Next();
            switch (t.kind) {
            case Token::End: return true;
            case Token::LineBreak:
            case Token::LineComment:
            case Token::BlockComment: break;
            case Token::Error: return Fail("Unexpected symbols.");
            default: return Fail("Plain text in includes.");
            }
        }
    }
    std::string result;
    if (!Expand(block, firstLine, result)) return false;
    m_output += result;
    return true;
}

// ---------------------------------------------------------------------------
// Directives

std::string ScriptPreprocessor::StringArgument(Tokenizer& tokens) {
    const Token t = tokens.Next();
    // Anything but a quoted string gives an empty result. A String token includes both quotes, so
    // its length is at least two and the subtraction cannot wrap. Escapes inside are returned as
    // written.
    if (t.kind != Token::String) return {};
    const std::string_view text = tokens.Text(t);
    return std::string(text.substr(1, text.size() - 2));
}

bool ScriptPreprocessor::HandleDirective(std::string_view line) {
    Tokenizer tokens(line);
    const Token first = tokens.Next();
    const std::string name = first.kind == Token::Identifier ? std::string(tokens.Text(first)) : std::string();
    auto nextName = [&]() {
        const Token t = tokens.Next();
        return t.kind == Token::Identifier ? std::string(tokens.Text(t)) : std::string();
    };

    // These directives act only in active text. In a skipped branch they fall through to the end
    // and are ignored, whereas the conditionals below are followed everywhere, so that a nested
    // #endif closes its own #ifdef and not the outer one.
    if (m_active) {
        if (name == "define") return Define(tokens, line);
        if (name == "undef") {
            const std::string macro = nextName();
            if (GetGlobalDefines().count(macro)) {
                m_warnings.push_back("System macro '" + macro + "' can not be undefined.");
            } else if (!m_local.count(macro)) {
                m_warnings.push_back("Macro '" + macro + "' not defined, #undef ignored.");
            } else {
                m_local.erase(macro);
            }
            return true;
        }
        if (name == "warning") {
            m_warnings.push_back(StringArgument(tokens));
            return true;
        }
        if (name == "error") return Fail(StringArgument(tokens));
        if (name == "include") return Include(StringArgument(tokens));
    }
    if (name == "ifdef" || name == "ifndef") {
        const bool defined = IsDefined(nextName());
        // The enclosing state is saved and counted before SetState replaces it. If it was
        // skipping, the counter keeps the nested branch inactive whatever its own condition says.
        m_stateStack.push_back(m_state);
        if (m_state & 1) ++m_skippedOnStack;
        // The comparison serves both directives: #ifdef with a defined name and #ifndef with an
        // undefined one give 0, the active state; the other two cases give 1.
        SetState((name == "ifdef") == defined ? 0 : 1);
        return true;
    }
    if (name == "else") {
        if (m_stateStack.empty()) return Fail("#else without corresponding #if<...>.");
        if (m_state & 2) return Fail("#else after #else.");
        // Marks the #else as seen and flips the skip bit: 0 becomes 3, so a taken branch is
        // followed by a skipped one, and 1 becomes 2, the reverse.
        SetState((m_state | 2) ^ 1);
        return true;
    }
    if (name == "endif") {
        if (m_stateStack.empty()) return Fail("#endif without corresponding #if<...>.");
        const int state = m_stateStack.back();
        m_stateStack.pop_back();
        // Undoes the count made when this state was pushed, before SetState works out m_active
        // from it.
        if (state & 1) --m_skippedOnStack;
        SetState(state);
        return true;
    }
    return true; // unknown directives are ignored
}

bool ScriptPreprocessor::Define(Tokenizer& tokens, std::string_view line) {
    const Token nameToken = tokens.Next();
    if (nameToken.kind != Token::Identifier) return Fail("Expected identifier.");
    ScriptMacro macro;
    macro.name = std::string(tokens.Text(nameToken));

    const size_t after = nameToken.end;
    // The parenthesis must touch the name. "#define A(x) x" takes a parameter, while "#define A
    // (x)" is a plain macro whose body is "(x)".
    if (after < line.size() && line[after] == '(') {
        macro.objectLike = false;
        tokens.Next(); // the "("
        Token t = tokens.Next();
        if (t.kind != Token::CloseParen) {
            for (;;) {
                // A '#' before a parameter makes the macro variadic. With "(a, #rest)", Substitute
                // binds the first argument to a and all later ones to rest.
                if (t.kind == Token::Hash) {
                    t = tokens.Next();
                    if (t.kind != Token::Identifier) return Fail("Expected identifier.");
                    macro.variadic = true;
                } else if (t.kind != Token::Identifier) {
                    return Fail("Expected ')'.");
                }
                macro.parameters.emplace_back(tokens.Text(t));
                t = tokens.Next();
                if (t.kind == Token::CloseParen) break;
                if (t.kind != Token::Comma) return Fail("Expected ')'.");
                t = tokens.Next();
            }
        }
    } else if (after < line.size() && !IsBlank(line[after])) {
        return Fail("Expected '(' or ' '.");
    }

    size_t bodyStart = std::string_view::npos;
    size_t bodyEnd = 0;
    for (;;) {
        const Token t = tokens.Next();
        if (t.kind == Token::End || t.kind == Token::LineComment) break;
        if (t.kind == Token::Error) return Fail("Unexpected symbols.");
        if (t.kind == Token::BlockComment) return Fail("Unexpected multiline comment.");
        // The body runs from the start of the first token to the end of the last, so outer blanks
        // and a trailing comment are cut and inner spacing stays: "#define X  1 + 2  -- sum"
        // stores "1 + 2". No tokens at all leave an empty body.
        if (bodyStart == std::string_view::npos) bodyStart = t.start;
        bodyEnd = t.end;
    }
    if (bodyStart != std::string_view::npos) macro.body = std::string(line.substr(bodyStart, bodyEnd - bodyStart));

    // Both cases only warn. A local entry is stored even under a global name, but Find looks in
    // the global table first and does not reach it; a local redefinition replaces the earlier one.
    if (GetGlobalDefines().count(macro.name)) {
        m_warnings.push_back("System macro '" + macro.name + "' can not be redefined.");
    } else if (m_local.count(macro.name)) {
        m_warnings.push_back("Macro '" + macro.name + "' redefinition.");
    }
    const std::string key = macro.name;
    m_local[key] = std::move(macro);
    return true;
}

bool ScriptPreprocessor::Include(const std::string& name) {
    ++m_depth;
    std::string path = "script\\" + name;
    std::replace(path.begin(), path.end(), '/', '\\');
    std::string content;
    if (!m_reader || !m_reader(path, content)) {
        --m_depth;
        return Fail("Can not open include file '" + name + "'.");
    }
    // ProcessText starts counting from zero again, so the includer's position has to be saved and
    // put back, also when the include fails. Macros defined inside stay in m_local: they are what
    // the include is for.
    const std::string savedName = m_fileName;
    const int savedLine = m_line;
    m_fileName = name;
    const bool ok = ProcessText(content);
    m_fileName = savedName;
    m_line = savedLine;
    --m_depth;
    return ok;
}

// ---------------------------------------------------------------------------
// Macro expansion

bool ScriptPreprocessor::Expand(const std::string& block, int firstLine, std::string& result) {
    const int savedLine = m_line;
    std::string current;
    std::string_view text = block;
    for (int pass = 0;; ++pass) {
        if (pass > kMaxExpansionPass) return Fail("Maximum macro-inside-macro level.");
        // Every pass reads the same block from its top, so the line count starts again at the
        // block's first line.
        m_line = firstLine;
        std::string out;
        out.reserve(text.size());
        bool changed = false;
        if (!ExpandPass(text, out, changed)) return false;
        if (!changed) {
            result = std::move(out);
            break;
        }
        // The view has to be renewed right after the move: the pass reads current while it writes
        // into a fresh string, and out is gone once this iteration ends.
        current = std::move(out);
        text = current;
    }
    // ProcessText advances m_line by itself, so the count made here is undone. A failure returns
    // earlier and leaves m_line where the pass had got to.
    m_line = savedLine;
    return true;
}

bool ScriptPreprocessor::ExpandPass(std::string_view text, std::string& out, bool& changed) {
    Tokenizer tokens(text);
    for (;;) {
        const Token t = tokens.Next();
        switch (t.kind) {
        case Token::End: return true;
        case Token::Error: return Fail("Unexpected symbols.");
        case Token::LineBreak:
            out += '\n';
            ++m_line;
            break;
        case Token::LineComment:
            if (t.start > t.lead) out += ' ';
            break;
        case Token::BlockComment: {
            if (t.start > t.lead) out += ' ';
            const std::string_view body = tokens.Text(t);
            const auto breaks = std::count(body.begin(), body.end(), '\n');
            // The comment's own newlines are kept, so the lines after it do not move up.
            out.append(size_t(breaks), '\n');
            m_line += int(breaks);
            break;
        }
        case Token::Identifier: {
            const std::string_view word = tokens.Text(t);
            out += tokens.Lead(t);
            // These two names are resolved on the spot and do not set changed, since their results
            // hold no macro names. Inside a macro body they wait for the next pass, so __LINE__
            // there gives the line of the call. m_line counts from zero, hence the one added.
            if (word == "__FILE__") {
                out += '"';
                out += m_fileName;
                out += '"';
                break;
            }
            if (word == "__LINE__") {
                out += std::to_string(m_line + 1);
                break;
            }
            const ScriptMacro* macro = Find(word);
            if (!macro) {
                out += word;
                break;
            }
            changed = true;
            if (macro->objectLike) {
                out += macro->body;
                if (!Spend(macro->body.size())) return false;
                break;
            }
            std::vector<std::string> args;
            int breaks = 0;
            // A macro with a parameter list must be called: its bare name fails here for want of a
            // parenthesis.
            if (!ReadArguments(tokens, text, args, breaks)) return false;
            const size_t params = macro->parameters.size();
            // The variadic parameter may receive nothing: with two parameters one argument is
            // enough, since 1 + 1 >= 2, but none is too few.
            const bool countOk = macro->variadic ? args.size() + 1 >= params : args.size() == params;
            if (!countOk) return Fail("Macro <" + macro->name + "> used with wrong number of arguments.");
            const size_t at = out.size();
            if (!Substitute(*macro, args, out) || !Spend(out.size() - at)) return false;
            // Newlines inside the argument list were taken out of the arguments, so they are added
            // after the expansion to keep the following lines in place.
            out.append(size_t(breaks), '\n');
            break;
        }
        default:
            out += tokens.Lead(t);
            out += tokens.Text(t);
            break;
        }
    }
}

bool ScriptPreprocessor::ReadArguments(Tokenizer& tokens, std::string_view text, std::vector<std::string>& args,
                                       int& breaks) {
    if (tokens.Next().kind != Token::OpenParen) return Fail("Expected '('.");
    // A stack of open brackets tells which commas separate arguments and catches wrong nesting.
    // "F({1,2},g(3,4))" yields two arguments, "{1,2}" and "g(3,4)". Square brackets are not
    // tracked.
    std::vector<char> open{'('};
    size_t argStart = std::string_view::npos;
    size_t argEnd = 0;
    auto take = [&]() {
        std::string arg;
        if (argStart != std::string_view::npos) {
            arg = std::string(text.substr(argStart, argEnd - argStart));
            std::replace(arg.begin(), arg.end(), '\n', ' ');
        }
        argStart = std::string_view::npos;
        return arg;
    };
    for (;;) {
        const Token t = tokens.Next();
        switch (t.kind) {
        case Token::End: return Fail("Unexpected end of line.");
        case Token::Error: return Fail("Unexpected symbols.");
        case Token::OpenParen: open.push_back('('); break;
        case Token::OpenBrace: open.push_back('{'); break;
        case Token::CloseParen:
            if (open.back() == '{') return Fail("Unexpected ')'.");
            open.pop_back();
            if (open.empty()) {
                std::string last = take();
                // An empty last argument is not counted, so "F()" passes none and "F(a,)" passes
                // one. An empty argument before a comma does count.
                if (!last.empty()) args.push_back(std::move(last));
                return true;
            }
            break;
        case Token::CloseBrace:
            if (open.back() != '{') return Fail("Unexpected '}'.");
            open.pop_back();
            break;
        case Token::Comma:
            if (open.size() == 1) {
                args.push_back(take());
                continue;
            }
            break;
        case Token::LineBreak:
            ++breaks;
            ++m_line;
            break;
        default: break;
        }
        // Widens the current argument to include this token. A separating comma skips this through
        // continue, and the final parenthesis returns earlier, so neither becomes part of an
        // argument.
        if (argStart == std::string_view::npos) argStart = t.start;
        argEnd = t.end;
    }
}

// Walks the body once, not the inserted arguments, so an argument that happens to contain another
// parameter's name is left alone. Macros within the arguments are expanded by the next pass.
bool ScriptPreprocessor::Substitute(const ScriptMacro& macro, const std::vector<std::string>& args, std::string& out) {
    const size_t params = macro.parameters.size();
    // Binding: the variadic parameter takes the remaining arguments.
    std::vector<std::string> bound(params);
    for (size_t i = 0; i < params; ++i) {
        const bool collects = macro.variadic && i + 1 == params;
        if (!collects) {
            if (i < args.size()) bound[i] = args[i];
            continue;
        }
        for (size_t j = i; j < args.size(); ++j) {
            // With "(a, #rest)" and the call "F(1, 2, 3)", rest becomes "2,3"; with "F(1)" it
            // stays empty.
            if (j > i) bound[i] += ',';
            bound[i] += args[j];
        }
    }
    auto argumentOf = [&](std::string_view word) -> const std::string* {
        for (size_t i = 0; i < params; ++i)
            if (macro.parameters[i] == word) return &bound[i];
        return nullptr;
    };

    Tokenizer tokens(macro.body);
    // A comma waits until the next token is known and is dropped if that is an empty argument. The
    // body "f(a,rest)" with a = 1 and no rest gives "f(1)" instead of a call with a dangling
    // comma.
    bool commaHeld = false;
    std::string heldComma;
    bool glue = false; // after "##": the next token loses its blanks
    const size_t before = out.size();
    // Token text goes out through here, so that a waiting comma is settled before anything follows
    // it and a pending join takes effect exactly once.
    auto write = [&](std::string_view lead, std::string_view text, bool emptyArgument) {
        if (commaHeld) {
            if (!emptyArgument) out += heldComma;
            commaHeld = false;
        }
        if (!glue) out += lead;
        glue = false;
        out += text;
    };
    for (;;) {
        const Token t = tokens.Next();
        switch (t.kind) {
        case Token::End:
            if (commaHeld) out += heldComma;
            return true;
        case Token::Error: return Fail("Unexpected symbols.");
        // The blanks before "##" are never written and those after it are suppressed by glue. The
        // body "On ## n" with n = Click gives "OnClick", which the next pass sees as a single
        // name.
        case Token::DoubleHash: glue = true; break;
        case Token::Comma:
            // Only one comma can be waiting, so a body with two commas in a row is refused.
            if (commaHeld) return Fail("Expected identifier.");
            commaHeld = true;
            heldComma = glue ? std::string(",") : std::string(tokens.Lead(t)) + ",";
            glue = false;
            break;
        // Within a body, '#' before a name means quoting, not Lua's length operator. A parameter
        // is replaced by its argument in quotes, any other name is quoted itself, and '#' before
        // anything else fails.
        case Token::Hash: {
            const Token id = tokens.Next();
            if (id.kind != Token::Identifier) return Fail("Expected identifier.");
            const std::string* arg = argumentOf(tokens.Text(id));
            std::string quoted = "\"";
            quoted += arg ? std::string_view(*arg) : tokens.Text(id);
            quoted += '"';
            write(tokens.Lead(id), quoted, arg && arg->empty());
            break;
        }
        case Token::Identifier: {
            const std::string* arg = argumentOf(tokens.Text(t));
            if (arg) write(tokens.Lead(t), *arg, arg->empty());
            else write(tokens.Lead(t), tokens.Text(t), false);
            break;
        }
        case Token::LineBreak: write({}, "\n", false); break;
        case Token::LineComment: write({}, t.start > t.lead ? " " : "", false); break;
        case Token::BlockComment: {
            const std::string_view body = tokens.Text(t);
            std::string text = t.start > t.lead ? " " : "";
            text.append(size_t(std::count(body.begin(), body.end(), '\n')), '\n');
            write({}, text, false);
            break;
        }
        default: write(tokens.Lead(t), tokens.Text(t), false); break;
        }
        // Spend is called only once the whole body is done, so the growth so far is checked here
        // too; a body that repeats a long argument many times stops early instead of filling
        // memory first.
        if (m_spent + (out.size() - before) > kMaxExpansionBytes) return Fail("Maximum macro-inside-macro level.");
    }
}

} // namespace TolvEngine

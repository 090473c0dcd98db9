/*
 * Keeps a tree of dotted command names, runs typed lines against it, and switches between the
 * overlays shown over the game. Execute hands a line that starts with a slash to Lua, otherwise
 * tries it as a command on a scene instance, and at last looks it up in the tree; a handler gets
 * its tokens only after the parameter count is checked. The console's own built-ins are registered
 * and called the same way as those of other subsystems. Handlers and overlays are held as plain
 * pointers and not deleted here, so they must stay alive while they are listed.
 */
#include "engine/core/console/Console.h"

#include "engine/core/EngineManager.h"
#include "engine/core/StringUtil.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/IHandleTarget.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/input/UserInterface.h"

namespace TolvEngine {

namespace {

// The whole line as one part loses these at its ends (not form feed).
bool IsLineEndBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v'; }

WString TrimLineEnds(WStringView text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsLineEndBlank(text[begin])) ++begin;
    while (end > begin && IsLineEndBlank(text[end - 1])) --end;
    return WString(text.substr(begin, end - begin));
}

// The console's split: white space before each part is skipped before the
// next separator is looked for, so runs of blanks (or line breaks) count as
// one separator; a leading empty part is dropped, later empty parts stay;
// with a maximum m the m-th part holds the rest of the line.
std::vector<WString> SplitTrimmed(WStringView text, char16_t separator, int maximum = -1) {
    std::vector<WString> parts;
    // One part comes back here even for an empty text, while the loop below returns no parts for a
    // blank one.
    if (maximum == 1) {
        parts.push_back(TrimLineEnds(text));
        return parts;
    }
    size_t pos = 0;
    // Only the very first part may be dropped for being empty: ".echo" split at dots gives just
    // "echo", but "lua." gives "lua" and an empty part, which RegisterFunction then refuses.
    bool first = true;
    for (;;) {
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
        // The last allowed part ignores further separators. Splitting "echo  a b" at blanks with a
        // maximum of 2 gives "echo" and then, with one part stored, "a b".
        const bool last = maximum > 0 && int(parts.size()) == maximum - 1;
        const size_t end = last ? WStringView::npos : text.find(separator, pos);
        WString part = Trim(text.substr(pos, end == WStringView::npos ? WStringView::npos : end - pos));
        if (!first || !part.empty()) parts.push_back(std::move(part));
        first = false;
        if (end == WStringView::npos) break;
        pos = end + 1;
    }
    return parts;
}

bool HasEmptyPart(const std::vector<WString>& parts) {
    for (const WString& p : parts) {
        if (p.empty()) return true;
    }
    return false;
}

WString InvalidParamCount(const WString& function, int count) {
    return FormatW(u"Invalid Param Count - Function \"%s\" uses %d parameters", function.c_str(), count);
}

} // namespace

Console::Console(UserInterface* owner) : m_userInterface(owner) {
    RegisterFunction(u"exit", 0, this);
    RegisterFunction(u"echo", 1, this);
    RegisterFunction(u"?", 0, this);
    m_overlays.push_back({GetLogOverlay(), InstanceHandle()});
    Print(u"Use \"?\" to print a list of registered functions");
}

Console::~Console() = default;

InstanceHandle Console::GetSceneRoot() const {
    return m_userInterface ? m_userInterface->GetRootHandle() : InstanceHandle();
}

bool Console::IsVisible() const {
    const Instance_Movie* movie = m_rootMovie.GetMovie<Instance_Movie>();
    return movie && movie->IsVisible();
}

void Console::AddOverlay(IConsoleOverlay* overlay, const InstanceHandle& movie) {
    if (overlay) m_overlays.push_back({overlay, movie});
}

void Console::LeaveOverlay() {
    // The position is 1-based with 0 for none, and HandleMouse can set it straight from region
    // data, so the range is checked before it becomes an index.
    if (m_currentOverlay <= 0 || m_currentOverlay > int(m_overlays.size())) return;
    const Overlay& entry = m_overlays[size_t(m_currentOverlay - 1)];
    if (Instance_Base* movie = entry.movie.GetMovie<Instance_Base>()) movie->SetVisible(false);
    if (m_userInterface) entry.overlay->OnLeave(*m_userInterface, entry.movie);
}

void Console::EnterOverlay() {
    if (m_currentOverlay <= 0 || m_currentOverlay > int(m_overlays.size())) return;
    const Overlay& entry = m_overlays[size_t(m_currentOverlay - 1)];
    Instance_Base* movie = entry.movie.GetMovie<Instance_Base>();
    // LeaveOverlay calls OnLeave even when the movie is gone, but here an overlay without a movie
    // gets no OnEnter, although it stays the current one.
    if (!movie) return;
    movie->SetVisible(true);
    if (m_userInterface) entry.overlay->OnEnter(*m_userInterface, entry.movie);
}

bool Console::HandleMouse(int button, uintptr_t flags, int32_t extra) {
    int32_t ids[2] = {0, 0}, data[2] = {0, 0};
    bool region = false;
    if (Instance_Base* root = m_rootMovie.GetMovie<Instance_Base>()) {
        IInstanceCanvas* canvas = root->GetCanvas(true);
        const float x = m_userInterface ? float(m_userInterface->GetMouseX()) : 0.0f;
        const float y = m_userInterface ? float(m_userInterface->GetMouseY()) : 0.0f;
        region = canvas && canvas->QueryRegions(x, y, ids, data);
    }
    const bool chooser = region && ids[1] == 0 && (ids[0] == 1 || ids[0] == 2);
    if (!chooser) {
        if (m_currentOverlay <= 0 || m_currentOverlay > int(m_overlays.size()) || !m_userInterface) return false;
        const Overlay& entry = m_overlays[size_t(m_currentOverlay - 1)];
        return entry.overlay->OnMouse(*m_userInterface, entry.movie, button, flags, extra);
    }
    // Has to run before m_currentOverlay changes, since it finds the overlay to hide through that
    // value.
    LeaveOverlay();
    const int count = int(m_overlays.size());
    if (ids[0] == 1) {
        m_currentOverlay = data[0];
    } else if (data[0] != 0 || data[1] != 0) {
        // Steps through the overlays with 0 (none) as one of the stops. With 3 overlays this
        // branch goes 0, 1, 2, 3, 0 and the one below goes 0, 3, 2, 1, 0.
        m_currentOverlay = m_currentOverlay >= count ? 0 : m_currentOverlay + 1;
    } else {
        m_currentOverlay = m_currentOverlay <= 0 ? count : m_currentOverlay - 1;
    }
    EnterOverlay();
    return true;
}

// The namespace holding the last part, made along the way where missing.
Console::Namespace* Console::MakeNamespacePath(const std::vector<WString>& parts) {
    Namespace* ns = &m_root;
    // Written as i + 1 because size() - 1 would wrap around for an empty list. For "lua.dofile"
    // the loop runs once, for "lua"; a name without dots stays in the root.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::unique_ptr<Namespace>& child = ns->children[parts[i]];
        if (!child) {
            child = std::make_unique<Namespace>();
            child->name = parts[i];
        }
        ns = child.get();
    }
    return ns;
}

bool Console::RegisterFunction(const WString& name, int parameterCount, IConsoleHandler* handler) {
    if (name.empty() || !handler) return false;
    if (parameterCount < 0) parameterCount = 0;
    const std::vector<WString> parts = SplitTrimmed(name, u'.');
    if (parts.empty() || HasEmptyPart(parts)) return false;
    Namespace* ns = MakeNamespacePath(parts);
    const WString& last = parts.back();
    return ns->functions.emplace(last, Function{last, parameterCount, handler, 0}).second;
}

void Console::UnregisterFunction(const WString& name) {
    if (name.empty()) return;
    const std::vector<WString> parts = SplitTrimmed(name, u'.');
    if (parts.empty() || HasEmptyPart(parts)) return;
    Namespace* ns = MakeNamespacePath(parts);
    ns->functions.erase(parts.back());
}

Console::Namespace* Console::FindNamespace(const WString& name, WString& function) {
    const std::vector<WString> parts = SplitTrimmed(name, u'.');
    if (parts.empty()) return nullptr;
    Namespace* ns = &m_root;
    // Unlike MakeNamespacePath this creates nothing, so a mistyped command leaves no namespace
    // behind. The function argument is written only when the whole path was found.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto it = ns->children.find(parts[i]);
        if (it == ns->children.end()) return nullptr;
        ns = it->second.get();
    }
    function = parts.back();
    return ns;
}

void Console::Print(const WString& line) { m_output.push_back(line); }

void Console::RequestRedraw() {
    if (RenderManager* render = RenderManager::GetInstance()) render->RequestRedraw();
}

void Console::PrintHelp(WString& out) const {
    for (const auto& [nsName, ns] : m_root.children) {
        for (const auto& [name, f] : ns->functions)
            out += FormatW(u"%s.%s ( %d arg(s) )\n", nsName.c_str(), name.c_str(), f.parameterCount);
    }
}

void Console::OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle&) {
    if (tokens.empty()) return;
    const WString& command = tokens[0];
    if (command == u"echo") {
        if (tokens.size() > 1) Print(tokens[1]);
    } else if (command == u"?") {
        WString entries;
        PrintHelp(entries);
        const WString text = u"Console functions:\n" + WString(35, u'-') + u"\n" + entries + u"\n\n";
        // The split skips white space before each part and so swallows runs of line breaks; those
        // that end the text come out as a single empty line.
        for (const WString& line : SplitTrimmed(text, u'\n')) Print(line);
    } else if (command == u"exit") {
        if (EngineManager* engine = EngineManager::GetInstance()) engine->Quit();
    }
}

void Console::Execute(const WString& line) {
    const std::vector<WString> tokens = SplitTrimmed(line, u' ', 2);
    if (tokens.empty()) return;

    // Reading line[0] relies on the return above, as an empty line yields no tokens. The line is
    // tested as typed, so a slash after leading blanks does not start a script.
    if (line[0] == u'/') {
        if (LuaMgr2* lua = LuaMgr2::GetInstance()) lua->RunString(line.substr(1));
        return;
    }

    // Comes before the tree lookup, so an instance command that matches wins over a registered
    // function of the same dotted name.
    if (ExecuteInstanceCommand(line, tokens[0])) return;

    WString functionName;
    Namespace* ns = FindNamespace(tokens[0], functionName);
    if (!ns) {
        Print(FormatW(u"Couldn't find namespace for function %s", tokens[0].c_str()));
        return;
    }
    const auto it = ns->functions.find(functionName);
    if (it == ns->functions.end()) {
        Print(u"Function \"" + tokens[0] + u"\" wasn't found");
    } else {
        // Copied: the handler may unregister itself.
        const int count = it->second.parameterCount;
        IConsoleHandler* handler = it->second.handler;
        // One part for the command and one per parameter, the last taking the rest of the line.
        // With a count of 2, "cmd a" gives 2 parts where 3 are needed and is refused, while "cmd a
        // b c" passes with "b c" as its last parameter.
        const std::vector<WString> parts = SplitTrimmed(line, u' ', count + 1);
        if (int(parts.size()) < count + 1) Print(InvalidParamCount(tokens[0], count));
        else handler->OnConsoleCommand(parts, InstanceHandle());
    }
    RequestRedraw();
}

bool Console::ExecuteInstanceCommand(const WString& line, const WString& command) {
    // Splits at the last dot, so "menu.list.hide" looks for the instance "menu.list" and the
    // function "hide".
    const size_t dot = command.rfind(u'.');
    if (dot == WString::npos || dot == 0) return false; // an empty path finds nothing
    const WString path = command.substr(0, dot);
    const WString function = command.substr(dot + 1);
    const InstanceHandle instance = GetSceneRoot().GetChildByName(path.c_str());
    const IHandleTarget* target = instance.GetTarget();
    if (!target) return false;
    const bool isMovie = target->GetInstanceType() == kInstanceMovie;
    for (const InstanceFunction& f : m_instanceFunctions) {
        if (f.name != function || (f.moviesOnly && !isMovie)) continue;
        const int count = f.parameterCount;
        IConsoleHandler* handler = f.handler;
        std::vector<WString> parts = SplitTrimmed(line, u' ', count + 1);
        // The handler gets the bare function name here and the instance as its own argument. With
        // a count of 0 the single part was the whole line, which this replaces as well.
        parts[0] = function;
        if (int(parts.size()) < count + 1) Print(InvalidParamCount(function, count));
        else handler->OnConsoleCommand(parts, instance);
        return true;
    }
    return false;
}

} // namespace TolvEngine

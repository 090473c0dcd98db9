// Developer support of instances: the inspect lines and the per-instance console commands.
#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/render/Materials.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/scene/timeline/MovieTimeline.h"

namespace TolvEngine {

namespace {

// Turns tokenised console commands into calls on an instance and prints its state as text. A movie
// offers the command to the base handler first and tries its own words only when that one
// declines. The boolean result tells the caller whether the word was recognised, not whether the
// action changed anything. Output passes through one helper that hands the line to the instance
// registry and drops it when no registry exists.
void Print(const WString& line) {
    if (InstanceRegistry* r = InstanceRegistry::GetInstance()) r->Print(line);
}

// A missing token counts as 0, so "setp 5" moves to (5, 0) and "sets 2" sets the scale to (2, 0).
float Arg(const std::vector<WString>& tokens, size_t i) { return i < tokens.size() ? ParseFloat(tokens[i]) : 0.0f; }

} // namespace

void Instance_Base::DebugPrint() {
    WString path = u"-={";
    std::vector<const Instance_Base*> ancestors;
    for (const Instance_Base* i = GetParent(); i; i = i->GetParent()) ancestors.push_back(i);
    // The ancestors were collected from the parent upward, so they are walked in reverse to print
    // the root first, as in "-={root.menu.button}=-".
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) path += (*it)->m_name + u".";
    path += m_name + u"}=-";
    if (RInstanceClass* c = RInstanceClass::Cast(GetClass())) path += u" (" + c->GetDefinitionTag() + u")";
    Print(path);
    float l, t, r, b;
    // These bounds are global, while the position, scale and rotation on the same line are the
    // instance's own values relative to its parent.
    GetBounds(l, t, r, b, true);
    Print(Utf8ToWide(FormatA("A: %.2f P: %.1f %.1f S: %.2f %.2f R: %.3f @ %.1f,%.1f x %.1f,%.1f", m_opacity, m_x,
                             m_y, m_scaleX, m_scaleY, m_rotation, l, t, r, b)));
}

bool Instance_Base::ExecuteConsoleCommand(const std::vector<WString>& tokens) {
    // Must come before the read of tokens[0] below.
    if (tokens.empty()) return false;
    const WString& c = tokens[0];
    // Only asks the parent for removal; the word counts as handled even when the parent keeps the
    // child.
    if (c == u"delete") Delete(false);
    else if (c == u"inspect") DebugPrint();
    else if (c == u"movetofront") MoveToFront();
    else if (c == u"movetoback") MoveToBack();
    else if (c == u"seta") SetOpacity(Arg(tokens, 1));
    else if (c == u"setp") SetPosition(Arg(tokens, 1), Arg(tokens, 2));
    else if (c == u"setr") SetAngle(Arg(tokens, 1));
    else if (c == u"sets") SetScaleXY(Arg(tokens, 1), Arg(tokens, 2));
    else if (c == u"setreg") SetPivot(Arg(tokens, 1), Arg(tokens, 2));
    else if (c == u"getbounds") {
        float l, t, r, b;
        GetBounds(l, t, r, b, true);
        Print(Utf8ToWide(FormatA("Bounds: %f  %f  %f  %f", l, t, r, b)));
    } else if (c == u"ltog" || c == u"gtol") {
        Point2 p{Arg(tokens, 2), Arg(tokens, 3)};
        if (c == u"ltog") {
            LocalToGlobalPoint(p, p);
            Print(Utf8ToWide(FormatA("Global: %f %f", p.x, p.y)));
        } else {
            GlobalToLocalPoint(p, p);
            Print(Utf8ToWide(FormatA("Local: %f %f", p.x, p.y)));
        }
    } else if (c == u"setcolor") {
        // Other kinds get a message instead, and the command still counts as handled. Without an
        // argument the colour is 0, which is black.
        if (m_type == kInstanceImage) SetColor(tokens.size() > 1 ? ParseUInt(tokens[1]) : 0);
        else Print(u"Only works on images.");
    } else if (c == u"setmaterial") {
        // An unknown or missing word leaves the material as it is, yet the command is still
        // reported as handled.
        const WString word = tokens.size() > 1 ? tokens[1] : WString();
        if (word == u"mask") SetMaterial(eMaterialMaskLayer);
        else if (word == u"maskedalpha") SetMaterial(eMaterialAlpha | eMaterialMaskedIn);
    } else {
        return false;
    }
    return true;
}

void Instance_Movie::DebugPrint() {
    Instance_Base::DebugPrint();
    Print(Utf8ToWide(FormatA("Frame: %d / %d, Child Count: %d, Handler: 0x%08x", m_currentFrame, GetNumFrames(),
                             int(m_children.size()), unsigned(reinterpret_cast<uintptr_t>(m_handler)))));
    WString names = u"{";
    for (size_t i = 0; i < m_children.size(); ++i) names += (i ? u", " : u"") + m_children[i]->m_name;
    Print(names + u"}");
    // Labels belong to the timeline of the definition, not to the instance, so this line appears
    // only when the name and index find one.
    if (const MovieTimeline* timeline = FindMovieTimeline(m_definitionName, m_definitionIndex)) {
        std::string labels = "Labels:";
        for (const auto& [frame, label] : timeline->labels)
            labels += FormatA(" / %s @ %d", WideToUtf8(label).c_str(), int(frame));
        Print(Utf8ToWide(labels));
    }
}

bool Instance_Movie::ExecuteConsoleCommand(const std::vector<WString>& tokens) {
    // Base words win: a movie command with the same word as a base command would not be reached.
    if (Instance_Base::ExecuteConsoleCommand(tokens)) return true;
    const WString& c = tokens[0];
    const WString arg1 = tokens.size() > 1 ? tokens[1] : WString();
    if (c == u"createchild") CreateInstance(arg1, tokens.size() > 2 ? tokens[2] : WString());
    else if (c == u"createempty") CreateEmptyInstance(arg1);
    else if (c == u"list") {
        int counter = 0;
        // Not recursive, so only direct children are printed and counted.
        ListChildren(WString(), counter, false);
        Print(Utf8ToWide(FormatA("Printed %d instances", counter)));
    } else if (c == u"reverse") m_reverse = !m_reverse;
    else if (c == u"setframe") SetFrame(ParseInt(arg1));
    else if (c == u"setframebylabel") SetFrameFromLabel(arg1);
    else if (c == u"start") m_playing = 1;
    else if (c == u"stop") m_playing = 0;
    else return false;
    return true;
}

// Prints all direct children before descending into any of them. For a root holding movie a (with
// child c) and b, the recursive order is root.a, root.b, root.a.c, and the shared counter ends at
// 3.
void Instance_Movie::ListChildren(const WString& prefix, int& counter, bool recursive) {
    for (Instance_Base* child : m_children) {
        RInstanceClass* c = RInstanceClass::Cast(child->GetClass());
        const WString tag = c ? c->GetDefinitionTag() : WString();
        const WString definition = child->m_definitionName.empty() ? WString(u"<empty>") : child->m_definitionName;
        WString line = prefix.empty() ? WString() : prefix + u".";
        Print(line + m_name + u"." + child->m_name + u" instance of " + definition + u" (" + tag + u")");
        ++counter;
    }
    if (!recursive) return;
    // The prefix excludes the name of the movie being listed, because each printed line adds that
    // name itself.
    const WString next = prefix.empty() ? m_name : prefix + u"." + m_name;
    for (Instance_Base* child : m_children)
        if (auto* movie = dynamic_cast<Instance_Movie*>(child)) movie->ListChildren(next, counter, true);
}

} // namespace TolvEngine

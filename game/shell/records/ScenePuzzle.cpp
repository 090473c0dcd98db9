/*
 * Carries a puzzle's saved XML from load to save, and creates puzzles through a replaceable
 * factory. LoadXML copies the node into a private tree, so the caller's document may go away
 * before SaveXML writes that tree into another node.
 */
#include "game/shell/records/ScenePuzzle.h"

using namespace TolvEngine;

namespace {

ScenePuzzleFactory s_factory = nullptr;

void CopyContent(const XmlNode& from, XmlNode& to) {
    for (const auto& [name, value] : from.GetAttributes()) to.SetAttribute(name, value);
    if (!from.GetText().empty()) to.SetText(from.GetText());
    // Parsed trees are bounded in depth, so the copy is too.
    for (const XmlNode* child : from.GetChildren()) CopyContent(*child, *XmlNode::CreateChild(child->GetName(), &to));
}

} // namespace

ScenePuzzle::ScenePuzzle() = default;
ScenePuzzle::~ScenePuzzle() = default;

bool ScenePuzzle::SaveXML(XmlNode* node) const {
    // With nothing loaded, the node is left untouched and the save still counts as done.
    if (!node || !m_keptState) return true;
    CopyContent(*m_keptState, *node);
    return true;
}

bool ScenePuzzle::LoadXML(const XmlNode* node) {
    if (!node) return true;
    m_keptState = std::make_unique<XmlNode>(node->GetName());
    CopyContent(*node, *m_keptState);
    return true;
}

void ScenePuzzle::AttachToBoard(Board*, bool) {}

void SetScenePuzzleFactory(ScenePuzzleFactory factory) { s_factory = factory; }

// Without a factory the plain class is used.
ScenePuzzle* CreateScenePuzzle() { return s_factory ? s_factory() : new ScenePuzzle(); }

#pragma once
// The scene's puzzle as its scene record holds it. The puzzle scenes supply
// the real puzzle through the factory; until they do, the record keeps the
// saved puzzle state exactly as read and writes it back, so that no state
// of a profile is lost on the way through.
#include "engine/core/xml/SerialXMLClass.h"

#include <memory>

class Board;

class ScenePuzzle : public TolvEngine::SerialXMLClass {
public:
    ScenePuzzle();
    ~ScenePuzzle() override;

    // Writes the kept state's children into node.
    bool SaveXML(TolvEngine::XmlNode* node) const override;
    // Keeps a copy of node's content.
    bool LoadXML(const TolvEngine::XmlNode* node) override;
    // Makes the puzzle ready for the board: cleared, bound to it and loaded
    // from its file, applying the kept state when keepState. The stand-in has
    // no board side and does nothing.
    virtual void AttachToBoard(Board* board, bool keepState);

    bool HasKeptState() const { return m_keptState != nullptr; }

private:
    std::unique_ptr<TolvEngine::XmlNode> m_keptState;
};

using ScenePuzzleFactory = ScenePuzzle* (*)();
// Installed by the puzzle scenes at start; null restores the stand-in.
void SetScenePuzzleFactory(ScenePuzzleFactory factory);
// A new, empty puzzle; the caller owns it.
ScenePuzzle* CreateScenePuzzle();

/*
 * Registers the class with a creation function; saving and loading report success without touching
 * the node.
 */
#include "engine/core/profiles/HighScores.h"

#include "engine/core/classes/RClass.h"

TOLV_IMPLEMENT_RINSTANCECLASS(HighScores, "HighScores", ::TolvEngine::SerialXMLClass,
                              &::TolvEngine::CreateNew<HighScores>, nullptr, nullptr)

bool HighScores::SaveXML(TolvEngine::XmlNode*) const { return true; }

bool HighScores::LoadXML(const TolvEngine::XmlNode*) { return true; }

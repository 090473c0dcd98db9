#pragma once
// The reader of the levels file "levels.xml", which the book runs when it is
// built to fill its template level table.
#include "engine/core/WString.h"

namespace TolvEngine {
class XmlNode;
}
class Level;
class Levels;

// The file the book reads.
extern const char16_t* const kLevelsFileName;

// Appends one level per LEVEL child of the file's root (from the XML document
// cache). False, with a log line, when the file cannot be read or a required
// attribute is missing; the levels read before a failing one stay.
bool ReadLevels(Levels& levels, const TolvEngine::WString& fileName = kLevelsFileName);
// One LEVEL element into level; false when a required attribute is missing.
bool ReadLevelElement(Level& level, const TolvEngine::XmlNode& element);

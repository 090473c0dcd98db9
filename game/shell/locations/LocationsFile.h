#pragma once
// The readers of the locations file "locations.xml" and the translations
// file "locations_translation.xml" (both through the XML document cache).
#include "engine/core/WString.h"
#include "game/shell/locations/BookRecords.h"

namespace TolvEngine {
class XmlNode;
}
class MapScreen;
class SceneInfo;

extern const char16_t* const kLocationsFileName;
extern const char16_t* const kLocationsTranslationFileName;

// One new scene record from a SCENE (or SCENE_ESCAPE, SCENE_ZOOM) element,
// with its sub-scenes; null, with a log line, when the element or one of its
// sub-scenes lacks a required attribute or has two escape sub-scenes.
SceneInfo* ReadSceneElement(MapScreen* book, const TolvEngine::XmlNode& element);

// Hands each LOCATION of the file to book.AddLocation, then gives the
// profiles their records. False when the file cannot be read or an element
// fails; the locations added before stay, the failing one is dropped.
bool ReadLocationsFile(BookRecords& book, const TolvEngine::WString& fileName = kLocationsFileName);
// False when the file cannot be read or an entry lacks a name or
// translation; the entries stored before stay.
bool ReadTranslationsFile(BookRecords::Translations& translations,
                          const TolvEngine::WString& fileName = kLocationsTranslationFileName);

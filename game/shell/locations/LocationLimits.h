#pragma once
// Caps on the counts that the locations file, the translations file or a
// profile's locations record may claim; what lies beyond is dropped with a
// log line.
#include <cstddef>

// Locations of one list (the book's template or a profile's copy).
constexpr size_t kMaxLocations = 1024;
// Scenes of one location.
constexpr size_t kMaxScenesPerLocation = 1024;
// Categories, or zoom sub-scenes, of one scene element.
constexpr size_t kMaxSceneChildren = 1024;
// Scenes, and items of one scene, in the translations file.
constexpr size_t kMaxTranslatedScenes = 4096;
constexpr size_t kMaxTranslatedItems = 4096;

#pragma once
// Caps on the counts that a profile file or a data file may claim. Saved
// files come from outside: a damaged one must not make the game build
// absurd numbers of records; what lies beyond a cap is dropped with a log line.
#include "engine/core/Log.h"
#include "engine/core/WString.h"

#include <cstddef>

// Items of one saved list (find lists, zoom scenes, transitions, entries).
constexpr size_t kMaxSavedListItems = 4096;
// Entries of one saved map (story flags, tutorial balloons, categories).
constexpr size_t kMaxSavedMapEntries = 4096;
// Levels of one level table.
constexpr size_t kMaxLevels = 1024;
// Entries read back into the high-score table.
constexpr size_t kMaxStoredHighScores = 256;

// The count to read of a list of count items, logging when it is cut.
inline size_t CapSavedCount(size_t count, size_t cap, const TolvEngine::WString& member) {
    if (count <= cap) return count;
    TolvEngine::Log(TolvEngine::kLogXml, "saved record: \"%ls\" holds %u items, only the first %u are read",
                    member.c_str(), unsigned(count), unsigned(cap));
    return cap;
}

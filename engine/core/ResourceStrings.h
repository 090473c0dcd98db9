#pragma once
// The program's built-in string table (message box texts).
#include "engine/core/WString.h"

#include <cstdint>

namespace TolvEngine {

constexpr uint32_t IDS_CAPTION_CRITICAL = 901;
constexpr uint32_t IDS_NO_DISPLAY = 902;
constexpr uint32_t IDS_TERMINAL_SESSION = 903;
constexpr uint32_t IDS_NO_VIDEO_MEMORY = 904;
constexpr uint32_t IDS_CRASH = 906;

// The text of a built-in string, empty for an unknown id.
WString LoadResourceString(uint32_t id);

// Shows a message box from two built-in strings (no owner, OK button).
void ShowResourceMessage(uint32_t textId, uint32_t captionId);

} // namespace TolvEngine

/*
 * Reads the run settings from environment variables at each call, treating an empty variable like
 * an unset one.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <cstring>

namespace platform {

std::string GetSetting(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

bool IsHeadless() {
    if (GetSetting("TOLV_HEADLESS") == "1") return true;
    // Without an X11 or a Wayland display the run counts as headless even when not asked for.
    return GetSetting("DISPLAY").empty() && GetSetting("WAYLAND_DISPLAY").empty();
}

bool UseVirtualClock() { return IsHeadless() && GetSetting("TOLV_CLOCK") != "real"; }

unsigned FrameLimit() {
    const std::string v = GetSetting("TOLV_FRAME_LIMIT");
    // Text without leading digits parses as 0, which means no limit.
    return v.empty() ? 0u : unsigned(std::strtoul(v.c_str(), nullptr, 10));
}

} // namespace platform

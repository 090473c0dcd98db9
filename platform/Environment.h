#pragma once
// Run settings that only the platform layer reads, from the environment.
// They choose backends for tests and CI; the game never sees them.
//   TOLV_HEADLESS=1      no window, no sound device, virtual clock
//   TOLV_CLOCK=real      keep the real clock in a headless run
//   TOLV_FRAME_LIMIT=N   close the program after N rendered frames
//   TOLV_HOME=dir        the user's home folder (per-user files go below it)
//   TOLV_REMOTE_SESSION=1  behave as a refused remote session (tests)
//   TOLV_DEVICE_THREADS=N  threads the software 2D device shares large draws with
//   TOLV_FRAME_DUMP=dir, TOLV_FRAME_DUMP_FRAMES=1,60,100-110  save presented frames as PNG files
//   TOLV_INPUT_SCRIPT=file, TOLV_MONITOR=WxH, TOLV_KEYS_HELD=16,17  headless input
#include <string>

namespace platform {

bool IsHeadless();
bool UseVirtualClock();
unsigned FrameLimit(); // 0: no limit
// An environment variable, or the fallback when it is unset or empty.
std::string GetSetting(const char* name, const std::string& fallback = {});

} // namespace platform

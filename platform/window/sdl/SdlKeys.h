#pragma once
// SDL's physical keys as virtual-key numbers.
#include <SDL.h>

namespace platform {

// 0 for a key that has no virtual-key number.
int VirtualKeyFromScancode(SDL_Scancode scancode);

} // namespace platform

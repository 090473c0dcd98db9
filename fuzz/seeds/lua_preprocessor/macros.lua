#define TWICE(x) x x
#ifdef ONE
local a = TWICE(1)
#endif
#include "defs"
local b = INC(f, y)

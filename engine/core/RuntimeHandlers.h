#pragma once
// Handlers that end the process without a message when the C++ run time
// gives up: exhausted memory, a pure virtual call, an abort signal.
// POSIX keeps the low 8 bits of an exit code, so the codes the game uses
// (0x304D454D, 0x50555245, 0x41425254) arrive as 0x4D (77), 0x45 (69) and
// 0x54 (84).
#include <cstdint>

namespace TolvEngine {

constexpr uint32_t kExitOutOfMemory = 0x304D454D;
constexpr uint32_t kExitPureCall = 0x50555245;
constexpr uint32_t kExitAbort = 0x41425254;

void InstallRuntimeHandlers();

} // namespace TolvEngine

#include "engine/core/RuntimeHandlers.h"

#include "platform/Process.h"

#include <csignal>
#include <new>

namespace TolvEngine {

namespace {
void OnOutOfMemory() { platform::ExitProcess(int(kExitOutOfMemory & 0xFF)); }
void OnAbortSignal(int) { platform::ExitProcess(int(kExitAbort & 0xFF)); }
} // namespace

void InstallRuntimeHandlers() {
    std::set_new_handler(OnOutOfMemory);
    std::signal(SIGABRT, OnAbortSignal);
}

} // namespace TolvEngine

// The C++ run time calls this for a pure virtual call.
extern "C" void __cxa_pure_virtual() { platform::ExitProcess(int(TolvEngine::kExitPureCall & 0xFF)); }

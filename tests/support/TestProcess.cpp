// Built into every test program. CTest runs the cases of one program side by
// side, each in its own process, so each process gets a runtime folder of its
// own (the single-instance lock lives there) and two cases never see each
// other's lock; it lies in the temporary folder because the lock's socket
// path must stay short, and goes with the process. The sanitizers' options
// are set here too.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }

namespace {

struct ProcessRuntimeFolder {
    ProcessRuntimeFolder() {
        std::string pattern = "/tmp/tolv-rt-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        folder = pattern;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~ProcessRuntimeFolder() {
        if (folder.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
};

const ProcessRuntimeFolder g_processRuntime;

} // namespace

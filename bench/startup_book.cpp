// The program's start, from launch to its first presented frame (the book's
// new-player page on a first start, with the splash screens skipped) and
// its shutdown: the release binary run headless with a frame limit of 1 and
// an empty home folder, as a player's first start. Wall time, since the
// program is another process.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool RunOnce(const std::string& home) {
    std::vector<std::string> env = {"TOLV_HEADLESS=1", "TOLV_FRAME_LIMIT=1", "TOLV_HOME=" + home,
                                    "HOME=" + home, "XDG_RUNTIME_DIR=" + home};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("TOLV_", 0) != 0 && entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = TOLV_BENCH_PROGRAM, nosplash = "-nosplash";
    char* argv[] = {program.data(), nosplash.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_StartToFirstBookFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string home = (std::filesystem::temp_directory_path() / "tolvbench-XXXXXX").string();
        if (!mkdtemp(home.data())) {
            state.SkipWithError("no temporary folder");
            break;
        }
        state.ResumeTiming();
        const bool ok = RunOnce(home);
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the program did not end with 0");
            break;
        }
    }
}
BENCHMARK(BM_StartToFirstBookFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

#include "tests/support/ProgramRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tolvtest {

std::filesystem::path ProgramPath() { return TOLV_PROGRAM_PATH; }
std::filesystem::path RunTreeDir() { return TOLV_RUNTREE_DIR; }

namespace {
void Drain(int fd, std::string& into) {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) into.append(buf, size_t(n));
        else break;
    }
}
} // namespace

ProgramResult RunProgram(const ProgramOptions& options) {
    ProgramResult result;
    result.home = std::make_shared<TempDir>();
    result.runTree = std::make_shared<TempDir>();
    namespace fs = std::filesystem;
    fs::copy(RunTreeDir(), result.runTree->Path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    if (options.prepare) options.prepare(result.runTree->Path());
    const fs::path program = result.runTree->Path() / fs::relative(ProgramPath(), RunTreeDir());

    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        const size_t eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    env["TOLV_HEADLESS"] = "1";
    env["TOLV_FRAME_LIMIT"] = std::to_string(options.frameLimit);
    env["HOME"] = result.home->Path().string();
    env["TOLV_HOME"] = result.home->Path().string();
    env.erase("XDG_DATA_HOME");
    env.erase("XDG_CONFIG_HOME");
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
    for (const auto& [k, v] : options.env) env[k] = v;

    std::vector<std::string> envStrings, argStrings{program.string()};
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
    std::vector<char*> envp, argv;
    for (auto& s : envStrings) envp.push_back(s.data());
    for (auto& s : argStrings) argv.push_back(s.data());
    envp.push_back(nullptr);
    argv.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    fcntl(errPipe[0], F_SETFL, O_NONBLOCK);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    int status = 0;
    for (;;) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        poll(fds, 2, 50);
        Drain(outPipe[0], result.out);
        Drain(errPipe[0], result.err);
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
    }
    Drain(outPipe[0], result.out);
    Drain(errPipe[0], result.err);
    close(outPipe[0]);
    close(errPipe[0]);
    if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

} // namespace tolvtest

/*
 * Runs the program in a private copy of its run tree and collects its output and exit code. The
 * RunningProgram constructor prepares the copy, environment and arguments, then forks with both
 * output streams going into pipes. Wait empties these pipes until the process ends or its time is
 * up, and the destructor kills a process nobody waited for. Files inside packed archives are
 * replaced through an external zip program.
 */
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
std::filesystem::path PackedRunTreeDir() { return TOLV_RUNTREE_PACKED_DIR; }

namespace {
// Stops at the first read that yields nothing, be it an empty pipe or its end. The descriptor has
// to be non-blocking, otherwise this would hang until the program closes its side.
void Drain(int fd, std::string& into) {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) into.append(buf, size_t(n));
        else break;
    }
}
// The interface package's library list without the balloons' library.
void LeaveOutTutorialBalloons(const std::filesystem::path& tree, bool packed) {
    // The list comes from the source tree and overwrites the copy's list, in packed and unpacked
    // trees alike. If the exact line is absent, the list is written unchanged.
    std::string list = ReadFileBytes(std::filesystem::path(TOLV_SOURCE_DIR) / "data/game/ui/libraries.xml");
    const std::string line = "  <library file=\"balloons_library.xml\"/>\n";
    if (const size_t at = list.find(line); at != std::string::npos) list.erase(at, line.size());
    if (packed)
        WriteIntoArchive(tree / "game/ui.dat", "libraries.xml", list);
    else
        WriteFileBytes(tree / "game/ui/libraries.xml", list);
}

} // namespace

RunningProgram::RunningProgram(const ProgramOptions& options) : m_timeoutSeconds(options.timeoutSeconds) {
    ProgramResult& result = m_result;
    result.home = std::make_shared<TempDir>();
    result.runTree = std::make_shared<TempDir>();
    namespace fs = std::filesystem;
    const fs::path tree = options.packed ? PackedRunTreeDir() : RunTreeDir();
    fs::copy(tree, result.runTree->Path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    if (!options.tutorialBalloons) LeaveOutTutorialBalloons(result.runTree->Path(), options.packed);
    // Called after the balloons' change, so it sees the tree as the program will, and its own
    // edits have the last word.
    if (options.prepare) options.prepare(result.runTree->Path());
    // The program's place within the unpacked tree is carried over to the copy, also when the copy
    // is of the packed tree.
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
    // Each run has its own runtime folder, so runs in parallel never share a lock.
    env["XDG_RUNTIME_DIR"] = result.home->Path().string();
    env.erase("XDG_DATA_HOME");
    env.erase("XDG_CONFIG_HOME");
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
    // Applied last, so a caller can override everything above, even set a variable that was just
    // removed. Player depends on this for its home folder.
    for (const auto& [k, v] : options.env) env[k] = v;

    std::vector<std::string> envStrings, argStrings{program.string()};
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    if (!options.splash) argStrings.push_back("-nosplash");
    argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
    // These pointers refer into the strings above, which must not change any more. Both arrays end
    // with a null pointer, as execve requires.
    std::vector<char*> envp, argv;
    for (auto& s : envStrings) envp.push_back(s.data());
    for (auto& s : argStrings) argv.push_back(s.data());
    envp.push_back(nullptr);
    argv.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The copies made by dup2 lack the close-on-exec flag, so standard output and error
        // survive execve while the original pipe ends close.
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve failed. _exit skips the exit handlers and buffers inherited from
        // the test process; the caller sees exit code 127.
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
    fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
    m_pid = pid;
    m_out = outPipe[0];
    m_err = errPipe[0];
}

RunningProgram::~RunningProgram() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
    if (m_err >= 0) close(m_err);
}

// The timeout counts from this call, not from the start of the program. A later call returns the
// stored result at once.
ProgramResult RunningProgram::Wait() {
    if (m_pid <= 0) return m_result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_timeoutSeconds);
    int status = 0;
    for (;;) {
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        // Waits at most 50 ms, so the exit and deadline checks come round even when the program is
        // silent. Reading along the way keeps it from blocking on a full pipe.
        poll(fds, 2, 50);
        Drain(m_out, m_result.out);
        Drain(m_err, m_result.err);
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            m_result.timedOut = true;
            break;
        }
    }
    // The process has been reaped, so the destructor must not signal this number again. The reads
    // that follow pick up what was written just before the end.
    m_pid = -1;
    Drain(m_out, m_result.out);
    Drain(m_err, m_result.err);
    // After a timeout or death by a signal, exitCode keeps its initial value.
    if (!m_result.timedOut && WIFEXITED(status)) m_result.exitCode = WEXITSTATUS(status);
    return m_result;
}

// The result shares ownership of the home and run tree folders, so they outlive the temporary
// object.
ProgramResult RunProgram(const ProgramOptions& options) { return RunningProgram(options).Wait(); }

bool WriteIntoArchive(const std::filesystem::path& archive, const std::string& name, const std::string& bytes) {
    TempDir staging;
    WriteFileBytes(staging.Path() / name, bytes);
    // Made absolute before the child changes folder, which would otherwise redirect a relative
    // path. Running zip inside the staging folder stores the entry under the plain name.
    const std::string target = std::filesystem::absolute(archive).string(), folder = staging.Path().string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        execl(TOLV_ZIP_PROGRAM, TOLV_ZIP_PROGRAM, "-q", "-X", "-D", target.c_str(), name.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace tolvtest

#pragma once
// Runs the built program headless on a copy of the run tree, with a temporary
// home folder, a frame limit and a timeout.
#include "tests/support/TempDir.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tolvtest {

struct ProgramOptions {
    std::vector<std::string> args;
    bool splash = false; // false: "-nosplash" goes first, so the frame limit counts game frames
    std::map<std::string, std::string> env; // extra settings (TOLV_*)
    unsigned frameLimit = 120;
    unsigned timeoutSeconds = 60;
    // Run on the packed run tree (packages in their ".dat" archives, no loose package folders).
    bool packed = false;
    // Tutorial balloons open on a new player's first visits and wait for a
    // click; runs about other things leave them out of the run tree's copy.
    bool tutorialBalloons = false;
    // Called with the run tree's copy before the program starts (to change data).
    std::function<void(const std::filesystem::path& runTree)> prepare;
};

struct ProgramResult {
    int exitCode = -1;   // -1: did not exit by itself (timeout) or was killed by a signal
    bool timedOut = false;
    std::string out, err;
    std::shared_ptr<TempDir> home;    // the home folder it wrote to, kept for checks
    std::shared_ptr<TempDir> runTree; // the copy of the run tree it ran in
};

std::filesystem::path ProgramPath();
std::filesystem::path RunTreeDir();
std::filesystem::path PackedRunTreeDir();

// A program started and not yet waited for.
class RunningProgram {
public:
    explicit RunningProgram(const ProgramOptions& options);
    ~RunningProgram(); // kills it when still running
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Waits (up to the timeout) and collects the result.
    ProgramResult Wait();
    const ProgramResult& Partial() const { return m_result; }

private:
    ProgramResult m_result;
    int m_pid = -1;
    int m_out = -1, m_err = -1;
    unsigned m_timeoutSeconds = 60;
};

ProgramResult RunProgram(const ProgramOptions& options = {});

// Puts a file into a packed tree's archive (added, or replacing the entry of
// that name) with the zip the build packs with; false when zip fails.
bool WriteIntoArchive(const std::filesystem::path& archive, const std::string& name, const std::string& bytes);

} // namespace tolvtest

#pragma once
// One running copy of the program: a lock file in the user's runtime folder,
// held for the whole run. The holder also listens on a socket beside it, so a
// second start can ask it to bring its window to the front.
#include <string>

namespace platform {

class IWindowSystem;

// $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
std::string RuntimeFolder();

class SingleInstanceLock {
public:
    enum class Result { Acquired, AlreadyRunning, Failed };

    explicit SingleInstanceLock(std::string folder = RuntimeFolder());
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // The name may hold any characters; '/' and control characters become '_'.
    Result Acquire(const std::string& name);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    std::string LockPath() const { return m_lockPath; }

    // A second start: asks the holder of the lock of that name to bring its
    // window of that class to the front. False when nobody listens.
    static bool RequestFront(const std::string& name, const std::string& className,
                             const std::string& folder = RuntimeFolder());

    // The holder: takes the waiting requests and brings the windows forward
    // (ShowWindow SW_SHOWDEFAULT, BringWindowToTop, SetForegroundWindow).
    // Returns how many requests were served.
    int ServeRequests(IWindowSystem& windows);

private:
    std::string m_folder, m_lockPath, m_socketPath;
    int m_fd = -1;
    int m_socket = -1;
};

// Serves the requests of the lock this process holds, if any; the window
// backends call it while they read their input.
int ServeFrontRequests(IWindowSystem& windows);

} // namespace platform

/*
 * Keeps a program to one running copy per user with an flock on a file, and lets a later start
 * wake the first over a Unix datagram socket beside it. Acquire takes the lock, binds the socket
 * and notes the object in g_held, through which ServeFrontRequests finds it. A start that gets
 * AlreadyRunning can call RequestFront, which sends a class name for ServeRequests to look up.
 * Both sides build the path from folder and SafeName, so they must pass the same folder and name.
 */
#include "platform/window/SingleInstance.h"

#include "platform/Environment.h"
#include "platform/window/WindowSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr size_t kMaxRequestBytes = 512; // a class name
SingleInstanceLock* g_held = nullptr;

// The user's id goes into the name, since the folder may be a shared /tmp.
std::string SafeName(const std::string& name) {
    std::string out = name;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and turn
    // into '_'. For user id 1000, "a/b" ends as "a_b.1000".
    for (char& c : out)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return out + "." + std::to_string(::getuid());
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The closing zero needs room too: of the 108 bytes that Linux gives sun_path, a path can use
    // 107.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}
} // namespace

std::string RuntimeFolder() {
    std::string folder = GetSetting("XDG_RUNTIME_DIR");
    if (folder.empty()) folder = GetSetting("TMPDIR", "/tmp");
    return folder;
}

SingleInstanceLock::SingleInstanceLock(std::string folder) : m_folder(std::move(folder)) {}

SingleInstanceLock::~SingleInstanceLock() { Release(); }

SingleInstanceLock::Result SingleInstanceLock::Acquire(const std::string& name) {
    // flock belongs to the open file, so a second open here would collide with this object's own
    // lock and report AlreadyRunning.
    Release();
    const std::string base = m_folder + "/" + SafeName(name);
    m_lockPath = base + ".lock";
    // There is no O_TRUNC, since a start that loses must not wipe the holder's pid. O_CLOEXEC
    // keeps a launched program from inheriting the descriptor and keeping the lock alive.
    const int fd = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "single instance: cannot open %s: %s\n", m_lockPath.c_str(), std::strerror(errno));
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may overwrite errno, so it is saved first.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::AlreadyRunning;
        std::fprintf(stderr, "single instance: cannot lock %s: %s\n", m_lockPath.c_str(), std::strerror(error));
        return Result::Failed;
    }
    m_fd = fd;
    // The pid, for a person who wonders who holds it.
    if (::ftruncate(fd, 0) == 0) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        [[maybe_unused]] const ssize_t written = ::write(fd, pid.data(), pid.size());
    }
    // The request socket; we hold the lock, so a socket file left there is stale.
    m_socketPath = base + ".sock";
    sockaddr_un address;
    // bind fails on a path that exists, hence the unlink before it. Failure in this part leaves
    // the lock held and the result Acquired.
    if (MakeAddress(m_socketPath, address)) {
        ::unlink(m_socketPath.c_str());
        m_socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_socket);
            m_socket = -1;
        }
    }
    if (m_socket < 0) {
        std::fprintf(stderr, "single instance: no request socket at %s; a second start cannot call this one\n",
                     m_socketPath.c_str());
        m_socketPath.clear();
    }
    g_held = this;
    return Result::Acquired;
}

void SingleInstanceLock::Release() {
    if (g_held == this) g_held = nullptr;
    // The socket file must go while the lock is still held. Once the lock is free, a new holder
    // may have bound its own socket at that path, and unlink would remove it.
    if (m_socket >= 0) {
        ::close(m_socket);
        ::unlink(m_socketPath.c_str());
        m_socket = -1;
    }
    if (m_fd >= 0) {
        ::close(m_fd); // the lock goes with the descriptor; the file stays for the next run
        m_fd = -1;
    }
}

bool SingleInstanceLock::RequestFront(const std::string& name, const std::string& className,
                                      const std::string& folder) {
    sockaddr_un address;
    if (!MakeAddress(folder + "/" + SafeName(name) + ".sock", address) || className.size() > kMaxRequestBytes)
        return false;
    const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    // With MSG_DONTWAIT a full queue at the holder gives false instead of blocking. True means the
    // request was queued, not that a window was found.
    const ssize_t sent = ::sendto(s, className.data(), className.size(), MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(s);
    return sent == ssize_t(className.size());
}

int SingleInstanceLock::ServeRequests(IWindowSystem& windows) {
    if (m_socket < 0) return 0;
    int served = 0;
    char buffer[kMaxRequestBytes + 1];
    for (;;) {
        // A datagram arrives whole, so each recv yields one class name. An empty queue returns -1,
        // which ends the loop.
        const ssize_t n = ::recv(m_socket, buffer, kMaxRequestBytes, MSG_DONTWAIT);
        if (n < 0) break;
        const WindowHandle window = windows.FindWindow(std::string(buffer, size_t(n)));
        if (window) {
            windows.ShowWindow(window, SW_SHOWDEFAULT);
            windows.BringWindowToTop(window);
            windows.SetForegroundWindow(window);
        }
        ++served;
    }
    return served;
}

int ServeFrontRequests(IWindowSystem& windows) { return g_held ? g_held->ServeRequests(windows) : 0; }

} // namespace platform

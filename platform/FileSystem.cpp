/*
 * Wraps POSIX file and folder calls so that failures come back as false, zero or kNone. File owns
 * one descriptor, which Open replaces and the destructor closes; reads and writes carry their own
 * position, so there is no shared file offset to keep in step. The free functions build on this:
 * ReadWholeFile goes through File, and the folder tests go through GetFileKind.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileKind GetFileKind(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder is a folder and a dangling link is kNone.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileKind::kNone;
    if (S_ISDIR(st.st_mode)) return FileKind::kFolder;
    if (S_ISREG(st.st_mode)) return FileKind::kFile;
    return FileKind::kOther;
}

bool IsExistingFile(const std::string& path) { return GetFileKind(path) == FileKind::kFile; }
bool IsExistingFolder(const std::string& path) { return GetFileKind(path) == FileKind::kFolder; }

File::~File() { Close(); }

bool File::Open(const std::string& path, bool write) {
    // The old file is let go first, so a failed Open leaves the object closed and not on its
    // former file.
    Close();
    if (path.empty()) return false;
    // A folder opens for reading on POSIX; the callers want files only.
    if (GetFileKind(path) == FileKind::kFolder) return false;
    // Not blocking: opening a named pipe would wait for a writer for ever.
    const int flags = (write ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDONLY) | O_NONBLOCK;
    do {
        m_fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) return false;
    // Only regular files: pipes, devices and sockets never end or block a read.
    struct stat st;
    // This asks the descriptor and not the path, so the answer holds for the file actually opened
    // even if the path has changed since.
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

void File::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool File::Read(uint64_t position, void* buffer, size_t count, size_t* countRead) {
    // The count is cleared up front and set only on success, so after an error it stays 0 even if
    // some bytes already reached the buffer.
    if (countRead) *countRead = 0;
    if (m_fd < 0 || (!buffer && count)) return false;
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < count) {
        // pread may deliver less than asked, hence the loop. For a 10-byte file, reading 4 bytes
        // at 8 gets 2, then 0 at the end, and reports 2 with true.
        const ssize_t n = ::pread(m_fd, out + done, count - done, off_t(position + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    if (countRead) *countRead = done;
    return true;
}

bool File::Write(uint64_t position, const void* data, size_t count, size_t* countWritten) {
    if (countWritten) *countWritten = 0;
    if (m_fd < 0 || (!data && count)) return false;
    size_t done = 0;
    const auto* in = static_cast<const uint8_t*>(data);
    while (done < count) {
        // A failure part way leaves the earlier bytes in the file, though the reported count stays
        // 0.
        const ssize_t n = ::pwrite(m_fd, in + done, count - done, off_t(position + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    if (countWritten) *countWritten = done;
    return true;
}

uint64_t File::GetSize() const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
    return uint64_t(st.st_size);
}

bool File::Sync() { return m_fd >= 0 && ::fsync(m_fd) == 0; }

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, uint64_t maxSize) {
    out.clear();
    File file;
    if (!file.Open(path, false)) return false;
    const uint64_t size = file.GetSize();
    // The limit is tested before the buffer is sized, so an oversized file costs no memory.
    if (size > maxSize) return false;
    out.resize(size_t(size));
    size_t got = 0;
    // A file that shrank after GetSize reads short and fails; bytes added since then are not read.
    if (!file.Read(0, out.data(), out.size(), &got) || got != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

bool CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    // An existing folder counts as success, so callers need not test for it beforehand.
    return errno == EEXIST && IsExistingFolder(path);
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // Make the new name itself durable: flush the folder that holds it.
    const size_t slash = to.rfind('/');
    // "save.dat" gives ".", "/save.dat" gives "/", and "a/save.dat" gives "a".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : to.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // The rename has already happened, so a failed flush does not change the result.
    return true;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& out) {
    out.clear();
    DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
    if (!dir) return false;
    std::string prefix = path.empty() ? std::string() : path;
    // Entry names are relative to the folder, so the check below needs the full path: "data"
    // becomes "data/". An empty path stays empty, which matches the "." opened above.
    if (!prefix.empty() && prefix.back() != '/') prefix.push_back('/');
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        entry.name = name;
        // The directory record usually tells the type without a stat; links and file systems that
        // report none need the lookup.
        if (e->d_type == DT_DIR)
            entry.isFolder = true;
        else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK)
            entry.isFolder = IsExistingFolder(prefix + name);
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir gives no fixed order. The comparison is by bytes, so "B" comes before "a".
    std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

} // namespace platform

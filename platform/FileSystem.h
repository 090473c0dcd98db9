#pragma once
// Disk files and folders through POSIX. Paths are UTF-8 system paths ('/').
// Opening a missing file for reading fails and creates nothing; opening for
// writing creates or truncates.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class FileKind { kNone, kFile, kFolder, kOther };
FileKind GetFileKind(const std::string& path);
bool IsExistingFile(const std::string& path);
bool IsExistingFolder(const std::string& path);

// An open disk file read and written at explicit positions.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Read: the file must exist. Write: created or truncated, opened read-write.
    // Only regular files open (a named pipe or a device is refused at once).
    bool Open(const std::string& path, bool write);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // Reads up to count bytes at the position; a short count at the end is not an error.
    bool Read(uint64_t position, void* buffer, size_t count, size_t* countRead);
    bool Write(uint64_t position, const void* data, size_t count, size_t* countWritten);
    uint64_t GetSize() const;
    // Flushes the file's data to the disk.
    bool Sync();

private:
    int m_fd = -1;
};

// The whole file; false when it is missing, a folder, larger than maxSize or short.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, uint64_t maxSize);

// One folder level; false when it exists already as something else or cannot be made.
bool CreateFolder(const std::string& path);
bool DeleteFile(const std::string& path);
// Moves the file over the target (replacing it) and flushes the folder entry.
bool RenameFile(const std::string& from, const std::string& to);

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};
// The folder's entries without "." and "..", sorted by name; false when it cannot be read.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& out);

} // namespace platform

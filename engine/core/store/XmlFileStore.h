#pragma once
// Per-user XML files ("System.prefs", "Window.prefs", "zpk6.save",
// "tweaks.xml"): an XmlNode tree stored as UTF-16LE text with a byte-order
// mark, optionally enciphered behind a CRC-32, in one of the two per-user
// folders, always replaced whole through a temporary file.
//
// Enciphered form: CRC-32 (little-endian) of the rest, then the plain form
// padded with zeros to whole words and enciphered with XXTEA. The CRC only
// tells an enciphered file from a plain one; it proves nothing about origin.
#include "engine/core/WString.h"

#include <cstdint>

namespace TolvEngine {

class ByteBuffer;
class StorageRoot;
class XmlNode;

// Largest per-user file read; checked before the content is allocated.
constexpr uint32_t kMaxStoredFileSize = 32u * 1024 * 1024;

// Appends the whole file of the chosen folder to the buffer. The name must be
// a plain relative path; the folder is created when missing.
bool ReadFileToBuffer(const WString& fileName, StorageRoot* storage, bool useLocalData, ByteBuffer& buffer);
// Writes the buffer from its read position to its end, through name + ".tmp".
bool WriteBufferToFile(StorageRoot* storage, const WString& fileName, bool useLocalData, ByteBuffer& buffer);

// The tree operations of the store (the XmlNode tree itself knows nothing of files).
class XmlFileStore {
public:
    static bool SaveToFile(const XmlNode* node, StorageRoot* storage, const WString& fileName, bool useLocalData,
                           bool encipher);
    // A new tree owned by the caller, or null (missing, too short, unreadable).
    static XmlNode* LoadFromFile(StorageRoot* storage, const WString& fileName, bool useLocalData);
    // UTF-16LE with FF FE, or 8-bit/UTF-8 text. fileName only names the log line.
    static XmlNode* ParseBytes(ByteBuffer& buffer, const WString& fileName = {});
};

} // namespace TolvEngine

/*
 * Saves an XML tree as a per-user file and loads it back. Saving turns the tree into UTF-16LE
 * bytes, enciphers them behind a checksum if asked, and passes the buffer on to be written.
 * Loading reads the whole file and lets the checksum decide whether to decipher before parsing.
 * Both ways go through StoredFilePath, so a refused name or folder fails before any file is
 * opened. The key is built anew for each call, so an enciphered file needs the same application
 * name at saving and loading.
 */
#include "engine/core/store/XmlFileStore.h"

#include "engine/core/Log.h"
#include "engine/core/PathUtil.h"
#include "engine/core/files/ByteBuffer.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/files/StorageRoot.h"
#include "engine/core/files/SystemFileSource.h"
#include "engine/core/files/Xxtea.h"
#include "engine/core/store/StorageKey.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"

#include <algorithm>
#include <cstring>

namespace TolvEngine {

namespace {

// The full path of a per-user file, or empty when the name or the folder is refused.
WString StoredFilePath(const WString& fileName, StorageRoot* storage, bool useLocalData) {
    // The name is checked before the folder is asked for, so a refused name never causes a folder
    // to be created.
    if (fileName.empty() || !IsPlainRelativePath(fileName)) {
        Log(kLogFs, "%ls: refused as a per-user file name", fileName.c_str());
        return {};
    }
    if (!storage) return {};
    const bool known = useLocalData ? storage->EnsureLocalDataFolder(true) : storage->EnsureFolder(true);
    if (!known) {
        Log(kLogFs, "%ls: no per-user folder to hold it", fileName.c_str());
        return {};
    }
    return (useLocalData ? storage->GetLocalDataFolder() : storage->GetFolder()) + fileName;
}

StreamRef OpenForReading(const WString& path) {
    // The file manager is used when there is one; otherwise the file is opened directly, so that
    // programs without an engine can load too.
    if (FileManager* files = FileManager::GetInstance()) return files->OpenSource(path, 0);
    CountedRef<SystemFileSource> file(new SystemFileSource(path, false));
    if (!file->IsOpen()) return {};
    return file;
}

} // namespace

bool ReadFileToBuffer(const WString& fileName, StorageRoot* storage, bool useLocalData, ByteBuffer& buffer) {
    const WString path = StoredFilePath(fileName, storage, useLocalData);
    if (path.empty()) return false;
    StreamRef source = OpenForReading(path);
    if (!source) return false;
    const uint32_t size = source->GetSize();
    if (size > kMaxStoredFileSize) {
        Log(kLogFs, "%ls: %u bytes is more than a per-user file may hold", path.c_str(), unsigned(size));
        return false;
    }
    std::vector<uint8_t>& bytes = buffer.Bytes();
    const size_t start = bytes.size();
    bytes.resize(start + size);
    uint32_t got = 0;
    // An empty file is a success that appends nothing. A short read counts as a failure, and the
    // buffer is cut back to what it held before the call.
    if (size && (!source->Read(0, bytes.data() + start, size, &got) || got != size)) {
        bytes.resize(start);
        Log(kLogFs, "%ls: cannot be read", path.c_str());
        return false;
    }
    return true;
}

bool WriteBufferToFile(StorageRoot* storage, const WString& fileName, bool useLocalData, ByteBuffer& buffer) {
    const WString path = StoredFilePath(fileName, storage, useLocalData);
    if (path.empty()) return false;
    const std::vector<uint8_t>& bytes = buffer.Bytes();
    // Clamped, so that a read position beyond the end writes an empty file instead of letting the
    // length below wrap around.
    const uint32_t from = std::min<uint32_t>(buffer.GetReadPosition(), uint32_t(bytes.size()));
    return WriteFileReplacing(path, bytes.data() + from, uint32_t(bytes.size()) - from);
}

bool XmlFileStore::SaveToFile(const XmlNode* node, StorageRoot* storage, const WString& fileName, bool useLocalData,
                              bool encipher) {
    if (!node) return false;
    const WString text = node->ToString();
    ByteBuffer plain;
    std::vector<uint8_t>& bytes = plain.Bytes();
    // Room for the mark, two bytes per character and up to three bytes of word padding.
    bytes.reserve(2 + text.size() * 2 + 3);
    bytes.push_back(0xFF);
    bytes.push_back(0xFE);
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    if (!encipher) return WriteBufferToFile(storage, fileName, useLocalData, plain);

    uint8_t key[kStorageKeySize];
    BuildStorageKey(key);
    // Works in place: bytes refers to this same buffer, and from here on holds the padded,
    // enciphered content.
    ByteBuffer::Encipher(plain, key);
    ByteBuffer stored;
    std::vector<uint8_t>& out = stored.Bytes();
    out.resize(4 + bytes.size());
    // The checksum covers the enciphered bytes, so LoadFromFile can test it before it builds a
    // key.
    StoreLE32(out.data(), Crc32(bytes.data(), bytes.size()));
    std::memcpy(out.data() + 4, bytes.data(), bytes.size());
    return WriteBufferToFile(storage, fileName, useLocalData, stored);
}

namespace {

// The enciphered form pads the text with zeros to whole words; those zeros
// are not text (as characters they would read as damage).
void DropWordPadding(std::vector<uint8_t>& bytes) {
    const bool wide = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const size_t unit = wide ? 2 : 1;
    size_t dropped = 0;
    // Padding is at most 3 bytes, and the limit keeps real content from being eaten. Ten
    // characters make 2 + 20 = 22 bytes, padded to 24: one round drops the 2 added bytes, and a
    // second would exceed the limit. In 8-bit text up to three single zeros go. The first two
    // bytes always stay.
    while (dropped + unit <= 3 && bytes.size() >= 2 + unit &&
           std::all_of(bytes.end() - std::ptrdiff_t(unit), bytes.end(), [](uint8_t b) { return b == 0; })) {
        bytes.resize(bytes.size() - unit);
        dropped += unit;
    }
}

} // namespace

XmlNode* XmlFileStore::LoadFromFile(StorageRoot* storage, const WString& fileName, bool useLocalData) {
    ByteBuffer file;
    if (!ReadFileToBuffer(fileName, storage, useLocalData, file)) return nullptr;
    const std::vector<uint8_t>& bytes = file.Bytes();
    // Four bytes would be a checksum with nothing behind it.
    if (bytes.size() <= 4) {
        Log(kLogFs, "%ls: %u bytes is too short for a stored file", fileName.c_str(), unsigned(bytes.size()));
        return nullptr;
    }
    if (LoadLE32(bytes.data()) == Crc32(bytes.data() + 4, bytes.size() - 4)) {
        ByteBuffer payload;
        // Deciphering works on a copy, so the untouched file can still be parsed as plain text if
        // this attempt gives no tree.
        payload.Bytes().assign(bytes.begin() + 4, bytes.end());
        uint8_t key[kStorageKeySize];
        BuildStorageKey(key);
        ByteBuffer::Decipher(payload, key);
        DropWordPadding(payload.Bytes());
        if (XmlNode* root = ParseBytes(payload, fileName)) return root;
    }
    // A plain file, any XML file, or one whose checksum failed (which then fails to parse).
    return ParseBytes(file, fileName);
}

XmlNode* XmlFileStore::ParseBytes(ByteBuffer& buffer, const WString& fileName) {
    XmlNode* root = XmlDocumentCache::ParseContent(fileName, buffer.Bytes(), false);
    // The tree never enters the cache, so its mark is cleared and the caller has to delete it.
    if (root) root->SetCacheOwned(false);
    return root;
}

} // namespace TolvEngine

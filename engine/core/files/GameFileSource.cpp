/*
 * Gives read-only stream access to a game file's shared bytes. Each view holds a reference to the
 * content and counts itself as a user; the last one to go tells the file manager, if it still
 * exists, to drop its table entry. Writes are refused.
 */
#include "engine/core/files/GameFileSource.h"

#include "engine/core/files/FileManager.h"

#include <algorithm>
#include <cstring>

namespace TolvEngine {

GameFileSource::GameFileSource(std::shared_ptr<SharedContent> content, WString name)
    : m_content(std::move(content)), m_name(std::move(name)) {
    if (m_content) ++m_content->users;
}

GameFileSource::~GameFileSource() {
    if (!m_content) return;
    // The view's own reference keeps the content alive through this call, although the table's
    // reference is erased in it.
    if (--m_content->users == 0 && m_content->owner) m_content->owner->ReleaseSharedContent(m_name, m_content.get());
}

bool GameFileSource::Read(uint32_t position, void* buffer, uint32_t count, uint32_t* countRead) {
    if (countRead) *countRead = 0;
    if (!m_content || (!buffer && count)) return false;
    const uint32_t size = m_content->size;
    // Reading at or past the end succeeds with zero bytes. With a size of 10, asking for 5 at
    // position 8 gives 2.
    const uint32_t n = position >= size ? 0 : std::min(count, size - position);
    if (n) std::memcpy(buffer, m_content->bytes.data() + position, n);
    if (countRead) *countRead = n;
    return true;
}

bool GameFileSource::Write(uint32_t, const void*, uint32_t, uint32_t* countWritten) {
    if (countWritten) *countWritten = 0;
    return false;
}

const uint8_t* GameFileSource::GetData() {
    // An empty file still has a data pointer: it is open.
    static const uint8_t kEmpty = 0;
    if (!m_content) return nullptr;
    return m_content->bytes.empty() ? &kEmpty : m_content->bytes.data();
}

uint32_t GameFileSource::GetSize() { return m_content ? m_content->size : 0; }

bool GameFileSource::IsOpen() { return m_content != nullptr; }

} // namespace TolvEngine

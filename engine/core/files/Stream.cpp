/*
 * Puts two independent cursors over one source and moves each by the count the source reports,
 * even when the call fails. Copies of a stream share the source, but each has its own positions. A
 * closed stream transfers nothing and reports size 0.
 */
#include "engine/core/files/Stream.h"

#include "engine/core/files/FileManager.h"

namespace TolvEngine {

bool Stream::Open(const WString& fileName, int mode) {
    FileManager* files = FileManager::GetInstance();
    // Without a file manager an empty reference is opened, which drops the earlier source and
    // resets both positions.
    Open(files ? files->OpenSource(fileName, mode) : StreamRef());
    return IsOpen();
}

void Stream::Open(StreamRef source) {
    m_source = std::move(source);
    m_readPosition = m_writePosition = 0;
}

bool Stream::IsOpen() const { return m_source && m_source->IsOpen(); }

bool Stream::Read(void* buffer, uint32_t count, uint32_t* countRead) {
    if (countRead) *countRead = 0;
    if (!IsOpen()) return false;
    uint32_t got = 0;
    const bool ok = m_source->Read(m_readPosition, buffer, count, &got);
    m_readPosition += got;
    if (countRead) *countRead = got;
    return ok;
}

bool Stream::Write(const void* data, uint32_t count, uint32_t* countWritten) {
    if (countWritten) *countWritten = 0;
    if (!IsOpen() || !data) return false;
    uint32_t done = 0;
    const bool ok = m_source->Write(m_writePosition, data, count, &done);
    m_writePosition += done;
    if (countWritten) *countWritten = done;
    return ok;
}

bool Stream::CopyFrom(Stream& other) {
    if (!IsOpen() || !other.IsOpen()) return false;
    const std::vector<uint8_t> bytes = other.CopyRemaining();
    if (bytes.empty()) return false;
    uint32_t done = 0;
    const bool ok = Write(bytes.data(), uint32_t(bytes.size()), &done);
    // The bytes were copied out without moving the other stream, which now advances only by what
    // was stored here, so after a short write the rest can be copied again.
    other.m_readPosition += done;
    return ok;
}

uint32_t Stream::GetSize() const { return IsOpen() ? m_source->GetSize() : 0; }

uint32_t Stream::GetRemaining() const {
    const uint32_t size = GetSize();
    // A position set past the end gives 0 instead of wrapping: size 10 and position 12 leave
    // nothing.
    return m_readPosition >= size ? 0 : size - m_readPosition;
}

const uint8_t* Stream::GetDataAtReadPosition() const {
    if (!IsOpen()) return nullptr;
    const uint8_t* data = m_source->GetData();
    return data && m_readPosition <= m_source->GetSize() ? data + m_readPosition : nullptr;
}

std::vector<uint8_t> Stream::CopyRemaining() const {
    std::vector<uint8_t> out(GetRemaining());
    uint32_t got = 0;
    if (!out.empty() && !m_source->Read(m_readPosition, out.data(), uint32_t(out.size()), &got)) got = 0;
    out.resize(got);
    return out;
}

} // namespace TolvEngine

/*
 * Holds a stream's bytes in a growable vector and ciphers that vector in place. Stream reads and
 * writes reach it through one IBuffer, made in the constructor and handed to the stream as its
 * source. Encipher and Decipher first pad through the stream's own Write, then work on the vector
 * directly.
 */
#include "engine/core/files/ByteBuffer.h"

#include "engine/core/files/Xxtea.h"

#include <algorithm>
#include <cstring>

namespace TolvEngine {

bool ByteBuffer::IBuffer::Read(uint32_t position, void* buffer, uint32_t count, uint32_t* countRead) {
    if (countRead) *countRead = 0;
    if (!buffer || position > m_bytes.size()) return false;
    // A read across the end is cut short and still succeeds: 8 bytes asked at position 6 of 10
    // give 4.
    const uint32_t n = std::min<uint32_t>(count, uint32_t(m_bytes.size()) - position);
    if (n) std::memcpy(buffer, m_bytes.data() + position, n);
    if (countRead) *countRead = n;
    return true;
}

bool ByteBuffer::IBuffer::Write(uint32_t position, const void* data, uint32_t count, uint32_t* countWritten) {
    if (countWritten) *countWritten = 0;
    if (!data) return false;
    position = std::min<uint32_t>(position, uint32_t(m_bytes.size()));
    // Summed in 64 bits, so the 32-bit sums below cannot wrap.
    if (uint64_t(position) + count > UINT32_MAX) return false;
    if (position + count > m_bytes.size()) m_bytes.resize(position + count, 0);
    if (count) std::memcpy(m_bytes.data() + position, data, count);
    if (countWritten) *countWritten = count;
    return true;
}

ByteBuffer::ByteBuffer() : m_buffer(new IBuffer) { m_source.Assign(m_buffer); }

void ByteBuffer::PadToWords(ByteBuffer& buffer) {
    // The zeros must go to the end wherever the last write stopped. A size of 9 leaves a rest of 1
    // and gets three zeros.
    buffer.m_writePosition = buffer.m_buffer->GetSize();
    static const uint8_t kZeros[3] = {0, 0, 0};
    const uint32_t rest = buffer.m_writePosition % 4;
    if (rest) buffer.Write(kZeros, 4 - rest);
}

void ByteBuffer::Encipher(ByteBuffer& buffer, const uint8_t key[16]) {
    PadToWords(buffer);
    std::vector<uint8_t>& bytes = buffer.Bytes();
    XxteaEncipherBytes(bytes.data(), uint32_t(bytes.size() / 4), key);
}

void ByteBuffer::Decipher(ByteBuffer& buffer, const uint8_t key[16]) {
    PadToWords(buffer);
    std::vector<uint8_t>& bytes = buffer.Bytes();
    XxteaDecipherBytes(bytes.data(), uint32_t(bytes.size() / 4), key);
}

} // namespace TolvEngine

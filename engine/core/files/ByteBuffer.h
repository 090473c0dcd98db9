#pragma once
// A stream over its own growable memory, with whole-buffer XXTEA
// encipherment for the enciphered per-user files.
#include "engine/core/files/Stream.h"

#include <vector>

namespace TolvEngine {

class ByteBuffer : public Stream {
public:
    class IBuffer : public StreamSourceCounted {
    public:
        IBuffer() { m_bytes.reserve(kReservedBytes); }
        // Fails for a null buffer or a position beyond the size.
        bool Read(uint32_t position, void* buffer, uint32_t count, uint32_t* countRead = nullptr) override;
        // A position beyond the size moves to the size; the vector grows with zeros.
        bool Write(uint32_t position, const void* data, uint32_t count, uint32_t* countWritten = nullptr) override;
        const uint8_t* GetData() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
        uint32_t GetSize() override { return uint32_t(m_bytes.size()); }
        bool IsOpen() override { return true; }
        std::vector<uint8_t>& Bytes() { return m_bytes; }

    private:
        std::vector<uint8_t> m_bytes;
    };

    static constexpr uint32_t kReservedBytes = 4096;

    ByteBuffer();
    virtual ~ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Pads the buffer with zeros to whole words, then ciphers it in place.
    // The positions stay; the padding stays after deciphering.
    static void Encipher(ByteBuffer& buffer, const uint8_t key[16]);
    static void Decipher(ByteBuffer& buffer, const uint8_t key[16]);

    uint8_t* GetData() { return m_buffer->Bytes().empty() ? nullptr : m_buffer->Bytes().data(); }
    std::vector<uint8_t>& Bytes() { return m_buffer->Bytes(); }

private:
    static void PadToWords(ByteBuffer& buffer);

    IBuffer* m_buffer;
};

} // namespace TolvEngine

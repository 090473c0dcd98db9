#pragma once
// Corrected Block TEA (XXTEA) over 32-bit words, and zlib's CRC-32.
#include <cstddef>
#include <cstdint>

namespace TolvEngine {

// Fewer than two words are left as they are (the cipher needs two).
void XxteaEncipher(uint32_t wordCount, uint32_t* words, const uint32_t key[4]);
void XxteaDecipher(uint32_t wordCount, uint32_t* words, const uint32_t key[4]);
// The same over bytes taken as little-endian words, with a 16-byte key.
void XxteaEncipherBytes(uint8_t* bytes, uint32_t wordCount, const uint8_t key[16]);
void XxteaDecipherBytes(uint8_t* bytes, uint32_t wordCount, const uint8_t key[16]);

// The standard CRC-32 (ISO 3309), started from 0.
uint32_t Crc32(const void* data, size_t size);

inline uint32_t LoadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t LoadLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void StoreLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace TolvEngine

#pragma once
// Protected game files: the content padded to whole words and enciphered
// with XXTEA, then a 28-byte trailer of seven little-endian words: key
// material (4), plain length L, CRC-32 of the first L enciphered bytes,
// and L + CRC as a check.
#include <cstdint>
#include <vector>

namespace TolvEngine {

constexpr uint32_t kProtectedTrailerSize = 28;

// Deciphers the bytes in place when the trailer holds; the plain size is
// then returned, else the size unchanged (the bytes as read).
uint32_t DecodeProtectedFile(uint8_t* bytes, uint32_t size);
// The protected form of the content with the given key; empty for fewer than 5 bytes,
// which would not fill the two words the cipher needs.
std::vector<uint8_t> EncodeProtectedFile(const uint8_t* content, uint32_t size, const uint32_t key[4]);

} // namespace TolvEngine

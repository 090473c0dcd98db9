/*
 * Recognises, deciphers and builds protected files: enciphered content padded to whole words,
 * followed by a trailer of seven words. These are four masked key words, the content length, the
 * checksum and the sum of the last two. Decoding unmasks the key with the checksum and works in
 * place; whatever fails a check is left untouched and returned at full size as a plain file.
 */
#include "engine/core/files/ProtectedFile.h"

#include "engine/core/files/Xxtea.h"

#include <cstring>

namespace TolvEngine {

namespace {
// The key is never stored whole: each stored word is mixed with the checksum.
uint32_t KeyMask(uint32_t crc, uint32_t i) {
    const uint32_t x = crc ^ 0x5A17C3E1u;
    // Gives 3, 11, 19 and 27, so neither shift reaches 0 or 32 bits.
    const uint32_t r = 8 * i + 3;
    return ((x << r) | (x >> (32 - r))) + i * 0x9E3779B9u;
}
} // namespace

uint32_t DecodeProtectedFile(uint8_t* bytes, uint32_t size) {
    if (!bytes || size <= kProtectedTrailerSize) return size;
    const uint8_t* trailer = bytes + size - kProtectedTrailerSize;
    uint32_t w[7];
    for (int i = 0; i < 7; ++i) w[i] = LoadLE32(trailer + 4 * i);
    const uint32_t length = w[4];
    // Rounds up to whole words: a length of 5 occupies 8 bytes.
    const uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
    if (padded + kProtectedTrailerSize != size) return size;
    if (w[6] != w[4] + w[5]) return size;
    const uint32_t wordCount = (size - kProtectedTrailerSize) / 4;
    if (wordCount < 2) return size; // too short to have been enciphered
    // The checksum covers the enciphered bytes without the padding, so it must be tested before
    // deciphering changes them.
    if (Crc32(bytes, length) != w[5]) return size;
    uint32_t key[4];
    for (uint32_t i = 0; i < 4; ++i) key[i] = w[i] ^ KeyMask(w[5], i);
    uint8_t keyBytes[16];
    for (int i = 0; i < 4; ++i) StoreLE32(keyBytes + 4 * i, key[i]);
    XxteaDecipherBytes(bytes, wordCount, keyBytes);
    return length;
}

std::vector<uint8_t> EncodeProtectedFile(const uint8_t* content, uint32_t size, const uint32_t key[4]) {
    // Five bytes is the least that pads to the two words the decoder demands; the upper limit
    // keeps the padded size plus trailer within 32 bits.
    if (!content || size < 5 || size > UINT32_MAX - kProtectedTrailerSize - 3) return {};
    const uint32_t padded = (size + 3) & ~3u;
    std::vector<uint8_t> out(padded + kProtectedTrailerSize, 0);
    std::memcpy(out.data(), content, size);
    uint8_t keyBytes[16];
    for (int i = 0; i < 4; ++i) StoreLE32(keyBytes + 4 * i, key[i]);
    XxteaEncipherBytes(out.data(), padded / 4, keyBytes);
    const uint32_t crc = Crc32(out.data(), size);
    uint8_t* trailer = out.data() + padded;
    for (uint32_t i = 0; i < 4; ++i) StoreLE32(trailer + 4 * i, key[i] ^ KeyMask(crc, i));
    StoreLE32(trailer + 16, size);
    StoreLE32(trailer + 20, crc);
    // May wrap, which does no harm because the decoder adds in the same 32 bits.
    StoreLE32(trailer + 24, size + crc);
    return out;
}

} // namespace TolvEngine

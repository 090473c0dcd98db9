/*
 * Enciphers and deciphers blocks of words in place and computes checksums through zlib. Each word
 * is changed by its two neighbours in a ring, so a block must be deciphered whole, with the word
 * count and key it was enciphered with. The byte versions load the words, run the cipher on them
 * and store them back.
 */
#include "engine/core/files/Xxtea.h"

#include <vector>
#include <zlib.h>

namespace TolvEngine {

namespace {
constexpr uint32_t kDelta = 0x9E3779B9u;

inline uint32_t Mix(uint32_t y, uint32_t z, uint32_t sum, uint32_t p, uint32_t e, const uint32_t key[4]) {
    // Here y is the next word and z the previous one. Both p & 3 and e lie in 0 to 3, so their XOR
    // stays inside the key.
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

void KeyWords(const uint8_t key[16], uint32_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = LoadLE32(key + 4 * i);
}

// Words are ciphered in a copy so unaligned byte buffers are fine.
template <typename Cipher>
void OnBytes(uint8_t* bytes, uint32_t wordCount, const uint8_t key[16], Cipher cipher) {
    if (wordCount < 2) return;
    uint32_t k[4];
    KeyWords(key, k);
    std::vector<uint32_t> words(wordCount);
    for (uint32_t i = 0; i < wordCount; ++i) words[i] = LoadLE32(bytes + 4 * i);
    cipher(wordCount, words.data(), k);
    for (uint32_t i = 0; i < wordCount; ++i) StoreLE32(bytes + 4 * i, words[i]);
}
} // namespace

void XxteaEncipher(uint32_t n, uint32_t* v, const uint32_t key[4]) {
    if (n < 2) return;
    // Short blocks get more rounds: 2 words take 32, 52 take 7, and longer ones take 6.
    uint32_t rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    do {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p = 0;
        for (; p < n - 1; ++p) {
            const uint32_t y = v[p + 1];
            z = v[p] += Mix(y, z, sum, p, e, key);
        }
        // The last word's next neighbour is the first one, already changed in this round; p equals
        // n - 1 here.
        const uint32_t y = v[0];
        z = v[n - 1] += Mix(y, z, sum, p, e, key);
    } while (--rounds);
}

void XxteaDecipher(uint32_t n, uint32_t* v, const uint32_t key[4]) {
    if (n < 2) return;
    const uint32_t rounds = 6 + 52 / n;
    // Starts at the sum enciphering ended with, wrapped to 32 bits in the same way. Since kDelta
    // is odd, the sum returns to 0 only after all the rounds are undone.
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    do {
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p = n - 1;
        // Runs from the last word down, the reverse of enciphering, so each word is restored with
        // the neighbours it was mixed with.
        for (; p > 0; --p) {
            const uint32_t z = v[p - 1];
            y = v[p] -= Mix(y, z, sum, p, e, key);
        }
        const uint32_t z = v[n - 1];
        y = v[0] -= Mix(y, z, sum, p, e, key);
        sum -= kDelta;
    } while (sum != 0);
}

void XxteaEncipherBytes(uint8_t* bytes, uint32_t wordCount, const uint8_t key[16]) {
    OnBytes(bytes, wordCount, key, XxteaEncipher);
}

void XxteaDecipherBytes(uint8_t* bytes, uint32_t wordCount, const uint8_t key[16]) {
    OnBytes(bytes, wordCount, key, XxteaDecipher);
}

uint32_t Crc32(const void* data, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* p = static_cast<const Bytef*>(data);
    // zlib takes 32-bit lengths; feed large buffers in pieces.
    while (size > 0) {
        const uInt piece = size > 0x40000000u ? 0x40000000u : uInt(size);
        crc = crc32(crc, p, piece);
        p += piece;
        size -= piece;
    }
    return uint32_t(crc);
}

} // namespace TolvEngine

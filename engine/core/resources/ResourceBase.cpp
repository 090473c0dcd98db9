#include "engine/core/resources/ResourceBase.h"

#include <vector>

namespace TolvEngine {

namespace {

std::vector<char16_t>& Scratch() {
    static std::vector<char16_t> buffer;
    return buffer;
}

} // namespace

char16_t* ReserveScratchKey(size_t length) {
    std::vector<char16_t>& buffer = Scratch();
    if (buffer.size() < length + 1) {
        buffer.assign(length + 1, u'\0');
    }
    return buffer.data();
}

const char16_t* GetScratchKey() {
    std::vector<char16_t>& buffer = Scratch();
    return buffer.empty() ? u"" : buffer.data();
}

void FreeScratchKey() {
    std::vector<char16_t>().swap(Scratch());
}

void ResourceBase::SetKeyFromBuffer() {
    const std::vector<char16_t>& buffer = Scratch();
    // The text ends at the first zero or at the end of the buffer.
    size_t n = 0;
    while (n < buffer.size() && buffer[n] != u'\0') ++n;
    m_key.assign(buffer.data(), n);
}

} // namespace TolvEngine

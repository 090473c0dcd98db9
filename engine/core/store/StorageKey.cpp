#include "engine/core/store/StorageKey.h"

#include "engine/core/EngineManager.h"

#include <cstring>

namespace TolvEngine {

namespace {
// Where the walk over the name's bytes begins; changing it makes every stored file unreadable.
constexpr size_t kKeyStartByte = 5;

WString& KeyNameWithoutEngine() {
    static WString name;
    return name;
}
} // namespace

void BuildStorageKeyFrom(WStringView applicationName, uint8_t key[kStorageKeySize]) {
    std::u16string bytesSource(applicationName);
    const size_t byteCount = bytesSource.size() * 2;
    bool anyNonZero = false;
    for (char16_t c : bytesSource) anyNonZero = anyNonZero || c != 0;
    if (!anyNonZero) {
        // Nothing to walk: a fixed key, so that such a file is still read back.
        static const uint8_t kFallback[kStorageKeySize] = {'T', 'o', 'l', 'v', 'a', 'r', ' ', 'G',
                                                          'a', 'm', 'e', 's', ' ', 'k', 'e', 'y'};
        std::memcpy(key, kFallback, kStorageKeySize);
        return;
    }
    size_t kept = 0;
    for (size_t i = kKeyStartByte % byteCount; kept < kStorageKeySize; i = (i + 1) % byteCount) {
        const char16_t unit = bytesSource[i / 2];
        const uint8_t byte = (i % 2 == 0) ? uint8_t(unit & 0xFF) : uint8_t(unit >> 8);
        if (byte) key[kept++] = byte;
    }
}

void BuildStorageKey(uint8_t key[kStorageKeySize]) {
    const EngineManager* engine = EngineManager::GetInstance();
    if (engine && !engine->GetConfiguredApplicationName().empty()) {
        BuildStorageKeyFrom(engine->GetConfiguredApplicationName(), key);
        return;
    }
    BuildStorageKeyFrom(KeyNameWithoutEngine(), key);
}

void SetStorageKeyName(const WString& applicationName) { KeyNameWithoutEngine() = applicationName; }

} // namespace TolvEngine

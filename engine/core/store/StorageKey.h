#pragma once
// The 16-byte key of the enciphered per-user files, made from the application
// name. This hides the file format from casual editing; it is no protection:
// anyone with the program has the key.
#include "engine/core/WString.h"

#include <cstdint>

namespace TolvEngine {

constexpr size_t kStorageKeySize = 16;

// The engine's configured application name (before marker resolution); without
// a running engine, the name given to SetStorageKeyName.
void BuildStorageKey(uint8_t key[kStorageKeySize]);
// The key of one name: its UTF-16LE bytes walked cyclically from a fixed
// position, zero bytes skipped. A name without any non-zero byte gives a fixed key.
void BuildStorageKeyFrom(WStringView applicationName, uint8_t key[kStorageKeySize]);
// For programs that store files without an engine (tools, test drivers).
void SetStorageKeyName(const WString& applicationName);

} // namespace TolvEngine

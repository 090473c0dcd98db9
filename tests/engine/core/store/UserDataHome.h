/*
 * The order of the members matters: the temporary folder comes first, then the environment
 * variables that point to it, then the storage built on top, and destruction runs the other way.
 */
#pragma once
// Points the per-user folders at a temporary data home for one test, and
// names the key of the enciphered files.
#include "engine/core/WString.h"
#include "engine/core/files/StorageRoot.h"
#include "engine/core/store/StorageKey.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace storetest {

using tolvtest::ScopedEnv;

struct UserDataHome {
    explicit UserDataHome(const char16_t* applicationName) : name(applicationName), storage(applicationName) {
        // The key name is shared by the whole process, so two of these homes must not be alive at
        // once. The destructor clears it for the next test.
        TolvEngine::SetStorageKeyName(name);
    }
    ~UserDataHome() { TolvEngine::SetStorageKeyName({}); }

    std::filesystem::path SaveFolder() {
        storage.EnsureFolder(true);
        return TolvEngine::WideToUtf8(storage.GetFolder());
    }
    std::filesystem::path LocalDataFolder() {
        storage.EnsureLocalDataFolder(true);
        return TolvEngine::WideToUtf8(storage.GetLocalDataFolder());
    }

    tolvtest::TempDir home;
    ScopedEnv tolvHome{"TOLV_HOME", nullptr};
    ScopedEnv homeVar{"HOME", home.Path().c_str()};
    ScopedEnv xdg{"XDG_DATA_HOME", home.Path().c_str()};
    TolvEngine::WString name;
    TolvEngine::StorageRoot storage;
};

} // namespace storetest

/*
 * Finds optional shared objects by their Windows names and looks up symbols in them. LoadLibrary
 * turns the name into a file name, tries the library folder and then the system path; the handle
 * it returns goes to the symbol lookups, where an ordinal first becomes a name. The folder
 * override is the only changing state, and a mutex guards it.
 */
#include "platform/DynamicLibrary.h"

#include "platform/Process.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

// The Windows names the program asks for and the files that stand for them.
struct LibraryName {
    const char* windows;
    const char* sharedObject;
};
constexpr LibraryName kLibraryNames[] = {
    {"KespClientD.dll", "libKespClientD.so"},
    {"KespClient.dll", "libKespClient.so"},
};

std::mutex g_mutex;
std::string g_folder;

std::string LibraryFolder() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_folder.empty()) return g_folder;
    }
    const std::string program = GetModulePath();
    const auto slash = program.find_last_of('/');
    // A program path without a slash gives an empty folder, which makes LoadLibrary skip its first
    // attempt.
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

} // namespace

std::string SharedObjectName(const std::string& windowsName) {
    for (const LibraryName& name : kLibraryNames)
        if (windowsName == name.windows) return name.sharedObject;
    // Any other library by the usual rule: "Name.dll" -> "libName.so".
    std::string base = windowsName;
    // Only ".dll" and ".DLL" are cut: "Foo.Dll" becomes "libFoo.Dll.so".
    if (base.size() > 4 && (base.compare(base.size() - 4, 4, ".dll") == 0 || base.compare(base.size() - 4, 4, ".DLL") == 0))
        base.resize(base.size() - 4);
    return "lib" + base + ".so";
}

std::string OrdinalSymbolName(unsigned ordinal) { return "ordinal_" + std::to_string(ordinal); }

LibraryHandle LoadLibrary(const std::string& windowsName) {
    const std::string file = SharedObjectName(windowsName);
    const std::string folder = LibraryFolder();
    if (!folder.empty()) {
        // RTLD_NOW resolves the library's functions here, so one with a missing dependency fails
        // at load and not in a later call.
        if (void* library = dlopen((folder + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
    }
    // A bare name searches the system's library path.
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(LibraryHandle library, const std::string& symbol) {
    // dlsym may take a null handle as a search of the whole program, so null is answered here.
    return library ? dlsym(library, symbol.c_str()) : nullptr;
}

void* GetProcAddressByOrdinal(LibraryHandle library, unsigned ordinal) {
    return GetProcAddress(library, OrdinalSymbolName(ordinal));
}

void SetLibraryFolder(const std::string& folder) {
    std::lock_guard lock(g_mutex);
    g_folder = folder;
}

} // namespace platform

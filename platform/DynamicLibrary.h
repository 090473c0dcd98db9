#pragma once
// Optional libraries looked up at run time (LoadLibraryW / GetProcAddress).
// Callers name a library by its Windows file name; the table in the .cpp
// maps it to the shared object looked for here. Loaded libraries stay loaded
// for the life of the process.
#include <string>

namespace platform {

using LibraryHandle = void*;

// The shared-object file name for a Windows library name:
// "KespClient.dll" -> "libKespClient.so".
std::string SharedObjectName(const std::string& windowsName);

// The symbol that stands for an export by ordinal: ordinal 4 -> "ordinal_4".
// ELF has no ordinals, so a library exports each entry under that name.
std::string OrdinalSymbolName(unsigned ordinal);

// Loads the library from the library folder (the program's folder unless set),
// then from the system's library path. Null when it is found in neither.
LibraryHandle LoadLibrary(const std::string& windowsName);
void* GetProcAddress(LibraryHandle library, const std::string& symbol);
void* GetProcAddressByOrdinal(LibraryHandle library, unsigned ordinal);

// The folder looked in first; empty goes back to the program's folder (tests).
void SetLibraryFolder(const std::string& folder);

} // namespace platform

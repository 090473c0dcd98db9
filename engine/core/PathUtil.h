#pragma once
// Path helpers of the file layer. Data names use '\' as Windows does; the
// system sees '/' with ".." resolved lexically (ToSystemPath).
#include "engine/core/WString.h"

#include <optional>

namespace TolvEngine {

// Where the last component begins, or none for an empty last component, "." or "..".
std::optional<size_t> GetFileNamePart(WStringView path);
// The path up to its last component, separator included (the whole path when there is none).
WString GetFolderPart(WStringView path);
bool PathHasColon(WStringView path);
// A name that stays inside the folder it is joined to: no ':', no leading
// '.', '/' or '\', and no ".." component.
bool IsPlainRelativePath(WStringView path);
WString AppendBackslash(WStringView path);
// '*' any run, '?' one character; case folded unless exactCase.
bool WildcardMatch(WStringView name, WStringView pattern, bool exactCase);

// A data or Windows-style path as the system takes it: '\' becomes '/',
// "." and ".." components are resolved lexically; a leading '/' stays.
std::string ToSystemPath(WStringView path);
// The system path as the engine writes paths (with '\').
WString FromSystemPath(std::string_view path);
// An absolute path: a POSIX root or, as Windows has it, anything with ':'.
bool IsAbsolutePath(WStringView path);

} // namespace TolvEngine

/*
 * Works on paths purely as text, without asking the file system whether anything exists.
 * GetFolderPart cuts where GetFileNamePart finds the last component, and WildcardMatch leaves its
 * work to the recursive MatchFrom. ToSystemPath and FromSystemPath are not exact inverses, because
 * the first also drops "." and resolves "..".
 */
#include "engine/core/PathUtil.h"

#include <vector>

namespace TolvEngine {

namespace {
constexpr bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
} // namespace

std::optional<size_t> GetFileNamePart(WStringView path) {
    size_t start = 0;
    // A network path: two backslashes, server, separator, share, separators.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // Server and share are skipped so that neither passes for a file name: "\\srv\share\a.txt"
        // gives 12, while "\\srv\share" gives none.
        size_t i = 2;
        while (i < path.size() && !IsSeparator(path[i])) ++i;
        if (i < path.size()) ++i;
        while (i < path.size() && !IsSeparator(path[i])) ++i;
        while (i < path.size() && IsSeparator(path[i])) ++i;
        start = i;
    }
    size_t begin = start;
    // A colon ends a component too, so "C:a.txt" gives 2.
    for (size_t i = start; i < path.size(); ++i)
        if (IsSeparator(path[i]) || path[i] == u':') begin = i + 1;
    const WStringView last = path.substr(begin);
    if (last.empty() || last == u"." || last == u"..") return std::nullopt;
    return begin;
}

WString GetFolderPart(WStringView path) {
    const auto part = GetFileNamePart(path);
    return WString(part ? path.substr(0, *part) : path);
}

bool PathHasColon(WStringView path) { return path.find(u':') != WStringView::npos; }

// An empty path passes. Only a whole ".." component is refused, so "a..b" passes but "a\..\b" does
// not, even though it would resolve inside the folder.
bool IsPlainRelativePath(WStringView path) {
    if (PathHasColon(path)) return false;
    if (!path.empty() && (path[0] == u'.' || IsSeparator(path[0]))) return false;
    size_t start = 0;
    // Runs one step past the end so that the last component is tested without needing a separator
    // after it.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            if (path.substr(start, i - start) == u"..") return false;
            start = i + 1;
        }
    }
    return true;
}

WString AppendBackslash(WStringView path) { return WString(path) + u'\\'; }

namespace {
bool MatchFrom(WStringView name, size_t n, WStringView pattern, size_t p, bool exact) {
    auto same = [exact](char16_t a, char16_t b) {
        return exact ? a == b : ToLowerAscii(a) == ToLowerAscii(b);
    };
    while (p < pattern.size()) {
        const char16_t pc = pattern[p];
        if (pc == u'*') {
            while (p < pattern.size() && pattern[p] == u'*') ++p; // runs of '*' are one
            if (p == pattern.size()) return true;
            // Tries each place where the rest of the pattern could begin. For "a.b.c" and "*.c"
            // the dot at 1 fails on 'b', then the dot at 3 matches to the end.
            for (size_t k = n; k < name.size(); ++k)
                if ((pattern[p] == u'?' || same(name[k], pattern[p])) && MatchFrom(name, k, pattern, p, exact))
                    return true;
            return false;
        }
        if (n >= name.size()) return false;
        if (pc != u'?' && !same(name[n], pc)) return false;
        ++n;
        ++p;
    }
    // The pattern must use up the whole name: "a" does not match "a.txt".
    return n == name.size();
}
} // namespace

bool WildcardMatch(WStringView name, WStringView pattern, bool exactCase) {
    // An empty pattern accepts every name, whereas MatchFrom would accept only an empty one.
    if (pattern.empty()) return true;
    return MatchFrom(name, 0, pattern, 0, exactCase);
}

std::string ToSystemPath(WStringView path) {
    const bool rooted = !path.empty() && IsSeparator(path[0]);
    std::vector<WStringView> parts;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            const WStringView part = path.substr(start, i - start);
            start = i + 1;
            if (part.empty() || part == u".") continue;
            if (part == u"..") {
                // A ".." removes the component before it, but never an earlier "..": "a\..\..\b"
                // becomes "../b". In a rooted path the surplus is dropped, so "\..\b" becomes
                // "/b".
                if (!parts.empty() && parts.back() != u"..")
                    parts.pop_back();
                else if (!rooted)
                    parts.push_back(part); // stays above the start folder
                continue;
            }
            parts.push_back(part);
        }
    }
    WString out = rooted ? WString(u"/") : WString();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.push_back(u'/');
        out += parts[i];
    }
    // When everything cancels out, as in "a\..", the result is "." and not an empty path.
    if (out.empty()) out.assign(1, u'.');
    // A folder path keeps its trailing separator.
    if (!path.empty() && IsSeparator(path.back()) && out.back() != u'/') out.push_back(u'/');
    return WideToUtf8(out);
}

WString FromSystemPath(std::string_view path) {
    WString out = Utf8ToWide(path);
    for (auto& c : out)
        if (c == u'/') c = u'\\';
    return out;
}

bool IsAbsolutePath(WStringView path) {
    return PathHasColon(path) || (!path.empty() && IsSeparator(path[0]));
}

} // namespace TolvEngine

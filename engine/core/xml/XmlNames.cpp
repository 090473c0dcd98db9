/*
 * Keeps one copy of each distinct name in a mutex-guarded set, so equal names share an address.
 * InternXmlName finds or adds a name under the lock. InternXmlNameUtf8 puts a per-thread map keyed
 * by raw bytes in front of it, which needs no lock; only a miss there widens the text and goes to
 * the shared set.
 */
#include "engine/core/xml/XmlNames.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace TolvEngine {

namespace {

// With is_transparent here and in ViewEqual, find takes a view directly and a hit builds no
// temporary string.
template <class View>
struct ViewHash {
    using is_transparent = void;
    size_t operator()(View text) const { return std::hash<View>{}(text); }
};
template <class View>
struct ViewEqual {
    using is_transparent = void;
    bool operator()(View a, View b) const { return a == b; }
};

struct NameTable {
    std::mutex mutex;
    // Node-based: an element's address never changes.
    std::unordered_set<WString, ViewHash<WStringView>, ViewEqual<WStringView>> names;
};

// Never destroyed: trees released by static destructors may still point at names.
NameTable& Table() {
    static NameTable* table = new NameTable();
    return *table;
}

} // namespace

const WString& InternXmlName(WStringView name) {
    NameTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.names.find(name);
    if (it == table.names.end()) it = table.names.emplace(name).first;
    return *it;
}

const WString& EmptyXmlName() {
    static const WString& empty = InternXmlName(WStringView());
    return empty;
}

const WString& InternXmlNameUtf8(std::string_view utf8, void (*widen)(WString& out, std::string_view utf8)) {
    thread_local std::unordered_map<std::string, const WString*, ViewHash<std::string_view>, ViewEqual<std::string_view>>
        known;
    // The key is the bytes alone, so the first widen used for a name settles its result on this
    // thread.
    if (const auto it = known.find(utf8); it != known.end()) return *it->second;
    WString wide;
    widen(wide, utf8);
    const WString& name = InternXmlName(wide);
    known.emplace(std::string(utf8), &name);
    return name;
}

} // namespace TolvEngine

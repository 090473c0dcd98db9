#pragma once
// Display texts: the numbered string table ("StringTable.xml", read at
// start-up) and the translation tables keyed by text keys
// ("translator_" + language + ".xml", read when the game starts).
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"

#include <cstdint>
#include <map>
#include <utility>

namespace TolvEngine {

using StringMap = std::map<uint32_t, WString>;
// Keys are lower-cased.
using TranslationMap = std::map<WString, WString>;
// Key to (value, source).
using TranslationSourceMap = std::map<WString, std::pair<WString, WString>>;

// The engine's text service; it holds the three tables, which the lookups
// below reach through its global pointer.
class StringTable : public Singleton<StringTable> {
public:
    StringTable() = default;

    // A missing or unreadable file is no error (true, nothing added). A
    // malformed entry (no "id", empty "Text") stops the loading with false.
    static bool Load(StringMap& table);
    // A missing file leaves the table as it is; the first spelling of a key wins.
    static bool LoadTranslator(const WString& language, TranslationMap& table);
    static bool LoadTranslatorWithSource(const WString& language, TranslationSourceMap& table);

    // The translation of the key, or the key itself (unchanged).
    static WString GetString(const WString& key);
    // Whether the translation table holds the key, under the same case rule as GetString.
    static bool HasKey(const WString& key);
    // As GetString from the table with sources; source is set only when found.
    static WString Translate(const WString& key, WString& source);

    StringMap& Strings() { return m_strings; }
    TranslationMap& Translations() { return m_translations; }
    TranslationSourceMap& TranslationsWithSource() { return m_translationsWithSource; }

private:
    StringMap m_strings;
    TranslationMap m_translations;
    TranslationSourceMap m_translationsWithSource;
};

// The string-table text of id, or an empty text.
WString LookupStringMap(uint32_t id);

// The numbered markers: "|String|note|text|" and "|S|note|text|" give text,
// "|" + number the string-table entry; anything else stays as it is.
WString ResolveTextEx(const WString& text);
WString ResolveText(const WString& text);
// "|T|" + key: the translation of key; anything else stays as it is.
WString ResolveTextReference(const WString& text);

} // namespace TolvEngine

/*
 * Fills the string tables from cached XML documents and turns references inside texts into the
 * texts they stand for. Numbered strings are read from one table file and found by id;
 * translations are read from a file per language and found by lower-cased key. ResolveTextEx
 * handles references with a number or with the text inline, while ResolveTextReference handles
 * translation keys. The lookups use the current StringTable instance; without one, keys and
 * numeric references come back as they were given.
 */
#include "engine/core/strings/StringTable.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlDocumentCache.h"

#include <algorithm>
#include <vector>

namespace TolvEngine {

namespace {

const WString kStringTableFile = u"StringTable.xml";

XmlNode* GetDocument(const WString& fileName) {
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    if (!cache) return nullptr;
    return cache->Get(fileName, true);
}

// Trimmed as a whole and line by line; lines joined with LF (empty inner lines stay).
WString NormaliseLines(const WString& text) {
    // For example, "  a \n\n b " becomes "a\n\nb".
    const WString whole = Trim(text);
    WString out;
    size_t start = 0;
    for (;;) {
        const size_t end = whole.find(u'\n', start);
        out += Trim(WStringView(whole).substr(start, end == WString::npos ? WString::npos : end - start));
        // The test comes after the piece is added, so the last line, or a text without any LF, is
        // not lost.
        if (end == WString::npos) break;
        out.push_back(u'\n');
        start = end + 1;
    }
    return out;
}

// Calls visit(key, value, source) for each child of the translator file with KEY and VALUE.
template <class Visit>
void ReadTranslator(const WString& language, Visit visit) {
    const XmlNode* root = GetDocument(u"translator_" + language + u".xml");
    if (!root) return;
    for (const XmlNode* child : root->GetChildren()) {
        const WString* key = child->FindAttribute(u"KEY");
        const WString* value = child->FindAttribute(u"VALUE");
        // An incomplete child is skipped and reading goes on, whereas Load stops at an incomplete
        // entry.
        if (!key || !value) continue;
        const WString* source = child->FindAttribute(u"SOURCE");
        // Keys are stored in lower case because each lookup lowers its key as well; the two must
        // stay in step. A missing SOURCE arrives as an empty string.
        visit(ToLowerCopy(*key), *value, source ? *source : WString());
    }
}

} // namespace

bool StringTable::Load(StringMap& table) {
    const XmlNode* root = GetDocument(kStringTableFile);
    // A missing table file is no error: the table just stays as it was.
    if (!root) return true;
    std::vector<XmlNode*> entries;
    root->FindChildren(u"/Entry", entries);
    for (const XmlNode* entry : entries) {
        const WString* id = entry->FindAttribute(u"id");
        if (!id) {
            Log(kLogXml, "%ls: an Entry without \"id\" ends the table", kStringTableFile.c_str());
            // Entries read before this one stay in the table, so false means a partial load, not
            // an empty one.
            return false;
        }
        const WString text = entry->GetChildText(u"Text");
        if (text.empty()) {
            Log(kLogXml, "%ls: entry %ls has no text; the table ends there", kStringTableFile.c_str(), id->c_str());
            return false;
        }
        // An id that occurs twice keeps its last text.
        table[ParseUInt(*id, 0)] = NormaliseLines(text);
    }
    return true;
}

bool StringTable::LoadTranslator(const WString& language, TranslationMap& table) {
    ReadTranslator(language, [&](const WString& key, const WString& value, const WString&) {
        // Unlike the assignment in Load, emplace keeps the first value when a key occurs twice or
        // is already in the table.
        table.emplace(key, value);
    });
    return true;
}

bool StringTable::LoadTranslatorWithSource(const WString& language, TranslationSourceMap& table) {
    ReadTranslator(language, [&](const WString& key, const WString& value, const WString& source) {
        table.emplace(key, std::make_pair(value, source));
    });
    return true;
}

WString StringTable::GetString(const WString& key) {
    if (StringTable* self = GetInstance()) {
        const auto found = self->m_translations.find(ToLowerCopy(key));
        if (found != self->m_translations.end()) return found->second;
    }
    // An unknown key is its own result, so a missing translation shows up as the key.
    return key;
}

bool StringTable::HasKey(const WString& key) {
    StringTable* self = GetInstance();
    return self && self->m_translations.count(ToLowerCopy(key)) != 0;
}

WString StringTable::Translate(const WString& key, WString& source) {
    if (StringTable* self = GetInstance()) {
        const auto found = self->m_translationsWithSource.find(ToLowerCopy(key));
        if (found != self->m_translationsWithSource.end()) {
            // Written only on a hit; for an unknown key the caller's source keeps its old value.
            source = found->second.second;
            return found->second.first;
        }
    }
    return key;
}

WString LookupStringMap(uint32_t id) {
    if (StringTable* table = StringTable::GetInstance()) {
        const auto found = table->Strings().find(id);
        if (found != table->Strings().end()) return found->second;
    }
    // Empty stands for an unknown id and for a missing table alike, and cannot be told from a
    // stored empty text.
    return {};
}

WString ResolveTextEx(const WString& text) {
    if (text.empty()) return text;
    size_t restStart = 0;
    while (restStart < text.size()) {
        const char16_t c = text[restStart];
        if (c != u'\n' && c != u'\r' && c != u'\t' && c != u'\v' && c != u' ') break;
        ++restStart;
    }
    // The leading white space is set aside, so that a reference is recognised behind it and the
    // space can be put back before the result.
    const WStringView prefix = WStringView(text).substr(0, restStart);
    const WStringView rest = WStringView(text).substr(restStart);
    if (rest.empty() || rest[0] != u'|') return text;

    // Doubles as a flag and as the offset just behind the marker; 0 means that the reference is
    // not an inline one.
    size_t scan = 0;
    if (StartsWith(rest, u"|String|"))
        scan = 8;
    else if (StartsWith(rest, u"|S|"))
        scan = 3;
    if (scan) {
        // In "|S|note|Hello|" the search starts at 3 and finds the bar at 7, so the text runs from
        // 8 up to 13 and gives "Hello". The part between the marker and that bar is not used.
        const size_t bar = rest.find(u'|', scan);
        if (bar == WStringView::npos) return WString(rest);
        // From after that bar up to the last character (the closing bar), which is dropped.
        const size_t from = bar + 1;
        const size_t to = rest.size() - 1;
        // In "|S|note|" the bar found is also the last character, so from is 8 and to is 7; the
        // comparison avoids a length below zero and gives an empty text.
        return WString(prefix) + WString(from < to ? rest.substr(from, to - from) : WStringView());
    }

    // Digits are read from behind the bar up to the first other character, and the rest is
    // ignored: "|12|" and "|12 x" both mean id 12.
    uint64_t number = 0;
    // Saturates instead of wrapping: no id is that large.
    for (size_t i = 1; i < rest.size() && rest[i] >= u'0' && rest[i] <= u'9'; ++i)
        number = std::min<uint64_t>(number * 10 + uint64_t(rest[i] - u'0'), UINT32_MAX);
    // 0 means that no digits followed the bar, so string 0 cannot be reached by a reference.
    if (number == 0) return text;
    const WString found = LookupStringMap(uint32_t(number));
    // A reference that finds no text stays visible as written.
    return found.empty() ? text : WString(prefix) + found;
}

WString ResolveText(const WString& text) { return ResolveTextEx(text); }

WString ResolveTextReference(const WString& text) {
    // The marker must be at the very start, as no white space is skipped here. An unknown key
    // comes back without its marker.
    if (StartsWith(text, u"|T|")) return StringTable::GetString(text.substr(3));
    return text;
}

} // namespace TolvEngine

// libFuzzer target: the string table and the translation table over any
// document bytes, read through the document cache as at start-up, then the
// text markers resolved against what was read.
#include "engine/core/Log.h"
#include "engine/core/strings/StringTable.h"
#include "engine/core/xml/XmlDocumentCache.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace TolvEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> content;
    static XmlDocumentCache* cache = [] {
        SetLogWriter([](uint32_t, const std::string&) {});
        return new XmlDocumentCache([](const WString&, std::vector<uint8_t>& out) {
            out = content;
            return true;
        });
    }();
    static StringTable* table = new StringTable;
    content.assign(data, data + size);
    cache->Remove(u"StringTable.xml");
    cache->Remove(u"translator_en.xml");
    table->Strings().clear();
    table->Translations().clear();
    table->TranslationsWithSource().clear();
    StringTable::Load(table->Strings());
    StringTable::LoadTranslator(u"en", table->Translations());
    StringTable::LoadTranslatorWithSource(u"en", table->TranslationsWithSource());
    for (const auto& [id, text] : table->Strings()) {
        ResolveTextEx(u"|" + FormatW(u"%u", id));
        ResolveText(text);
    }
    for (const auto& [key, text] : table->Translations()) ResolveTextReference(u"|T|" + key + text);
    return 0;
}

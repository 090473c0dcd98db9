/*
 * Reads game files line by line into one growing list of sections and answers lookups from it.
 * Parse splits the text and ParseLine sorts each line into an include, a section header or a pair;
 * an include runs Parse again, so its lines join the same list at that point. Lookups go by
 * section name or through a cursor, which counts as at the end until SetCursorToFirst is called.
 */
#include "game/shell/records/aOptionsFile.h"

#include "engine/core/Log.h"
#include "engine/core/WString.h"
#include "engine/core/files/FileManager.h"

#include <algorithm>

using namespace TolvEngine;

namespace {

constexpr std::string_view kInclude = "#include";

// The whole content of a game file; false when it cannot be opened or read.
bool ReadGameFile(const std::string& fileName, std::string& content) {
    FileManager* files = FileManager::GetInstance();
    if (!files) return false;
    StreamRef source = files->OpenSource(Utf8ToWide(fileName), 0);
    if (!source || !source->IsOpen()) return false;
    const uint32_t size = source->GetSize();
    // Data already in memory is copied at once; otherwise a read that returns fewer bytes than the
    // size counts as a failure.
    if (const uint8_t* data = source->GetData()) {
        content.assign(reinterpret_cast<const char*>(data), size);
        return true;
    }
    content.resize(size);
    uint32_t read = 0;
    return source->Read(0, content.data(), size, &read) && read == size;
}

// With duplicate keys the first pair wins. The pointer leads into the section's vector, so it must
// not be kept across another Parse.
const aOptionsFile::KeyValue* FindPair(const aOptionsFile::Section& section, const std::string& key) {
    for (const auto& pair : section.pairs)
        if (pair.key == key) return &pair;
    return nullptr;
}

} // namespace

void aOptionsFile::Parse(const std::string& fileName, bool reset) {
    // An include keeps the flag: pairs before its first header go to the section open in the
    // including file, and a section it opens stays open when that file resumes.
    if (reset) m_sectionOpen = false;
    std::string content;
    if (!ReadGameFile(fileName, content)) return;

    // Every run of CR and LF bytes ends a line, so empty lines vanish.
    bool cutLong = false;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find_first_of("\r\n", start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (line.size() > kMaxLineLength) {
            line.resize(kMaxLineLength);
            cutLong = true;
        }
        if (!line.empty()) ParseLine(line);
        // In "a=1\r\n\r\nb=2" the first line ends at 3 and the next starts at 7. Finding nothing
        // means only line ends were left.
        start = content.find_first_not_of("\r\n", end);
        if (start == std::string::npos) break;
    }
    if (cutLong)
        Log(kLogGame, "%s: lines longer than %u bytes are cut", fileName.c_str(), unsigned(kMaxLineLength));
}

void aOptionsFile::ParseLine(const std::string& line) {
    size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line[at] == ';') return;
    const std::string_view rest = std::string_view(line).substr(at);

    if (rest.substr(0, kInclude.size()) == kInclude) {
        // The name lies between the first two double quotes after the word; a
        // quote right after the word gives no name.
        const std::string_view tail = rest.substr(kInclude.size());
        if (tail.empty() || tail.front() == '"') return;
        const size_t open = tail.find('"');
        if (open == std::string_view::npos) return;
        const size_t close = tail.find('"', open + 1);
        // Without a closing quote the name runs to the end of the line.
        const std::string_view name =
            tail.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
        if (!name.empty()) Include(std::string(name));
        return;
    }

    if (rest.front() == '[') {
        const size_t close = rest.find(']', 1);
        // A header without "]" takes the rest of the line as its name. A repeated name adds a
        // second section instead of merging with the first.
        m_sections.push_back(Section{std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                                             : close - 1)),
                                     {}});
        m_sectionOpen = true;
        return;
    }

    // Pairs ahead of the first header have no section to go to and are dropped.
    if (!m_sectionOpen || m_sections.empty()) return;
    // For "volume = 80 ; loud" the key ends at 6, the value starts at 9 and stops at 12, giving
    // "volume" and "80 " with its trailing space. A lone key such as "mute" puts all three at the
    // line's end, which gives an empty value.
    const size_t keyEnd = std::min(rest.find_first_of(" ="), rest.size());
    const size_t valueStart = std::min(rest.find_first_not_of(" =", keyEnd), rest.size());
    const size_t valueEnd = std::min(rest.find(';', valueStart), rest.size());
    m_sections.back().pairs.push_back(
        KeyValue{std::string(rest.substr(0, keyEnd)), std::string(rest.substr(valueStart, valueEnd - valueStart))});
}

void aOptionsFile::Include(const std::string& fileName) {
    // The top-level file runs at depth 0, so eight nested levels are read and the ninth is
    // refused. The count must drop again after each Parse, or includes that merely follow one
    // another would use up the limit.
    if (m_includeDepth >= kMaxIncludeDepth) {
        Log(kLogGame, "%s: included more than %d files deep; not read", fileName.c_str(), kMaxIncludeDepth);
        return;
    }
    ++m_includeDepth;
    Parse(fileName, false);
    --m_includeDepth;
}

std::string aOptionsFile::GetValue(const std::string& sectionName, const std::string& key) const {
    for (const Section& section : m_sections) {
        if (section.name != sectionName) continue;
        if (const KeyValue* pair = FindPair(section, key)) return pair->value;
        // Only the first section of a name is searched.
        Log(kLogGame, "aOptionsFile. Cannot find key: [%s].%s", sectionName.c_str(), key.c_str());
        return std::string();
    }
    // An unknown section gives the same empty result as a missing key, but without a log line.
    return std::string();
}

void aOptionsFile::GetValueList(const std::string& sectionName, const std::string& key,
                                std::vector<std::string>& list) const {
    std::string value = GetValue(sectionName, key);
    if (value.size() > kMaxLineLength) value.resize(kMaxLineLength);
    size_t start = value.find_first_not_of(", ");
    // Runs of separators are skipped whole, so "a, b,,c" gives a, b and c with no empty tokens. An
    // empty value appends nothing, and what the list already held stays.
    while (start != std::string::npos) {
        const size_t end = value.find_first_of(", ", start);
        list.push_back(value.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : value.find_first_not_of(", ", end);
    }
}

bool aOptionsFile::HasKey(const std::string& key) const {
    // The end test must come first, since the cursor may lie outside the vector.
    return !IsCursorAtEnd() && FindPair(m_sections[m_cursor], key) != nullptr;
}

std::string aOptionsFile::GetCurrentValue(const std::string& key) const {
    if (IsCursorAtEnd()) return std::string();
    const KeyValue* pair = FindPair(m_sections[m_cursor], key);
    return pair ? pair->value : std::string();
}

std::string aOptionsFile::GetCurrentSectionName() const {
    return IsCursorAtEnd() ? std::string() : m_sections[m_cursor].name;
}

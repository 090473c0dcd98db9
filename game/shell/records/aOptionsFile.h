#pragma once
// Reader of the game's small ini-style files (the ambient-sound
// descriptions): named sections of key/value pairs, ";" comments and
// "#include" lines, all kept in file order. Texts are bytes as in the file;
// names and keys compare byte for byte.
#include <cstddef>
#include <string>
#include <vector>

class aOptionsFile {
public:
    struct KeyValue {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<KeyValue> pairs;
    };

    // Longest line taken; the rest of a longer line is dropped.
    static constexpr size_t kMaxLineLength = 1023;
    // Deepest nesting of included files (a cycle stops here).
    static constexpr int kMaxIncludeDepth = 8;

    // Appends what the game file holds. reset starts a top-level parse (no
    // section open); false continues the current one, as includes do. A file
    // that cannot be opened adds nothing.
    void Parse(const std::string& fileName, bool reset);

    // The first pair with the key in the first section of that name; empty
    // when there is none.
    std::string GetValue(const std::string& sectionName, const std::string& key) const;
    // Appends the value's tokens (runs of characters other than comma and space).
    void GetValueList(const std::string& sectionName, const std::string& key, std::vector<std::string>& list) const;

    // The cursor walks the sections in file order, duplicates included.
    void SetCursorToFirst() { m_cursor = 0; }
    void MoveCursorNext() {
        if (m_cursor < m_sections.size()) ++m_cursor;
    }
    bool IsCursorAtEnd() const { return m_cursor >= m_sections.size(); }
    // On the section under the cursor; false or empty at the end.
    bool HasKey(const std::string& key) const;
    std::string GetCurrentValue(const std::string& key) const;
    std::string GetCurrentSectionName() const;

    const std::vector<Section>& GetSections() const { return m_sections; }

private:
    void ParseLine(const std::string& line);
    void Include(const std::string& fileName);

    std::vector<Section> m_sections;
    size_t m_cursor = static_cast<size_t>(-1);
    bool m_sectionOpen = false;
    int m_includeDepth = 0;
};

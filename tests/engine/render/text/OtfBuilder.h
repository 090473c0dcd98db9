/*
 * Each builder returns finished bytes that the next one embeds: PairPos1 and PairPos2 make
 * subtables, Lookup carries them, Gpos ties lookups to features and scripts, and Font puts an sfnt
 * header in front. Numbers are big-endian. An offset counts from the start of the table that holds
 * it, so a finished subtable can be appended anywhere unchanged. Offsets not known yet are written
 * as zero and patched with Set16 once the target's position is known. Input is not validated, so
 * tests can pass indices that lead nowhere.
 */
#pragma once
// Builds small OpenType files around a 'GPOS' table, byte by byte, for the
// kerning tests and the fuzz seeds: only the tables the reader looks at.
#include <cstdint>
#include <vector>

namespace otftest {

using Bytes = std::vector<uint8_t>;

// High byte first. Bits above the low 16 are dropped, so a count of 65537 would be stored as 1.
inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}
// Overwrites two bytes that must already exist; it neither grows the vector nor checks the
// position.
inline void Set16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// The array type admits exactly four characters and the terminator, so a tag of another length
// does not compile. Tag("kern") is 0x6B65726E.
constexpr uint32_t Tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint8_t(t[3]);
}

struct Value {
    int16_t xPlacement = 0, yPlacement = 0, xAdvance = 0, yAdvance = 0;
};
// Writes the fields the format names (device offsets as 0).
inline void PutValue(Bytes& b, uint16_t format, const Value& v) {
    // The cast keeps the two's complement bits: -80 is written as FF B0.
    if (format & 0x1) Put16(b, uint16_t(v.xPlacement));
    if (format & 0x2) Put16(b, uint16_t(v.yPlacement));
    if (format & 0x4) Put16(b, uint16_t(v.xAdvance));
    if (format & 0x8) Put16(b, uint16_t(v.yAdvance));
    // Each of these four bits adds one zero word, so format 0x14 takes four bytes: the x advance
    // and one device offset.
    for (uint16_t bit = 0x10; bit <= 0x80; bit <<= 1) {
        if (format & bit) Put16(b, 0);
    }
}

// A glyph's position in this list is its coverage index. The given order is kept, and the format
// wants ascending glyph ids.
inline Bytes Coverage1(const std::vector<uint16_t>& glyphs) {
    Bytes b;
    Put16(b, 1);
    Put16(b, uint32_t(glyphs.size()));
    for (uint16_t g : glyphs) Put16(b, g);
    return b;
}

// Both ends are inclusive: {10, 10, 1} puts just glyph 10 in class 1.
struct ClassRange {
    uint16_t start, end, value;
};
inline Bytes ClassDef2(const std::vector<ClassRange>& ranges) {
    Bytes b;
    Put16(b, 2);
    Put16(b, uint32_t(ranges.size()));
    for (const ClassRange& r : ranges) {
        Put16(b, r.start);
        Put16(b, r.end);
        Put16(b, r.value);
    }
    return b;
}

// secondValue is written with the second format; with format 0 it takes no bytes.
struct PairRecord {
    uint16_t second;
    Value first;
    Value secondValue;
};
struct PairSet {
    uint16_t first;
    std::vector<PairRecord> records;
};

// One set of two x-advance records gives a 10-byte header, one offset word, the set at 12 (2 + 2 *
// 4 bytes) and the coverage at 22.
inline Bytes PairPos1(uint16_t vf1, uint16_t vf2, const std::vector<PairSet>& sets) {
    Bytes b;
    Put16(b, 1);
    const size_t coverageAt = b.size();
    Put16(b, 0);
    Put16(b, vf1);
    Put16(b, vf2);
    Put16(b, uint32_t(sets.size()));
    const size_t offsetsAt = b.size();
    for (size_t i = 0; i < sets.size(); ++i) Put16(b, 0);
    for (size_t i = 0; i < sets.size(); ++i) {
        Set16(b, offsetsAt + 2 * i, uint32_t(b.size()));
        Put16(b, uint32_t(sets[i].records.size()));
        for (const PairRecord& r : sets[i].records) {
            Put16(b, r.second);
            PutValue(b, vf1, r.first);
            PutValue(b, vf2, r.secondValue);
        }
    }
    Set16(b, coverageAt, uint32_t(b.size()));
    // Coverage is built in the order of the sets, because coverage index i selects pair set i.
    std::vector<uint16_t> firsts;
    for (const PairSet& s : sets) firsts.push_back(s.first);
    Append(b, Coverage1(firsts));
    return b;
}

// grid[class1][class2] holds the first value record (the second is format 0).
inline Bytes PairPos2(uint16_t vf1, const std::vector<uint16_t>& covered, const std::vector<ClassRange>& classes1,
                      const std::vector<ClassRange>& classes2, const std::vector<std::vector<Value>>& grid) {
    Bytes b;
    Put16(b, 2);
    Put16(b, 0); // coverage offset, set below
    Put16(b, vf1);
    Put16(b, 0);
    Put16(b, 0); // class def 1
    Put16(b, 0); // class def 2
    Put16(b, uint32_t(grid.size()));
    // The column count comes from the first row, so the rows must have equal lengths or later
    // cells shift.
    Put16(b, uint32_t(grid.empty() ? 0 : grid[0].size()));
    for (const auto& row : grid) {
        for (const Value& v : row) PutValue(b, vf1, v);
    }
    // The header is eight words, 16 bytes; the offsets patched here and below sit at 2, 8 and 10.
    Set16(b, 2, uint32_t(b.size()));
    Append(b, Coverage1(covered));
    Set16(b, 8, uint32_t(b.size()));
    Append(b, ClassDef2(classes1));
    Set16(b, 10, uint32_t(b.size()));
    Append(b, ClassDef2(classes2));
    return b;
}

// The features are indices into the feature list. Without a default language system they are not
// written at all.
struct Script {
    uint32_t tag;
    bool hasDefault = true;
    std::vector<uint16_t> features;
};
struct Feature {
    uint32_t tag;
    std::vector<uint16_t> lookups;
};
// Type 2 is pair adjustment; the subtables are stored as given, whatever the type says.
struct Lookup {
    uint16_t type = 2;
    std::vector<Bytes> subTables;
};

inline Bytes Gpos(const std::vector<Script>& scripts, const std::vector<Feature>& features,
                  const std::vector<Lookup>& lookups) {
    Bytes b;
    Put32(b, 0x00010000);
    // The script list follows the 10-byte header directly; the feature and lookup offsets are
    // patched at 6 and 8.
    Put16(b, 10);
    Put16(b, 0);
    Put16(b, 0);
    // Script list.
    const size_t scriptList = b.size();
    Put16(b, uint32_t(scripts.size()));
    for (const Script& s : scripts) {
        Put32(b, s.tag);
        Put16(b, 0);
    }
    for (size_t i = 0; i < scripts.size(); ++i) {
        const size_t script = b.size();
        // A record is a four-byte tag and an offset, after a two-byte count: the offset of record
        // 1 lies at 2 + 6 + 4 = 12.
        Set16(b, scriptList + 2 + 6 * i + 4, uint32_t(script - scriptList));
        // The default language system starts right after the script's own two words, hence 4.
        Put16(b, scripts[i].hasDefault ? 4 : 0);
        Put16(b, 0); // no language-system records
        if (scripts[i].hasDefault) {
            Put16(b, 0);
            // 0xFFFF means that no feature is required.
            Put16(b, 0xFFFF);
            Put16(b, uint32_t(scripts[i].features.size()));
            for (uint16_t f : scripts[i].features) Put16(b, f);
        }
    }
    // Feature list.
    const size_t featureList = b.size();
    Set16(b, 6, uint32_t(featureList));
    Put16(b, uint32_t(features.size()));
    for (const Feature& f : features) {
        Put32(b, f.tag);
        Put16(b, 0);
    }
    for (size_t i = 0; i < features.size(); ++i) {
        Set16(b, featureList + 2 + 6 * i + 4, uint32_t(b.size() - featureList));
        Put16(b, 0);
        Put16(b, uint32_t(features[i].lookups.size()));
        for (uint16_t l : features[i].lookups) Put16(b, l);
    }
    // Lookup list.
    const size_t lookupList = b.size();
    Set16(b, 8, uint32_t(lookupList));
    Put16(b, uint32_t(lookups.size()));
    for (size_t i = 0; i < lookups.size(); ++i) Put16(b, 0);
    for (size_t i = 0; i < lookups.size(); ++i) {
        const size_t lookup = b.size();
        Set16(b, lookupList + 2 + 2 * i, uint32_t(lookup - lookupList));
        Put16(b, lookups[i].type);
        Put16(b, 0);
        Put16(b, uint32_t(lookups[i].subTables.size()));
        const size_t offsets = b.size();
        for (size_t k = 0; k < lookups[i].subTables.size(); ++k) Put16(b, 0);
        for (size_t k = 0; k < lookups[i].subTables.size(); ++k) {
            // Subtable offsets count from the lookup, while lookup offsets count from the lookup
            // list.
            Set16(b, offsets + 2 * k, uint32_t(b.size() - lookup));
            Append(b, lookups[i].subTables[k]);
        }
    }
    return b;
}

// An sfnt file with the one table.
inline Bytes Font(uint32_t version, const Bytes& gpos, uint32_t tag = Tag("GPOS")) {
    Bytes b;
    Put32(b, version);
    Put16(b, 1);
    Put16(b, 16);
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, tag);
    Put32(b, 0);
    // The table data follows the 12-byte header and its single 16-byte record.
    Put32(b, 12 + 16);
    Put32(b, uint32_t(gpos.size()));
    Append(b, gpos);
    return b;
}

constexpr uint32_t kOtto = 0x4F54544F;

} // namespace otftest

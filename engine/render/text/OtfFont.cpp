// OpenType 'GPOS' pair kerning.
//  1. OtfReader: bounds-checked big-endian reads with a work budget
//  2. Coverage and class-definition tables
//  3. Pair-positioning subtables (formats 1 and 2)
//  4. Lookup list, script list, feature list
//  5. COtfGpos (choosing the 'kern' lookup) and COtfHeader
#include "engine/render/text/OtfFont.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace TolvEngine {

namespace {

// Packs four characters with the first in the top byte, the order ReadU32 gives, so a tag from the
// file compares directly: 'kern' is 0x6B65726E. The uint8_t casts keep a negative char from
// spreading sign bits over the other bytes.
constexpr uint32_t Tag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}
constexpr uint32_t kTagOtto = 0x4F54544F;
constexpr uint32_t kTagGpos = Tag('G', 'P', 'O', 'S');
constexpr uint32_t kTagLatn = Tag('l', 'a', 't', 'n');
constexpr uint32_t kTagKern = Tag('k', 'e', 'r', 'n');
constexpr uint16_t kLookupPairAdjustment = 2;

// Offsets may point many tables at the same bytes, so a small file can
// describe an endless amount of work: reads and cells are capped per font.
constexpr uint32_t kMaxOtfReads = 1u * 1024 * 1024;
constexpr uint32_t kMaxClassGridCells = 256u * 1024;

// 1. Reads at a position; a read past the end (or past the budget) fails and
// leaves the reader failed until the caller clears it.
class OtfReader {
public:
    OtfReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    // Big-endian: the bytes 01 2C give 300. A failed read returns 0 and does not move the
    // position, so callers may read several fields in a row and test Failed() once before relying
    // on them.
    uint16_t ReadU16() {
        if (!Take(2)) return 0;
        const uint16_t value = uint16_t(m_bytes[m_position] << 8 | m_bytes[m_position + 1]);
        m_position += 2;
        return value;
    }
    uint32_t ReadU32() {
        const uint32_t high = ReadU16();
        return high << 16 | ReadU16();
    }
    int16_t ReadS16() { return int16_t(ReadU16()); }
    void Skip16() { ReadU16(); }

    size_t GetPosition() const { return m_position; }
    // A position equal to the size is accepted, and the next read there fails. Seeking does not
    // clear an earlier failure.
    void Seek(size_t position) {
        if (position > m_size) m_failed = true;
        else m_position = position;
    }
    bool Failed() const { return m_failed; }
    // A failed subtable does not fail its lookup; the budget stays spent.
    void ClearFailure() { m_failed = m_reads > kMaxOtfReads; }
    // Charges cells that cost no read against the same budget.
    bool Charge(uint32_t count) {
        // The caller caps the count by kMaxClassGridCells first, so the 32-bit sum cannot wrap.
        m_reads += count;
        if (m_reads > kMaxOtfReads) m_failed = true;
        return !m_failed;
    }

    // Only the fields whose format bit is set are present in the file, in this order. Format 0x4
    // takes two bytes, 0x44 takes four (xAdvance and one skipped offset), and 0 takes none and
    // leaves the record at its defaults.
    OtfValueRecord ReadValueRecord(uint16_t format) {
        OtfValueRecord record;
        if (format & 0x1) record.xPlacement = ReadS16();
        if (format & 0x2) record.yPlacement = ReadS16();
        if (format & 0x4) record.xAdvance = ReadS16();
        if (format & 0x8) record.yAdvance = ReadS16();
        for (uint16_t bit = 0x10; bit <= 0x80; bit <<= 1) {
            if (format & bit) Skip16(); // device-table offsets
        }
        return record;
    }

private:
    bool Take(size_t count) {
        if (m_failed) return false;
        // A read that fails on the bounds still counts. The position is compared with the size
        // before the subtraction, which would wrap for a position past the end.
        if (++m_reads > kMaxOtfReads || m_position > m_size || m_size - m_position < count) {
            m_failed = true;
            return false;
        }
        return true;
    }

    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_position = 0;
    uint32_t m_reads = 0;
    bool m_failed = false;
};

struct ValuePair {
    OtfValueRecord first;
    OtfValueRecord second;
};

// The additions run in int and are cut back to 16 bits: -20 and -5 give -25, while a sum outside
// -32768..32767 wraps.
void AddRecord(OtfValueRecord& sum, const OtfValueRecord& add) {
    sum.xPlacement = int16_t(sum.xPlacement + add.xPlacement);
    sum.yPlacement = int16_t(sum.yPlacement + add.yPlacement);
    sum.xAdvance = int16_t(sum.xAdvance + add.xAdvance);
    sum.yAdvance = int16_t(sum.yAdvance + add.yAdvance);
}

} // namespace

// The lookup list and the tables its pair-positioning subtables hold.
struct SOtfLookupList {
    // 2. Coverage: which first glyphs a subtable covers, in coverage order.
    class ICoverageTable {
    public:
        virtual ~ICoverageTable() = default;
        virtual bool Read(OtfReader& reader) = 0;
        virtual uint32_t GetCount() const = 0;
        // False when the index lies beyond the table (damaged files only).
        virtual bool GetGlyph(uint32_t index, uint32_t& glyph) const = 0;
        virtual bool Contains(uint16_t glyph) const = 0;
    };

    class CCoverageTableFormat1 : public ICoverageTable {
    public:
        bool Read(OtfReader& reader) override {
            const uint16_t count = reader.ReadU16();
            for (uint16_t i = 0; i < count && !reader.Failed(); ++i) m_glyphs.push_back(reader.ReadU16());
            return !reader.Failed();
        }
        uint32_t GetCount() const override { return uint32_t(m_glyphs.size()); }
        bool GetGlyph(uint32_t index, uint32_t& glyph) const override {
            if (index >= m_glyphs.size()) return false;
            glyph = m_glyphs[index];
            return true;
        }
        bool Contains(uint16_t glyph) const override {
            for (uint16_t g : m_glyphs) {
                if (g == glyph) return true;
            }
            return false;
        }

    private:
        std::vector<uint16_t> m_glyphs;
    };

    // Covers runs of consecutive glyphs. Each range carries the coverage index of its first glyph,
    // which GetGlyph uses to go from index to glyph.
    class CCoverageTableFormat2 : public ICoverageTable {
    public:
        bool Read(OtfReader& reader) override {
            const uint16_t count = reader.ReadU16();
            for (uint16_t i = 0; i < count && !reader.Failed(); ++i) {
                Range range;
                range.start = reader.ReadU16();
                range.end = reader.ReadU16();
                range.startIndex = reader.ReadU16();
                // The range 10..12 adds 3. A reversed range adds nothing; it is still stored, but
                // Contains can match nothing in it.
                if (range.end >= range.start) m_total += uint32_t(range.end - range.start) + 1;
                m_ranges.push_back(range);
            }
            return !reader.Failed();
        }
        uint32_t GetCount() const override { return m_total; }
        bool GetGlyph(uint32_t index, uint32_t& glyph) const override {
            if (m_ranges.empty()) return false;
            // The last range has no successor to bound it, so it is taken when no earlier range
            // matches. With 10..12 from index 0 and 20..21 from index 3, index 1 lies in the first
            // range and gives 11; index 4 falls to the last and gives 21.
            const Range* found = &m_ranges.back();
            for (size_t r = 0; r + 1 < m_ranges.size(); ++r) {
                if (m_ranges[r].startIndex <= index && m_ranges[r + 1].startIndex > index) {
                    found = &m_ranges[r];
                    break;
                }
            }
            // An index before the range's first one would wrap the unsigned subtraction below.
            if (index < found->startIndex) return false;
            glyph = found->start + (index - found->startIndex);
            return true;
        }
        bool Contains(uint16_t glyph) const override {
            for (const Range& range : m_ranges) {
                if (range.start <= glyph && glyph <= range.end) return true;
            }
            return false;
        }

    private:
        struct Range {
            uint16_t start = 0;
            uint16_t end = 0;
            uint16_t startIndex = 0;
        };
        std::vector<Range> m_ranges;
        uint32_t m_total = 0;
    };

    // Maps glyphs to class numbers, so a format 2 subtable can store one value per class pair
    // instead of one per glyph pair.
    class IClassDefTable {
    public:
        virtual ~IClassDefTable() = default;
        virtual bool Read(OtfReader& reader) = 0;
        // Glyphs the table does not name are class 0.
        virtual uint16_t GetClass(uint16_t glyph) const = 0;
    };

    // One class per glyph for a consecutive run from m_start: with start 40 and classes {1, 2},
    // glyph 41 is class 2 and glyph 42 is class 0.
    class CClassDefTableFormat1 : public IClassDefTable {
    public:
        bool Read(OtfReader& reader) override {
            m_start = reader.ReadU16();
            const uint16_t count = reader.ReadU16();
            for (uint16_t i = 0; i < count && !reader.Failed(); ++i) m_classes.push_back(reader.ReadU16());
            return !reader.Failed();
        }
        uint16_t GetClass(uint16_t glyph) const override {
            if (glyph < m_start || glyph - m_start >= int(m_classes.size())) return 0;
            return m_classes[glyph - m_start];
        }

    private:
        uint16_t m_start = 0;
        std::vector<uint16_t> m_classes;
    };

    class CClassDefTableFormat2 : public IClassDefTable {
    public:
        bool Read(OtfReader& reader) override {
            const uint16_t count = reader.ReadU16();
            for (uint16_t i = 0; i < count && !reader.Failed(); ++i) {
                Range range;
                range.start = reader.ReadU16();
                range.end = reader.ReadU16();
                range.value = reader.ReadU16();
                m_ranges.push_back(range);
            }
            return !reader.Failed();
        }
        uint16_t GetClass(uint16_t glyph) const override {
            // Ranges are tried in file order, so where two overlap the earlier one decides.
            for (const Range& range : m_ranges) {
                if (range.start <= glyph && glyph <= range.end) return range.value;
            }
            return 0;
        }

    private:
        struct Range {
            uint16_t start = 0;
            uint16_t end = 0;
            uint16_t value = 0;
        };
        std::vector<Range> m_ranges;
    };

    // 3. Pair-positioning subtables. Read at the subtable's start.
    class ISubTable {
    public:
        virtual ~ISubTable() = default;
    };

    // Read expects the reader at the subtable's format word. When GetPairAdjustment returns false,
    // there is no adjustment and out is untouched.
    class IPairPosSubTable : public ISubTable {
    public:
        virtual bool Read(OtfReader& reader) = 0;
        virtual bool GetPairAdjustment(uint16_t left, uint16_t right, ValuePair& out) const = 0;
    };

    // Moves the reader away, so callers first read what they need at their own position. Null for
    // an unknown format or a failed read; an unknown format alone does not mark the reader failed.
    static std::unique_ptr<ICoverageTable> ReadCoverage(OtfReader& reader, size_t at) {
        reader.Seek(at);
        const uint16_t format = reader.ReadU16();
        std::unique_ptr<ICoverageTable> table;
        if (format == 1) table = std::make_unique<CCoverageTableFormat1>();
        else if (format == 2) table = std::make_unique<CCoverageTableFormat2>();
        if (!table || reader.Failed() || !table->Read(reader)) return nullptr;
        return table;
    }

    static std::unique_ptr<IClassDefTable> ReadClassDef(OtfReader& reader, size_t at) {
        reader.Seek(at);
        const uint16_t format = reader.ReadU16();
        std::unique_ptr<IClassDefTable> table;
        if (format == 1) table = std::make_unique<CClassDefTableFormat1>();
        else if (format == 2) table = std::make_unique<CClassDefTableFormat2>();
        if (!table || reader.Failed() || !table->Read(reader)) return nullptr;
        return table;
    }

    // Format 1 lists glyph pairs one by one: set i holds the pairs whose first glyph is the one at
    // coverage index i. Read flattens the sets into one map, so the coverage table is not needed
    // afterwards.
    class CPairPosSubTableFormat1 : public IPairPosSubTable {
    public:
        bool Read(OtfReader& reader) override {
            // Offsets in the subtable count from its first byte, so the position is kept before
            // the format word is passed over.
            const size_t base = reader.GetPosition();
            reader.Skip16(); // format
            const uint16_t coverageOffset = reader.ReadU16();
            const uint16_t format1 = reader.ReadU16();
            const uint16_t format2 = reader.ReadU16();
            const uint16_t setCount = reader.ReadU16();
            std::vector<uint16_t> setOffsets;
            // The offsets are gathered before any seek, because reading the coverage table moves
            // the reader away from this array.
            for (uint16_t i = 0; i < setCount && !reader.Failed(); ++i) setOffsets.push_back(reader.ReadU16());
            if (reader.Failed()) return false;
            const std::unique_ptr<ICoverageTable> coverage = ReadCoverage(reader, base + coverageOffset);
            if (!coverage) return false;
            for (uint16_t i = 0; i < setCount; ++i) {
                uint32_t first = 0;
                if (!coverage->GetGlyph(i, first)) continue; // more sets than covered glyphs
                reader.Seek(base + setOffsets[i]);
                const uint16_t count = reader.ReadU16();
                for (uint16_t k = 0; k < count && !reader.Failed(); ++k) {
                    const uint16_t second = reader.ReadU16();
                    ValuePair pair;
                    pair.first = reader.ReadValueRecord(format1);
                    pair.second = reader.ReadValueRecord(format2);
                    // The range check drops glyphs that a damaged coverage range pushes past 16
                    // bits: start 0xFFF0 plus 0x20 is 0x10010, which the shift would turn into
                    // glyph 0x10. A pair listed twice keeps the later values.
                    if (!reader.Failed() && first <= 0xFFFF) m_pairs[first << 16 | second] = pair;
                }
                if (reader.Failed()) return false;
            }
            return true;
        }
        bool GetPairAdjustment(uint16_t left, uint16_t right, ValuePair& out) const override {
            // Glyphs 0x24 and 0x39 give the key 0x00240039, the same packing as in Read. An entry
            // with both records empty counts as no answer.
            const auto found = m_pairs.find(uint32_t(left) << 16 | right);
            if (found == m_pairs.end() || (found->second.first.IsEmpty() && found->second.second.IsEmpty()))
                return false;
            out = found->second;
            return true;
        }

    private:
        // First glyph in the high half, second in the low half.
        std::unordered_map<uint32_t, ValuePair> m_pairs;
    };

    // Format 2 sorts first and second glyphs into classes and keeps a grid of adjustments, one row
    // per first class. The coverage table stays in use here: class 0 also takes in glyphs that the
    // class table does not name, so only coverage tells whether the left glyph belongs.
    class CPairPosSubTableFormat2 : public IPairPosSubTable {
    public:
        bool Read(OtfReader& reader) override {
            const size_t base = reader.GetPosition();
            reader.Skip16(); // format
            const uint16_t coverageOffset = reader.ReadU16();
            const uint16_t format1 = reader.ReadU16();
            const uint16_t format2 = reader.ReadU16();
            const uint16_t classDef1Offset = reader.ReadU16();
            const uint16_t classDef2Offset = reader.ReadU16();
            m_class1Count = reader.ReadU16();
            m_class2Count = reader.ReadU16();
            if (reader.Failed()) return false;
            const uint32_t cells = uint32_t(m_class1Count) * m_class2Count;
            // The size is checked before the reserve, so damaged counts cannot demand a huge
            // allocation. Cells are charged on their own because with both formats 0 a cell reads
            // nothing and would otherwise cost no budget.
            if (cells > kMaxClassGridCells || !reader.Charge(cells)) return false;
            m_grid.reserve(cells);
            // The grid follows the header directly, so it is read before the seeks to the coverage
            // and class tables.
            for (uint32_t i = 0; i < cells && !reader.Failed(); ++i) {
                ValuePair pair;
                pair.first = reader.ReadValueRecord(format1);
                pair.second = reader.ReadValueRecord(format2);
                m_grid.push_back(pair);
            }
            if (reader.Failed()) return false;
            m_coverage = ReadCoverage(reader, base + coverageOffset);
            if (!m_coverage) return false;
            m_classDef1 = ReadClassDef(reader, base + classDef1Offset);
            if (!m_classDef1) return false;
            m_classDef2 = ReadClassDef(reader, base + classDef2Offset);
            return m_classDef2 != nullptr;
        }
        bool GetPairAdjustment(uint16_t left, uint16_t right, ValuePair& out) const override {
            // m_classDef2 is the last member Read fills, so having it means that the grid, the
            // coverage and m_classDef1 are there too.
            if (!m_classDef2 || !m_coverage->Contains(left)) return false;
            const uint16_t class1 = m_classDef1->GetClass(left);
            const uint16_t class2 = m_classDef2->GetClass(right);
            // The class tables are read apart from the counts and may name classes the grid does
            // not have.
            if (class1 >= m_class1Count || class2 >= m_class2Count) return false;
            // Stored row by row: with 5 second classes, the class pair (2, 3) is cell 2 * 5 + 3 =
            // 13.
            const ValuePair& pair = m_grid[size_t(class1) * m_class2Count + class2];
            if (pair.first.IsEmpty() && pair.second.IsEmpty()) return false;
            out = pair;
            return true;
        }

    private:
        uint16_t m_class1Count = 0;
        uint16_t m_class2Count = 0;
        std::vector<ValuePair> m_grid;
        std::unique_ptr<ICoverageTable> m_coverage;
        std::unique_ptr<IClassDefTable> m_classDef1;
        std::unique_ptr<IClassDefTable> m_classDef2;
    };

    // 4. One lookup; a subtable that failed to read stays (as null) and answers nothing.
    struct OtfLookup {
        uint16_t type = 0;
        uint16_t flag = 0;
        std::vector<uint16_t> subTableOffsets;
        std::vector<uint16_t> subTableFormats;
        std::vector<std::unique_ptr<IPairPosSubTable>> subTables;

        // Offsets count from the lookup's start. False comes back only with the reader failed,
        // which fails the lookup list too; a subtable that cannot be read costs just itself while
        // budget remains.
        bool Read(OtfReader& reader, size_t base) {
            reader.Seek(base);
            type = reader.ReadU16();
            flag = reader.ReadU16();
            const uint16_t count = reader.ReadU16();
            for (uint16_t i = 0; i < count && !reader.Failed(); ++i) subTableOffsets.push_back(reader.ReadU16());
            // Each subtable opens with its format word. A bad offset met in this loop fails the
            // whole 'GPOS' table, since the failure is not cleared here.
            for (uint16_t offset : subTableOffsets) {
                if (reader.Failed()) break;
                reader.Seek(base + offset);
                subTableFormats.push_back(reader.ReadU16());
            }
            if (reader.Failed()) return false;
            // Lookups of other types stay without subtables, but keep their place so that the
            // indices in the features still point at the right entries.
            if (type != kLookupPairAdjustment) return true;
            for (size_t i = 0; i < subTableOffsets.size(); ++i) {
                std::unique_ptr<IPairPosSubTable> table;
                if (subTableFormats[i] == 1) table = std::make_unique<CPairPosSubTableFormat1>();
                else if (subTableFormats[i] == 2) table = std::make_unique<CPairPosSubTableFormat2>();
                // Unknown formats are skipped without an entry, so subTables can be shorter than
                // subTableOffsets and the two must not be indexed together.
                if (!table) continue;
                reader.Seek(base + subTableOffsets[i]);
                if (!table->Read(reader)) {
                    table.reset();
                    reader.ClearFailure();
                    if (reader.Failed()) return false; // the budget is spent
                }
                subTables.push_back(std::move(table));
            }
            return true;
        }

        // Adds up the records of the subtables that answer: xAdvance -20 from one and -5 from
        // another give -25. Either pointer may be null; with no answer, both targets keep their
        // old values.
        bool GetPairAdjustment(uint16_t left, uint16_t right, OtfValueRecord* first,
                               OtfValueRecord* second) const {
            if (type != kLookupPairAdjustment) return false;
            bool answered = false;
            ValuePair sum;
            for (const auto& table : subTables) {
                ValuePair pair;
                if (!table || !table->GetPairAdjustment(left, right, pair)) continue;
                AddRecord(sum.first, pair.first);
                AddRecord(sum.second, pair.second);
                answered = true;
            }
            if (answered) {
                if (first) *first = sum.first;
                if (second) *second = sum.second;
            }
            return answered;
        }
    };

    std::vector<OtfLookup> lookups;

    // Keeps one entry per offset in file order, because features name lookups by index. The result
    // of each OtfLookup::Read needs no test: when it is false the reader has failed, and the loop
    // and the return value check that.
    bool Read(OtfReader& reader, size_t base) {
        reader.Seek(base);
        const uint16_t count = reader.ReadU16();
        std::vector<uint16_t> offsets;
        for (uint16_t i = 0; i < count && !reader.Failed(); ++i) offsets.push_back(reader.ReadU16());
        for (uint16_t offset : offsets) {
            if (reader.Failed()) break;
            lookups.emplace_back();
            lookups.back().Read(reader, base + offset);
        }
        return !reader.Failed();
    }
};

namespace {

// One language system; its featureIndices point into the feature list.
struct OtfLangSys {
    uint16_t lookupOrder = 0;
    uint16_t requiredFeature = 0;
    std::vector<uint16_t> featureIndices;

    bool Read(OtfReader& reader, size_t base) {
        reader.Seek(base);
        lookupOrder = reader.ReadU16();
        requiredFeature = reader.ReadU16();
        const uint16_t count = reader.ReadU16();
        for (uint16_t i = 0; i < count && !reader.Failed(); ++i) featureIndices.push_back(reader.ReadU16());
        return !reader.Failed();
    }
};

// One script with its language systems. Only the default one takes part in the choice of kerning;
// the tagged ones are read too, so a bad offset there also fails the table.
struct OtfScript {
    bool hasDefault = false;
    OtfLangSys defaultLangSys;
    std::vector<std::pair<uint32_t, OtfLangSys>> langSys;

    bool Read(OtfReader& reader, size_t base) {
        reader.Seek(base);
        const uint16_t defaultOffset = reader.ReadU16();
        const uint16_t count = reader.ReadU16();
        std::vector<std::pair<uint32_t, uint16_t>> records;
        // Records are copied out first, because reading a language system moves the reader away
        // from them.
        for (uint16_t i = 0; i < count && !reader.Failed(); ++i) {
            const uint32_t tag = reader.ReadU32();
            records.emplace_back(tag, reader.ReadU16());
        }
        // Offset 0 means that the script has no default language system; ChooseKerningLookup then
        // finds no kerning if it picks this script.
        if (defaultOffset != 0) {
            hasDefault = true;
            defaultLangSys.Read(reader, base + defaultOffset);
        }
        for (const auto& [tag, offset] : records) {
            if (reader.Failed()) break;
            langSys.emplace_back(tag, OtfLangSys());
            langSys.back().second.Read(reader, base + offset);
        }
        return !reader.Failed();
    }
};

struct OtfFeature {
    uint32_t tag = 0;
    uint16_t params = 0;
    std::vector<uint16_t> lookupIndices;
};

// 5. 'GPOS': the first 'latn' script (else the first), its default language
// system, its first 'kern' feature and that feature's first lookup.
class COtfGpos : public IOtfGposTable {
public:
    // Reads the three lists first and chooses last, since the choice checks indices against the
    // features and the lookups. Offsets count from base, the start of the table. A failure in a
    // list leaves m_kerning at -1.
    bool Parse(OtfReader& reader, size_t base) {
        reader.Seek(base);
        reader.ReadU32(); // version
        const uint16_t scriptListOffset = reader.ReadU16();
        const uint16_t featureListOffset = reader.ReadU16();
        const uint16_t lookupListOffset = reader.ReadU16();
        if (reader.Failed() || !ReadScripts(reader, base + scriptListOffset) ||
            !ReadFeatures(reader, base + featureListOffset) || !m_lookups.Read(reader, base + lookupListOffset))
            return false;
        ChooseKerningLookup();
        return true;
    }

    bool GetPairAdjustment(uint16_t left, uint16_t right, OtfValueRecord* first,
                           OtfValueRecord* second) const override {
        return m_kerning >= 0 && m_lookups.lookups[size_t(m_kerning)].GetPairAdjustment(left, right, first, second);
    }

private:
    bool ReadScripts(OtfReader& reader, size_t base) {
        reader.Seek(base);
        const uint16_t count = reader.ReadU16();
        std::vector<std::pair<uint32_t, uint16_t>> records;
        for (uint16_t i = 0; i < count && !reader.Failed(); ++i) {
            const uint32_t tag = reader.ReadU32();
            records.emplace_back(tag, reader.ReadU16());
        }
        for (const auto& [tag, offset] : records) {
            if (reader.Failed()) break;
            m_scripts.emplace_back(tag, OtfScript());
            m_scripts.back().second.Read(reader, base + offset);
        }
        return !reader.Failed();
    }

    // Two passes: the tag and offset records lie in one run, then each feature table is visited by
    // its offset. m_features and offsets grow together, so i serves both.
    bool ReadFeatures(OtfReader& reader, size_t base) {
        reader.Seek(base);
        const uint16_t count = reader.ReadU16();
        std::vector<uint16_t> offsets;
        for (uint16_t i = 0; i < count && !reader.Failed(); ++i) {
            m_features.emplace_back();
            m_features.back().tag = reader.ReadU32();
            offsets.push_back(reader.ReadU16());
        }
        for (size_t i = 0; i < offsets.size() && !reader.Failed(); ++i) {
            reader.Seek(base + offsets[i]);
            OtfFeature& feature = m_features[i];
            feature.params = reader.ReadU16();
            const uint16_t lookupCount = reader.ReadU16();
            for (uint16_t k = 0; k < lookupCount && !reader.Failed(); ++k)
                feature.lookupIndices.push_back(reader.ReadU16());
        }
        return !reader.Failed();
    }

    // Goes from script to language system to feature to lookup, and leaves m_kerning at -1 when a
    // step finds nothing: no scripts, no default language system, no 'kern' feature, or a first
    // lookup that is absent or out of range.
    void ChooseKerningLookup() {
        if (m_scripts.empty()) return;
        const OtfScript* script = &m_scripts.front().second;
        for (const auto& [tag, candidate] : m_scripts) {
            if (tag == kTagLatn) {
                script = &candidate;
                break;
            }
        }
        if (!script->hasDefault) return;
        for (uint16_t index : script->defaultLangSys.featureIndices) {
            if (index >= m_features.size() || m_features[index].tag != kTagKern) continue;
            const std::vector<uint16_t>& lookups = m_features[index].lookupIndices;
            if (!lookups.empty() && lookups.front() < m_lookups.lookups.size())
                m_kerning = lookups.front();
            // The first 'kern' feature settles it, even when it gives no usable lookup; later ones
            // are not tried.
            return;
        }
    }

    std::vector<std::pair<uint32_t, OtfScript>> m_scripts;
    std::vector<OtfFeature> m_features;
    SOtfLookupList m_lookups;
    // An index and not a pointer, so it stays valid when a parsed COtfGpos is moved into the
    // header.
    int32_t m_kerning = -1; // index into the lookups, -1: no kerning
};

// Reads the table directory and keeps the parsed 'GPOS' table. m_gpos is a plain member, so
// GetGpos has a table to return for any font; without usable kerning that table answers false for
// each pair.
class COtfHeader : public IOtfFont {
public:
    void Parse(const uint8_t* bytes, size_t size) {
        // One reader serves the whole font, so its budget covers all tables together.
        OtfReader reader(bytes, size);
        m_version = reader.ReadU32();
        // Files that start with another tag are left at that: no directory, no kerning.
        if (reader.Failed() || m_version != kTagOtto) return;
        const uint16_t tableCount = reader.ReadU16();
        m_searchRange = reader.ReadU16();
        m_entrySelector = reader.ReadU16();
        m_rangeShift = reader.ReadU16();
        for (uint16_t i = 0; i < tableCount && !reader.Failed(); ++i) {
            TableRecord record;
            record.tag = reader.ReadU32();
            record.checksum = reader.ReadU32();
            record.offset = reader.ReadU32();
            record.length = reader.ReadU32();
            if (!reader.Failed()) m_tables.push_back(record);
        }
        if (reader.Failed()) return;
        for (const TableRecord& record : m_tables) {
            if (record.tag != kTagGpos) continue;
            COtfGpos gpos;
            // Parsing into a local keeps a half-read table out of m_gpos. With several 'GPOS'
            // records the last one wins, and one that fails clears the earlier result and ends the
            // search.
            if (!gpos.Parse(reader, record.offset)) {
                m_gpos = COtfGpos();
                return;
            }
            m_gpos = std::move(gpos);
        }
    }

    const IOtfGposTable* GetGpos() const override { return &m_gpos; }

private:
    struct TableRecord {
        uint32_t tag = 0;
        uint32_t checksum = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
    };

    uint32_t m_version = 0;
    uint16_t m_searchRange = 0;
    uint16_t m_entrySelector = 0;
    uint16_t m_rangeShift = 0;
    std::vector<TableRecord> m_tables;
    COtfGpos m_gpos;
};

} // namespace

// The caller owns the returned object. It is not null for bytes that cannot be parsed: they give a
// font without kerning. The bytes are needed only during the call, because the tables copy what
// they keep.
IOtfFont* CreateOtfFont(const uint8_t* bytes, size_t size) {
    auto* font = new COtfHeader();
    font->Parse(bytes, size);
    return font;
}

} // namespace TolvEngine

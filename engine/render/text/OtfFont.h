#pragma once
// Pair kerning of OpenType fonts with PostScript outlines, read from 'GPOS'
// (FreeType applies only the 'kern' table). The font bytes are outside data:
// every offset is checked, a damaged font simply has no kerning.
#include <cstddef>
#include <cstdint>

namespace TolvEngine {

struct OtfValueRecord {
    int16_t xPlacement = 0;
    int16_t yPlacement = 0;
    int16_t xAdvance = 0;
    int16_t yAdvance = 0;

    // The x placement is not looked at.
    bool IsEmpty() const { return yPlacement == 0 && xAdvance == 0 && yAdvance == 0; }
};

class IOtfGposTable {
public:
    // True when the kerning lookup adjusts the pair; the records receive the
    // sums over its subtables (either may be null).
    virtual bool GetPairAdjustment(uint16_t left, uint16_t right, OtfValueRecord* first,
                                   OtfValueRecord* second) const = 0;

protected:
    ~IOtfGposTable() = default;
};

class IOtfFont {
public:
    virtual ~IOtfFont() = default;
    virtual const IOtfGposTable* GetGpos() const = 0;
};

// Always a font object; one whose bytes could not be read has no kerning.
// The bytes are read during the call only.
IOtfFont* CreateOtfFont(const uint8_t* bytes, size_t size);

} // namespace TolvEngine

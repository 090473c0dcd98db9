/*
 * Feeds built font bytes to CreateOtfFont and checks which adjustment a glyph pair gets. KernFont
 * puts subtables behind a working path of script, feature and lookup, Make creates the font, and
 * Adjustment asks for the pair and returns the first glyph's x advance. Tests of the path itself
 * call Gpos directly, and others damage or cut the bytes first. Glyph ids are bare numbers with no
 * outlines behind them.
 */
#include "engine/render/text/OtfFont.h"

#include "tests/engine/render/text/OtfBuilder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TolvEngine;
using namespace otftest;

namespace {

// With this format a value is one 16-bit word.
constexpr uint16_t kXAdvance = 0x4;

// The caller owns the font. Several tests pass a temporary vector that is gone before the first
// query, so the font must take what it needs during creation.
std::unique_ptr<IOtfFont> Make(const Bytes& bytes) {
    return std::unique_ptr<IOtfFont>(CreateOtfFont(bytes.data(), bytes.size()));
}

// A = 10, V = 20, W = 21, o = 30.
Bytes PairFormat1() {
    return PairPos1(kXAdvance, 0, {{10, {{20, {0, 0, -80, 0}, {}}, {21, {0, 0, -60, 0}, {}}}}});
}

// The subtables share one lookup, so a test can see how their answers combine. They are written in
// the order given.
Bytes KernFont(std::vector<Bytes> subTables, uint32_t version = kOtto) {
    return Font(version, Gpos({{Tag("latn"), true, {0}}}, {{Tag("kern"), {0}}}, {{2, std::move(subTables)}}));
}

// Returns 0 when there is no answer; pass found to tell that apart from an adjustment whose x
// advance is 0.
int16_t Adjustment(const IOtfFont& font, uint16_t left, uint16_t right, bool* found = nullptr) {
    OtfValueRecord first, second;
    const bool answered = font.GetGpos()->GetPairAdjustment(left, right, &first, &second);
    if (found) *found = answered;
    return answered ? first.xAdvance : 0;
}

} // namespace

TEST(OtfFont, Format1PairsAnswerTheirFirstRecord) {
    const auto font = Make(KernFont({PairFormat1()}));
    bool found = false;
    EXPECT_EQ(Adjustment(*font, 10, 20, &found), -80);
    EXPECT_TRUE(found);
    EXPECT_EQ(Adjustment(*font, 10, 21), -60);
    // Pairs are ordered: 20 is not covered as a first glyph, so the swapped pair has no answer.
    Adjustment(*font, 20, 10, &found);
    EXPECT_FALSE(found);
}

TEST(OtfFont, TrueTypeOutlinesAndOtherTablesGiveNoKerning) {
    bool found = true;
    // The table is intact; only the version at the start of the file differs from 'OTTO'.
    Adjustment(*Make(KernFont({PairFormat1()}, 0x00010000)), 10, 20, &found);
    EXPECT_FALSE(found);
    const Bytes gpos = Gpos({{Tag("latn"), true, {0}}}, {{Tag("kern"), {0}}}, {{2, {PairFormat1()}}});
    // The same bytes under another tag must not be taken for a kerning table.
    Adjustment(*Make(Font(kOtto, gpos, Tag("GSUB"))), 10, 20, &found);
    EXPECT_FALSE(found);
}

TEST(OtfFont, ChoosesLatinScriptElseTheFirst) {
    // Lookup 0 kerns -80, lookup 1 kerns -10; script 'cyrl' points at the
    // feature of lookup 1, 'latn' at that of lookup 0.
    const std::vector<Lookup> lookups = {
        {2, {PairPos1(kXAdvance, 0, {{10, {{20, {0, 0, -80, 0}, {}}}}})}},
        {2, {PairPos1(kXAdvance, 0, {{10, {{20, {0, 0, -10, 0}, {}}}}})}}};
    const std::vector<Feature> features = {{Tag("kern"), {0}}, {Tag("kern"), {1}}};
    // 'latn' comes second here and still wins: feature 0, lookup 0, -80.
    EXPECT_EQ(Adjustment(*Make(Font(kOtto, Gpos({{Tag("cyrl"), true, {1}}, {Tag("latn"), true, {0}}},
                                                   features, lookups))), 10, 20), -80);
    // Without 'latn' the first script counts: 'cyrl' leads to feature 1, lookup 1 and -10.
    EXPECT_EQ(Adjustment(*Make(Font(kOtto, Gpos({{Tag("cyrl"), true, {1}}, {Tag("grek"), true, {0}}},
                                                   features, lookups))), 10, 20), -10);
}

TEST(OtfFont, NoKerningWithoutTheKernPath) {
    // Only scripts and features vary; the single lookup holds a good pair subtable, so a missing
    // answer comes from the path.
    struct Case {
        const char* name;
        std::vector<Script> scripts;
        std::vector<Feature> features;
    };
    const std::vector<Case> cases = {
        {"no script", {}, {{Tag("kern"), {0}}}},
        {"no default language system", {{Tag("latn"), false, {0}}}, {{Tag("kern"), {0}}}},
        {"no kern feature", {{Tag("latn"), true, {0}}}, {{Tag("liga"), {0}}}},
        {"kern without lookups", {{Tag("latn"), true, {0}}}, {{Tag("kern"), {}}}},
        {"feature index out of range", {{Tag("latn"), true, {7}}}, {{Tag("kern"), {0}}}},
        {"lookup index out of range", {{Tag("latn"), true, {0}}}, {{Tag("kern"), {5}}}},
    };
    for (const Case& c : cases) {
        bool found = true;
        Adjustment(*Make(Font(kOtto, Gpos(c.scripts, c.features, {{2, {PairFormat1()}}}))), 10, 20, &found);
        EXPECT_FALSE(found) << c.name;
    }
    bool found = true;
    // The content is still a pair subtable; the lookup type alone rules it out.
    Adjustment(*Make(Font(kOtto, Gpos({{Tag("latn"), true, {0}}}, {{Tag("kern"), {0}}}, {{1, {PairFormat1()}}}))),
               10, 20, &found);
    EXPECT_FALSE(found) << "single adjustment lookup";
}

TEST(OtfFont, Format2UsesClassesAndSumsWithFormat1) {
    // Class 1 of the first glyphs: A (10). Second glyphs: V (20) class 1,
    // others class 0.
    const Bytes classes = PairPos2(kXAdvance, {10}, {{10, 10, 1}}, {{20, 20, 1}},
                                   {{{0, 0, 0, 0}, {0, 0, 0, 0}}, {{0, 0, -5, 0}, {0, 0, -40, 0}}});
    // For (10, 20) format 1 gives -80 and the class cell [1][1] gives -40, together -120. For (10,
    // 30) format 1 has no record, which leaves cell [1][0] with -5.
    const auto font = Make(KernFont({PairFormat1(), classes}));
    EXPECT_EQ(Adjustment(*font, 10, 20), -120) << "both subtables answer";
    EXPECT_EQ(Adjustment(*font, 10, 30), -5) << "a glyph absent from class def 2 is class 0";
    bool found = true;
    // Class def 1 would put glyph 11 in class 0, but coverage decides first.
    Adjustment(*font, 11, 20, &found);
    EXPECT_FALSE(found) << "not covered";
}

TEST(OtfFont, OnlyXPlacementCountsAsEmpty) {
    const auto font = Make(KernFont({PairPos1(0x1 | kXAdvance, 0, {{10, {{20, {15, 0, 0, 0}, {}}, {21, {15, 0, -3, 0}, {}}}}})}));
    bool found = true;
    // The record holds an x placement of 15 and no advance, and counts as no answer. The next pair
    // also has an advance, and then the placement is delivered with it.
    Adjustment(*font, 10, 20, &found);
    EXPECT_FALSE(found);
    OtfValueRecord first;
    ASSERT_TRUE(font->GetGpos()->GetPairAdjustment(10, 21, &first, nullptr));
    EXPECT_EQ(first.xPlacement, 15);
    EXPECT_EQ(first.xAdvance, -3);
}

TEST(OtfFont, DeviceOffsetsAreSkipped) {
    // 0x14: x advance and an x placement device offset, then the next record.
    const auto font = Make(KernFont({PairPos1(0x14, 0, {{10, {{20, {0, 0, -7, 0}, {}}, {21, {0, 0, -9, 0}, {}}}}})}));
    // A record here is six bytes: glyph, advance, device offset. Reading only four would still get
    // the first pair right, so the second pair is what proves the step.
    EXPECT_EQ(Adjustment(*font, 10, 20), -7);
    EXPECT_EQ(Adjustment(*font, 10, 21), -9);
}

TEST(OtfFont, LaterRepeatedPairReplacesEarlier) {
    const auto font = Make(KernFont({PairPos1(kXAdvance, 0, {{10, {{20, {0, 0, -1, 0}, {}}, {20, {0, 0, -2, 0}, {}}}}})}));
    // The result is -2: neither the first record nor the sum of -3.
    EXPECT_EQ(Adjustment(*font, 10, 20), -2);
}

TEST(OtfFont, DamagedSubtableAnswersNothingButOthersStillDo) {
    Bytes broken = PairFormat1();
    // Bytes 2 and 3 of a pair subtable are its coverage offset.
    Set16(broken, 2, 0xFFF0); // coverage far outside the file
    EXPECT_EQ(Adjustment(*Make(KernFont({broken, PairPos1(kXAdvance, 0, {{10, {{20, {0, 0, -4, 0}, {}}}}})})), 10, 20),
              -4);
}

TEST(OtfFont, EveryTruncationIsSafe) {
    const Bytes whole = KernFont({PairFormat1(), PairPos2(kXAdvance, {10}, {{10, 10, 1}}, {{20, 20, 1}},
                                                          {{{}, {}}, {{0, 0, -5, 0}, {0, 0, -40, 0}}})});
    for (size_t size = 0; size < whole.size(); ++size) {
        // The prefix gets a vector of its own, so the bytes cut off do not follow it in memory.
        // Size 0 is included.
        const Bytes part(whole.begin(), whole.begin() + long(size));
        const auto font = Make(part);
        ASSERT_NE(font, nullptr);
        // The answer is not checked, since a prefix may or may not hold enough for one.
        Adjustment(*font, 10, 20);
    }
    EXPECT_EQ(Adjustment(*Make(whole), 10, 20), -120);
}

TEST(OtfFont, SharedOffsetsEndWithinTheReadCap) {
    // 16000 pair sets all point at one list of 1000 records: far more work
    // than the file holds, cut off by the read cap.
    constexpr uint16_t kSets = 16000, kRecords = 1000;
    Bytes sub;
    Put16(sub, 1);
    Put16(sub, 0); // coverage offset, set below
    Put16(sub, kXAdvance);
    Put16(sub, 0);
    Put16(sub, kSets);
    // The shared list starts right after the offset array, at 10 + 32000 = 32010, which still fits
    // 16 bits. Read in full, it would give 16000 * 1000 = 16 million records.
    const uint32_t list = 10 + 2 * kSets;
    for (int i = 0; i < kSets; ++i) Put16(sub, list);
    Put16(sub, kRecords);
    for (int i = 0; i < kRecords; ++i) {
        Put16(sub, uint32_t(i));
        Put16(sub, uint16_t(-3));
    }
    // The list takes 2 + 1000 * 4 bytes, so the coverage lands at 36012, also within 16 bits.
    Set16(sub, 2, uint32_t(sub.size()));
    Put16(sub, 2); // coverage format 2: every glyph
    Put16(sub, 1);
    Put16(sub, 0);
    Put16(sub, 0xFFFF);
    Put16(sub, 0);
    const auto font = Make(KernFont({sub, PairPos1(kXAdvance, 0, {{10, {{20, {0, 0, -4, 0}, {}}}}})}));
    bool found = true;
    // The list does hold second glyph 2 with -3, so an answer would mean the subtable was used.
    // The other subtable covers only glyph 10.
    Adjustment(*font, 1, 2, &found);
    EXPECT_FALSE(found) << "the over-long subtable answers nothing";
}

// Bitmap numbers: the digit slots collected when the movie loads, the value
// drawn into them by alignment, leading zeros, sign and separators.
#include "engine/ui/bitmapnumber/BitmapNumber.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "tests/support/LuaEval.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

using namespace TolvEngine;

namespace {

// A picture of a digit: an image-kind leaf with a size.
class DigitPicture : public Instance_Base {
    TOLV_DECLARE_RCLASS(DigitPicture)

public:
    void Init(const WString& name) override {
        Instance_Base::Init(name);
        m_type = kInstanceImage;
    }
    // The width of 10 enters the expected values of the centring test, where half a step is (22 -
    // 10) / 2 = 6.
    void ComputeLocalBounds(Point2 c[4]) override {
        c[0] = {0, 0};
        c[1] = {0, 14};
        c[2] = {10, 0};
        c[3] = {10, 14};
    }
};

TOLV_IMPLEMENT_RINSTANCECLASS(DigitPicture, "BitmapNumberTestDigitPicture", Instance_Base, &CreateNew<DigitPicture>,
                              u"Image", nullptr)

constexpr float kStep = 12; // digit slots 12 apart, pictures 10 wide

class BitmapNumberTest : public ::testing::Test {
protected:
    BitmapNumberTest() {
        EXPECT_TRUE(lua.Init());
        root.Init(u"root");
        registry.RegisterInstance(&root);
    }

    // A number at (x, y) with slots digit_0 ... each holding a picture, a
    // "minus" and a "point"; not yet loaded.
    BitmapNumber* AddNumber(int slots, float x = 0, float y = 0, const char16_t* name = u"n") {
        Instance_Base* child = nullptr;
        root.CreateChildInstance(WString(), name, true, RInstanceClass::Cast(BitmapNumber::GetStaticClass()), &child);
        auto* number = dynamic_cast<BitmapNumber*>(child);
        if (!number) return nullptr;
        number->SetPosition(x, y);
        for (int i = 0; i < slots; ++i) {
            // Names must count up from digit_0 without a gap, since collecting stops at the first
            // missing one. The slot is a plain movie whose frame number is the digit it shows.
            Instance_Movie* digit = number->CreateEmptyInstance(FormatW(u"digit_%d", i)).GetMovie<Instance_Movie>();
            digit->SetPosition(float(i) * kStep, 0);
            digit->CreateEmptyInstance(u"minus");
            digit->CreateEmptyInstance(u"point");
            digit->CreateChildInstance(WString(), u"picture", true,
                                       RInstanceClass::Cast(DigitPicture::GetStaticClass()));
        }
        return number;
    }
    BitmapNumber* AddLoadedNumber(int slots, float x = 0, float y = 0) {
        BitmapNumber* number = AddNumber(slots, x, y);
        // Loading happens in an update, not on creation; one of zero length is enough.
        root.Update(0);
        EXPECT_TRUE(number && number->IsLoaded());
        return number;
    }

    static Instance_Base* MarkOf(const BitmapNumber::DigitSlot& slot, bool minus) {
        return (minus ? slot.minus : slot.point).GetMovie<Instance_Base>();
    }
    // Each slot as its digit, or "_" when hidden.
    static std::string Digits(const BitmapNumber& number) {
        std::string s;
        for (const auto& slot : number.Slots()) {
            const Instance_Movie* digit = slot.digit.GetMovie<Instance_Movie>();
            // The frame of the digit movie is the digit itself, so frame 7 reads as '7'. This
            // holds for frames 0 to 9.
            s += digit && digit->IsVisible() ? char('0' + digit->GetCurrentFrame()) : '_';
        }
        return s;
    }
    // The slots whose "minus" (or "point") shows, as "-" or "_" each.
    static std::string Marks(const BitmapNumber& number, bool minus) {
        std::string s;
        // Each slot must have the mark asked for, because it is used without a check; the bare
        // number in the first test is read through Digits alone.
        for (const auto& slot : number.Slots()) s += MarkOf(slot, minus)->IsVisible() ? (minus ? '-' : '.') : '_';
        return s;
    }

    // Members are destroyed in reverse order: root first, then the registry it is registered with,
    // and Lua last.
    LuaMgr2 lua;
    InstanceRegistry registry;
    Instance_Movie root;
};

TEST_F(BitmapNumberTest, SlotsAreCollectedWhenTheMovieLoads) {
    BitmapNumber* number = AddNumber(4, 100, 50);
    ASSERT_NE(number, nullptr);
    number->CreateEmptyInstance(u"digit_5"); // past the gap: not a slot
    // Before the load there are no slots to draw into, so the value is stored and drawn once they
    // have been collected.
    number->SetValue(7);
    EXPECT_FALSE(number->IsLoaded());
    EXPECT_EQ(number->GetSlotCount(), 0);
    EXPECT_EQ(root.GetChildByName(u"n.digit_0").GetMovie<Instance_Movie>()->GetEventHandler(), nullptr);
    EXPECT_EQ(number->GetEventHandler(), number);

    root.Update(0);
    ASSERT_TRUE(number->IsLoaded());
    EXPECT_EQ(number->GetSlotCount(), 4);
    EXPECT_EQ(number->GetValue(), 7) << "the value set before the load";
    EXPECT_EQ(Digits(*number), "7___");
    EXPECT_EQ(Marks(*number, true), "____");
    EXPECT_EQ(Marks(*number, false), "____");
    EXPECT_FALSE(number->IsEatingMouse(number->GetMovieHandle()));

    // A slot without "minus" and "point" still counts.
    BitmapNumber* bare = nullptr;
    {
        Instance_Base* child = nullptr;
        root.CreateChildInstance(WString(), u"bare", true, RInstanceClass::Cast(BitmapNumber::GetStaticClass()), &child);
        bare = dynamic_cast<BitmapNumber*>(child);
        bare->CreateEmptyInstance(u"digit_0");
        root.Update(0);
    }
    EXPECT_EQ(bare->GetSlotCount(), 1);
    // Without a "minus" movie the digit is still drawn and the sign is left out.
    bare->SetValue(-5);
    EXPECT_EQ(Digits(*bare), "5");
}

TEST_F(BitmapNumberTest, ValuesAreDrawnByAlignment) {
    // The strings have one character per slot, slot 0 first. Centred rows look like left-aligned
    // ones, because centring moves the whole movie instead of choosing other slots; the next test
    // checks that move.
    const struct {
        int slots;
        // INT32_MIN has a magnitude that int32_t cannot hold. Its ten digits would fit into the
        // eleven slots of that row, so the empty result is not the too-long case; the sign still
        // shows.
        int32_t value;
        int32_t alignment;
        // Fills the free slots with zeros on whichever side they lie: 42 in five slots gives 00042
        // aligned right, but 42000 aligned left.
        bool leadingZeros;
        bool separators;
        const char* digits;
        // The sign is the "minus" of the slot with the first digit drawn: -42 aligned right has
        // its 4 in slot 3, so slot 3 shows it.
        const char* minus;
        // A slot shows its "point" when 3, 6 and so on digits follow it. 1234567 aligned right
        // fills slots 1 to 7; six digits follow slot 1 and three follow slot 4, which gives
        // "_.__.___". With 123 no slot qualifies.
        const char* points;
    } cases[] = {
        {5, 42, BitmapNumber::kAlignLeft, false, false, "42___", "_____", "_____"},
        {5, 42, BitmapNumber::kAlignLeft, true, false, "42000", "_____", "_____"},
        {5, 42, BitmapNumber::kAlignRight, false, false, "___42", "_____", "_____"},
        {5, 42, BitmapNumber::kAlignRight, true, false, "00042", "_____", "_____"},
        {5, -42, BitmapNumber::kAlignRight, false, false, "___42", "___-_", "_____"},
        {5, -42, BitmapNumber::kAlignLeft, false, false, "42___", "-____", "_____"},
        {5, 42, BitmapNumber::kAlignCentre, false, false, "42___", "_____", "_____"},
        {5, 0, BitmapNumber::kAlignLeft, false, false, "0____", "_____", "_____"},
        // Longer than the slots: right keeps the last digits, left and centred show none.
        {3, 123456, BitmapNumber::kAlignRight, false, false, "456", "___", "___"},
        {3, 123456, BitmapNumber::kAlignLeft, false, false, "___", "___", "___"},
        {3, 123456, BitmapNumber::kAlignCentre, false, false, "___", "___", "___"},
        {3, -123, BitmapNumber::kAlignRight, false, false, "123", "-__", "___"}, // the sign sits before slot 0
        // A point before every third digit from the right.
        {8, 1234567, BitmapNumber::kAlignRight, false, true, "_1234567", "________", "_.__.___"},
        {8, 1234567, BitmapNumber::kAlignLeft, false, true, "1234567_", "________", ".__.____"},
        {8, 123, BitmapNumber::kAlignLeft, false, true, "123_____", "________", "________"},
        // The most negative value has no digits.
        {11, INT32_MIN, BitmapNumber::kAlignLeft, false, false, "___________", "-__________", "___________"},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.value) + " in " + std::to_string(c.slots) + " alignment " +
                                 std::to_string(c.alignment);
        BitmapNumber* number = AddLoadedNumber(c.slots);
        ASSERT_NE(number, nullptr);
        number->SetAlignment(c.alignment);
        number->SetLeadingZeros(c.leadingZeros);
        number->SetSeparators(c.separators);
        number->SetValue(c.value);
        EXPECT_EQ(Digits(*number), c.digits) << what;
        EXPECT_EQ(Marks(*number, true), c.minus) << what;
        EXPECT_EQ(Marks(*number, false), c.points) << what;
        // Frees the name "n" for the next case; the update completes the removal.
        root.RemoveChild(u"n");
        root.Update(0);
    }
}

TEST_F(BitmapNumberTest, CentredNumbersMoveByTheFreeSlots) {
    BitmapNumber* number = AddLoadedNumber(5, 100, 50);
    number->SetValue(42);
    number->SetAlignment(BitmapNumber::kAlignCentre);
    // Three free slots: k = 1.5, so slot 1's position and half a step (the pictures are 10
    // wide, 12 apart: the union of the first two is 22, half step (22 - 10) / 2).
    EXPECT_FLOAT_EQ(number->GetLocalX(), 100 + kStep + 6);
    EXPECT_FLOAT_EQ(number->GetLocalY(), 50);
    // The move is measured from the loaded position, not from the last one: after 118 comes 112,
    // not 130. Five slots less three digits leave two, so k = 1.
    number->SetValue(427);
    EXPECT_FLOAT_EQ(number->GetLocalX(), 100 + kStep) << "two free slots: whole steps";
    number->SetValue(12345);
    EXPECT_FLOAT_EQ(number->GetLocalX(), 100) << "no free slot: no move";
    // Still centred, this moves the number to 124 (four free slots, k = 2), so the next line has a
    // move to undo.
    number->SetValue(1);
    number->SetAlignment(BitmapNumber::kAlignLeft);
    EXPECT_FLOAT_EQ(number->GetLocalX(), 100) << "back to where it loaded";
    EXPECT_EQ(Digits(*number), "1____");
}

TEST_F(BitmapNumberTest, UnchangedSettingsDrawNothing) {
    BitmapNumber* number = AddLoadedNumber(4);
    number->SetValue(12);
    // Marked by hand: a redraw would show the slot again.
    number->Slots()[0].digit.GetMovie<Instance_Base>()->SetVisible(false);
    // The hidden slot 0 turns "12__" into "_2__", and that stays as long as the setters are given
    // the values already in force.
    number->SetAlignment(BitmapNumber::kAlignLeft);
    number->SetLeadingZeros(false);
    EXPECT_EQ(Digits(*number), "_2__");
    // A real change redraws the slots: the hidden 1 returns and the free slots fill with zeros.
    number->SetLeadingZeros(true);
    EXPECT_EQ(Digits(*number), "1200");
}

TEST_F(BitmapNumberTest, DigitStringsFillTheSlotsFromTheLeft) {
    BitmapNumber* early = AddNumber(4, 0, 0, u"early");
    early->SetDigits(u"123");
    root.Update(0);
    EXPECT_EQ(Digits(*early), "123_") << "before the load the string's value is kept";

    BitmapNumber* number = AddLoadedNumber(4);
    // Puts a sign on slot 0, which must outlast both strings below.
    number->SetValue(-9);
    number->SetDigits(u"7x3");
    EXPECT_EQ(Digits(*number), "703_") << "a character that is no digit shows 0";
    // Surplus characters are cut off at the right end, whereas a number too long for left
    // alignment shows no digits.
    number->SetDigits(u"98765");
    EXPECT_EQ(Digits(*number), "9876");
    EXPECT_EQ(Marks(*number, true), "-___") << "the sign is left as it was";
}

TEST_F(BitmapNumberTest, ScriptAndRunTimeClasses) {
    lua_State* L = lua.GetState();
    tolvtest::LuaRun(L, "n = root:CreateInstanceCustom('', 'n', 'BitmapNumber')");
    // The class table, kept in the Lua registry under the class name, is itself the metatable of
    // the objects and lists its parents by name.
    EXPECT_EQ(tolvtest::LuaEval(L, "getmetatable(n) == debug.getregistry().BitmapNumber"), "true");
    EXPECT_EQ(tolvtest::LuaEval(L, "debug.getregistry().BitmapNumber.__parents.Instance_Movie ~= nil"), "true");
    EXPECT_EQ(tolvtest::LuaEval(L, "type(debug.getregistry().BitmapNumber.__constructor)"), "function");
    EXPECT_NE(dynamic_cast<BitmapNumber*>(root.GetChildByName(u"n").GetMovie<Instance_Movie>()), nullptr);
    // Drops the global, so that the script no longer refers to the movie through it when the
    // fixture is torn down.
    tolvtest::LuaRun(L, "n = nil");
    RClass* c = RClass::FindClass("BitmapNumber");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->GetParent()->GetName(), "Instance_Movie");
}

} // namespace

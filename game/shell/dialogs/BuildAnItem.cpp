/*
 * Lets the player step through the variants of an item's two halves and shows the result. The
 * dialog picks the item from the current level and turns arrow clicks into StepPart calls, which
 * write the choice straight into the profile's record. Previews keep no copy: each reads the
 * record on its update and sets its movies' frames, so a step shows up in every preview of that
 * item. Leaving goes through a second dialog whose clicks come back to the same OnButtonClick.
 */
#include "game/shell/dialogs/BuildAnItem.h"

#include "engine/ui/widgets/Button.h"
#include "game/shell/dialogs/DialogClass.h"
#include "game/shell/dialogs/DialogSupport.h"
#include "game/shell/dialogs/DialogsHost.h"
#include "game/shell/book/MapScreen.h"
#include "game/shell/game/GameUiLink.h"
#include "game/shell/hud/WidgetLookups.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/LevelInfo.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_DIALOG_CLASS(BuildAnItemDialog)
TOLV_IMPLEMENT_LUA_RCLASS(BuildAnItemPreview, "BuildAnItemPreview", Component, &CreateNew<BuildAnItemPreview>,
                          u"BuildAnItemPreview")

const LuaClassSpec& BuildAnItemPreview::GetLuaClassSpec() {
    static const LuaClassSpec desc{"BuildAnItemPreview", {&Component::GetLuaClassName}, {},
                                   &LuaClass<BuildAnItemPreview>::ConstructFromLua};
    return desc;
}

namespace {

// Serves both to open the leave dialog and to recognise its buttons' owner, so the two uses cannot
// drift apart.
constexpr const char16_t* kLeaveDialog = u"Game_LeaveBaIDialog";

// The item words of the previews' names, tested in this order.
constexpr const char16_t* kItemWords[] = {u"Ring", u"Bouquet", u"Cake", u"Gown"};

struct Arrow {
    const char16_t* button;
    int32_t half;
    int32_t step;
};
constexpr Arrow kArrows[] = {
    {u"top_right", kUpperHalf, +1},
    {u"top_left", kUpperHalf, -1},
    {u"bottom_right", kLowerHalf, +1},
    {u"bottom_left", kLowerHalf, -1},
};

// A component of the book by name; the book's texts and pictures are no
// components, so they are taken from its tree instead.
InstanceHandle FindInBook(const Component& book, const WString& name) {
    const InstanceHandle component = FindComponentByName(book, name);
    return component.IsValid() ? component : book.GetChildByName(name);
}

void ShowInstance(const InstanceHandle& handle, bool visible) {
    if (Instance_Base* instance = handle.GetMovie<Instance_Base>()) instance->SetVisible(visible);
}

} // namespace

int32_t BuildAnItemForLevel(int32_t levelNumber) {
    switch (levelNumber) {
    case 8: return kItemBouquet;
    case 29: return kItemCake;
    case 41: return kItemGown;
    default: return kItemRing;
    }
}

// Points into the record itself, so writing through the result changes the player's choice. The
// pointer is valid only as long as the record is.
int32_t* BuildAnItemChoice(BaIInfo& info, int32_t item, int32_t half) {
    if (half != kUpperHalf && half != kLowerHalf) return nullptr;
    const bool upper = half == kUpperHalf;
    switch (item) {
    case kItemRing: return upper ? &info.info00 : &info.info01;
    case kItemBouquet: return upper ? &info.info10 : &info.info11;
    case kItemCake: return upper ? &info.info20 : &info.info21;
    case kItemGown: return upper ? &info.info30 : &info.info31;
    default: return nullptr;
    }
}

// --- Preview ---------------------------------------------------------------

void BuildAnItemPreview::StepPart(BuildAnItemPreview* preview, int32_t half, int32_t step) {
    ProfileInfo* info = GetProfileInfo();
    if (!preview || !info) return;
    // Any half but the upper one selects the bottom movie here; a half out of range is then
    // stopped by the null choice below.
    const auto* movie = (half == kUpperHalf ? preview->m_top : preview->m_bottom).GetMovie<Instance_Movie>();
    int32_t* value = BuildAnItemChoice(info->m_BaIInfo, preview->m_item, half);
    // The frame count is the number of variants. In C++ the remainder keeps the sign of the left
    // side, hence the added count: with 5 frames, 0 stepped by -1 gives (-1 + 5) % 5 = 4, and 4
    // stepped by +1 gives 0.
    const int32_t count = movie ? movie->GetNumFrames() : 0;
    // Without variants there is nothing to step through.
    if (!value || count <= 0) return;
    *value = ((*value + step) % count + count) % count;
}

void BuildAnItemPreview::Init(const WString& name) {
    Component::Init(name);
    SetEventHandler(this);
}

void BuildAnItemPreview::OnLoad(InstanceHandle handle) {
    Component::OnLoad(handle);
    if (!IsOwnLoad(handle)) return;
    m_item = kItemNone;
    // The index of the word is stored as the item, so the word list must keep the order of the
    // BuildAnItem values. A name with none of the words leaves kItemNone, and such a preview never
    // changes its frames.
    for (int32_t i = 0; i < int32_t(std::size(kItemWords)); ++i) {
        if (GetName().find(kItemWords[i]) != WString::npos) {
            m_item = i;
            break;
        }
    }
    m_top = GetChildByName(WString(u"top"));
    m_bottom = GetChildByName(WString(u"bottom"));
}

void BuildAnItemPreview::OnUpdate(InstanceHandle handle) {
    Component::OnUpdate(handle);
    ProfileInfo* info = GetProfileInfo();
    if (!info || m_item == kItemNone) return;
    // The choice cannot be null here: m_item is one of the four items after the test above, and
    // both halves are valid constants.
    const int32_t top = *BuildAnItemChoice(info->m_BaIInfo, m_item, kUpperHalf);
    const int32_t bottom = *BuildAnItemChoice(info->m_BaIInfo, m_item, kLowerHalf);
    if (auto* upper = m_top.GetMovie<Instance_Movie>()) {
        // The upper frame has to be set first, since it decides which lower movie exists. Looking
        // up "bottom" earlier would set the frame on the lower half of the previous variant.
        upper->SetFrame(top);
        // The lower halves are drawn inside the upper half's frames.
        const InstanceHandle lower = FindChildHandleByName(upper, u"bottom");
        // When the frame holds no such child, the handle found before stays in use.
        if (lower.IsValid()) m_bottom = lower;
    }
    if (auto* lower = m_bottom.GetMovie<Instance_Movie>()) lower->SetFrame(bottom);
}

// --- Dialog ----------------------------------------------------------------

BuildAnItemPreview* BuildAnItemDialog::GetBigPreview() const { return m_bigPreview.GetMovie<BuildAnItemPreview>(); }

void BuildAnItemDialog::OnLoad(InstanceHandle handle) {
    Screen::OnLoad(handle);
    if (handle != GetMovieHandle()) return;
    const LevelInfo* level = GetCurrentLevelInfo();
    // Without a level the number is -1, which falls to the ring.
    m_item = BuildAnItemForLevel(level ? level->m_Number : -1);
    auto* previews = GetChildByName(WString(u"Previews")).GetMovie<Instance_Movie>();
    // The item's value is the frame number, and the frame is chosen before "bigPreview" is
    // searched among its children.
    if (previews) previews->SetFrame(m_item);
    const InstanceHandle big = FindChildHandleByName(previews, u"bigPreview");
    // A child of another class is discarded, so GetBigPreview gives null and the arrows do
    // nothing.
    m_bigPreview = big.GetMovie<BuildAnItemPreview>() ? big : InstanceHandle();
    PlayInterfaceSound(u"build_an_item_on_start");
}

void BuildAnItemDialog::OnButtonClick(Button* button) {
    if (!button) return;
    const WString& name = button->GetName();
    if (name == u"extern_DoneButton") {
        // Listening to the leave dialog's buttons is what brings its clicks to the second part of
        // this method.
        if (auto* leave = OpenModalScreen(kLeaveDialog).GetMovie<Screen>()) leave->SetButtonListener(this);
        return;
    }
    Component* holder = button->GetOwningContainer();
    if (auto* leave = dynamic_cast<Screen*>(holder); leave && leave->GetName() == kLeaveDialog) {
        // Every button of the leave dialog closes it, but only "okButton" also closes this one;
        // after any other the player goes on building.
        leave->Close(false);
        if (name == u"okButton") {
            Close(false);
            ShowFinishedItemInBook();
            PlayInterfaceSound(u"build_an_item_on_finish");
        }
        return;
    }
    // StepPart accepts a null preview, and a button that matches no arrow has no effect.
    for (const Arrow& arrow : kArrows)
        if (name == arrow.button) BuildAnItemPreview::StepPart(GetBigPreview(), arrow.half, arrow.step);
}

void BuildAnItemDialog::ShowFinishedItemInBook() {
    const Component* book = CurrentBook();
    if (!CurrentBook() || !book) return;
    ShowInstance(FindInBook(*book, u"customization1"), true);
    ShowInstance(FindInBook(*book, u"location1"), false);
    if (auto* build = FindInBook(*book, u"BaIBtn1").GetMovie<Component>()) {
        build->SetEnabled(false);
        build->SetFrame(3);
    }
    ShowInstance(FindInBook(*book, u"clickToContinue"), true);
}

// Runs for either result, and the base class closes the screen before the popup and the effect are
// created. On the "okButton" path all this precedes the change to the book.
void BuildAnItemDialog::Close(bool result) {
    Screen::Close(result);
    if (GetCurrentLevelNumber() == kGownLevel)
        if (MapScreen* book = CurrentBook()) GetDialogsHost().OpenPhonePopup(book, u"level_41_after_bai_gown_phone_popup");
    if (Instance_Movie* root = GetGameUiLink().GetRoot()) root->CreateParticleEffect(u"zpk6_new_letter", WString(), 280, 360);
}

/*
 * Turns the status and active icon of one scene into movie frames, opacity and sounds for its sign
 * in the book, and passes clicks on. OnLoad finds the sign's parts by name and keeps them as
 * handles; Bind supplies the location, book and scene. Refresh repaints by way of UpdateSign and
 * UpdatePlaySign, then adds the sticker and counter. The mouse handlers work only once play sign,
 * location and scene are present. The mark set by a click decides later whether the completion
 * effect is run forward.
 */
#include "game/shell/book/LocationView.h"

#include "engine/scene/effects/Instance_Effect.h"
#include "engine/ui/bitmapnumber/BitmapNumber.h"
#include "game/shell/book/BookLookup.h"
#include "game/shell/book/MapScreen.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(LocationView, "LocationView", Instance_Movie, &CreateNew<LocationView>, u"LocationView")

const LuaClassSpec& LocationView::GetLuaClassSpec() {
    static const LuaClassSpec desc{"LocationView", {&Instance_Movie::GetLuaClassName}, {},
                                   &LuaClass<LocationView>::ConstructFromLua};
    return desc;
}

namespace {

constexpr const char16_t* kOldPhotoScene = u"old_photo_scene_1";
constexpr const char16_t* kLockedBalloon = u"Game_LockedLocationBalloon";
constexpr float kCompletedOpacity = 0.4f;
// A sign completed earlier shows its effect fully formed.
constexpr int kFormedEffectSteps = 20;
constexpr float kFormedEffectStep = 0.1f;
// Totals from 0 to 100 go on the counter; a larger one switches the sticker to its minigame frame
// instead.
constexpr uint32_t kMaxCounted = 100;

// Active icons and scene types.
constexpr int32_t kIconFind = 0, kIconMinigame = 1, kIconPuzzle = 2, kIconCrisis = 3;

// Chooses one of four sounds by scene type and gives null for a type outside 0 to 3, which PlayIf
// turns into silence. Value 3 means build here, while the same value as an active icon means
// crisis.
const char16_t* ByType(int32_t type, const char16_t* find, const char16_t* minigame, const char16_t* puzzle,
                       const char16_t* build) {
    switch (type) {
    case 0: return find;
    case 1: return minigame;
    case 2: return puzzle;
    case 3: return build;
    default: return nullptr;
    }
}

void PlayIf(const char16_t* sound) {
    if (sound) PlayBookSound(sound);
}

} // namespace

// The pointers are kept, not owned, so they must outlive the binding. A null scene is allowed:
// UpdateSign then returns at once and the mouse handlers ignore the sign. Only the sign is updated
// here; the sticker and counter wait for Refresh.
void LocationView::Bind(Location* location, MapScreen* book, const WString& sceneName, SceneInfo* scene) {
    m_location = location;
    m_book = book;
    m_sceneName = sceneName;
    m_scene = scene;
    UpdateSign();
}

void LocationView::OnLoad(InstanceHandle handle) {
    Button::OnLoad(handle);
    if (!IsOwnLoad(handle)) return;
    m_previewSticker = FindNamed(this, u"location_preview_sticker");
    m_playSign = FindNamed(this, u"location_preview_play_sign");
    m_signMovie = FindNamed(this, u"location_signs");
    m_effectsMovie = FindNamed(this, u"location_effects");
    SetupItemsCounter();
    // Set last, so Refresh does nothing until the parts have been looked up.
    m_loaded = true;
}

BitmapNumber* LocationView::GetItemsCounter() const { return m_itemsCounter.GetMovie<BitmapNumber>(); }

// Runs at load and again in Refresh after the sticker goes to its find frame, so the handle
// belongs to the counter under that frame. The counter comes out hidden, and Refresh shows it once
// it has a value.
void LocationView::SetupItemsCounter() {
    m_itemsCounter = FindNamed(m_previewSticker.GetMovie<Instance_Base>(), u"book_items_to_win_counter");
    if (BitmapNumber* counter = GetItemsCounter()) {
        counter->SetAlignment(2);
        counter->SetLeadingZeros(false);
        counter->SetVisible(false);
    } else {
        m_itemsCounter = InstanceHandle();
    }
}

bool LocationView::IsCompleted() const { return m_scene && m_scene->m_Status == kSceneCompleted; }

bool LocationView::IsLocked() const { return m_scene && m_scene->m_Status == kSceneLocked; }

bool LocationView::CanTakeMouse() const { return m_playSign.IsValid() && m_location && m_scene; }

void LocationView::ShowCompletedEffects() {
    Instance_Movie* effects = PartMovie(m_effectsMovie);
    // One Refresh can get here several times; while the frame stays, this test lets only the first
    // call start the effect.
    if (!effects || effects->GetCurrentFrame() == kEffectsCompleted) return;
    effects->SetFrame(kEffectsCompleted);
    PlayCompleteEffect();
}

void LocationView::PlayCompleteEffect() {
    // A sign still marked from a click keeps its effect as it is, so it can form from the
    // beginning.
    if (m_marked) return;
    auto* effect = FindNamed(m_effectsMovie.GetMovie<Instance_Base>(), u"level_complete").GetMovie<Instance_Effect>();
    if (!effect) return;
    for (int i = 0; i < kFormedEffectSteps; ++i) effect->Update(kFormedEffectStep);
}

void LocationView::UpdateSign() {
    if (!m_location || !m_scene || !m_playSign.IsValid()) return;
    if (IsCompleted()) {
        if (Instance_Base* sign = m_signMovie.GetMovie<Instance_Base>()) sign->SetOpacity(kCompletedOpacity);
        // The disabled state also records that the sign was dimmed: the next branch uses it to
        // restore opacity and play sign only when needed.
        SetEnabled(false);
        ShowPart(m_playSign, false);
        ShowCompletedEffects();
    } else if (!IsEnabled()) {
        // A restarted level opens its scenes again: their signs take clicks again.
        if (Instance_Base* sign = m_signMovie.GetMovie<Instance_Base>()) sign->SetOpacity(1.0f);
        SetEnabled(true);
        ShowPart(m_playSign, true);
    }
    if (Instance_Movie* signs = GetChildByName(u"location_signs").GetMovie<Instance_Movie>()) {
        const WString title = m_scene->GetLocationTitle();
        signs->SetFrameFromLabel(title.empty() ? m_location->m_Title : title);
    }
    // The photo's effects show only while this scene is in progress; any other status puts the
    // photo back on frame 0 and hides them.
    if (m_scene->m_Name == kOldPhotoScene) {
        Instance_Movie* photo = PartMovie(FindNamed(m_signMovie.GetMovie<Instance_Base>(), u"loc_sign_Old_photo"));
        const InstanceHandle effects = GetChildByName(u"location_effects");
        if (m_scene->m_Status == kSceneInProgress) {
            ShowPart(FindNamed(GetParent(), u"quest_sign_53_mask"), false);
            if (photo) photo->SetFrame(4);
            ShowPart(effects, true);
        } else {
            if (photo) photo->SetFrame(0);
            ShowPart(effects, false);
        }
    }
    UpdatePlaySign();
}

void LocationView::UpdatePlaySign() {
    if (!m_playSign.IsValid() || !m_location) return;
    // Completion is asked of the location and tested first, so it wins over a lock.
    if (m_location->IsSceneCompleted(m_sceneName)) {
        SetPartFrame(m_playSign, kPlayCompleted);
        ShowCompletedEffects();
    } else if (IsLocked()) {
        SetPartFrame(m_playSign, kPlayLocked);
    } else {
        SetPartFrame(m_playSign, kPlayOpen);
        // This clears a crisis frame too, so Refresh has to set that one after UpdateSign.
        SetPartFrame(m_effectsMovie, kEffectsNone);
    }
}

void LocationView::Refresh() {
    if (!m_scene || !m_loaded) return;
    UpdateSign();
    if (IsCompleted()) {
        SetPartFrame(m_previewSticker, kStickerCompleted);
        ShowCompletedEffects();
        return;
    }
    if (IsLocked()) {
        SetPartFrame(m_playSign, kPlayLocked);
        SetPartFrame(m_effectsMovie, kEffectsLocked);
        return;
    }
    if (m_scene->m_Name == kOldPhotoScene) ShowPart(m_previewSticker, m_scene->m_Status == kSceneInProgress);
    if (!m_previewSticker.IsValid()) return;
    switch (m_scene->GetActiveIcon()) {
    case kIconFind: {
        SetPartFrame(m_previewSticker, kStickerFind);
        SetupItemsCounter();
        const uint32_t total = m_scene->GetTotalItemsToWin();
        BitmapNumber* counter = GetItemsCounter();
        // A total of 12 shows the number 12; 101 leaves the counter hidden, as SetupItemsCounter
        // left it, and falls back to the minigame frame.
        if (total <= kMaxCounted) {
            if (counter) {
                counter->SetValue(int32_t(total));
                counter->SetVisible(true);
            }
        } else {
            SetPartFrame(m_previewSticker, kStickerMinigame);
        }
        break;
    }
    case kIconMinigame: SetPartFrame(m_previewSticker, kStickerMinigame); break;
    case kIconPuzzle: SetPartFrame(m_previewSticker, kStickerPuzzle); break;
    case kIconCrisis:
        SetPartFrame(m_previewSticker, kStickerCrisis);
        SetPartFrame(m_effectsMovie, kEffectsCrisis);
        break;
    default: break;
    }
}

void LocationView::OnMouseUp(InstanceHandle handle, int32_t button) {
    (void)handle;
    (void)button;
    if (!CanTakeMouse()) return;
    if (IsCompleted()) {
        PlayBookSound(u"ui_10_finished_location_on_mouse_click");
        return;
    }
    if (IsLocked()) {
        PlayBookSound(u"ui_08_locked_location_on_mouse_click");
        // The balloon is placed a third of the sign's height below its y: with y 120 and height 90
        // it opens at 150.
        if (m_book)
            m_book->OpenBookScreen(kLockedBalloon, int32_t(GetLocalX()), int32_t(GetLocalY() + GetHeight(false) / 3));
        return;
    }
    if (m_scene->GetActiveIcon() == kIconCrisis)
        PlayBookSound(u"crisis_on_load");
    else
        PlayIf(ByType(m_scene->m_Type, u"ui_47_regular_SF_icon_on_mouse_click", u"ui_41_minigame_icon_on_mouse_click",
                      u"ui_43_adventure_puzzle_icon_on_mouse_click", u"ui_49_build_an_item_icon_on_mouse_click"));
    // Clearing comes first because it covers this sign as well; done afterwards it would wipe the
    // mark just set.
    if (m_book) m_book->ClearLevelSignMarks();
    m_marked = m_location->OnSignClicked(GetHandle(), m_scene->m_Name);
}

void LocationView::OnMouseEnter(InstanceHandle handle) {
    (void)handle;
    if (!CanTakeMouse()) return;
    if (IsCompleted()) {
        SetPartFrame(m_playSign, kPlayCompleted);
        PlayBookSound(u"ui_11_finished_location_on_mouse_over");
        return;
    }
    if (IsLocked()) {
        PlayBookSound(u"ui_09_locked_location_on_mouse_over");
        return;
    }
    SetPartFrame(m_playSign, kPlayHover);
    if (m_scene->GetActiveIcon() == kIconCrisis) {
        SetPartFrame(m_effectsMovie, kEffectsCrisisHover);
        PlayBookSound(u"ui_44_crisis_icon_on_mouse_over");
        return;
    }
    SetPartFrame(m_effectsMovie, kEffectsHover);
    PlayIf(ByType(m_scene->m_Type, u"ui_46_regular_SF_icon_on_mouse_over", u"ui_40_minigame_icon_on_mouse_over",
                  u"ui_42_adventure_puzzle_icon_on_mouse_over", u"ui_48_build_an_item_icon_on_mouse_over"));
}

void LocationView::OnMouseLeave(InstanceHandle handle) {
    (void)handle;
    if (!CanTakeMouse()) return;
    if (IsCompleted()) {
        SetPartFrame(m_playSign, kPlayCompleted);
    } else if (IsLocked()) {
        SetPartFrame(m_playSign, kPlayLocked);
    } else {
        // Undoes the hover frame; a crisis scene goes back to its crisis frame, since kEffectsNone
        // would drop it until the next Refresh.
        SetPartFrame(m_effectsMovie, m_scene->GetActiveIcon() == kIconCrisis ? kEffectsCrisis : kEffectsNone);
        SetPartFrame(m_playSign, kPlayOpen);
    }
}

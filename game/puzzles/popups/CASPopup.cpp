/*
 * Runs a question-and-answer popup whose pages are frames. Activate makes it appear; updates then
 * count down a delay, fade it in and open it, and button clicks count only from then on. A choice
 * button moves to another page, while an end button looks up what the answer brings, closes the
 * popup and changes the board's items or the level's time. The state controls visibility and
 * input, and the buttons and texts of a page are set up again after each frame change.
 */
#include "game/puzzles/popups/CASPopup.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/script/LuaClass.h"
#include "engine/render/audio/Audio.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Panel.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/shell/records/LevelInfo.h"
#include "game/shell/records/ProfileInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(CASPopup, "CASPopup", Popup, &CreateNew<CASPopup>, u"CASPopup")

const LuaClassSpec& CASPopup::GetLuaClassSpec() {
    static const LuaClassSpec desc{"CASPopup", {&Popup::GetLuaClassName}, {}, &LuaClass<CASPopup>::ConstructFromLua};
    return desc;
}

namespace {

constexpr float kPlaceX = 263.0f, kPlaceY = 71.0f;
// Updates at opacity 0 before the fade starts.
constexpr int32_t kFadeDelay = 60;

void PlaySoundNamed(const char16_t* name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

// The parts of a button name between '_', empty parts left out.
std::vector<WString> NameParts(const WString& name) {
    // "cas_end_garden_bb" gives "cas", "end", "garden" and "bb", so the answer's area and path are
    // parts 2 and 3.
    std::vector<WString> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find(u'_', start);
        if (end == WString::npos) end = name.size();
        if (end > start) parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// An integer in C notation; what is no number reads 0.
int32_t ParseCInt(const WString& text) {
    const std::string narrow = WideToUtf8(text);
    return int32_t(std::strtol(narrow.c_str(), nullptr, 0));
}

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const WString& s, const char16_t* prefix) { return s.rfind(prefix, 0) == 0; }

// What each answer brings: in Carefree mode, and in the other modes.
struct EffectRow {
    const char16_t* area;
    const char16_t* path;
    CASPopup::Effect carefree, other;
};
constexpr CASPopup::Effect I(int32_t n) { return {n, 0}; }
constexpr CASPopup::Effect T(int32_t m) { return {0, m}; }
// One row for each pair of area and path. The Carefree column holds item changes only, so time is
// never touched in that mode.
const EffectRow kEffects[] = {
    {u"airport", u"aa", I(-3), I(-3)},    {u"airport", u"ab", I(2), I(2)},
    {u"airport", u"ba", I(-3), I(-3)},    {u"airport", u"bb", I(-3), I(-3)},
    {u"restaurant", u"aa", I(-3), I(-3)}, {u"restaurant", u"ab", I(3), T(-3)},
    {u"restaurant", u"ba", I(2), I(3)},   {u"restaurant", u"bb", I(5), T(3)},
    {u"garden", u"aa", I(5), I(5)},       {u"garden", u"ab", I(3), T(-3)},
    {u"garden", u"ba", I(-5), I(-5)},     {u"garden", u"bb", I(3), T(2)},
    {u"courtyard", u"aa", I(-3), I(-3)},  {u"courtyard", u"ab", I(3), I(3)},
    {u"courtyard", u"ba", I(-3), I(-3)},  {u"courtyard", u"bb", I(-3), T(-3)},
    {u"arbor", u"aa", I(2), T(-3)},       {u"arbor", u"ab", I(3), T(-3)},
    {u"arbor", u"ba", I(-3), I(-3)},      {u"arbor", u"bb", I(-3), T(-2)},
    {u"pantry", u"aa", I(-3), I(-3)},     {u"pantry", u"ab", I(3), I(3)},
    {u"pantry", u"ba", I(-3), I(-3)},     {u"pantry", u"bb", I(3), T(-3)},
    {u"boutique", u"aa", I(-3), I(-3)},   {u"boutique", u"ab", I(3), I(3)},
    {u"boutique", u"ba", I(3), I(3)},     {u"boutique", u"bb", I(3), I(3)},
    {u"cellar", u"aa", I(-3), I(-3)},     {u"cellar", u"ab", I(-4), I(-4)},
    {u"cellar", u"ba", I(-2), I(-2)},     {u"cellar", u"bb", I(3), T(-3)},
};

} // namespace

CASPopup::~CASPopup() = default;

// The names must match a row exactly; an unknown pair gives an empty effect, and the dialog then
// ends without a change.
CASPopup::Effect CASPopup::FindEffect(const WString& area, const WString& path, bool carefree) {
    for (const EffectRow& row : kEffects)
        if (area == row.area && path == row.path) return carefree ? row.carefree : row.other;
    return {};
}

void CASPopup::Init(const WString& name) {
    Popup::Init(name);
    // A full fade takes about ten updates at this step.
    m_fadeStep = 0.1f;
    m_loaded = 0;
}

void CASPopup::PlaceOnScreen() { SetPosition(kPlaceX, kPlaceY); }

// Without a board or profile the answer is false, so the effects of the other modes apply.
bool CASPopup::IsCarefree() const {
    const ProfileInfo* profile = m_board ? m_board->GetProfile() : nullptr;
    return profile && profile->m_GameMode == kGameModeCarefree;
}

// The listener is set on the movie found under "cas", not on the popup, so this has to follow
// every GotoFrame for the new page's buttons to report here.
void CASPopup::ListenToQuestionButtons() {
    if (auto* page = dynamic_cast<Container*>(GetChildByName(u"cas").GetMovie())) page->SetButtonListener(this);
}

// Other modes leave both texts on the frame they already show. A page may lack either text; it is
// then skipped.
void CASPopup::ShowCarefreeTexts() {
    if (!IsCarefree()) return;
    auto* page = dynamic_cast<Instance_Movie*>(GetChildByName(u"cas").GetMovie());
    if (!page) return;
    for (const char16_t* name : {u"response", u"result"})
        if (auto* text = dynamic_cast<Instance_Movie*>(page->GetChildByName(name).GetMovie())) text->SetFrame(1);
}

// The old voice is stopped first so that two pages never talk over each other. The sound follows
// the frame index, index 2 asking for "cas_voiceover_2", and a page without such a sound stays
// silent.
void CASPopup::PlayVoiceOver() {
    if (m_voiceOver.IsValid() && m_voiceOver.IsPlaying()) m_voiceOver.Stop();
    char name[32];
    std::snprintf(name, sizeof name, "cas_voiceover_%d", int(GetFrameIndex()));
    const WString sound = Utf8ToWide(name);
    Audio* audio = Audio::GetInstance();
    if (audio && audio->HasSound(sound)) m_voiceOver = audio->PlaySound(sound, false);
}

void CASPopup::SetupBorderFrame() {
    PlaceOnScreen();
    GotoFrame(m_index);
    ListenToQuestionButtons();
    ShowCarefreeTexts();
    MoveToFront();
    // Mutes just the CASClose below, which turns the sound back on for later closes. The popup is
    // thus prepared and left hidden without being heard.
    m_closeSound = false;
    CASClose();
}

void CASPopup::Activate() {
    Popup::Activate();
    ListenToQuestionButtons();
    ShowCarefreeTexts();
    if (m_board) {
        // The profile keeps this mark until EndDialog clears it; CASClose alone does not.
        if (ProfileInfo* profile = m_board->GetProfile()) profile->SetShowCAS(true, m_board->GetScene());
        m_board->UpdateHintButton();
        m_board->SetDarkLayerOnTop(true);
    }
    SetState(kAppearing);
}

// Lowers the dark layer that Activate raised, so each way of closing has to come through here.
void CASPopup::CASClose() {
    Popup::Close();
    if (m_closeSound) PlaySoundNamed(u"ui_04_CAS_popup_closes");
    m_closeSound = true;
    SetState(kClosed);
    if (m_board) m_board->SetDarkLayerOnTop(false);
}

void CASPopup::OnUpdate(InstanceHandle handle) {
    Panel::OnUpdate(handle);
    // Only updates that pass this test step the state machine, so the delay and fade do not
    // advance on others.
    if (IsOwnLoad(handle)) StateMachine::Update();
}

void CASPopup::OnEnterState(int32_t state) {
    switch (state) {
    case kAppearing:
        SetVisible(true);
        // Input stays off until kOpen, so a page that is still fading in cannot be answered.
        SetInputEnabled(false);
        SetOpacity(0.0f);
        m_delay = kFadeDelay;
        break;
    case kOpen:
        PlayVoiceOver();
        if (m_board) m_board->ShowTutorialBalloon(u"Game_ResponseInCASBalloon", 4, 330, 40);
        SetInputEnabled(true);
        break;
    case kClosed:
        SetInputEnabled(false);
        SetVisible(false);
        break;
    default:
        break;
    }
}

// After kAppearing is entered, m_delay runs from 60 down to -1, which marks the wait as over.
// Opacity then grows by m_fadeStep, capped at 1, and the update after it reaches 1 opens the
// popup.
void CASPopup::OnUpdateState(int32_t state) {
    if (state == kStart) {
        SetState(kAppearing);
    } else if (state == kAppearing) {
        const float opacity = GetOpacityValue();
        if (opacity >= 1.0f) {
            m_delay = -1;
            SetState(kOpen);
        } else if (m_delay != -1) {
            --m_delay;
        } else {
            SetOpacity(std::min(opacity + m_fadeStep, 1.0f));
        }
    }
}

void CASPopup::OnButtonClick(Button* button) {
    if (!button || GetState() != kOpen) return;
    const WString& name = button->GetName();
    const std::vector<WString> parts = NameParts(name);
    if (StartsWith(name, u"choice_")) {
        const int32_t page = parts.size() > 1 ? ParseCInt(parts[1]) : 0;
        PlaySoundNamed(u"ui_05_CAS_popup_opens");
        // Page numbers in button names start at 1 and frames at 0: "choice_3" goes to frame 2. The
        // steps below work on the new page, so they must come after this.
        GotoFrame(page - 1);
        ListenToQuestionButtons();
        ShowCarefreeTexts();
        PlayVoiceOver();
    } else if (StartsWith(name, u"cas_end_")) {
        EndDialog(parts.size() > 2 ? parts[2] : WString(), parts.size() > 3 ? parts[3] : WString());
    }
}

void CASPopup::EndDialog(const WString& area, const WString& path) {
    PlaySoundNamed(u"ui_03_final_CAS_popup_opens");
    // The effect is looked up before closing but applied after it. For "garden" and "bb", Carefree
    // mode adds 3 items and the other modes add 2 minutes.
    const Effect effect = FindEffect(area, path, IsCarefree());
    if (m_puzzle)
        if (Popup* logic = m_puzzle->FindScenePopup(u"cas_logic_spopup")) logic->GotoNextFrame();
    CASClose();
    if (!m_board) return;
    if (ProfileInfo* profile = m_board->GetProfile()) profile->SetShowCAS(false, nullptr);
    if (effect.items > 0) m_board->AddItems(effect.items);
    if (effect.items < 0) m_board->RemoveItems(-effect.items);
    // The level is fetched only when minutes change, and a missing level skips the step. Minutes
    // are multiplied by 60: 2 adds 120 to the time left, and -3 passes 180 to SubtractTime, which
    // takes a positive amount.
    if (LevelInfo* level = effect.minutes ? m_board->GetLevel() : nullptr) {
        if (effect.minutes > 0)
            level->m_TimeLeft += float(effect.minutes) * 60.0f;
        else
            level->SubtractTime(float(-effect.minutes) * 60.0f);
    }
    m_board->UpdateHintButton();
}

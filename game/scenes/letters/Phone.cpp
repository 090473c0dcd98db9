/*
 * Runs a phone call on top of Letter, with m_kind as its state: nonzero while ringing, 0 once
 * answered. SetUpCall has to come before loading, because OnLoad uses the kind for the face and
 * the base name for the text. The first accepted click answers and plays the voice, and later ones
 * go to the second listener. Update lowers the music after opening and raises it again while
 * closing, both through m_fade. As OnMouseDown clears m_pressed, Letter's click-anywhere never
 * fires here.
 */
#include "game/scenes/letters/Phone.h"

#include "engine/core/StringUtil.h"
#include "engine/core/profiles/IProfile.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/render/audio/Audio.h"
#include "engine/render/text/Instance_Text.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/shell/book/MapScreen.h"
#include "game/shell/game/Game.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(Phone, "Phone", Letter, &CreateNew<Phone>, u"Phone")

const LuaClassSpec& Phone::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Phone", {&Letter::GetLuaClassName}, {}, &LuaClass<Phone>::ConstructFromLua};
    return desc;
}

namespace {
// This call plays over the scene's completion, so it never closes itself.
constexpr const char16_t* kCallAfterGown = u"level_41_after_bai_gown";
// The music's share that stays while a call is up.
constexpr float kMusicFloor = 0.25f;

const IProfile* CurrentProfile() {
    const Game* game = Game::GetInstance();
    const IProfileMgr* profiles = game ? game->GetProfileMgr() : nullptr;
    return profiles ? profiles->GetCurrentProfile() : nullptr;
}
} // namespace

void Phone::SetUpCall(const WString& fullName, ButtonListener* opener) {
    SetSecondClickListener(opener);
    SetKind(GetPhonePopupKind(fullName));
    // The phone answers its own buttons and passes the later clicks on.
    SetButtonListener(this);
    // Only the base name is kept, as GetName adds the suffix again: "x_phone_popup" is stored as
    // "x".
    SetPopupName(EndsWith(fullName, kSuffix) ? fullName.substr(0, fullName.size() - kSuffix.size()) : fullName);
}

void Phone::OnLoad(InstanceHandle handle) {
    if (handle != GetMovieHandle()) return;
    m_clickCoolDown = kLoadCoolDown;
    m_face = GetChildByName(u"face");
    // The kind doubles as the frame number of the face; frame 0 is the answered one.
    if (auto* face = m_face.GetMovie<Instance_Movie>()) face->SetFrame(m_kind);
    m_texts = GetChildByName(u"phone_texts");
    if (auto* texts = m_texts.GetMovie<Instance_Movie>()) {
        std::vector<InstanceHandle> children;
        texts->GetChildren(children, true);
        if (!children.empty())
            if (auto* text = children.front().AsText().GetMovie<Instance_Text>()) text->SetText(u"|T|" + m_popupName);
    }
    m_okAnimation = GetChildByName(u"ok_bttn_anim_bg");
    if (auto* ok = m_okAnimation.GetMovie<Instance_Movie>()) {
        ok->SetFrameMultiplier(kOkAnimationSpeed);
        ok->SetPlaying(true);
    }
    Letter::OnLoad(handle);
    // Without a board, or with one that is completed or about to be, the call closes as soon as it
    // has loaded. The exempt call is compared by base name.
    if (m_popupName != kCallAfterGown) {
        const Game* game = Game::GetInstance();
        const Board* board = game ? game->GetCurrentBoard() : nullptr;
        if (!board || board->GetState() == kBoardCompleted || board->GetRequestedState() == kBoardCompleted)
            Close(false);
    }
    m_fade = 1.0f;
    const IProfile* profile = CurrentProfile();
    // The level the fades start from and return to; full volume when there is no profile.
    m_savedMusicVolume = profile ? float(profile->m_MusicVolume) : 1.0f;
}

void Phone::OnButtonClick(Button* button) {
    // Clicks during the cool-down are dropped, so one quick double click cannot both answer the
    // call and reach the opener.
    if (m_clickCoolDown > 0) return;
    if (m_kind == 0) {
        if (m_secondClickListener) m_secondClickListener->OnButtonClick(button);
        return;
    }
    m_clickCoolDown = kAnswerCoolDown;
    m_kind = 0;
    if (auto* face = m_face.GetMovie<Instance_Movie>()) face->SetFrame(0);
    if (auto* ok = m_okAnimation.GetMovie<Instance_Movie>()) {
        ok->SetPlaying(false);
        ok->SetFrame(0);
    }
    Audio* audio = Audio::GetInstance();
    // GetName includes the suffix, so base name "x" looks for the sound "x_phone_popup_vo"; a call
    // without such a sound is answered silently.
    const WString voice = GetName() + u"_vo";
    if (audio && audio->HasSound(voice)) m_voiceOver = audio->PlaySound(voice, false);
}

void Phone::SetMusicVolume(float volume) {
    if (Audio* audio = Audio::GetInstance()) audio->SetClassVolume(u"Music", volume);
}

void Phone::Update() {
    Letter::Update();
    const float seconds = BoardFrameSeconds();
    const float saved = m_savedMusicVolume;
    if (m_fade > 0 && GetScreenState() == kScreenOpen) {
        m_fade -= seconds;
        // With a saved volume of 0.8, a fade of 1 gives 0.8, 0.5 gives 0.5 and 0 gives 0.2, the
        // quarter that stays.
        SetMusicVolume(saved * (1.0f - kMusicFloor) * m_fade + saved * kMusicFloor);
    }
    if (GetScreenState() == kScreenClosing || GetStateMachine().GetPreviousState() == kScreenClosing) {
        if (GetRequestedScreenState() == kScreenClosed) {
            SetMusicVolume(saved);
        } else {
            // Closing runs the fade down at double speed, so the music climbs from a quarter to
            // full in about half a second. Once the closed state is requested, the saved volume is
            // set exactly instead.
            m_fade -= seconds * 2.0f;
            SetMusicVolume(saved * (1.0f - kMusicFloor) * (1.0f - m_fade) + saved * kMusicFloor);
        }
    }
    // Counted in updates, not seconds.
    if (m_clickCoolDown > 0) --m_clickCoolDown;
}

void Phone::Close(bool accepted) {
    if (m_voiceOver.IsPlaying()) m_voiceOver.Stop();
    // Restarts the fade from 1, which the closing branch of Update reads as the quiet end.
    m_fade = 1.0f;
    Screen::Close(accepted);
}

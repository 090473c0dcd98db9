// The interpreter of event actions: each verb resolves its target (popup,
// zone, condition, scene record or instance) and acts on it; an unknown verb
// or a target that does not resolve does nothing.
#include "game/puzzles/ActiveZoneAction.h"

#include "engine/render/audio/Audio.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupCondition.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/PopupPanel.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/puzzles/PuzzleXml.h"
#include "game/shell/ambient/GameRandom.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

using namespace TolvEngine;

namespace {

// Carries what a verb may work on during one run. The puzzle and the board are reached through the
// popup, so without a popup both are null, and verbs must be ready for that.
struct ActionContext {
    ActiveZoneAction& action;
    Popup* popup;
    // The zone that triggered this run, or null. It can differ from the action's owner zone, which
    // is what "this" means in TargetZone.
    PopupActiveZone* zone;
    Puzzle* puzzle;
    PuzzleBoard* board;
};

// An empty parameter counts as 0, so optional numbers can be left out of the script.
int32_t IntParam(const WString& text) { return text.empty() ? 0 : PuzzleXml::ParseInt(text); }

// Searches depth first and returns the first match, so of two instances with the same name deeper
// in the tree the one in the earlier branch wins. A null root gives an empty handle, which lets
// the recursion pass on children that are not movies.
InstanceHandle FindBelow(Instance_Movie* root, const WString& name) {
    if (!root) return {};
    if (InstanceHandle direct = root->GetChildByName(name); direct.GetMovie()) return direct;
    for (Instance_Base* child : root->Children()) {
        // A removed child is passed over together with everything below it.
        if (child->IsRemoved()) continue;
        if (child->GetName() == name) return child->GetHandle();
        if (InstanceHandle below = FindBelow(dynamic_cast<Instance_Movie*>(child), name); below.GetMovie()) return below;
    }
    return {};
}

void PlaySoundNamed(const WString& name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

} // namespace

// A friend of ActiveZoneAction, so the verbs can read and even rewrite its private fields.
class ActionVerbs {
public:
    using Verb = std::function<void(ActionContext&)>;

    // An empty target means the running popup, so popup verbs can leave the target out. Zones have
    // no such default.
    static Popup* TargetPopup(ActionContext& c) {
        const WString& t = c.action.m_target;
        if (t.empty() || t == u"this") return c.popup;
        return c.puzzle ? c.puzzle->FindPopup(t) : nullptr;
    }
    static PopupActiveZone* TargetZone(ActionContext& c) {
        const WString& t = c.action.m_target;
        // "this" is the owner zone and needs no puzzle, so it still resolves when the action runs
        // without a popup.
        if (t == u"this") return c.action.m_ownerZone;
        if (!c.puzzle) return nullptr;
        if (t == u"selected") return c.puzzle->GetSelectZone(0);
        if (t == u"selected2") return c.puzzle->GetSelectZone(1);
        if (t == u"selected3") return c.puzzle->GetSelectZone(2);
        Puzzle* puzzle = c.puzzle;
        // The first parameter can send the lookup to the puzzle of the parent board. This works
        // only for zones given by id, since "this" and the selected ones have returned by now. For
        // animation verbs the second parameter must then stay empty, or Speed reads both as a
        // range.
        if (c.action.m_params[0] == u"in_zoom_parent") {
            PuzzleBoard* parent = c.board ? c.board->GetParentBoard() : nullptr;
            puzzle = parent ? parent->GetPuzzle() : nullptr;
        }
        return puzzle ? puzzle->FindZone(t) : nullptr;
    }
    // Looks from near to far: the popup's current frame, its other frames, then the whole puzzle.
    // If an id occurs in several frames, the one in the current frame wins.
    static PopupCondition* TargetCondition(ActionContext& c) {
        const WString& t = c.action.m_target;
        if (t == u"this") return c.action.m_ownerCondition;
        if (c.popup) {
            auto inFrame = [&](const PopupFrame* frame) -> PopupCondition* {
                // The visitor returns true on a match and keeps the address of the condition, so
                // the result stays null if no id fits.
                PopupCondition* found = nullptr;
                if (frame)
                    frame->VisitConditions([&](PopupCondition& cond) { return cond.GetId() == t && (found = &cond); });
                return found;
            };
            if (PopupCondition* found = inFrame(c.popup->CurrentFrame())) return found;
            for (const auto& frame : c.popup->GetFrames())
                if (PopupCondition* found = inFrame(frame.get())) return found;
        }
        return c.puzzle ? c.puzzle->FindCondition(t) : nullptr;
    }
    static SceneInfo* TargetScene(ActionContext& c) {
        if (!c.board) return nullptr;
        // Any other name is looked up among the scene records, so a script can change scenes other
        // than the one being played.
        return c.action.m_target == u"this" ? c.board->GetScene() : c.board->FindSceneRecord(c.action.m_target);
    }
    static Instance_Movie* TargetInstance(ActionContext& c) {
        if (c.action.m_target == u"this") return c.action.m_ownerZone ? c.action.m_ownerZone->GetMovie() : nullptr;
        if (!c.popup) return nullptr;
        // A direct child of the popup is preferred; deeper levels are searched only if there is
        // none. An instance that is not a movie gives null.
        InstanceHandle handle = c.popup->GetChildByName(c.action.m_target);
        if (!handle.GetMovie()) handle = FindBelow(c.popup, c.action.m_target);
        return dynamic_cast<Instance_Movie*>(handle.GetMovie());
    }
    // Turns a script frame, counted from 1, into an index from 0: "3" gives 2. In a movie of 10
    // frames "last" gives 9 and "last-2" gives 10 - 2 - 1 = 7. Without a frame attribute the
    // number is 0 and the result is -1.
    static int32_t FrameIndex(ActionContext& c, Instance_Movie* movie) {
        const ActiveZoneAction& a = c.action;
        if (a.m_frameText.empty()) return a.m_frameNumber - 1;
        return (movie ? movie->GetNumFrames() : 0) - a.m_frameNumber - 1;
    }
    static float Speed(ActionContext& c) {
        const ActiveZoneAction& a = c.action;
        // With both parameters filled a new speed is drawn from that range on each run, for
        // example between "0.5" and "1.5"; if either is empty the action's own speed is used.
        if (!a.m_params[0].empty() && !a.m_params[1].empty())
            return RandomRange(PuzzleXml::ParseFloat(a.m_params[0]), PuzzleXml::ParseFloat(a.m_params[1]));
        return a.m_speed;
    }
    static bool EndsBack(const WString& verb) { return verb.size() > 5 && verb.compare(verb.size() - 5, 5, u"_back") == 0; }
    static bool Param(ActionContext& c, int i, const char16_t* word) { return c.action.m_params[i] == word; }
    static void SelectZone(ActionContext& c, int slot) {
        if (!c.puzzle) return;
        // "this" here means the zone that triggered the run, not the owner zone. Without a
        // triggering zone the word itself is looked up as an id.
        const WString name = c.action.m_target == u"this" && c.zone ? c.zone->GetId() : c.action.m_target;
        // The result is not checked, so whatever the lookup returns goes into the slot, null
        // included.
        PopupActiveZone* zone = c.puzzle->FindZone(name);
        if (slot == 0) c.puzzle->SetSelectZone(zone);
        if (slot == 1) c.puzzle->SetSelectZone2(zone);
        if (slot == 2) c.puzzle->SetSelectZone3(zone);
    }

    static const std::map<WString, Verb>& Table();
};

// Builds the table from verb to function on the first call and keeps it for the rest of the
// program. The four helpers find the target and call the verb's body only if there is one, so
// those bodies get a reference and need no null check of their own. Each verb should be listed
// once, as the map keeps a single entry per key.
const std::map<WString, ActionVerbs::Verb>& ActionVerbs::Table() {
    using C = ActionContext;
    auto onPopup = [](void (*f)(C&, Popup&)) {
        // The function pointer is captured by value because the table outlives this call; a
        // reference to the parameter would dangle.
        return [f](C& c) {
            if (Popup* p = TargetPopup(c)) f(c, *p);
        };
    };
    auto onZone = [](void (*f)(C&, PopupActiveZone&)) {
        return [f](C& c) {
            if (PopupActiveZone* z = TargetZone(c)) f(c, *z);
        };
    };
    auto onScene = [](void (*f)(C&, SceneInfo&)) {
        return [f](C& c) {
            if (SceneInfo* s = TargetScene(c)) f(c, *s);
        };
    };
    auto onBoard = [](void (*f)(C&, PuzzleBoard&)) {
        return [f](C& c) {
            // Checks only for a board and leaves the target alone, so each body is free to read it
            // as a scene, a sound, a dialog or something else.
            if (c.board) f(c, *c.board);
        };
    };
    // For verbs that are known but have no effect here. Run still reports them to the panel and
    // marks them complete.
    auto nothing = [](C&) {};
    static const std::map<WString, Verb> table = {
        {u"goto_frame", nothing},
        {u"change_item_frame", nothing},
        {u"change_hint_bttn", nothing},
        {u"close", onPopup([](C&, Popup& p) { p.Close(); })},
        {u"show", onBoard([](C& c, PuzzleBoard& b) { b.ShowMessagePopup(c.action.m_target); })},
        {u"show_popup", [](C& c) { if (c.puzzle) c.puzzle->ShowPopup(c.action.m_target); }},
        {u"change_popup_frame", onPopup([](C& c, Popup& p) { p.SetFrameIndex(FrameIndex(c, p.GetFrameMovie())); })},
        {u"goto_popup_frame", onPopup([](C& c, Popup& p) { p.SetFrameIndex(FrameIndex(c, p.GetFrameMovie())); })},
        {u"goto_zone_frame", onZone([](C& c, PopupActiveZone& z) {
             // goto_zone_frame moves to the frame and then applies it, in that order, whereas
             // change_zone_frame only sets the index.
             z.GotoFrame(FrameIndex(c, z.GetMovie()));
             z.ApplyCurrentFrame();
         })},
        {u"change_zone_frame", onZone([](C& c, PopupActiveZone& z) { z.SetFrameIndex(FrameIndex(c, z.GetMovie())); })},
        {u"change_visible_zone_frame", onZone([](C& c, PopupActiveZone& z) {
             // Changes the picture of the zone's movie directly, without telling the zone about
             // the new frame.
             if (Instance_Movie* m = z.GetMovie()) m->SetFrame(FrameIndex(c, m));
         })},
        {u"start_popup_animation", onPopup([](C& c, Popup& p) { p.StartAnimation(false, Speed(c)); })},
        {u"start_popup_animation_back", onPopup([](C& c, Popup& p) { p.StartAnimation(true, Speed(c)); })},
        {u"stop_popup_animation", onPopup([](C&, Popup& p) { p.StopAnimation(); })},
        {u"start_movie_animation", [](C& c) {
             if (Instance_Movie* m = TargetInstance(c)) {
                 // Direction and speed are set before playback starts, so the movie does not begin
                 // with the values of its last run.
                 m->SetReverse(EndsBack(c.action.m_verb));
                 m->SetFrameMultiplier(Speed(c));
                 m->SetPlaying(true);
             }
         }},
        {u"stop_movie_animation", [](C& c) { if (Instance_Movie* m = TargetInstance(c)) m->SetPlaying(false); }},
        {u"start_zone_animation", onZone([](C& c, PopupActiveZone& z) { z.StartAnimation(false, Speed(c)); })},
        {u"start_zone_animation_back", onZone([](C& c, PopupActiveZone& z) { z.StartAnimation(true, Speed(c)); })},
        {u"stop_zone_animation", onZone([](C&, PopupActiveZone& z) { z.StopAnimation(); })},
        {u"disable_popup", onPopup([](C&, Popup& p) { p.SetDisabled(true); })},
        {u"enable_popup", onPopup([](C&, Popup& p) { p.SetDisabled(false); })},
        {u"visible_popup", onPopup([](C&, Popup& p) { p.SetPopupVisible(true); })},
        {u"unvisible_popup", onPopup([](C&, Popup& p) { p.SetPopupVisible(false); })},
        {u"hide_panel", onPopup([](C& c, Popup& p) {
             // Only the word "true" passes true; an empty parameter counts as false.
             if (PopupPanel* panel = p.GetPanel()) panel->HidePanel(Param(c, 0, u"true"));
         })},
        {u"unhide_panel", [](C& c) {
             // TargetPopup treats an empty target and "this" alike. The change stays in the
             // action, so a later WriteXML writes "this".
             if (c.action.m_target.empty()) c.action.m_target = u"this";
             if (Popup* p = TargetPopup(c))
                 if (PopupPanel* panel = p->GetPanel()) panel->ShowPanel(Param(c, 0, u"true"), Param(c, 1, u"true"));
         }},
        {u"remove_panel", onPopup([](C&, Popup& p) {
             if (PopupPanel* panel = p.GetPanel()) {
                 // The panel is hidden while the popup still refers to it; after SetPanel it could
                 // not be reached from here.
                 panel->HidePanel(false);
                 p.SetPanel(nullptr, false);
             }
         })},
        {u"disable_zone", onZone([](C&, PopupActiveZone& z) { z.SetDisabled(true); })},
        {u"enable_zone", onZone([](C&, PopupActiveZone& z) { z.SetDisabled(false); })},
        {u"force_enable_hints", onZone([](C&, PopupActiveZone& z) { z.SetHintsEnabledWhenDisabled(true); })},
        {u"force_disable_hints", onZone([](C&, PopupActiveZone& z) { z.SetHintsEnabledWhenDisabled(false); })},
        {u"goto_escape", onBoard([](C&, PuzzleBoard& b) { b.GoToEscapeBoard(); })},
        {u"from_escape", onBoard([](C&, PuzzleBoard& b) { b.CompleteScene(); })},
        {u"flash_map_bttn_and_complete", onBoard([](C&, PuzzleBoard& b) { b.CompleteScene(); })},
        {u"play_sound", [](C& c) {
             // "saved_value" plays the sound whose name save_value stored earlier, so one action
             // can play different sounds. Without a puzzle the word itself is used as the sound
             // name.
             PlaySoundNamed(c.action.m_target == u"saved_value" && c.puzzle ? c.puzzle->GetSavedValue()
                                                                             : c.action.m_target);
         }},
        {u"stop_sound", [](C& c) {
             if (Audio* audio = Audio::GetInstance()) audio->FindPlayingSound(c.action.m_target).Stop();
         }},
        {u"play_looped_sound", [](C& c) { if (c.puzzle) c.puzzle->PlayLoopedSound(c.action.m_target); }},
        {u"stop_looped_sound", [](C& c) { if (c.puzzle) c.puzzle->StopLoopedSound(c.action.m_target); }},
        {u"take_item_under_cursor", [](C& c) {
             // Sets the board's light spot to the item; remove_item_under_cursor clears the same
             // spot by passing null.
             if (c.puzzle && c.board)
                 if (PuzzleItem* item = c.puzzle->FindItem(c.action.m_target)) c.board->SetLightSpot(item);
         }},
        {u"remove_item_under_cursor", onBoard([](C&, PuzzleBoard& b) { b.SetLightSpot(nullptr); })},
        {u"goto_next_frame_popup", onPopup([](C&, Popup& p) { p.GotoNextFrame(); })},
        {u"goto_next_frame_zone", onZone([](C&, PopupActiveZone& z) { z.GotoNextFrame(); })},
        {u"test_win", onBoard([](C&, PuzzleBoard& b) { b.CheckWinCondition(); })},
        {u"remove_item_from_find_list", [](C& c) {
             // Replaces "this" in the action itself. Run tells the panel only after the verb, so
             // the panel already sees the zone's id as the target.
             if (c.action.m_target == u"this" && c.zone && c.zone->IsListable()) c.action.m_target = c.zone->GetId();
         }},
        {u"remove_item_from_snf_find_list", onZone([](C& c, PopupActiveZone& z) {
             // The board is checked here because a zone given as "this" resolves even when there
             // is no board.
             if (!z.IsSnfListable() || !c.board) return;
             c.board->CollectSceneItem(z.GetId());
             if (SceneInfo* scene = c.board->GetScene()) scene->DecrementItemsToWin();
             // Comes last, after the item is collected and the count lowered, so the button is
             // updated from the new state.
             c.board->UpdateHintButton();
         })},
        {u"disable_condition", [](C& c) { if (PopupCondition* k = TargetCondition(c)) k->SetDisabled(true); }},
        {u"enable_condition", [](C& c) { if (PopupCondition* k = TargetCondition(c)) k->SetDisabled(false); }},
        {u"eat_mouse_popup", onPopup([](C&, Popup& p) { p.SetMouseEating(true); })},
        {u"dont_eat_mouse_popup", onPopup([](C&, Popup& p) { p.SetMouseEating(false); })},
        {u"move_to_front_popup", onPopup([](C&, Popup& p) { p.MoveToFront(); })},
        {u"move_to_back_popup", onPopup([](C&, Popup& p) { p.MoveToBack(); })},
        {u"set_TI_to_true", onBoard([](C& c, PuzzleBoard& b) {
             // The target is the name of a flag in the player's profile, not something to be
             // looked up in the puzzle.
             if (ProfileInfo* profile = b.GetProfile()) profile->SetTransmitedInfo(c.action.m_target, true);
         })},
        {u"set_TI_to_false", onBoard([](C& c, PuzzleBoard& b) {
             if (ProfileInfo* profile = b.GetProfile()) profile->SetTransmitedInfo(c.action.m_target, false);
         })},
        {u"enable_snf", onBoard([](C& c, PuzzleBoard& b) {
             SceneInfo* scene = b.GetScene();
             // Works only on the current scene, and only when the target says "this".
             if (c.action.m_target != u"this" || !scene) return;
             // The flags are stored as "disabled", so the word "false" sets one and anything else,
             // even an empty parameter, clears it. The parameters come in the order scene, dice,
             // coupons: "true", "false", "" disables only the dice.
             scene->m_IsSNFDisabled = Param(c, 0, u"false");
             scene->m_IsSNFCouponsDisabled = Param(c, 2, u"false");
             scene->m_IsSNFDiecesDisabled = Param(c, 1, u"false");
         })},
        {u"enable_puzzle_snf", [](C& c) {
             // Unlike enable_snf, an empty parameter switches this off, as only "true" switches it
             // on.
             if (c.action.m_target == u"this" && c.puzzle) c.puzzle->SetSnfEnabled(Param(c, 0, u"true"));
         }},
        {u"resync_hints", onBoard([](C&, PuzzleBoard& b) { b.UpdateHintButton(); })},
        {u"change_zone_message", [](C& c) {
             const ActiveZoneAction& a = c.action;
             // "this" changes the owner zone directly and may also place the message; for any
             // other target the puzzle gets the two texts and no position.
             if (a.m_target == u"this") {
                 PopupActiveZone* z = a.m_ownerZone;
                 if (!z) return;
                 z->SetMessage(a.m_params[0], a.m_params[1]);
                 // A position the zone already has is kept, so the coordinates matter only while
                 // it has none. An empty coordinate becomes -1000.
                 if (!z->HasMessagePosition()) {
                     auto coord = [](const WString& t) { return t.empty() ? -1000.0f : float(PuzzleXml::ParseInt(t)); };
                     z->SetMessagePosition(coord(a.m_params[2]), coord(a.m_params[3]));
                 }
             } else if (c.puzzle) {
                 c.puzzle->SetZoneMessage(a.m_params[0], a.m_params[1], a.m_target);
             }
         }},
        {u"change_item_message", [](C& c) {
             if (c.puzzle) c.puzzle->SetItemMessage(c.action.m_params[0], c.action.m_params[1], c.action.m_target);
         }},
        {u"call_event_in_PP", onPopup([](C& c, Popup& p) {
             PopupPanel* panel = p.GetPanel();
             if (!panel) return;
             // The event carries only its verb. With no owner zone or condition, "this" cannot
             // resolve to either of them for this action.
             auto* event = new ActiveZoneAction(nullptr, nullptr);
             event->SetEvent(c.action.m_params[0]);
             panel->OnCallEvent(event, c.puzzle);
         })},
        {u"call_event_in_board", [](C& c) {
             // Uses the popup's own board and passes the first parameter as the message, so it
             // does not depend on the puzzle.
             if (c.popup && c.popup->GetBoard()) c.popup->GetBoard()->OnMessage(c.action.m_params[0]);
         }},
        {u"change_scene_icon", onBoard([](C& c, PuzzleBoard& b) {
             SceneInfo* scene = b.GetScene();
             if (!scene) return;
             static const char16_t* kIcons[] = {u"snf", u"minigame", u"puzzle", u"crisis", u"BaI", u"lock"};
             // The position in the list is the value stored in the scene, so the order must not
             // change: "puzzle" stores 2.
             for (int32_t i = 0; i < 6; ++i)
                 if (c.action.m_target == kIcons[i]) {
                     scene->m_CircleIcon = i;
                     return;
                 }
             // Reached for a name not in the list, an empty one included; the scene then falls
             // back on its own choice of icon.
             scene->m_CircleIcon = scene->GetActiveIcon();
         })},
        {u"set_is_item", onZone([](C& c, PopupActiveZone& z) { z.SetIsItem(Param(c, 0, u"true")); })},
        {u"set_is_glowable", onZone([](C& c, PopupActiveZone& z) { z.SetGlowable(Param(c, 0, u"true")); })},
        {u"set_is_hintable", onZone([](C& c, PopupActiveZone& z) { z.SetHintable(Param(c, 0, u"true")); })},
        {u"create_particle_effect", onBoard([](C& c, PuzzleBoard& b) {
             Instance_Movie* movie = b.GetMovie();
             if (!movie) return;
             const ActiveZoneAction& a = c.action;
             // "board" means the board's movie itself; any other name is searched for at all
             // depths below it.
             Instance_Movie* on = a.m_target == u"board" ? movie : dynamic_cast<Instance_Movie*>(FindBelow(movie, a.m_target).GetMovie());
             if (!on) return;
             // An empty coordinate means the middle: on a movie 200 wide x becomes 100. The two
             // axes are decided separately, so one can be given and the other left out.
             const float x = a.m_params[1].empty() ? on->GetWidth(false) * 0.5f : PuzzleXml::ParseFloat(a.m_params[1]);
             const float y = a.m_params[2].empty() ? on->GetHeight(false) * 0.5f : PuzzleXml::ParseFloat(a.m_params[2]);
             on->CreateParticleEffect(a.m_params[0], a.m_params[3], x, y);
         })},
        {u"turn_off_effect", onBoard([](C& c, PuzzleBoard& b) {
             if (c.action.m_target != u"board" || !b.GetMovie()) return;
             // The effect is only hidden, not removed, and is found by its name in the first
             // parameter.
             if (Instance_Base* effect = FindBelow(b.GetMovie(), c.action.m_params[0]).GetMovie()) effect->SetVisible(false);
         })},
        {u"glow_zone", onZone([](C& c, PopupActiveZone& z) {
             // For this one zone the board is asked first, and the zone glows only if the board
             // declines.
             if (z.GetId() == u"click_phone" && c.board && c.board->UsePhoneGlow()) return;
             z.Glow();
         })},
        {u"call_tutorial", onBoard([](C& c, PuzzleBoard& b) {
             const ActiveZoneAction& a = c.action;
             // A position needs both coordinates; with only one of them x and y are both passed as
             // -1. The number counts only with a position: "100", "200", "3" passes 100, 200 and
             // 3, while "100", "", "3" passes -1 three times.
             const bool at = !a.m_params[0].empty() && !a.m_params[1].empty();
             const int32_t x = at ? IntParam(a.m_params[0]) : -1, y = at ? IntParam(a.m_params[1]) : -1;
             const int32_t number = at && !a.m_params[2].empty() ? IntParam(a.m_params[2]) : -1;
             b.ShowTutorialBalloon(a.m_target, x, y, number);
         })},
        {u"call_dialog", onBoard([](C& c, PuzzleBoard& b) { b.OpenDialog(c.action.m_target, !Param(c, 0, u"false")); })},
        {u"enable_messages", onBoard([](C& c, PuzzleBoard& b) {
             // Messages are on unless the parameter says "false". The setting must change before
             // the bar's visibility is worked out from it.
             b.SetMessagesEnabled(!Param(c, 0, u"false"));
             b.ApplyMessageBarVisibility();
         })},
        {u"hide_lucky_dices", onBoard([](C&, PuzzleBoard& b) { b.ActivateBluebirds(true); })},
        {u"hide_coupons", onBoard([](C&, PuzzleBoard& b) { b.ActivateCoupons(true); })},
        {u"enable_lucky_dices", onBoard([](C& c, PuzzleBoard& b) {
             // Allowed unless the parameter is "false", so leaving it out allows them.
             if (SceneInfo* s = b.GetScene()) s->m_DicesAllow = !Param(c, 0, u"false");
         })},
        {u"enable_coupons", onBoard([](C& c, PuzzleBoard& b) {
             if (SceneInfo* s = b.GetScene()) s->m_CouponsAllow = !Param(c, 0, u"false");
         })},
        {u"set_my_popup_panel", onPopup([](C& c, Popup& p) {
             // Gives the target popup the panel of the popup running the action, so two popups can
             // share one panel.
             if (c.popup) p.SetPanel(c.popup->GetPanel(), false);
         })},
        {u"add_ambient", onBoard([](C& c, PuzzleBoard& b) { b.AddAmbientSound(c.action.m_target, !Param(c, 0, u"false")); })},
        {u"remove_ambient", onBoard([](C& c, PuzzleBoard& b) { b.RemoveAmbientSound(c.action.m_target); })},
        {u"clear_zone_completes", onZone([](C&, PopupActiveZone& z) {
             // Lets the zone's take actions run again, since Run skips a take that is complete. If
             // this action belongs to the same zone, Run marks it complete again right afterwards.
             for (const auto& action : z.GetActions()) action->SetComplete(false);
         })},
        {u"zoom_in", onBoard([](C& c, PuzzleBoard& b) { b.OpenZoom(c.action.m_target, c.zone); })},
        {u"build_find_list", onBoard([](C&, PuzzleBoard& b) { b.ActivateItems(); })},
        {u"change_central_panel", onBoard([](C& c, PuzzleBoard& b) {
             // The scene record gets the name as well as the board, so the choice is kept in the
             // record and not just in the panel being shown.
             if (SceneInfo* s = b.GetScene()) s->SetCentralPanel(c.action.m_target);
             b.ChangeCentralPanel(c.action.m_target);
             b.UpdateHintButton();
         })},
        {u"recync_central_panel", onBoard([](C&, PuzzleBoard& b) { b.RefreshCentralPanel(); })},
        {u"goto_scene", onBoard([](C& c, PuzzleBoard& b) { b.CompleteAndGoTo(c.action.m_target); })},
        {u"set_scene_items_to_win", onBoard([](C& c, PuzzleBoard& b) {
             SceneInfo* s = b.GetScene();
             if (!s) return;
             // A negative count from the data means none left, not a huge one.
             const auto n = static_cast<uint32_t>(std::max(0, IntParam(c.action.m_params[0])));
             ProfileInfo* profile = b.GetProfile();
             // Seasoned players have their own pair of counts; without a profile the ordinary pair
             // is used. The initial count is set along with the current one, which
             // add_items_to_win does not do.
             if (profile && profile->m_GameMode == kGameModeSeasonedTraveler)
                 s->m_SeasonedItemsToWin = s->m_SeasonedInitialItemsToWin = n;
             else
                 s->m_ItemsToWin = s->m_InitialItemsToWin = n;
         })},
        {u"set_scene_items_to_find", onBoard([](C& c, PuzzleBoard& b) {
             if (SceneInfo* s = b.GetScene()) {
                 // The parameters come in the order easy, hard, normal, and an empty one sets 0.
                 s->m_Easy = static_cast<uint32_t>(IntParam(c.action.m_params[0]));
                 s->m_Hard = static_cast<uint32_t>(IntParam(c.action.m_params[1]));
                 s->m_Normal = static_cast<uint32_t>(IntParam(c.action.m_params[2]));
             }
         })},
        {u"add_items_to_win", onBoard([](C& c, PuzzleBoard& b) {
             SceneInfo* s = b.GetScene();
             if (!s) return;
             // Added in 64 bits so that a large count cannot overflow before it is limited. A
             // negative parameter takes items away: 5 with "-8" gives -3, which the clamp turns
             // into 0.
             const int64_t sum = int64_t(s->GetItemsToWin()) + IntParam(c.action.m_params[0]);
             const auto n = static_cast<uint32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
             ProfileInfo* profile = b.GetProfile();
             (profile && profile->m_GameMode == kGameModeSeasonedTraveler ? s->m_SeasonedItemsToWin : s->m_ItemsToWin) = n;
         })},
        {u"rebuild_find_list", onBoard([](C& c, PuzzleBoard& b) { b.RebuildFindList(!Param(c, 0, u"false")); })},
        {u"check_condition", [](C& c) {
             // Looks only in the puzzle and not through TargetCondition, so "this" has no special
             // meaning for this verb or for check_progress_condition.
             if (PopupCondition* k = c.puzzle ? c.puzzle->FindCondition(c.action.m_target) : nullptr) k->Evaluate(c.popup);
         }},
        {u"check_progress_condition", [](C& c) {
             if (PopupCondition* k = c.puzzle ? c.puzzle->FindCondition(c.action.m_target) : nullptr)
                 k->EvaluateProgress(c.popup);
         }},
        {u"change_objective_frame", onScene([](C& c, SceneInfo& s) {
             s.m_ObjectiveFrame = static_cast<uint32_t>(IntParam(c.action.m_params[0]));
         })},
        {u"select_zone", [](C& c) { SelectZone(c, 0); }},
        {u"select_zone2", [](C& c) { SelectZone(c, 1); }},
        {u"select_zone3", [](C& c) { SelectZone(c, 2); }},
        {u"save_value", [](C& c) { if (c.puzzle) c.puzzle->SetSavedValue(c.action.m_target); }},
        {u"remove_puzzle_item", [](C& c) { if (c.puzzle) c.puzzle->RemovePuzzleItem(c.action.m_target); }},
        {u"disable_action", [](C& c) {
             // Finds the action by id anywhere in the puzzle, so one step can switch off another;
             // Run then returns at once for it.
             if (ActiveZoneAction* a = c.puzzle ? c.puzzle->FindAction(c.action.m_target) : nullptr) a->SetDisabled(true);
         }},
        {u"enable_action", [](C& c) {
             if (ActiveZoneAction* a = c.puzzle ? c.puzzle->FindAction(c.action.m_target) : nullptr) a->SetDisabled(false);
         }},
        {u"set_scene_win_progress", onScene([](C& c, SceneInfo& s) { s.m_WinProgress = Param(c, 0, u"condition") ? 1 : 0; })},
        {u"set_scene_status", onScene([](C& c, SceneInfo& s) {
             // The position in the list is the status value, so the order must match the scene's
             // status numbers: "locked" sets 2. An unknown word leaves the status as it is.
             static const char16_t* kStatus[] = {u"unlocked", u"inProgress", u"locked", u"completed"};
             for (int32_t i = 0; i < 4; ++i)
                 if (Param(c, 0, kStatus[i])) s.m_Status = i;
         })},
        {u"set_scene_time_off", onScene([](C& c, SceneInfo& s) {
             // Only the two exact words change the flag; anything else, an empty parameter
             // included, leaves it alone.
             if (Param(c, 0, u"true")) s.m_TimeOff = true;
             if (Param(c, 0, u"false")) s.m_TimeOff = false;
         })},
        {u"shake", onBoard([](C& c, PuzzleBoard& b) {
             Instance_Movie* m = b.GetMovie();
             if (c.action.m_target != u"board" || !m) return;
             // One factor for both axes keeps the proportions. The values are set rather than
             // added up, so running the verb repeatedly jitters the board without letting it drift
             // away.
             const float scale = RandomRange(1.01f, 1.02f);
             m->SetScaleXY(scale, scale);
             m->SetLocalX(RandomRange(-2.0f, 2.0f));
         })},
        {u"unshake", onBoard([](C& c, PuzzleBoard& b) {
             Instance_Movie* m = b.GetMovie();
             if (c.action.m_target != u"board" || !m) return;
             // Returns to fixed rest values, not to those from before the shake, so the board's
             // movie is expected to rest at scale 1, angle 0 and x 0.
             m->SetScaleXY(1.0f, 1.0f);
             m->SetAngle(0.0f);
             m->SetLocalX(0.0f);
         })},
        {u"goto_book", onBoard([](C&, PuzzleBoard& b) { b.GoToBook(); })},
    };
    return table;
}

// Looks up the verb and runs it with a fresh context. Without a popup there is no puzzle or board,
// so verbs that need them do nothing, while sounds and zones given as "this" still work.
void ActiveZoneAction::Execute(Popup* popup, PopupActiveZone* zone) {
    const auto& table = ActionVerbs::Table();
    auto it = table.find(m_verb);
    if (it == table.end()) return;
    Puzzle* puzzle = popup ? popup->GetPuzzle() : nullptr;
    ActionContext context{*this, popup, zone, puzzle, puzzle ? puzzle->GetBoard() : nullptr};
    it->second(context);
}

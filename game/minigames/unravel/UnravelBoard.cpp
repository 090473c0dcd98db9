/*
 * Runs the unravel board for two scenes, one with vines and one with necklaces. OnLoad collects
 * the strands, sorts them by depth, restores or randomly thins them, and then links the crossers
 * from the options file. While the board plays, OnUpdate keeps track of the front strand under the
 * mouse, and OnMouseDown acts on that hovered strand rather than testing the point again. Each
 * removal is written to the store, and the last one ends the scene.
 */
#include "game/minigames/unravel/UnravelBoard.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "game/minigames/unravel/UnravelDataStore.h"
#include "game/minigames/unravel/UnravelString.h"
#include "game/shell/ambient/GameRandom.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(UnravelBoard, "UnravelBoard", MinigameBoard, &CreateNew<UnravelBoard>, u"UnravelBoard")

const LuaClassSpec& UnravelBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"UnravelBoard", {&Board::GetLuaClassName}, {},
                                   &LuaClass<UnravelBoard>::ConstructFromLua};
    return desc;
}

namespace {

const WString kOptionsFile = u"Unravel_options.xml";
const WString kDoorScene = u"entry_door_unravel_scene";
const WString kNecklacesScene = u"necklaces_unravel_scene";
const WString kNecklacesNextScene = u"villa_attic_scene_2";
// The game modes in which more strands are kept.
constexpr int32_t kSeasonedMode = 2;

} // namespace

// The scene name alone picks the strand names, the sounds and the ending; in any scene but these
// two OnLoad builds nothing.
UnravelBoard::Variant UnravelBoard::GetVariant() const {
    const WString name = GetSceneName();
    if (name == kDoorScene) return kDoor;
    if (name == kNecklacesScene) return kNecklaces;
    return kOther;
}

void UnravelBoard::Skip() {
    switch (GetVariant()) {
    case kDoor: CompleteScene(); break;
    case kNecklaces:
        if (m_scene) m_scene->m_Status = kSceneCompleted;
        GoToScene(kNecklacesNextScene);
        break;
    default: break;
    }
}

void UnravelBoard::OnLoad(InstanceHandle handle) {
    // Load calls for other movies are ignored, and m_built stops a second call from collecting the
    // strands twice.
    if (handle != GetMovieHandle() || !m_scene || m_built) return;
    const Variant variant = GetVariant();
    if (variant == kOther) return;
    m_built = true;
    // While this is set, UnravelString::Remove plays no sound, so restoring or thinning the
    // strands stays silent.
    m_loading = true;
    const bool seasoned = GetGameMode() == kSeasonedMode;
    const WString base = variant == kDoor ? u"Vine" : u"Necklace";
    m_strandsToKeep = variant == kDoor ? (seasoned ? 18 : 14) : (seasoned ? 20 : 16);

    // Children are numbered from 1 without gaps: the first missing number, or a child of another
    // class, ends the list, so "Vine_5" is not found if "Vine_4" is absent.
    for (int32_t i = 1;; ++i) {
        Instance_Base* child = GetChildByName(FormatW(u"%s_%d", base.c_str(), i)).GetMovie<Instance_Base>();
        if (!child || !child->IsKindOf(UnravelString::GetStaticClass())) break;
        auto* strand = static_cast<UnravelString*>(child);
        strand->m_board = this;
        strand->SetHitTests();
        m_strands.push_back(strand);
    }
    // Back to front.
    for (bool swapped = true; swapped;) {
        swapped = false;
        // Neighbours are swapped until a pass changes nothing. Saved entries and the numbers in
        // the options file index this sorted list, so sorting must come before both are read.
        for (size_t i = 1; i < m_strands.size(); ++i) {
            if (!m_strands[i]->IsBehind(m_strands[i - 1]->GetHandle())) continue;
            std::swap(m_strands[i], m_strands[i - 1]);
            swapped = true;
        }
    }

    auto* saved = m_scene->m_HasDataStore ? dynamic_cast<UnravelDataStore*>(m_scene->GetDataStore()) : nullptr;
    if (saved) {
        m_store = saved;
        if (m_store->m_ItemActivities.size() != m_strands.size()) {
            Log(kLogXml, "unravel store of \"%ls\" holds %u strands instead of %u; missing strands stay",
                m_scene->m_Name.c_str(), unsigned(m_store->m_ItemActivities.size()), unsigned(m_strands.size()));
            // A changed strand count keeps the saved entries that still fit: added strands start
            // present, and surplus entries are dropped.
            m_store->m_ItemActivities.resize(m_strands.size(), 1);
        }
        for (size_t i = 0; i < m_strands.size(); ++i)
            if (m_store->m_ItemActivities[i] != 1) m_strands[i]->Remove();
    } else {
        // Also reached when the scene holds a store of another type, because the cast then gives
        // null.
        m_store = new UnravelDataStore();
        m_store->m_ItemActivities.assign(m_strands.size(), 1);
        m_scene->SetDataStore(m_store);
        const int32_t count = int32_t(m_strands.size());
        // With 20 vines and 14 to keep, six are removed. If there are no more strands than the
        // number to keep, the loop does not run.
        for (int32_t removed = 0; removed < count - m_strandsToKeep;) {
            UnravelString* strand = m_strands[size_t(RandomInt(count - 1))];
            // A strand already removed does not count, and another is drawn.
            if (!strand->m_present) continue;
            strand->Remove();
            ++removed;
        }
        WriteActivities();
    }
    // Crossers are not saved, so they are read for new and restored boards alike. Links to removed
    // strands do no harm, since CanBeRemoved counts only present ones.
    ReadCrossers();
    m_loading = false;
}

// If the file cannot be read, no strand gets crossers, so each one can be taken at once and the
// board can still be finished.
void UnravelBoard::ReadCrossers() {
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    const XmlNode* root = cache ? cache->Get(kOptionsFile) : nullptr;
    if (!root) {
        Log(kLogXml, "%ls cannot be read: no strand of %ls has crossers", kOptionsFile.c_str(),
            GetSceneName().c_str());
        return;
    }
    const WString sceneName = GetSceneName();
    const auto number = [](const XmlNode& node) { return ParseInt(node.GetAttributeOr(u"number", u"")); };
    for (const XmlNode* level : root->GetChildren()) {
        if (level->GetName() != u"LEVEL" || level->GetAttributeOr(u"sceneName", u"") != sceneName) continue;
        for (const XmlNode* string : level->GetChildren()) {
            if (string->GetName() != u"STRING") continue;
            const int32_t s = number(*string);
            for (const XmlNode* crosser : string->GetChildren()) {
                if (crosser->GetName() != u"CROSSER") continue;
                const int32_t c = number(*crosser);
                // Numbers in the file start at 0, unlike the child names. With 20 strands 0 to 19
                // are valid; a pair outside that range is logged and skipped, and the rest is
                // still read.
                if (s < 0 || c < 0 || size_t(s) >= m_strands.size() || size_t(c) >= m_strands.size()) {
                    Log(kLogXml, "%ls: %ls has no strands %d and %d", kOptionsFile.c_str(), sceneName.c_str(), s, c);
                    continue;
                }
                // The crosser lies over the strand and holds it down; the link is not made the
                // other way round.
                m_strands[size_t(s)]->m_crossers.push_back(m_strands[size_t(c)]);
            }
        }
    }
}

void UnravelBoard::WriteActivities() {
    if (!m_store) return;
    m_store->m_ItemActivities.resize(m_strands.size());
    for (size_t i = 0; i < m_strands.size(); ++i) m_store->m_ItemActivities[i] = m_strands[i]->m_present ? 1 : 0;
}

bool UnravelBoard::Hits(UnravelString* strand, float x, float y) const {
    return strand->HitTestGlobal(x, y, false, nullptr).IsValid();
}

void UnravelBoard::OnUpdate(InstanceHandle handle) {
    OnInstanceUpdate(handle);
    if (GetState() == kBoardPlaying) UpdateHover();
}

// The order matters: expired refusals are cleared first, then a hover the mouse has left, and last
// the new front strand is looked for.
void UnravelBoard::UpdateHover() {
    const Point2 mouse = GetScreenMouse();
    const float seconds = GetFrameTime();
    for (auto it = m_strands.rbegin(); it != m_strands.rend(); ++it) {
        UnravelString* strand = *it;
        if (strand->m_fadeTimer <= 0) continue;
        // A refusal starts at 1 second; with updates of 0.4 seconds it goes to 0.6, 0.2 and then
        // below 0, which ends it.
        strand->m_fadeTimer -= seconds;
        // A timer that lands on 0 is over too, or the strand would stay held down.
        if (strand->m_fadeTimer > 0) continue;
        strand->m_fadeTimer = -1;
        strand->ShowFrame(UnravelString::kFrameNormal);
        // Letting go of the hover makes the search below pick the strand again if the mouse is
        // still on it, which brings back its hovered frame.
        if (m_hovered == strand) m_hovered = nullptr;
    }
    if (m_hovered && !Hits(m_hovered, mouse.x, mouse.y)) {
        // While the timer runs the refused frame stays, even after the mouse has left.
        if (!(m_hovered->m_fadeTimer > 0)) m_hovered->SetFrame(UnravelString::kFrameNormal);
        m_hovered->SetHitTests();
        m_hovered = nullptr;
    }
    for (auto it = m_strands.rbegin(); it != m_strands.rend(); ++it) {
        UnravelString* strand = *it;
        if (!strand->m_present) continue;
        // The list runs from back to front and is walked in reverse, so strands behind the hovered
        // one are never tested; only one in front can take the hover from it.
        if (strand == m_hovered) break;
        if (!Hits(strand, mouse.x, mouse.y)) continue;
        PlaySound(u"mg_vine_on_mouse_over");
        if (m_hovered) {
            if (!(m_hovered->m_fadeTimer > 0)) m_hovered->SetFrame(UnravelString::kFrameNormal);
            m_hovered->SetHitTests();
        }
        m_hovered = strand;
        if (!(strand->m_fadeTimer > 0)) strand->SetFrame(UnravelString::kFrameHovered);
        strand->SetHitTests();
        break;
    }
}

void UnravelBoard::OnMouseDown(InstanceHandle, int32_t button) {
    if (button != 0 || GetState() != kBoardPlaying) return;
    const Point2 mouse = GetScreenMouse();
    const Variant variant = GetVariant();
    if (!m_hovered) {
        // A click on no strand is still a wrong click, reported with an empty name.
        ReportWrongClick(WString(), mouse.x, mouse.y);
        return;
    }
    UnravelString* strand = m_hovered;
    if (!strand->CanBeRemoved()) {
        if (variant != kOther)
            ReportWrongClick(variant == kDoor ? u"mg_wrong_vine" : u"mg_unravel_wrong_neck", mouse.x, mouse.y);
        // Movies with fewer than three frames have no refused frame and keep their look; the timer
        // runs for them too.
        if (strand->GetNumFrames() > 2) strand->SetFrame(UnravelString::kFrameRefused);
        strand->m_fadeTimer = kRefusedTime;
        strand->SetHitTests();
        return;
    }
    if (variant == kDoor) CreateEffect(u"zpk6_glance_your_room", mouse.x, mouse.y);
    if (variant != kOther) PlaySound(u"mg_correct_vine");
    ReportPlayerAction();
    strand->Remove();
    // Cleared at once, because UpdateHover would otherwise keep testing and changing a removed
    // strand.
    m_hovered = nullptr;
    RefreshCentralPanel();
    // The store is updated before the end is checked, so the last removal is in it when the scene
    // changes.
    WriteActivities();
    for (const UnravelString* other : m_strands)
        if (other->m_present) return;
    if (variant == kDoor) {
        // The door scene is completed here only if its popup could not be advanced.
        if (!AdvanceScenePopup(u"key_anim_spopup")) CompleteScene();
    } else if (variant == kNecklaces) {
        if (m_scene) m_scene->m_Status = kSceneCompleted;
        GoToScene(kNecklacesNextScene);
    }
}

int32_t UnravelBoard::GetCountLeft() const {
    int32_t left = 0;
    for (const UnravelString* strand : m_strands)
        if (strand->m_present) ++left;
    return left;
}

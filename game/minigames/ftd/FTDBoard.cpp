/*
 * Runs a find-the-difference scene from loading to its end. Loading matches the scene name to a
 * table row, then either rebuilds the differences from the scene's data store or deals new ones
 * from the options file and records them there. The start adds hint zones and opens play; until
 * then finds are ignored and the mirror cursor stays hidden. Each find updates the mark, the
 * store, the hint zone and the count left, and reaching zero ends the scene through Skip. The
 * phase field guards this order, and the board owns its items.
 */
#include "game/minigames/ftd/FTDBoard.h"
#include "game/minigames/ftd/FTDCentralPanel.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/Log.h"
#include "engine/core/random/Random.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/minigames/ftd/FTDDataStore.h"
#include "game/minigames/ftd/FTDItem.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>
#include <memory>
#include <utility>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(FTDBoard, "FTDBoard", MinigameBoard, &CreateNew<FTDBoard>, u"FTDBoard")

const LuaClassSpec& FTDBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"FTDBoard", {&MinigameBoard::GetLuaClassName}, {}, &LuaClass<FTDBoard>::ConstructFromLua};
    return desc;
}

FTDBoard* FTDBoard::s_instance = nullptr;

namespace {

const WString kOptionsFile = u"FTD_options.xml";
const WString kGownScene = u"vowmere_gown_ftd_scene";
const WString kHintPopup = u"hints_fake_spopup";
// The one mode in which the options file's counts stand; in the others Deal takes them from
// kScenes.
constexpr int32_t kSeasonedMode = 2;

struct Glow {
    const char16_t* effect;
    float x, y;
};

// What the board needs to know of one scene. Only the first glowCount glows are created. The row's
// index is also the frame passed to SetFrame, so moving a row changes the picture frame its scene
// gets.
struct FTDScene {
    const char16_t* name;
    Glow glows[2];
    int glowCount;
    uint32_t easy, hard;
};

// In scene-index order.
const FTDScene kScenes[] = {
    {u"vowmere_bouquet_ftd_scene", {{u"zpk6_bouqet_glow_3", 816, 347}, {u"zpk6_bouqet_glow_3", 401, 355}}, 2, 5, 3},
    {u"ravioli_recipe_ftd_scene", {{u"zpk6_glow_diff_cake", 612, 368}, {}}, 1, 8, 4},
    {u"vowmere_gown_ftd_scene", {{u"zpk6_glow_diff_cake", 612, 368}, {}}, 1, 9, 5},
    {u"cake_ftd_scene", {{u"zpk6_glow_diff_cake", 612, 368}, {}}, 1, 7, 3},
    {u"courtyard_ftd_scene", {{u"zpk6_glow_ftm", 612, 368}, {}}, 1, 9, 7},
};
// Has to match the courtyard's row in kScenes; OnLoad uses it to choose the stacked layout.
constexpr int32_t kCourtyardIndex = 4;

// Window pixels per logical unit on each axis: 1 in a window; in full screen
// the letterbox scale times the stretch of the back buffer over the desktop.
void DisplayScale(float& sx, float& sy) {
    sx = sy = 1.0f;
    const RenderManager* render = RenderManager::GetInstance();
    if (!render || render->IsWindowed()) return;
    const auto& back = render->GetPresentParameters();
    // A scale of zero or less counts as 1, which keeps both results positive for the caller that
    // divides by them.
    const float letterbox = render->GetLetterboxScale() > 0 ? render->GetLetterboxScale() : 1.0f;
    sx = letterbox, sy = letterbox;
    // A desktop 1920 wide over a back buffer 1280 wide gives a factor of 1.5. With either size
    // unknown the letterbox scale stands alone.
    if (back.backBufferWidth > 0 && render->GetDesktopWidth() > 0)
        sx *= float(render->GetDesktopWidth()) / float(back.backBufferWidth);
    if (back.backBufferHeight > 0 && render->GetDesktopHeight() > 0)
        sy *= float(render->GetDesktopHeight()) / float(back.backBufferHeight);
}

void Shuffle(std::vector<FTDItem*>& pool) {
    Random::Twister& generator = Random::GetThreadGenerator();
    // Fisher-Yates from the back: for 4 items, slots 3, 2 and 1 are each swapped with a random
    // slot at or below them. Comparing with i > 1 leaves empty and one-item pools untouched.
    for (size_t i = pool.size(); i > 1; --i) std::swap(pool[i - 1], pool[Random::Next(generator) % i]);
}

} // namespace

FTDBoard::FTDBoard() { s_instance = this; }

// Every bound item is in exactly one of the two lists, so each is deleted once. The instance
// pointer is cleared only if a newer board has not taken it over.
FTDBoard::~FTDBoard() {
    for (FTDItem* item : m_active) delete item;
    for (FTDItem* item : m_inactive) delete item;
    if (s_instance == this) s_instance = nullptr;
}

void FTDBoard::OnLoad(InstanceHandle handle) {
    // Only the board's own movie counts, and only while the phase is new; a second load would
    // otherwise bind the items again.
    if (handle != GetMovieHandle() || m_phase != kPhaseNew || !m_scene) return;
    m_effectAnchor = GetChildByName(u"for_effect");
    m_sceneIndex = -1;
    const WString sceneName = GetSceneName();
    for (int32_t i = 0; i < int32_t(std::size(kScenes)); ++i) {
        const FTDScene& row = kScenes[i];
        if (sceneName != row.name) continue;
        // Without the anchor movie only the glows are left out; the scene is still recognised.
        Instance_Movie* anchor = m_effectAnchor.GetMovie<Instance_Movie>();
        for (int g = 0; g < row.glowCount && anchor; ++g)
            anchor->CreateParticleEffect(row.glows[g].effect, WString(), row.glows[g].x, row.glows[g].y);
        m_sceneIndex = i;
        m_stacked = i == kCourtyardIndex;
        break;
    }
    if (m_sceneIndex < 0) return;
    SetFrame(m_sceneIndex);

    // The type check decides between going on and starting afresh: a store of another type is
    // treated like none and replaced.
    m_store = dynamic_cast<FTDDataStore*>(m_scene->m_HasDataStore ? m_scene->GetDataStore() : nullptr);
    if (m_store) {
        m_phase = kPhaseRestored;
        Restore();
    } else {
        m_store = new FTDDataStore();
        m_scene->SetDataStore(m_store);
        Deal();
    }

    Instance_Base* cursor = nullptr;
    m_cursor = CreateChildInstance(u"FTDCursor", u"FTDCursor_0", true, nullptr, &cursor);
    if (cursor) {
        cursor->SetScaleXY(1.2f, 1.2f);
        cursor->SetPosition(0, 0);
        cursor->SetVisible(false);
    }
    m_leftArea = GetChildByName(u"area_left");
    m_rightArea = GetChildByName(u"area_right");
}

// A missing child is logged, yet an item is still made, so the dealt counts do not shift. The
// caller takes the item over and has to put it into m_active or m_inactive.
FTDItem* FTDBoard::BindItem(const WString& name) {
    InstanceHandle movie = GetChildByName(name);
    if (!movie.IsValid()) Log(kLogInstances, "find-the-difference board \"%ls\": no difference \"%ls\"",
                              GetName().c_str(), name.c_str());
    auto* item = new FTDItem();
    item->Bind(movie);
    return item;
}

void FTDBoard::Deal() {
    m_phase = kPhaseDealt;
    const WString sceneName = GetSceneName();
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    const XmlNode* root = cache ? cache->Get(kOptionsFile) : nullptr;
    if (!root) Log(kLogXml, "%ls cannot be read: %ls has no differences", kOptionsFile.c_str(), sceneName.c_str());
    const XmlNode* level = nullptr;
    for (const XmlNode* child : root ? root->GetChildren() : std::vector<XmlNode*>()) {
        if (child->GetName() == u"LEVEL" && child->GetAttributeOr(u"sceneName", u"") == sceneName) {
            level = child;
            break;
        }
    }
    if (level) {
        m_easy = level->GetAttributeUInt(u"easyDifferenceNumber");
        m_hard = level->GetAttributeUInt(u"hardDifferenceNumber");
        m_toWin = level->GetAttributeUInt(u"differenceNumberToWin");
    }
    // Outside the seasoned mode all dealt differences must be found: the bouquet scene's 5 easy
    // and 3 hard make 8 to win. The file still supplies the candidates.
    if (GetGameMode() != kSeasonedMode) {
        if (m_sceneIndex >= 0) m_easy = kScenes[m_sceneIndex].easy, m_hard = kScenes[m_sceneIndex].hard;
        m_toWin = m_easy + m_hard;
    }
    m_store->m_EasyDiffNumber = m_easy, m_store->m_HardDiffNumber = m_hard, m_store->m_DiffNumberToWin = m_toWin;
    m_left = int32_t(m_toWin);

    std::vector<FTDItem*> easy, hard;
    if (level) {
        for (const XmlNode* candidate : level->GetChildren()) {
            if (candidate->GetName() != u"FTDITEM") continue;
            const WString category = candidate->GetAttributeOr(u"category", u"");
            std::vector<FTDItem*>* pool = category == u"easy" ? &easy : category == u"hard" ? &hard : nullptr;
            // Candidates of any other category are passed over and do not count towards the limit,
            // which holds for both pools together.
            if (!pool) continue;
            if (easy.size() + hard.size() >= kMaxCandidates) {
                Log(kLogXml, "%ls: %ls lists more than %u differences; the rest are left out", kOptionsFile.c_str(),
                    sceneName.c_str(), unsigned(kMaxCandidates));
                break;
            }
            pool->push_back(BindItem(candidate->GetAttributeOr(u"id", u"")));
        }
    }
    // A count beyond its pool deals the whole pool.
    for (auto [pool, count] : {std::pair{&easy, m_easy}, std::pair{&hard, m_hard}}) {
        Shuffle(*pool);
        for (size_t i = 0; i < pool->size(); ++i) {
            FTDItem* item = (*pool)[i];
            // After the shuffle the first count items are the random choice: of 12 easy candidates
            // with a count of 5, items 0 to 4 are dealt and 5 to 11 are not. Both kinds go into
            // the store, so that Restore can rebuild the same deal.
            const bool dealt = i < count;
            item->SetActive(dealt);
            if (dealt) item->SetMarked(false);
            m_store->m_Data[item->GetName()] = FTDDataStore::ItemData{dealt, false};
            (dealt ? m_active : m_inactive).push_back(item);
        }
    }
    ClampToWin();
    // Stored a second time because the clamp, which needs m_active filled, may have lowered the
    // number.
    m_store->m_DiffNumberToWin = m_toWin;
    m_left = int32_t(m_toWin);
}

// For example, 12 to win with 10 dealt becomes 10. Callers work out m_left afterwards, as it is
// not changed here.
void FTDBoard::ClampToWin() {
    if (m_toWin <= m_active.size()) return;
    Log(kLogXml, "%ls: %ls needs %u differences of %u dealt; it is won with all of them", kOptionsFile.c_str(),
        GetSceneName().c_str(), unsigned(m_toWin), unsigned(m_active.size()));
    m_toWin = uint32_t(m_active.size());
}

// Rebuilds the deal from the store alone, without the options file or a new shuffle. Differences
// that were not dealt are bound but neither marked nor counted. With 8 to win and 3 found, 5 are
// left.
void FTDBoard::Restore() {
    m_easy = m_store->m_EasyDiffNumber, m_hard = m_store->m_HardDiffNumber, m_toWin = m_store->m_DiffNumberToWin;
    int32_t found = 0;
    for (const auto& [name, data] : m_store->m_Data) {
        FTDItem* item = BindItem(name);
        item->SetActive(data.bActive);
        if (!data.bActive) {
            m_inactive.push_back(item);
            continue;
        }
        item->SetMarked(data.bFound);
        if (data.bFound) ++found;
        m_active.push_back(item);
    }
    ClampToWin();
    m_left = std::max(0, int32_t(m_toWin) - found);
}

void FTDBoard::OnStart() {
    MinigameBoard::OnStart();
    CreateHintZones();
    // The board's start weighed the hint button before these zones existed.
    if (IGamePanel* panel = GetGamePanel()) panel->UpdateHintButton();
    // Set before the test below, since finds and the mirror cursor need this phase. A restored
    // scene with nothing left ends right here.
    m_phase = kPhaseStarted;
    if (m_left <= 0) Skip();
}

void FTDBoard::CreateHintZones() {
    const ::Puzzle* puzzle = dynamic_cast<::Puzzle*>(GetPuzzle());
    m_hintPopup = puzzle ? puzzle->FindScenePopup(kHintPopup) : nullptr;
    PopupFrame* frame = m_hintPopup ? m_hintPopup->CurrentFrame() : nullptr;
    if (!frame) {
        if (m_sceneIndex >= 0)
            Log(kLogGame, "find-the-difference board \"%ls\": no popup \"%ls\" with a frame; hints find no differences",
                GetName().c_str(), kHintPopup.c_str());
        return;
    }
    for (FTDItem* item : m_active) {
        const Instance_Base* itemMark = item->GetItemMark().GetMovie<Instance_Base>();
        const Instance_Base* emptyMark = item->GetEmptyMark().GetMovie<Instance_Base>();
        // A difference with both marks visible counts as found and gets no zone; one without an
        // item mark has nothing to bind a zone to.
        if (!itemMark || (itemMark->IsVisible() && emptyMark && emptyMark->IsVisible())) continue;
        // A zone of that name (a second start) is taken again, not doubled.
        PopupActiveZone* zone = FindHintZone(*item);
        if (!zone) {
            auto made = std::make_unique<PopupActiveZone>(frame, false);
            // The zone is set up through its own XML reader, from an element built in memory. If
            // the reader refuses it, the unique_ptr frees the zone and the difference goes without
            // a hint.
            XmlNode element(u"ACTIVE_ZONE");
            element.SetAttribute(u"id", item->GetZoneName());
            element.SetAttribute(u"type", u"static");
            element.SetAttribute(u"is_hintable", u"true");
            if (!made->ReadXML(element)) continue;
            zone = frame->AddZone(std::move(made));
        }
        zone->SetDisabled(false);
        zone->BindMovie(item->GetItemMark());
    }
}

// The zone belongs to the popup's frame, so callers must not delete it. Null means no popup, no
// frame or no zone of that name.
PopupActiveZone* FTDBoard::FindHintZone(const FTDItem& item) const {
    const PopupFrame* frame = m_hintPopup ? m_hintPopup->CurrentFrame() : nullptr;
    if (!frame) return nullptr;
    const WString id = item.GetZoneName();
    for (const auto& zone : frame->GetZones())
        if (zone->GetId() == id) return zone.get();
    return nullptr;
}

// Also the normal end of a won scene, called from OnStart and OnDifferenceFound. The gown scene
// shows a message popup here instead of completing.
void FTDBoard::Skip() {
    if (GetSceneName() == kGownScene)
        ShowMessagePopup(u"level_34_ftd_gown_phone_popup");
    else
        CompleteScene();
}

void FTDBoard::ShowDifferencesLeft(int32_t count) {
    if (m_panel) m_panel->ShowDifferencesLeft(count);
    else RefreshCentralPanel();
}

// Each call takes one off the count without looking at the item's mark, so a difference must be
// reported only once.
void FTDBoard::OnDifferenceFound(FTDItem* item) {
    if (m_phase != kPhaseStarted || !item) return;
    PlaySound(u"mg_ftd_good_click");
    item->SetMarked(true);
    if (m_store) m_store->m_Data[item->GetName()].bFound = true;
    // Disabled along with the find, so that the zone no longer stands for an open difference.
    if (PopupActiveZone* zone = FindHintZone(*item)) zone->SetDisabled(true);
    --m_left;
    ShowDifferencesLeft(m_left);
    // Testing for exactly zero ends the scene once: with 8 to win of 10 dealt, the eighth find
    // calls Skip and a ninth does not.
    if (m_left == 0) Skip();
}

void FTDBoard::OnMouseDown(InstanceHandle, int32_t) {
    // A won, lost or paused scene takes no wrong clicks (nor their time penalty).
    if (GetState() != kBoardPlaying) return;
    const Point2 mouse = GetScreenMouse();
    ReportWrongClick(u"mg_ftd_wrong_click", mouse.x, mouse.y);
}

void FTDBoard::Update() {
    MinigameBoard::Update();
    UpdateMirrorCursor();
}

void FTDBoard::UpdateMirrorCursor() {
    Instance_Base* cursor = m_cursor.GetMovie<Instance_Base>();
    Instance_Base* left = m_leftArea.GetMovie<Instance_Base>();
    Instance_Base* right = m_rightArea.GetMovie<Instance_Base>();
    // Leaving here keeps the cursor as it was, shown or hidden; only the bounds test below hides
    // it.
    if (!cursor || m_phase != kPhaseStarted || !IsInPlayState() || !left || !right) return;
    const float lx = left->GetLocalX(), ly = left->GetLocalY(), lw = left->GetWidth(true);
    const float rx = right->GetLocalX(), ry = right->GetLocalY(), rw = right->GetWidth(true), rh = right->GetHeight(true);
    // The box runs from the left area's top left corner to the right area's bottom right one. When
    // stacked, the right area lies below, so the width comes from the left area.
    const float x0 = lx, x1 = m_stacked ? lx + lw : rx + rw, y0 = ly, y1 = ry + rh;
    const Point2 mouse = GetLocalMousePosition();
    if (mouse.x < x0 || mouse.x > x1 || mouse.y < y0 || mouse.y > y1) {
        cursor->SetVisible(false);
        return;
    }
    // The halves meet in the middle of the box: a left area at 100 and a right one at 520, 400
    // wide, split at (920 + 100) / 2 = 510, so the gap is shared between them.
    const bool inLeft = m_stacked ? mouse.y < (ry + rh + ly) / 2 : mouse.x < (rx + rw + lx) / 2;
    Instance_Base* from = inLeft ? left : right;
    Instance_Base* to = inLeft ? right : left;
    Point2 global, local, mirrored, placed;
    // The mouse goes from board to global coordinates and into the area under it; the same local
    // point is then read in the other area and brought back through global to board coordinates,
    // in which the cursor is placed. Going through local points keeps the match even if the areas
    // differ in position or scale.
    LocalToGlobalPoint(mouse, global);
    if (!from->GlobalToLocalPoint(global, local)) return;
    to->LocalToGlobalPoint(local, mirrored);
    if (!GlobalToLocalPoint(mirrored, placed)) return;
    cursor->SetPosition(placed.x, placed.y);
    cursor->SetVisible(true);
    // The system cursor's size on screen, whatever the picture's scale.
    float sx = 1, sy = 1;
    DisplayScale(sx, sy);
    // Dividing cancels the display's enlargement: a factor of 1.5 gives a scale of about 0.67.
    cursor->SetScaleXY(1.0f / sx, 1.0f / sy);
}

// What a puzzle scene asks of its board beyond finding: carrying an item a
// zone handed over, the flashlight, puzzle hints, the counters the puzzle's
// conditions test, and starting the find lists again.
#include "game/scenes/board/Board.h"

#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/board/IBoardPuzzle.h"
#include "game/scenes/board/IBoardZone.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/inventory/ItemView.h"
#include "game/scenes/items/Item.h"
#include "game/scenes/items/MatrixXY.h"
#include "game/scenes/panels/CentralPanel.h"
#include "game/scenes/panels/FindList.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/records/LevelInfo.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>
#include <cmath>

using namespace TolvEngine;

namespace {

constexpr const char16_t* kLightSpot = u"Light_spot";
constexpr const char16_t* kLightBackground = u"bathroom_bg_light";
constexpr const char16_t* kLightParticles = u"Light_spot_for_particles";
// The scale takes off 0.06 of the size, and the shift is half of that.
constexpr float kLightParticlesScale = 0.94f;
constexpr float kLightParticlesShift = 0.03f;
// The lit background is laid against the right edge of the screen; nothing
// is taken from beyond the screen's last column and row.
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

// The pictures sit inside a wrapping movie as its first child. Null, a movie of another kind or
// one without children gives null.
Instance_Base* FirstChild(Instance_Base* movie) {
    auto* m = dynamic_cast<Instance_Movie*>(movie);
    return m && !m->Children().empty() ? m->Children().front() : nullptr;
}

// Centres the instance on the point (its position is in its parent's space).
void CentreOn(Instance_Base& instance, Point2 point, bool floorIt) {
    // The point arrives in global space and is used unchanged when there is no parent. For a local
    // point of (100, 80) and a size of 41 by 20 the position is (79.5, 70), floored to (79, 70).
    Point2 local = point;
    if (Instance_Movie* parent = instance.GetParent()) parent->GlobalToLocalPoint(point, local);
    float x = local.x - instance.GetWidth(false) / 2, y = local.y - instance.GetHeight(false) / 2;
    if (floorIt) {
        x = std::floor(x);
        y = std::floor(y);
    }
    instance.SetPosition(x, y);
}

} // namespace

// Carrying ---------------------------------------------------------------------------

void Board::StartCarryItem(ItemView* view, IBoardZone* zone) {
    if (!view) return;
    // Must come before m_carriedZone is set: dropping the previous item may release the zone
    // stored there, which would then be the new one.
    CancelDrag();
    m_carriedZone = zone;
    Instance_Movie* root = UiRoot();
    const Point2 mouse = root ? root->GetLocalMousePosition() : GetLocalMousePosition();
    view->MoveToFront();
    view->StartCarry(mouse.x, mouse.y);
    m_carriedItem = view;
}

// Ends carrying and settles the zone the item came from. With keepZoneDisabled the zone stays
// switched off; otherwise it is enabled again and goes back to its first frame. A null view means
// the one now carried.
void Board::ReleaseCarriedItem(bool keepZoneDisabled, ItemView* view) {
    if (!view) view = m_carriedItem;
    if (IBoardZone* zone = m_carriedZone) {
        // Cleared before the zone is called, so a call back into this method would not release it
        // a second time.
        m_carriedZone = nullptr;
        zone->SetZoneDisabled(keepZoneDisabled);
        if (!keepZoneDisabled) zone->GotoFirstFrame();
    }
    if (IGamePanel* panel = GetGamePanel()) panel->UpdateHintButton();
    if (view) view->ReturnToCell();
    // Another view may have been passed in; the carried one is forgotten just when it is the one
    // released.
    if (m_carriedItem == view) m_carriedItem = nullptr;
}

// The flashlight ------------------------------------------------------------------------

void Board::SetLightSpot(const WString& id, const InstanceHandle& movie) {
    if (auto* old = m_lightSpotMovie.GetMovie<Instance_Base>()) {
        old->MoveToBack();
        old->SetVisible(false);
    }
    // Has to run before the lines below replace the picture and the image handle, since it writes
    // the one back into the other.
    RestoreLightSpotPixels();
    m_lightSpotId = id;
    m_lightSpotMovie = movie;
    m_lightBackground = Picture();
    m_lightSpotPicture = Picture();
    m_lightSpotImage = m_lightSpotParticles = InstanceHandle();
    // UpdateLightSpot skips an unmoved mouse; this makes the next update place the new spot even
    // if the mouse stays still.
    m_lightMouseX = m_lightMouseY = -1;
    // An empty id switches the light off: the old spot is hidden and restored, and nothing takes
    // its place.
    if (id.empty()) return;
    // Other ids just show the movie and let it follow the mouse. The pixel work below is for
    // kLightSpot alone.
    if (id != kLightSpot) {
        if (auto* target = movie.GetMovie<Instance_Base>()) {
            target->MoveToFront();
            target->SetVisible(true);
        }
        return;
    }
    auto* background = GetChildByName(kLightBackground).GetMovie<Instance_Base>();
    auto* spot = GetChildByName(kLightSpot).GetMovie<Instance_Movie>();
    if (spot) {
        m_lightSpotParticles = spot->GetChildByName(kLightParticles);
        if (auto* particles = m_lightSpotParticles.GetMovie<Instance_Base>())
            particles->SetScaleXY(kLightParticlesScale, kLightParticlesScale);
        spot->MoveToFront();
    }
    if (background) background->MoveToFront();
    Instance_Base* backgroundImage = FirstChild(background);
    Instance_Base* spotImage = FirstChild(spot);
    if (backgroundImage)
        ReadImagePixels(*backgroundImage, m_lightBackground.width, m_lightBackground.height, m_lightBackground.pixels);
    // The image handle is set only once its pixels were read, and UpdateLightSpot repaints nothing
    // without it.
    if (spotImage &&
        ReadImagePixels(*spotImage, m_lightSpotPicture.width, m_lightSpotPicture.height, m_lightSpotPicture.pixels))
        m_lightSpotImage = spotImage->GetHandle();
}

// Moves the light to the mouse and, for kLightSpot, repaints the spot's picture with the part of
// the lit background under it, which makes it look like a hole onto the lit room.
void Board::UpdateLightSpot() {
    if (m_lightSpotId.empty() || (GetState() != kBoardPlaying && GetState() != kBoardHintShown)) return;
    Instance_Movie* root = UiRoot();
    const Point2 mouse = root ? root->GetLocalMousePosition() : GetLocalMousePosition();
    // Without movement the picture would come out the same, so copying and writing the pixels is
    // skipped.
    if (mouse.x == m_lightMouseX && mouse.y == m_lightMouseY) return;
    m_lightMouseX = mouse.x;
    m_lightMouseY = mouse.y;
    auto* follower = GetChildByName(m_lightSpotId).GetMovie<Instance_Base>();
    // No child has this name, so the movie given to SetLightSpot follows the mouse itself.
    if (!follower) {
        if (auto* target = m_lightSpotMovie.GetMovie<Instance_Base>()) CentreOn(*target, mouse, true);
        return;
    }
    CentreOn(*follower, mouse, false);
    if (m_lightSpotId != kLightSpot) return;
    auto* image = m_lightSpotImage.GetMovie<Instance_Base>();
    if (auto* particles = m_lightSpotParticles.GetMovie<Instance_Base>(); particles && image) {
        particles->SetPosition(std::floor(image->GetLocalX() + kLightParticlesShift * particles->GetWidth(false)),
                               std::floor(image->GetLocalY() + kLightParticlesShift * particles->GetHeight(false)));
    }
    const Picture& spot = m_lightSpotPicture;
    const Picture& lit = m_lightBackground;
    if (!image || spot.pixels.empty()) return;
    float left = 0, top = 0, right = 0, bottom = 0;
    image->GetBounds(left, top, right, bottom, true);
    const int32_t originX = int32_t(std::floor(left)), originY = int32_t(std::floor(top));
    // Screen column of the background's left edge. A background 900 wide starts at 124, so screen
    // x 200 reads its column 76. Rows need no such shift, as the background starts at the top.
    const int32_t litLeft = kScreenWidth - int32_t(lit.width);
    // Starts from the picture as first read, not from the last repaint, so pixels outside the lit
    // background show the spot's own colours and no leftovers.
    std::vector<uint32_t> pixels = spot.pixels;
    for (uint32_t row = 0; row < spot.height; ++row) {
        const int32_t y = originY + int32_t(row);
        if (y < 0 || y >= kScreenHeight || y >= int32_t(lit.height)) continue;
        for (uint32_t column = 0; column < spot.width; ++column) {
            const int32_t x = originX + int32_t(column);
            const int32_t litColumn = x - litLeft;
            if (x < 0 || x >= kScreenWidth || litColumn < 0 || litColumn >= int32_t(lit.width)) continue;
            uint32_t& out = pixels[size_t(row) * spot.width + column];
            // Transparency stays the spot's, colour comes from the background: 0x80112233 over
            // 0xFF445566 gives 0x80445566.
            out = (out & 0xFF000000u) | (lit.pixels[size_t(y) * lit.width + size_t(litColumn)] & 0x00FFFFFFu);
        }
    }
    WriteImagePixels(*image, spot.width, spot.height, pixels);
}

void Board::RestoreLightSpotPixels() {
    // The spot picture's texture is shared by every image that shows it.
    if (auto* image = m_lightSpotImage.GetMovie<Instance_Base>(); image && !m_lightSpotPicture.pixels.empty())
        WriteImagePixels(*image, m_lightSpotPicture.width, m_lightSpotPicture.height, m_lightSpotPicture.pixels);
}

// Hints and counters ----------------------------------------------------------------

void Board::DecrementHintCounters() {
    if (LevelInfo* level = GetCurrentLevelInfo()) {
        // Both counters stop at 0.
        level->m_Hints = std::max(0, level->m_Hints - 1);
        level->m_PreviousHints = std::max(0, level->m_PreviousHints - 1);
    }
}

void Board::ShowPuzzleHint(const InstanceHandle& zoneMovie) {
    // An item hint may still be set; it is cleared and the zone's movie stored before the state
    // changes, so the hint state starts with the right target.
    m_hintTarget = nullptr;
    m_puzzleHintMovie = zoneMovie;
    SetState(kBoardHintShown);
}

// Spends one use and returns true; at 0 or less nothing changes.
bool Board::UsePhoneGlow() {
    if (m_phoneGlowCounter < 1) return false;
    --m_phoneGlowCounter;
    return true;
}

bool Board::HasIncompleteSubBoard(const WString& scene) const {
    // Looks at zoom boards only, so a scene that has none here gives false even if it is
    // unfinished.
    for (Board* zoom : GetZoomBoards()) {
        const SceneInfo* info = zoom->GetScene();
        if (info && info->m_Name == scene && info->m_Status != kSceneCompleted) return true;
    }
    return false;
}

int32_t Board::CountOtherIncompleteLevelScenes() const {
    const Levels* levels = GetProfileLevels();
    const Level* level = levels ? levels->FindLevel() : nullptr;
    const auto* locations = dynamic_cast<const Locations*>(GetCurrentProfileRecord(kProfileLocationsIndex));
    // -1 means that the scenes could not be counted, as opposed to 0 for no other scene open.
    if (!level || !locations) return -1;
    int32_t open = 0;
    for (const auto& entry : level->m_LevelEntries) {
        // This board's own scene is left out, and a scene without a record counts as open. Of five
        // entries, one being this scene and two others completed, the result is 2.
        if (m_scene && entry->m_SceneName == m_scene->m_Name) continue;
        const SceneInfo* info = locations->FindScene(entry->m_LocationTitle, entry->m_SceneName);
        if (!info || info->m_Status != kSceneCompleted) ++open;
    }
    return open;
}

// Hidden objects in popups ----------------------------------------------------------

IBoardZone* Board::FindTwinZone(const Item& item) const {
    // Items outside popups have no twin zone.
    IBoardPuzzle* puzzle = item.m_inPopup ? Puzzle() : nullptr;
    if (!puzzle) return nullptr;
    IBoardZone* zone = puzzle->FindZoneForItem(item.m_name);
    // Content names the zone after the object; the item also knows its zone's id.
    return zone ? zone : puzzle->FindZoneForItem(item.m_zoneId);
}

// Makes an item for each hint zone, so that hidden objects in popups can go on the find list like
// the others. The item takes its movie, id and names from the zone.
void Board::AddPopupItems() {
    IBoardPuzzle* puzzle = Puzzle();
    if (!m_scene || !m_scene->m_HasSNFItemsInPopup || !puzzle) return;
    constexpr int32_t kGroupDifficulty = 4;
    // n is both the level asked of the puzzle and the item's difficulty. Level 4 is the grouped
    // one, matching the items that GenerateFindList draws by category.
    for (int32_t n = 1; n <= kGroupDifficulty; ++n) {
        std::vector<IBoardZone*> zones;
        puzzle->CollectHintZones(n, zones);
        for (IBoardZone* zone : zones) {
            zone->SetZoneDisabled(true);
            auto item = std::make_unique<Item>(this);
            // ProcessClickedItems skips items with this mark, and FindTwinZone uses it to lead
            // back to the zone.
            item->m_inPopup = true;
            item->m_zoneId = zone->GetZoneId();
            const InstanceHandle movie = zone->GetBoardZoneMovie();
            item->BindMovie(movie, false);
            if (const auto* m = movie.GetMovie<Instance_Base>()) item->SetId(m->GetName());
            item->SetName(zone->GetZoneViewName());
            item->m_difficulty = uint32_t(n);
            // The group has to be set for these, as the draw picks them by group name.
            if (n == kGroupDifficulty) {
                item->SetGroup(zone->GetZoneGroupId());
                item->SetPlural(zone->GetZoneViewNamePlural());
            }
            m_items.push_back(std::move(item));
        }
    }
}

// Prefers the zone that opens the popup the object is in, then the object's own zone. An item
// without a twin zone is pointed at directly.
InstanceHandle Board::HintMovieOf(const Item& item) const {
    IBoardZone* twin = FindTwinZone(item);
    if (!twin) return item.GetMovieHandle();
    IBoardPuzzle* puzzle = Puzzle();
    IBoardZone* opener = puzzle ? puzzle->FindZoneOpeningPopupOf(twin) : nullptr;
    return (opener ? opener : twin)->GetBoardZoneMovie();
}

// The find lists --------------------------------------------------------------------------

void Board::RebuildFindList(bool keepBluebirds) {
    if (!m_scene) return;
    // Hint targets may point at items, so they are dropped before m_items destroys them.
    ClearHintTargets();
    m_clickedItems.clear();
    m_items.clear();
    // The emptied find list is what makes ActivateItems load the items and draw a new list instead
    // of restoring the stored one.
    m_scene->ClearFindLists(keepBluebirds);
    ActivateItems();
    auto* panel = dynamic_cast<GamePanel*>(GetGamePanel());
    CentralPanel* central = panel ? panel->GetCentralPanel() : nullptr;
    // The panel's old rows go before the refresh shows the new list.
    if (FindList* list = central ? central->GetFindList() : nullptr) list->DeleteRows();
    if (panel) panel->RefreshCentralPanel();
}

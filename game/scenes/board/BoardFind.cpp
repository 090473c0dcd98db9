// Finding items: which items this play wants (the find list kept in the
// scene record), what a click does and carrying an inventory item.
#include "game/scenes/board/Board.h"

#include "engine/core/random/Random.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/board/IBoardPuzzle.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/inventory/ItemView.h"
#include "game/scenes/items/Item.h"
#include "game/scenes/rules/RewardManager.h"
#include "game/shell/ambient/aAmbientSoundSystem.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

using namespace TolvEngine;

namespace {

// Values of an item's m_difficulty. The first three are drawn by number in GenerateFindList;
// kSpecial items are drawn by category, through their group name.
enum Difficulty : uint32_t { kEasy = 1, kHard = 2, kNormal = 3, kSpecial = 4 };

constexpr const char16_t* kFindEffect = u"zpk6_find_item";
constexpr const char16_t* kCrisisScene = u"boboli_garden_crisis";
constexpr const char16_t* kCrisisBird = u"zpk6_boboli_crisis_bird";
// Names tried for the crisis bird before giving up.
constexpr int kMaxCrisisBirds = 1000;
// The crisis bird is drawn for an item of this diagonal at scale 1.
constexpr float kCrisisBirdDiagonal = 80.0f;

using Pool = std::vector<Item*>;

// Uniform over 0..count-1, from the thread's generator.
size_t RandomIndex(size_t count) { return Random::Next(Random::GetThreadGenerator()) % count; }

// Decreases the first count above 0; false when all are 0 or less.
bool TakeAgainst(std::initializer_list<int64_t*> counts) {
    // The order of the pointers is the order of preference. With hard at 0 and easy at 2, {&hard,
    // &easy, &normal} leaves easy at 1 and returns true.
    for (int64_t* count : counts)
        if (*count > 0) {
            --*count;
            return true;
        }
    return false;
}

bool IsBonus(const Item& item) { return item.IsBluebird() || item.IsCoupon(); }

// A requested state counts like a reached one, so an item asked to leave play is passed over
// before the change has taken place.
bool InState(const Item& item, int32_t state) {
    return item.GetState() == state || item.GetRequestedState() == state;
}

} // namespace

// Which items are findable ------------------------------------------------------

void Board::ActivateItems() {
    // The items have to exist first: the bonus steps, the draw and the passes over a stored list
    // below work on what is loaded here.
    LoadItems();
    if (!m_scene) return;
    // Bonus items are listed through the scene's bonus lists; a scene that
    // allows none takes them out of play.
    if (m_scene->m_DicesAllow && m_scene->m_BluebirdList.empty()) PickBluebirdList();
    ActivateBluebirds(!m_scene->m_DicesAllow);
    if (m_scene->m_CouponsAllow && m_scene->m_CouponsList.empty()) PickCouponList();
    ActivateCoupons(!m_scene->m_CouponsAllow);
    // Taken before GenerateFindList fills the list. Tested afterwards, a fresh list would look
    // like a stored one and its items would be marked a second time.
    const bool newList = m_scene->m_FindList.empty();
    if (newList) GenerateFindList();
    for (const auto& item : m_items) {
        if (InState(*item, kItemOutOfPlay)) continue;
        // A new list told the zones of the items it placed; a stored one tells them here.
        if (newList) item->m_findable = true;
        else item->MarkFindable();
    }
    // GenerateFindList has already deactivated what it left out, so the passes below are for a
    // list that came from the scene record.
    if (newList) return;

    // Takes away what was found earlier. A found plain entry removes the item with its id; a found
    // group row removes every item of that group.
    for (const auto& item : m_items) {
        for (const auto& entry : m_scene->m_FindList) {
            if (!entry->m_Found) continue;
            const bool match = entry->m_IsGroup ? !item->m_group.empty() && entry->m_GroupID == item->m_group
                                                : entry->m_ID == item->m_id;
            if (match) {
                item->Deactivate();
                break;
            }
        }
    }
    // Settles the items a stored list may not mention. A grouped item goes by its own token, so in
    // a half-finished group the found ones disappear and the others stay. An item with no token or
    // entry goes only when the scene hides inactive ones. Bonus items are left to their own lists.
    for (const auto& item : m_items) {
        if (IsBonus(*item)) continue;
        if (!item->m_group.empty()) {
            const FindListEntry* token = m_scene->FindTokenEntryById(item->m_id);
            if (token ? token->m_Found : m_scene->m_HideInactiveTokens) item->Deactivate();
        } else if (!m_scene->FindListEntryById(item->m_id) && m_scene->m_HideInactiveItems) {
            item->Deactivate();
        }
    }
}

// Puts one item on the list and takes it out of its pool, so that no later draw can pick it again.
// The item must be in the pool: erasing at end() is undefined.
void Board::PlaceFound(Item* item, Pool& pool) {
    item->MarkFindable();
    AddFindListToken(item);
    pool.erase(std::find(pool.begin(), pool.end(), item));
}

// Sorts the items into pools by difficulty, places those the puzzle names, fills the remaining
// counts at random, deactivates leftovers and shuffles the rows. PlaceFound removes what it
// places, so at each step a pool holds just the items still unplaced.
void Board::GenerateFindList() {
    if (!m_scene) return;
    SceneInfo& scene = *m_scene;
    const ProfileInfo* info = GetProfileInfo();
    const bool seasoned = info && info->m_GameMode == kGameModeSeasonedTraveler;
    // The seasoned mode has its own easy and hard counts; the normal and special counts are shared
    // by both modes.
    int64_t easy = seasoned ? scene.m_SeasonedEasy : scene.m_Easy;
    int64_t hard = seasoned ? scene.m_SeasonedHard : scene.m_Hard;
    int64_t normal = scene.m_Normal;
    const int64_t special = scene.m_Special;

    Pool easyPool, hardPool, normalPool, specialPool;
    for (const auto& item : m_items) {
        if (item->m_findable || IsBonus(*item)) continue;
        switch (item->m_difficulty) {
        case kEasy: easyPool.push_back(item.get()); break;
        case kHard: hardPool.push_back(item.get()); break;
        case kNormal: normalPool.push_back(item.get()); break;
        case kSpecial: specialPool.push_back(item.get()); break;
        default: break;
        }
    }
    // One pool that falls short makes the three ordinary counts take everything. Wanting 5 easy, 3
    // hard and 2 normal from pools of 6, 2 and 4 places all 12 items. The special count matters
    // only for this test, since special items are drawn by category below.
    if (int64_t(easyPool.size()) < easy || int64_t(hardPool.size()) < hard || int64_t(normalPool.size()) < normal ||
        int64_t(specialPool.size()) < special) {
        easy = int64_t(easyPool.size());
        hard = int64_t(hardPool.size());
        normal = int64_t(normalPool.size());
    }

    IBoardPuzzle* puzzle = Puzzle();
    std::vector<WString> placedFirst;
    if (puzzle) {
        // Items the puzzle names are placed ahead of the random draw, which could otherwise pass
        // them over.
        const WString esc = puzzle->FindFirstEscItem();
        if (!esc.empty()) placedFirst.push_back(esc);
        for (const WString& id : puzzle->GetType8Items()) placedFirst.push_back(id);
    }
    auto findIn = [](Pool& pool, const WString& id) -> Item* {
        for (Item* item : pool)
            if (item->m_id == id) return item;
        return nullptr;
    };
    // Each of these uses up one of the counts, its own difficulty first and then the others, so
    // the number of items drawn does not grow. When all three counts are used up the item stays in
    // its pool. An id named twice is placed once, because the first placing took it out of the
    // pool.
    for (const WString& id : placedFirst) {
        if (Item* item = findIn(easyPool, id)) {
            if (TakeAgainst({&easy, &hard, &normal})) PlaceFound(item, easyPool);
        } else if (Item* item = findIn(hardPool, id)) {
            if (TakeAgainst({&hard, &easy, &normal})) PlaceFound(item, hardPool);
        } else if (Item* item = findIn(normalPool, id)) {
            if (TakeAgainst({&normal, &easy, &hard})) PlaceFound(item, normalPool);
        }
    }
    // Stops early when the pool runs dry, so a count larger than the pool is harmless.
    auto drawFrom = [this](Pool& pool, int64_t count) {
        for (; count > 0 && !pool.empty(); --count) PlaceFound(pool[RandomIndex(pool.size())], pool);
    };
    drawFrom(easyPool, easy);
    drawFrom(hardPool, hard);
    drawFrom(normalPool, normal);
    // What is left in the pools was not placed. Without this flag those items stay in play
    // although no row asks for them.
    if (scene.m_HideInactiveItems)
        for (Pool* pool : {&easyPool, &hardPool, &normalPool})
            for (Item* item : *pool) item->Deactivate();

    // This replaces the categories in the scene record itself, and both the loop and the last
    // check below read them from there.
    if (seasoned) scene.m_Categories = scene.m_SeasonedCategories;
    // Each category name is an item group with the number of its items to place. The puzzle's
    // items again come first and count against that number.
    for (const auto& [name, wanted] : scene.m_Categories) {
        Pool category;
        for (Item* item : specialPool)
            if (item->m_group == name) category.push_back(item);
        int64_t count = wanted;
        for (const WString& id : placedFirst)
            if (Item* item = findIn(category, id); item && TakeAgainst({&count})) PlaceFound(item, category);
        drawFrom(category, count);
        // Leftovers of a listed category are deactivated whatever m_HideInactiveTokens says; the
        // flag decides just for groups that have no category.
        for (Item* item : category) item->Deactivate();
    }
    if (scene.m_HideInactiveTokens)
        for (Item* item : specialPool)
            if (!scene.m_Categories.count(item->m_group)) item->Deactivate();

    auto& list = scene.m_FindList;
    // Fisher-Yates shuffle, since the rows were added pool by pool. With 3 rows, row 2 swaps with
    // one of 0..2, then row 1 with one of 0..1. The size test also keeps size() - 1 from wrapping
    // round on an empty list.
    if (list.size() > 1) {
        CrtSrand(platform::Clock().TickCount());
        for (size_t i = list.size() - 1; i > 0; --i) std::swap(list[i], list[size_t(CrtRand()) % (i + 1)]);
    }
}

// A plain item gets a row of its own. Grouped items share one row and each get a token: three
// items of one group make three tokens and one row whose two counts were raised twice.
void Board::AddFindListToken(Item* item) {
    if (!m_scene || !item) return;
    auto entry = [item] {
        return std::make_unique<FindListEntry>(item->m_name, item->m_plural, item->m_id, item->m_group, false);
    };
    if (item->m_group.empty()) {
        m_scene->m_FindList.push_back(entry());
        return;
    }
    for (const auto& row : m_scene->m_FindList) {
        if (row->m_GroupID != item->m_group) continue;
        m_scene->m_FindListTokens.push_back(entry());
        ++row->m_Count;
        ++row->m_MaxCount;
        // The group has something to find again, so a row that was already finished is reopened.
        row->m_Found = false;
        row->UpdateGroupName(this);
        return;
    }
    // Two separate entries: the token stands for this item, the row for the whole group, and they
    // are marked found independently.
    m_scene->m_FindListTokens.push_back(entry());
    m_scene->m_FindList.push_back(entry());
}

// Tells whether the list wants the item now and, with mark, counts it as found.
// ProcessClickedItems asks first with mark false, which changes no entry, and calls again with
// mark true for the item it chose.
bool Board::CollectFromFindList(Item* item, bool mark, bool reward) {
    if (!m_scene || !item) return false;
    for (const auto& token : m_scene->m_FindListTokens) {
        if (token->m_Found || token->m_ID != item->m_id) continue;
        if (mark) token->CountFound(this, false);
        break;
    }
    bool first = true;
    for (const auto& row : m_scene->m_FindList) {
        // Rows that are finished or not on display are skipped before the order test, so they do
        // not hold up the rows after them.
        if (!row->m_IsInISpyList || row->m_Found) continue;
        const bool match = row->m_IsGroup ? !item->m_group.empty() && row->m_GroupID == item->m_group
                                          : row->m_ID == item->m_id;
        if (!match) {
            first = false;
            continue;
        }
        // In order mode 1 just the first open row can be collected. With A found and B and C open,
        // a click on C passes B first and is refused, with m_outOfOrder set; a click on B is
        // accepted.
        if (m_scene->m_OrderMode == 1 && !first) {
            m_outOfOrder = true;
            return false;
        }
        if (mark) {
            // Counted without the entry's own refresh: the board's panel may be any IGamePanel.
            row->CountFound(this, false);
            if (IGamePanel* panel = GetGamePanel()) panel->RefreshCentralPanel();
            if (reward && m_rewards) m_rewards->OnItemFound();
        }
        return true;
    }
    return false;
}

// Clicks -------------------------------------------------------------------------

void Board::CreateBoardParticles(Item* item) {
    auto* movie = item->GetMovieHandle().GetMovie<Instance_Base>();
    if (!movie) return;
    const float w = movie->GetWidth(false), h = movie->GetHeight(false);
    // A 60 by 80 item has a diagonal of 100, which gives a scale of 1.25.
    const float scale = std::sqrt(w * w + h * h) / kCrisisBirdDiagonal;
    // Each try uses the next numbered name, and the first one that yields a movie is scaled and
    // kept.
    for (int n = 1; n <= kMaxCrisisBirds; ++n) {
        const WString name = WString(kCrisisBird) + Utf8ToWide(std::to_string(n));
        const InstanceHandle bird = CreateParticleEffect(kCrisisBird, name, movie->GetLocalX(), movie->GetLocalY());
        if (auto* effect = bird.GetMovie<Instance_Base>()) {
            effect->SetScaleXY(scale, scale);
            return;
        }
    }
}

// Finds at most one item per click: it gathers the items under the mouse, takes the first one
// wanted, then does everything that follows a find. Returns false, with nothing collected, when no
// item fits.
bool Board::ProcessClickedItems(const std::vector<InstanceHandle>& popups) {
    if (GetState() == kBoardPaused || !m_scene) return false;
    if (ProfileInfo* info = GetProfileInfo()) {
        if (info->GetTransmitedInfo(u"TI_IsSNFDisabled") || info->IsCASScene(m_scene)) return false;
    }
    Instance_Movie* root = UiRoot();
    const Point2 mouse = root ? root->GetLocalMousePosition() : GetLocalMousePosition();

    std::vector<Item*> candidates;
    for (const auto& item : m_items) {
        // Bluebirds, coupons and ordinary items are each switched off by their own flag in the
        // scene record.
        const bool allowed = item->IsBluebird() ? !m_scene->m_IsSNFDiecesDisabled
                             : item->IsCoupon() ? !m_scene->m_IsSNFCouponsDisabled
                                                : !m_scene->m_IsSNFDisabled;
        auto* movie = item->GetMovieHandle().GetMovie<Instance_Base>();
        if (!allowed || !movie || !item->m_findable || item->m_inPopup) continue;
        float left, top, right, bottom;
        // The bounding box sorts out most items cheaply before the finer HitTest.
        movie->GetBounds(left, top, right, bottom, true);
        if (mouse.x < left || mouse.x > right || mouse.y < top || mouse.y > bottom) continue;
        if (!item->HitTest(mouse.x, mouse.y)) continue;
        const bool hidden = std::any_of(popups.begin(), popups.end(),
                                        [movie](const InstanceHandle& popup) { return movie->IsBehind(popup); });
        if (!hidden) candidates.push_back(item.get());
    }
    // Greater depth comes first; items of equal depth keep their order in m_items.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Item* a, const Item* b) { return a->GetDepth() > b->GetDepth(); });
    Item* found = nullptr;
    // The search goes on past items the list does not want, so a wanted item can be collected from
    // beneath an unwanted one. A special item is accepted without a matching row.
    for (Item* item : candidates)
        if (CollectFromFindList(item, false, false) || item->m_special) {
            found = item;
            break;
        }
    if (!found) return false;

    found->OnFound();
    if (root) root->CreateParticleEffect(kFindEffect, WString(), mouse.x, mouse.y);
    CollectFromFindList(found, true, true);
    // Bonus items do not count towards the items needed to win.
    if (!IsBonus(*found)) {
        m_scene->DecrementItemsToWin();
        if (m_scene->m_Name == kCrisisScene) CreateBoardParticles(found);
    }
    m_itemFound = true;
    return true;
}

// Button 1 puts a carried item back. Button 0 offers the click first to the items and then to the
// puzzle's zones, and it is a wrong click only when neither took it.
void Board::OnMouseDown(InstanceHandle, int32_t button) {
    if (button == 1) {
        if (IsInPlayState() && m_carriedItem) CancelDrag();
        return;
    }
    if (button != 0 || GetState() != kBoardPlaying) return;
    const Point2 local = GetLocalMousePosition();
    // Presses on the panel strip are not for the board. While an item is carried the press is
    // ignored as well, and the release in OnMouseUp decides where it goes.
    if (!(local.x > kPanelStripRight) || m_carriedItem) return;

    IBoardPuzzle* puzzle = Puzzle();
    std::vector<InstanceHandle> popups;
    if (puzzle) puzzle->CollectMouseEatingRects(popups);
    const bool found = ProcessClickedItems(popups);
    if (found) OnItemClicked();
    m_pressRecorded = false;
    m_pressX = m_pressY = -1;
    // Without a puzzle the click counts as taken, so such a board has no wrong clicks.
    const bool taken = puzzle ? puzzle->HandleMouseDown(popups) : true;
    if (taken) OnZoneClicked();
    Instance_Movie* root = UiRoot();
    const Point2 mouse = root ? root->GetLocalMousePosition() : local;
    // Nothing was carried when the press began, so an item carried now was picked up by this
    // press. Its position lets OnMouseUp tell a click from a drag.
    if (m_carriedItem) {
        m_pressRecorded = true;
        m_pressX = mouse.x;
        m_pressY = mouse.y;
    }
    if (found || taken || m_purposefulExtra) {
        OnPlayerAction();
        return;
    }
    if (!popups.empty()) OnMissOverPopup();
    OnWrongClick(mouse.x, mouse.y);
}

void Board::OnMouseUp(InstanceHandle, int32_t button) {
    if (button != 0 || GetState() == kBoardPaused) return;
    Instance_Movie* root = UiRoot();
    const Point2 mouse = root ? root->GetLocalMousePosition() : GetLocalMousePosition();
    // A release this close to the pick-up ends a click, and the item stays in hand. The record is
    // cleared, so the next release counts as a drop.
    if (m_pressRecorded && std::fabs(mouse.x - m_pressX) <= kDropSlack && std::fabs(mouse.y - m_pressY) <= kDropSlack) {
        m_pressRecorded = false;
        m_pressX = m_pressY = -1;
        return;
    }
    bool used = true;
    if (IBoardPuzzle* puzzle = Puzzle()) {
        std::vector<InstanceHandle> popups;
        puzzle->CollectMouseEatingRects(popups);
        // The zones get the release while the item is still carried; CancelDrag below would
        // already have put it away.
        used = puzzle->HandleMouseUp(popups);
    }
    const bool carried = CancelDrag();
    // A drop nobody used is a wrong click, except over the panel strip. A release with nothing
    // carried and no use is ignored, and the rest count as player actions.
    if (carried && !used) {
        if (mouse.x > kPanelStripRight) OnWrongClick(mouse.x, mouse.y);
        return;
    }
    if (!carried && !used) return;
    OnPlayerAction();
}

// Carrying -------------------------------------------------------------------------

bool Board::CancelDrag() {
    ItemView* view = m_carriedItem;
    if (!view) return false;
    // A cell's view goes back to its cell; one a zone handed over releases the zone.
    if (view->GetCell())
        view->ReturnToCell();
    else
        ReleaseCarriedItem(false, view);
    // ReturnToCell in the first branch leaves the board's pointer as it was, so it is cleared
    // here.
    m_carriedItem = nullptr;
    return true;
}

void Board::SetCarriedItem(ItemView* view) {
    const ProfileInfo* info = GetProfileInfo();
    // Just picking up is refused in such a scene; a null view still clears the carried item.
    if (view && info && m_scene && info->IsCASScene(m_scene)) return;
    m_carriedItem = view;
}

Item* Board::FindItemById(const WString& id) const {
    for (const auto& item : m_items)
        if (item->m_id == id) return item.get();
    return nullptr;
}

Item* Board::FindPopupItem(const WString& zoneId) const {
    for (const auto& item : m_items)
        if (item->m_inPopup && item->m_zoneId == zoneId) return item.get();
    return nullptr;
}

void Board::OnInstanceUpdate(InstanceHandle) {
    if (IsCurrentBoard()) UpdateAmbientSounds();
    UpdateLightSpot();
    if (auto* particles = GetChildByName(u"simple_particle").GetMovie<Instance_Base>()) particles->MoveToFront();
}

// The scene's item list file, the bonus items placed in it and the scene's
// ambient sound systems.
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/random/Random.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/items/Item.h"
#include "game/shell/ambient/aAmbientSoundSystem.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/SceneInfo.h"

#include <cwchar>

using namespace TolvEngine;

namespace {

constexpr size_t kBluebirdsPerScene = 3;
// More items than any scene holds: a list beyond it is cut there.
constexpr size_t kMaxListedItems = 4096;
constexpr size_t kCouponsPerScene = 1;

// The match is case-sensitive and may sit anywhere in the id; coupons also need the leading
// underscore.
bool IsBluebirdId(const WString& id) { return id.find(u"Bluebird") != WString::npos; }
bool IsCouponId(const WString& id) { return id.find(u"_Coupon") != WString::npos; }

// Base 0 also reads hex and octal. Text without a number gives 0, a difficulty that
// Board::AddItems leaves out of its candidates.
uint32_t ParseUnsigned(const WString& text) {
    const std::wstring wide(text.begin(), text.end());
    return uint32_t(std::wcstoul(wide.c_str(), nullptr, 0));
}

using EntryList = std::vector<std::unique_ptr<FindListEntry>>;

// Up to count random items of the kind become findable and are listed.
void PickBonus(std::vector<std::unique_ptr<Item>>& items, bool (*kind)(const WString&), size_t count,
               EntryList& list) {
    // The pool borrows pointers; the items stay owned by the board's list.
    std::vector<Item*> pool;
    for (const auto& item : items)
        if (kind(item->m_id)) pool.push_back(item.get());
    // A pool of 2 with a count of 3 gives two picks. The limit also keeps the pool from being
    // empty when its size is used as divisor.
    for (size_t n = std::min(count, pool.size()); n > 0; --n) {
        const size_t index = Random::Next(Random::GetThreadGenerator()) % pool.size();
        Item* item = pool[index];
        item->MarkFindable();
        list.push_back(std::make_unique<FindListEntry>(item->m_id, WString(), item->m_id, WString(), false));
        // Removing the pick keeps the same item from being listed twice.
        pool.erase(pool.begin() + std::ptrdiff_t(index));
    }
}

// Makes the items of one kind match their list: those with an unfound entry become active, the
// others inactive. With removeAll the list is not consulted and the whole kind is switched off.
void ActivateBonus(std::vector<std::unique_ptr<Item>>& items, bool (*kind)(const WString&), bool removeAll,
                   const EntryList& list) {
    for (const auto& item : items) {
        if (!kind(item->m_id)) continue;
        bool keep = false;
        if (!removeAll)
            for (const auto& entry : list)
                if (entry->m_ID == item->m_id && !entry->m_Found) keep = true;
        if (keep)
            item->Activate();
        else
            item->Deactivate();
        item->MarkFindable();
    }
}

} // namespace

// Item list ----------------------------------------------------------------------------

bool Board::LoadItems() {
    // A false result does not mean that m_items is empty: items read before a bad element or the
    // size limit stay in it. AddPopupItems is reached only after the whole list has been read.
    if (!m_scene) return false;
    const WString file = u"Levels\\" + m_scene->m_Package + u".xml";
    // Scenes without findable items have no list: that is no error.
    FileManager* files = FileManager::GetInstance();
    if (!files || !files->FileExists(file)) return false;
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    const XmlNode* document = cache ? cache->Get(file) : nullptr;
    if (!document) {
        Log(kLogFs, "Board: the item list %s cannot be read; the scene has no items", WideToUtf8(file).c_str());
        return false;
    }
    for (const XmlNode* element : document->GetChildren()) {
        if (element->GetName() != u"Item") continue;
        // Tested before an item is built, so a list of exactly 4096 still loads in full. Entries
        // without a movie do not count towards the limit.
        if (m_items.size() >= kMaxListedItems) {
            Log(kLogFs, "Board: the item list %s names more than %zu items; the rest is left out",
                WideToUtf8(file).c_str(), kMaxListedItems);
            return false;
        }
        WString id, name, difficulty;
        // One incomplete element ends the loading, unlike an element whose movie is missing, which
        // is just passed over.
        if (!element->GetAttribute(u"id", id) || !element->GetAttribute(u"name", name) ||
            !element->GetAttribute(u"difficulty", difficulty)) {
            Log(kLogFs, "Board: an item of %s lacks its id, name or difficulty; the rest of the list is left out",
                WideToUtf8(file).c_str());
            return false;
        }
        const InstanceHandle movie = GetChildByName(id);
        if (!movie.IsValid()) continue;
        auto item = std::make_unique<Item>(this);
        item->BindMovie(movie, true);
        // The id is taken from the movie instance found, not straight from the file's attribute.
        if (const auto* instance = movie.GetMovie<Instance_Base>()) item->SetId(instance->GetName());
        item->SetName(name);
        item->SetGroup(element->GetAttributeOr(u"group", WString()));
        item->SetPlural(element->GetAttributeOr(u"plural", WString()));
        item->m_difficulty = ParseUnsigned(difficulty);
        // The item's movie must accept input before it can be clicked.
        if (auto* instance = movie.GetMovie<Instance_Base>()) instance->SetInputEnabled(true);
        m_items.push_back(std::move(item));
    }
    AddPopupItems();
    return true;
}

// Bonus items -----------------------------------------------------------------------------

void Board::PickBluebirdList() {
    // A list that already has entries is kept, so a scene entered again shows its earlier pick and
    // its found marks instead of a new draw.
    if (m_scene && m_scene->m_DicesAllow && m_scene->m_BluebirdList.empty())
        PickBonus(m_items, &IsBluebirdId, kBluebirdsPerScene, m_scene->m_BluebirdList);
}

void Board::PickCouponList() {
    // Same rule as for bluebirds: a coupon already drawn for the scene is not drawn again.
    if (m_scene && m_scene->m_CouponsAllow && m_scene->m_CouponsList.empty())
        PickBonus(m_items, &IsCouponId, kCouponsPerScene, m_scene->m_CouponsList);
}

void Board::ActivateBluebirds(bool removeAll) {
    // Bluebirds already found count as unlisted here, so they stay off when the scene is set up
    // again.
    if (m_scene) ActivateBonus(m_items, &IsBluebirdId, removeAll, m_scene->m_BluebirdList);
}

void Board::ActivateCoupons(bool removeAll) {
    if (m_scene) ActivateBonus(m_items, &IsCouponId, removeAll, m_scene->m_CouponsList);
}

// Ambient sounds ------------------------------------------------------------------------------

void Board::AddAmbientSound(const WString& name, bool start) {
    // Names are unique keys. Adding a known name does nothing, even with start set;
    // StartAmbientSounds is the way to start it then.
    if (name.empty() || m_ambientSounds.count(name)) return;
    const WString file = u"Ambient\\" + name + u".ini";
    FileManager* files = FileManager::GetInstance();
    // A missing file is passed over silently, so a name may have no sounds behind it.
    if (!files || !files->FileExists(file)) return;
    auto sounds = std::make_unique<aAmbientSoundSystem>(WideToUtf8(file));
    if (start) sounds->Start();
    m_ambientSounds[name] = std::move(sounds);
}

void Board::RemoveAmbientSound(const WString& name) {
    const auto found = m_ambientSounds.find(name);
    if (name.empty() || found == m_ambientSounds.end()) return;
    // Stopped first, because erasing the entry destroys the system it owns.
    found->second->Stop();
    m_ambientSounds.erase(found);
}

// An empty name addresses the whole set, as it does in StopAmbientSounds; an unknown name changes
// nothing.
void Board::StartAmbientSounds(const WString& name) {
    for (auto& [key, sounds] : m_ambientSounds)
        if (name.empty() || key == name) sounds->Start();
}

void Board::StopAmbientSounds(const WString& name) {
    for (auto& [key, sounds] : m_ambientSounds)
        if (name.empty() || key == name) sounds->Stop();
}

void Board::UpdateAmbientSounds() {
    const int32_t state = GetState();
    // In other board states the sound systems are not advanced, though they stay in the map and
    // are not stopped here.
    if (state != kBoardPlaying && state != kBoardPaused && state != kBoardHintShown) return;
    // A zoom sub-board has none of its own: while it plays, its parent's sounds go on.
    Board* owner = m_mode == kBoardZoom && GetParentBoard() ? GetParentBoard() : this;
    const float seconds = BoardFrameSeconds();
    for (auto& [name, sounds] : owner->m_ambientSounds) sounds->Update(seconds);
}

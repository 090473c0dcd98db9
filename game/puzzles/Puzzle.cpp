// The puzzle: loading from the file or the saved element, saving, the
// board's driving calls, look-ups and the helpers of the actions.
#include "game/puzzles/Puzzle.h"

#include "engine/core/Log.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/render/audio/Audio.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/puzzles/ActiveZoneAction.h"
#include "game/puzzles/BoardPuzzleHost.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupCondition.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/PopupPanel.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/puzzles/PuzzleItem.h"
#include "game/puzzles/PuzzleScreen.h"
#include "game/puzzles/PuzzleXml.h"
#include "game/shell/ambient/GameRandom.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>

using namespace TolvEngine;

TOLV_IMPLEMENT_RCLASS(Puzzle, "Puzzle", ::TolvEngine::RObject, &CreateNew<Puzzle>)

namespace {

// Elements of one kind a puzzle may hold; more is bad data.
constexpr size_t kMaxPuzzleElements = 4096;

// Pairs an element's tag with the class an external popup of that kind is created as.
struct PopupTag {
    const char16_t* tag;
    const char* className;
};
// The order counts: LoadPopups reads kind by kind, so the POPUP elements come before the
// SCENE_POPUP ones in m_popups wherever they stand in the file. Clicks and look-ups by name walk
// the popups in that order.
constexpr PopupTag kPopupTags[] = {
    {u"POPUP", "Popup"}, {u"SCENE_POPUP", "ScenePopup"}, {u"CAS_POPUP", "CASPopup"}, {u"MINIGAME_POPUP", "MinigamePopup"}};

// The children of that tag, at most kMaxPuzzleElements of them.
void Children(const XmlNode& root, const char16_t* tag, std::vector<const XmlNode*>& out) {
    out.clear();
    for (const XmlNode* child : root.GetChildren()) {
        if (child->GetName() != tag) continue;
        // Tested before the element is added, so exactly 4096 get through and the next one of that
        // tag ends the scan.
        if (out.size() == kMaxPuzzleElements) {
            Log(kLogXml, "puzzle: more than %u %ls elements; the rest are left out", unsigned(kMaxPuzzleElements), tag);
            return;
        }
        out.push_back(child);
    }
}

// The comma expression runs the installation while this unit's statics are initialized; the
// constant itself carries no information.
const bool s_factoryInstalled = (InstallPuzzleFactory(), true);

} // namespace

void InstallPuzzleFactory() {
    SetScenePuzzleFactory([]() -> ScenePuzzle* { return new Puzzle(); });
}

Puzzle::Puzzle() = default;

Puzzle::~Puzzle() { Clear(); }

WString Puzzle::FilePath(const WString& name) { return u"Levels\\puzzles\\" + name; }

// Handles are resolved anew at each call, and popups whose movie has gone are left out. The result
// is a snapshot of plain pointers: fetch it again rather than keep it.
std::vector<Popup*> Puzzle::GetPopups() const {
    std::vector<Popup*> out;
    out.reserve(m_popups.size());
    for (const InstanceHandle& handle : m_popups)
        if (auto* popup = dynamic_cast<Popup*>(handle.GetMovie())) out.push_back(popup);
    return out;
}

// The disabled test is made when a popup's turn comes, so one that an earlier visit disabled is
// passed over.
void Puzzle::ForEachEnabledPopup(const std::function<void(Popup&)>& visit) const {
    for (Popup* popup : GetPopups())
        if (!popup->IsDisabled()) visit(*popup);
}

// Leaves m_storedText alone on purpose: AttachToBoard clears the puzzle first and reads the stored
// text afterwards.
void Puzzle::Clear() {
    m_definitions.clear();
    m_items.clear();
    // Popups outlive the puzzle in the scene tree: none may keep reaching it.
    for (Popup* popup : GetPopups()) {
        popup->SetPuzzle(nullptr);
        popup->SetBoard(nullptr);
    }
    // Emptied after the loop above, which finds the popups through this very list.
    m_popups.clear();
    m_activePopup = InstanceHandle();
    // The hover and selected zones are plain pointers to zones the puzzle does not own, so they
    // are dropped together with the popups.
    m_hoverZone = nullptr;
    for (PopupActiveZone*& zone : m_selected) zone = nullptr;
}

// Saving and restoring.

bool Puzzle::SaveXML(XmlNode* node) const {
    if (!node) return false;
    node->SetAttribute(u"type", u"Puzzle");
    // While its board plays, every save writes the live state; afterwards the last one is kept.
    return const_cast<Puzzle*>(this)->WriteXML(node);
}

// Keeps just the text; the popups need a board to live in, so the parsing waits for AttachToBoard.
// Without a PUZZLE child the call fails and the text held before stays.
bool Puzzle::LoadXML(const XmlNode* node) {
    const XmlNode* element = node ? node->FindChild(u"PUZZLE") : nullptr;
    if (!element) return false;
    m_storedText = element->ToString();
    return true;
}

bool Puzzle::WriteXML(XmlNode* parent) {
    if (!parent) return false;
    // The popups live in the board's tree: once the board is gone only the text is left.
    const bool live = m_board && m_board->GetMovie();
    if (m_rebuilt || live) {
        XmlNode* element = BuildElement();
        // Refreshed at each write from the live puzzle, so that once the board is gone later saves
        // repeat the last live state.
        m_storedText = element->ToString();
        m_rebuilt = 0;
        parent->AddChild(element);
        return true;
    }
    // Neither loaded nor written so far: the parent gets no PUZZLE child and the caller is told
    // so.
    if (m_storedText.empty()) return false;
    parent->AddChild(PuzzleXml::ParseElement(m_storedText));
    return true;
}

// Returns a new element that the caller must take over; WriteXML hands it to the parent node.
// Combinations share m_items with the plain items, hence the two passes: they are written after
// the definitions, which matches the order in which Load reads them.
XmlNode* Puzzle::BuildElement() const {
    auto* element = new XmlNode(u"PUZZLE");
    element->SetAttribute(u"name", m_name);
    PuzzleXml::SetBool(*element, u"puzzle_snf_enable", m_snfEnable);
    for (Popup* popup : GetPopups()) popup->WriteXML(*element);
    for (const auto& item : m_items)
        if (!dynamic_cast<const ItemCombination*>(item.get())) item->WriteXML(*element);
    for (const auto& definition : m_definitions) definition->WriteXML(*element);
    for (const auto& item : m_items)
        if (dynamic_cast<const ItemCombination*>(item.get())) item->WriteXML(*element);
    return element;
}

void Puzzle::AttachToBoard(Board* board, bool) {
    Clear();
    PuzzleBoard* host = ResolvePuzzleBoard(board);
    // A board that already is a puzzle board is used as it is; for another one a host is made and
    // owned here. With no board both stay null. SetBoard follows at once, since the reset may have
    // destroyed the host m_board pointed to.
    m_ownedBoard.reset(host || !board ? nullptr : CreateBoardHost(board));
    SetBoard(host ? host : m_ownedBoard.get());
    if (!m_storedText.empty()) {
        std::unique_ptr<XmlNode> saved(PuzzleXml::ParseElement(m_storedText));
        // The root's name tells whether the text was read as a puzzle; if so, the saved state is
        // used instead of the puzzle file.
        if (saved->GetName() == u"PUZZLE") {
            Load(saved.get());
            return;
        }
        // A saved state that no longer parses: the scene is played from its file.
        Log(kLogXml, "puzzle: the saved state of \"%ls\" cannot be read; the puzzle file is used", m_name.c_str());
        // Dropped so that a later save cannot hand the unreadable text on.
        m_storedText.clear();
    }
    Load();
}

// Loading.

bool Puzzle::Load(const XmlNode* node) {
    // Cache and path stay empty when a saved element is passed in, which is how the end of the
    // load knows that there is no document to release and no file to name in the log.
    XmlDocumentCache* cache = nullptr;
    WString path;
    if (!node) {
        SceneInfo* scene = m_board ? m_board->GetScene() : nullptr;
        const WString name = scene ? scene->GetPuzzleName() : WString();
        // A scene that names no puzzle is a normal case: success, with nothing loaded.
        if (name.empty()) return true;
        path = FilePath(name);
        FileManager* files = FileManager::GetInstance();
        cache = XmlDocumentCache::GetInstance();
        // The last test also assigns node, so past this block it is set in both cases. Without a
        // file manager the existence test is skipped, but without a cache the load fails.
        if ((files && !files->FileExists(path)) || !cache || !(node = cache->Get(path))) {
            Log(kLogXml, "%ls: the puzzle file cannot be read; the scene runs without it", path.c_str());
            return false;
        }
    }
    if (m_board) m_board->SetMessagesEnabled(false);
    m_name = PuzzleXml::Get(*node, u"name");
    // A missing attribute keeps the present setting rather than switching it off.
    if (PuzzleXml::Has(*node, u"puzzle_snf_enable")) m_snfEnable = PuzzleXml::IsTrue(*node, u"puzzle_snf_enable");

    // From here ok chains the steps: the first bad element clears it, and the loops below, which
    // test it, read nothing more. What was loaded before that stays in the puzzle.
    bool ok = LoadPopups(*node);
    std::vector<const XmlNode*> list;
    if (ok) Children(*node, u"ITEM", list);
    for (size_t i = 0; ok && i < list.size(); ++i) {
        // An ITEM without an id fails the load. The item gets its id and puzzle before ReadXML, so
        // both are there while it reads the rest, and it joins the list only on success.
        const WString* id = list[i]->FindAttribute(u"id");
        auto item = std::make_unique<PuzzleItem>();
        if (id) item->SetId(*id);
        item->SetPuzzle(this);
        ok = id && item->ReadXML(*list[i]);
        if (ok) m_items.push_back(std::move(item));
    }
    if (ok) Children(*node, u"ITEM_COMBINATION_DEFINITION", list);
    for (size_t i = 0; ok && i < list.size(); ++i) {
        auto definition = std::make_unique<ItemCombinationDefinition>(this);
        ok = definition->ReadXML(*list[i]);
        m_definitions.push_back(std::move(definition));
    }
    // Read last, so the plain items and the definitions are already in the puzzle when a
    // combination reads its element.
    if (ok) Children(*node, u"ITEM_COMBINATION", list);
    for (size_t i = 0; ok && i < list.size(); ++i) {
        auto combination = std::make_unique<ItemCombination>();
        combination->SetPuzzle(this);
        ok = combination->ReadXML(*list[i]);
        if (ok) m_items.push_back(std::move(combination));
    }
    if (!ok) {
        if (!path.empty()) Log(kLogXml, "%ls: the puzzle stops loading at a bad element", path.c_str());
        return false;
    }
    if (m_board) m_board->ApplyMessageBarVisibility();
    // Makes the next WriteXML build the element from the loaded objects instead of repeating the
    // stored text.
    m_rebuilt = 1;
    // The node read above belongs to this cached document, so it may be released only now that
    // nothing reads it any more.
    if (cache) cache->Remove(path);
    return true;
}

bool Puzzle::LoadPopups(const XmlNode& root) {
    Instance_Movie* board = m_board ? m_board->GetMovie() : nullptr;
    std::vector<const XmlNode*> list;
    for (const PopupTag& kind : kPopupTags) {
        Children(root, kind.tag, list);
        for (size_t i = 0; i < list.size(); ++i) {
            const XmlNode& element = *list[i];
            const WString* id = element.FindAttribute(u"id");
            // Fails only once there is a popup element to place; a puzzle without popups loads
            // without a board movie.
            if (!id || !board) return false;
            // An external popup is created on the board, with its id serving as both definition
            // and instance name. One that is not external must already be a child of the board's
            // movie under that id.
            const bool external = PuzzleXml::IsTrue(element, u"external");
            InstanceHandle handle;
            if (external) {
                RInstanceClass* popupClass = RInstanceClass::Cast(RClass::FindClass(kind.className));
                handle = board->CreateInstance(*id, *id, popupClass);
            } else {
                handle = board->GetChildByName(*id);
            }
            // A missing child, or one of another class, ends up null here and fails the load.
            auto* popup = dynamic_cast<Popup*>(handle.GetMovie());
            if (!popup) return false;
            popup->SetBoard(m_board);
            popup->SetPuzzle(this);
            popup->SetPopupName(*id);
            popup->SetExternal(external);
            // Registered before ReadXML, so that even after a failed read Clear finds the popup
            // and takes the board and puzzle pointers from it.
            m_popups.push_back(popup->GetHandle());
            if (!popup->ReadXML(element)) return false;
        }
    }
    return true;
}

// The board's driving calls.

void Puzzle::LinkAfterLoad() {
    const std::vector<Popup*> popups = GetPopups();
    for (Popup* popup : popups)
        for (const auto& frame : popup->GetFrames())
            frame->VisitConditions([](PopupCondition& condition) {
                // The false returned below keeps the walk going; true would stop it at the first
                // condition.
                condition.ResolveActionRefs();
                return false;
            });
    for (Popup* popup : popups) popup->SetupBorderFrame();
    for (const auto& item : m_items) item->AttachToScene(m_board);
}

// The game panel stays where it is while the active popup, or a scene popup, has a panel not
// marked hidden. The helper accepts null because there may be no active popup.
void Puzzle::RaiseGamePanel() {
    if (!m_board) return;
    auto showsPanel = [](const Popup* popup) { return popup && popup->GetPanel() && !popup->GetPanel()->IsHidden(); };
    if (showsPanel(GetActivePopup())) return;
    for (Popup* popup : GetPopups())
        if (popup->GetPopupType() == kPopupScene && showsPanel(popup)) return;
    m_board->MoveGamePanelToFront();
}

// True for a puzzle without popups, as there is none to wait for.
bool Puzzle::AllPopupsFlagged() {
    for (Popup* popup : GetPopups())
        if (!popup->IsLoaded()) return false;
    return true;
}

void Puzzle::ResumePopupAnimations() {
    for (Popup* popup : GetPopups())
        if (popup->IsAnimating()) popup->StartAnimation(popup->IsBackwards(), popup->GetAnimationSpeed());
}

void Puzzle::RestoreInventoryItems() {
    for (const auto& item : m_items) {
        // Only items of the kItemUse type that are in the inventory go back to the board's list; a
        // combination among them also rebuilds its view, after it has been added.
        if (item->GetType() != kItemUse || item->GetState() != kItemInInventory) continue;
        if (m_board) m_board->AddInventoryItem(item.get());
        if (auto* combination = dynamic_cast<ItemCombination*>(item.get())) combination->UpdateView();
    }
}

void Puzzle::FireStoryEventConditions() {
    ForEachEnabledPopup([](Popup& popup) { popup.FireStoryEventConditions(); });
}

void Puzzle::EvaluateProgressConditions() {
    ForEachEnabledPopup([](Popup& popup) { popup.EvaluateProgressConditions(); });
}

void Puzzle::GlowPopupZones() {
    if (GetActivePopup()) return;
    ForEachEnabledPopup([](Popup& popup) { popup.GlowZones(); });
}

void Puzzle::UpdateCursorShape() {
    int32_t shape = 1;
    for (Popup* popup : GetPopups())
        if (!popup->IsDisabled() && popup->HasClickableZoneUnderCursor()) {
            shape = 2;
            break;
        }
    // The board is called on a change of shape only, not each time the cursor is checked.
    if (shape == m_cursorShape) return;
    m_cursorShape = shape;
    if (m_board) m_board->SetCursorShape(shape);
}

namespace {
// Some hit instance other than the popup is drawn in front of it.
bool IsCovered(const Popup& popup, const std::vector<InstanceHandle>& hits) {
    for (const InstanceHandle& hit : hits) {
        Instance_Base* instance = hit.GetMovie();
        if (instance && instance != &popup && popup.IsBehind(hit)) return true;
    }
    return false;
}
} // namespace

bool Puzzle::HandleMouseDown(const std::vector<InstanceHandle>& hits) {
    for (Popup* popup : GetPopups()) {
        // A covered or disabled popup is passed over and the search goes on; the first popup to
        // take the click ends it.
        if (IsCovered(*popup, hits) || popup->IsDisabled()) continue;
        if (popup->HandleClick()) return true;
    }
    return false;
}

bool Puzzle::HandleMouseUp(const std::vector<InstanceHandle>& hits) {
    for (Popup* popup : GetPopups()) {
        // Unlike a press, a release stops at the first covered popup, even a disabled one, and the
        // popups after it are not offered the held item.
        if (IsCovered(*popup, hits)) return false;
        if (!popup->IsDisabled() && popup->TryUseHeldItem()) return true;
    }
    return false;
}

void Puzzle::CollectMouseEatingRects(std::vector<InstanceHandle>& out) {
    for (Popup* popup : GetPopups()) {
        // Handles are appended and out is not cleared, so the caller decides whether to start from
        // an empty list.
        if (popup->IsDisabled() || !popup->IsMouseEating() || !popup->IsVisible()) continue;
        if (PuzzleScreen::IsMouseInside(*popup)) out.push_back(popup->GetHandle());
    }
}

void Puzzle::TickGlowCountdown() {
    // Counts down before testing: from 120 the first 120 calls leave 119 to 0 and return, and the
    // 121st reaches -1, forgets the zone and starts over.
    if (--m_hoverTimer >= 0) return;
    m_hoverZone = nullptr;
    m_hoverTimer = 120;
}

void Puzzle::NotifyPopupPanels() {
    for (Popup* popup : GetPopups()) popup->NotifyClosed(false);
}

void Puzzle::AdvanceCompletePopup() {
    if (Popup* popup = FindScenePopup(u"complete_spopup")) popup->GotoNextFrame();
}

void Puzzle::SetPopupsPaused(bool paused) {
    for (Popup* popup : GetPopups())
        if (popup->IsPausable()) popup->SetPaused(paused);
}

void Puzzle::PlayFoundOnPopups() {
    for (Popup* popup : GetPopups()) {
        PopupFrame* frame = popup->CurrentFrame();
        // A popup without a current frame gets neither the reset nor the effect, which otherwise
        // appears at the popup's middle.
        if (!frame) continue;
        frame->ResetItemViews();
        popup->CreateParticleEffect(u"found2", WString(), popup->GetWidth(false) / 2, popup->GetHeight(false) / 2);
    }
}

void Puzzle::ApplyPopupFrames() {
    for (Popup* popup : GetPopups()) popup->ApplyCurrentFrame();
}

bool Puzzle::OfferHover(bool keep) {
    Popup* active = GetActivePopup();
    // An active popup with a current frame is the only one asked, even when it has nothing to
    // show. With keep set, no frame is updated at all.
    if (PopupFrame* frame = active ? active->CurrentFrame() : nullptr) return !keep && frame->UpdateOverGlow();
    if (keep) return false;
    for (Popup* popup : GetPopups()) {
        PopupFrame* frame = popup->IsVisible() ? popup->CurrentFrame() : nullptr;
        // Stops at the first frame that offered a message, so the popups after it are not updated
        // in this call.
        if (frame && frame->UpdateOverGlow()) return true;
    }
    return false;
}

// Hints.

void Puzzle::CollectHintableZones(std::vector<PopupActiveZone*>& out) {
    // While a popup is active, hints stay inside it; otherwise the enabled scene popups are
    // searched. Only the zones directly on a current frame count, not those nested in zones'
    // frames.
    std::vector<Popup*> searched;
    if (Popup* active = GetActivePopup()) {
        searched.push_back(active);
    } else {
        for (Popup* popup : GetPopups())
            if (popup->GetPopupType() == kPopupScene && !popup->IsDisabled()) searched.push_back(popup);
    }
    for (Popup* popup : searched) {
        PopupFrame* frame = popup->CurrentFrame();
        if (!frame) continue;
        for (const auto& zone : frame->GetZones()) {
            if (zone->IsDisabled() || !zone->IsHintable()) continue;
            // A listable zone is worth a hint only while the board still wants its item, so
            // without a board it is left out.
            if (zone->IsSnfListable() && (!m_board || !m_board->WantsSceneItem(zone->GetId()))) continue;
            out.push_back(zone.get());
        }
    }
}

bool Puzzle::HasHintableZones() {
    std::vector<PopupActiveZone*> zones;
    CollectHintableZones(zones);
    return !zones.empty();
}

void Puzzle::PlayHint() {
    std::vector<PopupActiveZone*> zones;
    CollectHintableZones(zones);
    if (zones.empty() || !m_board) return;
    // The upper bound may itself be drawn, hence the clamp: with 3 zones 2.7 gives index 2, and
    // 3.0 gives 3, which becomes 2. The empty test above must stay, since size() - 1 would wrap at
    // zero.
    const auto pick = std::min(zones.size() - 1, static_cast<size_t>(RandomRange(0.0f, float(zones.size()))));
    m_board->DecrementHintCounters();
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(u"ui_51_bowstring_hint", false);
    m_board->ShowHint(zones[pick]);
}

void Puzzle::CollectHintZones(int32_t number, std::vector<PopupActiveZone*>& out) {
    // The closing underscore keeps numbers apart: for 1 the prefix is "H_1_", which "H_12_key"
    // does not start with. An id shorter than the prefix compares unequal.
    const WString prefix = u"H_" + Utf8ToWide(std::to_string(number)) + u"_";
    ForEachEnabledPopup([&](Popup& popup) {
        if (PopupFrame* frame = popup.CurrentFrame())
            for (const auto& zone : frame->GetZones())
                if (zone->GetId().compare(0, prefix.size(), prefix) == 0) out.push_back(zone.get());
    });
}

void Puzzle::CollectHintZones(int32_t number, std::vector<IBoardZone*>& out) {
    std::vector<PopupActiveZone*> zones;
    CollectHintZones(number, zones);
    out.insert(out.end(), zones.begin(), zones.end());
}

IBoardZone* Puzzle::FindZoneForItem(const WString& name) { return FindZoneForItemName(name); }

IBoardZone* Puzzle::FindZoneOpeningPopupOf(IBoardZone* zone) {
    auto* own = dynamic_cast<PopupActiveZone*>(zone);
    Popup* popup = own ? own->GetOwnerPopup() : nullptr;
    // Null for a zone of another kind or without a popup, and also when the popup is already open
    // and needs no zone to open it.
    if (!popup || popup->IsOpen()) return nullptr;
    return FindZoneShowingPopup(popup->GetPopupName());
}

PopupActiveZone* Puzzle::FindZoneForItemName(const WString& itemName) const {
    for (Popup* popup : GetPopups()) {
        // The visitor stores the match inside its own return expression: the pointer is not null,
        // so the result is true and the walk stops there. The other look-ups below use the same
        // form.
        PopupActiveZone* found = nullptr;
        if (PopupFrame* frame = popup->CurrentFrame())
            frame->VisitZones([&](PopupActiveZone& zone) { return zone.GetId() == itemName && (found = &zone); }, false);
        if (found) return found;
    }
    return nullptr;
}

// The first scene popup with a current frame decides: if none of its direct zones has a show_popup
// action for that name, the search ends with null.
PopupActiveZone* Puzzle::FindZoneShowingPopup(const WString& popupName) const {
    for (Popup* popup : GetPopups()) {
        PopupFrame* frame = popup->CurrentFrame();
        if (popup->GetPopupType() != kPopupScene || !frame) continue;
        for (const auto& zone : frame->GetZones())
            for (const auto& action : zone->GetActions())
                if (action->GetKind() == kActionEvent && action->GetVerb() == u"show_popup" &&
                    action->GetTarget() == popupName)
                    return zone.get();
        return nullptr;
    }
    return nullptr;
}

bool Puzzle::IsCASAllowed() {
    // Besides these two frames, an active popup or one that is not yet loaded also rules it out.
    if (Popup* mobile = FindScenePopup(u"mobile_spopup"))
        if (mobile->GetFrameIndex() == 2 || mobile->GetFrameIndex() == 3) return false;
    if (GetActivePopup()) return false;
    return AllPopupsFlagged();
}

// Look-ups.

Popup* Puzzle::FindPopup(const WString& name) const {
    for (Popup* popup : GetPopups())
        if (popup->GetPopupName() == name) return popup;
    return nullptr;
}

Popup* Puzzle::FindScenePopup(const WString& name) const {
    for (Popup* popup : GetPopups())
        if (popup->GetPopupType() == kPopupScene && popup->GetPopupName() == name) return popup;
    return nullptr;
}

PuzzleItem* Puzzle::FindItem(const WString& name) const {
    for (const auto& item : m_items) {
        // A combination is known by its definition's id, and by its own id only while it has no
        // definition.
        auto* combination = dynamic_cast<ItemCombination*>(item.get());
        const WString& key = combination && combination->GetDefinition() ? combination->GetDefinition()->GetId() : item->GetId();
        if (key == name) return item.get();
    }
    return nullptr;
}

ItemCombinationDefinition* Puzzle::FindDefinition(const WString& id) const {
    for (const auto& definition : m_definitions)
        if (definition->GetId() == id) return definition.get();
    return nullptr;
}

ItemCombinationDefinition* Puzzle::FindCombinationDefinition(const PuzzleItem* part) const {
    for (const auto& definition : m_definitions)
        if (definition->HasPart(part)) return definition.get();
    return nullptr;
}

PuzzleItem* Puzzle::FirstEscItem() const {
    for (const auto& item : m_items)
        if (item->GetType() == kItemEsc) return item.get();
    return nullptr;
}

WString Puzzle::FindFirstEscItem() {
    const PuzzleItem* item = FirstEscItem();
    return item ? item->GetId() : WString();
}

std::vector<WString> Puzzle::GetType8Items() {
    std::vector<WString> ids;
    for (const auto& item : m_items)
        if (item->GetType() == kItemObl) ids.push_back(item->GetId());
    return ids;
}

PopupCondition* Puzzle::FindCondition(const WString& id) const {
    // Popups are searched through all their frames before the definitions, so a popup's condition
    // wins over a definition's with the same id.
    PopupCondition* found = nullptr;
    auto match = [&](PopupCondition& condition) { return condition.GetId() == id && (found = &condition); };
    for (Popup* popup : GetPopups())
        for (const auto& frame : popup->GetFrames())
            if (frame->VisitConditions(match)) return found;
    for (const auto& definition : m_definitions)
        for (const auto& condition : definition->GetConditions())
            if (condition->GetId() == id) return condition.get();
    return nullptr;
}

PopupActiveZone* Puzzle::FindZone(const WString& name, bool currentOnly) const {
    PopupActiveZone* found = nullptr;
    auto match = [&](PopupActiveZone& zone) {
        const Instance_Movie* movie = zone.GetMovie();
        // A zone answers to its id or to the instance name of its movie. With currentOnly the
        // search keeps to current frames at each level; without it, every frame is walked.
        return (zone.GetId() == name || (movie && movie->GetName() == name)) && (found = &zone);
    };
    for (Popup* popup : GetPopups()) {
        if (currentOnly) {
            if (PopupFrame* frame = popup->CurrentFrame(); frame && frame->VisitZones(match, false)) return found;
            continue;
        }
        for (const auto& frame : popup->GetFrames())
            if (frame->VisitZones(match, true)) return found;
    }
    return nullptr;
}

ActiveZoneAction* Puzzle::FindAction(const WString& id, bool currentOnly) const {
    ActiveZoneAction* found = nullptr;
    auto match = [&](ActiveZoneAction& action) { return action.GetId() == id && (found = &action); };
    for (Popup* popup : GetPopups()) {
        if (currentOnly) {
            if (PopupFrame* frame = popup->CurrentFrame(); frame && frame->VisitActions(match)) return found;
            continue;
        }
        for (const auto& frame : popup->GetFrames())
            if (frame->VisitActions(match)) return found;
    }
    return nullptr;
}

// Compares addresses and never reads through the pointer, so it can be asked about a zone that may
// have been deleted since it was remembered.
bool Puzzle::IsLiveZone(const PopupActiveZone* zone) const {
    if (!zone) return false;
    for (Popup* popup : GetPopups())
        for (const auto& frame : popup->GetFrames())
            if (frame->VisitZones([&](PopupActiveZone& z) { return &z == zone; }, true)) return true;
    return false;
}

PopupActiveZone* Puzzle::GetSelectZone(int index) const {
    // An index outside 0 to 2 gives null, as does a remembered zone that no popup holds any more.
    PopupActiveZone* zone = index >= 0 && index < 3 ? m_selected[index] : nullptr;
    return IsLiveZone(zone) ? zone : nullptr;
}

PopupActiveZone* Puzzle::GetHoverZone() const { return IsLiveZone(m_hoverZone) ? m_hoverZone : nullptr; }

void Puzzle::SetHoverZone(PopupActiveZone* zone) {
    // The countdown restarts only for a different zone, so setting the same one again does not
    // prolong it. After it has run out the stored zone is null, and the same zone counts as new.
    if (zone != m_hoverZone) m_hoverTimer = 120;
    m_hoverZone = zone;
}

// Action helpers.

Popup* Puzzle::GetActivePopup() const { return dynamic_cast<Popup*>(m_activePopup.GetMovie()); }

void Puzzle::SetActivePopup(Popup* popup) { m_activePopup = popup ? popup->GetHandle() : InstanceHandle(); }

void Puzzle::ShowPopup(const WString& name) {
    // One popup is active at a time; a request made meanwhile is dropped, not queued.
    if (GetActivePopup()) return;
    Popup* popup = FindPopup(name);
    if (!popup || popup->IsDisabled()) return;
    // Set before Activate, so that whatever the activation runs already finds this popup as the
    // active one.
    SetActivePopup(popup);
    popup->Activate();
    // The hintable zones depend on which popup is active, so the button is brought up to date
    // after the change.
    if (m_board) m_board->UpdateHintButton();
}

// Takes ownership: the pointer must come from new and must not be in the list already.
void Puzzle::AddItem(PuzzleItem* item) { m_items.emplace_back(item); }

void Puzzle::DeleteItem(PuzzleItem* item) {
    // Definitions and combinations name their parts: none may keep a deleted one.
    for (const auto& definition : m_definitions) definition->ForgetPart(item);
    for (const auto& other : m_items)
        if (auto* combination = dynamic_cast<ItemCombination*>(other.get())) combination->ForgetPart(item);
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& owned) { return owned.get() == item; });
    // The references were dropped above even if the puzzle does not own the item; only an owned
    // one is destroyed.
    if (it == m_items.end()) return;
    // Neither a cell nor a carried view may keep showing it.
    item->LeaveScene();
    // Destroys the item, so the caller's pointer is dead from here on.
    m_items.erase(it);
}

void Puzzle::RemovePuzzleItem(const WString& id) {
    // Removes every item with that id, searching from the start each time because the erase
    // invalidates the iterator. The id is read again after each deletion, so it must not refer to
    // a string inside an item being removed.
    for (;;) {
        auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item->GetId() == id; });
        if (it == m_items.end()) return;
        DeleteItem(it->get());
    }
}

void Puzzle::PlayLoopedSound(const WString& name) {
    Audio* audio = Audio::GetInstance();
    if (!audio) return;
    SoundHandle playing = audio->FindPlayingSound(name);
    if (playing.IsValid()) {
        auto held = std::find(m_loopedSounds.begin(), m_loopedSounds.end(), playing);
        // A sound already playing but not held here is adopted rather than started twice, so the
        // stop calls can reach it.
        if (held == m_loopedSounds.end()) {
            m_loopedSounds.push_back(playing);
        } else if (!held->IsPlaying()) {
            *held = audio->PlaySound(name, true);
        }
        return;
    }
    SoundHandle started = audio->PlaySound(name, true);
    // The handle may equal one already held; each is kept once, so a single erase is enough when
    // it stops.
    if (std::find(m_loopedSounds.begin(), m_loopedSounds.end(), started) == m_loopedSounds.end())
        m_loopedSounds.push_back(started);
}

void Puzzle::StopLoopedSound(const WString& name) {
    Audio* audio = Audio::GetInstance();
    if (!audio) return;
    SoundHandle playing = audio->FindPlayingSound(name);
    if (!playing.IsValid()) return;
    auto held = std::find(m_loopedSounds.begin(), m_loopedSounds.end(), playing);
    // Only sounds held in the list are stopped; one of the same name that was started elsewhere
    // plays on.
    if (held == m_loopedSounds.end() || !held->IsPlaying()) return;
    held->Stop();
    m_loopedSounds.erase(held);
}

void Puzzle::StopLoopedSounds() {
    // Handles that are no longer valid are skipped, and the list is emptied either way.
    for (SoundHandle& sound : m_loopedSounds)
        if (sound.IsValid()) sound.Stop();
    m_loopedSounds.clear();
}

bool Puzzle::SetZoneMessage(const WString& text1, const WString& text2, const WString& zoneId) {
    for (Popup* popup : GetPopups()) {
        PopupFrame* frame = popup->CurrentFrame();
        if (!frame) continue;
        // The id may name a popup instead of a zone: then the message of its current frame is
        // replaced. Popups go in order, so a matching zone in an earlier popup wins over a later
        // popup of that name.
        if (popup->GetPopupName() == zoneId) {
            frame->SetMessageTexts(text1, text2);
            return true;
        }
        if (frame->SetZoneMessage(text1, text2, zoneId)) return true;
    }
    return false;
}

bool Puzzle::SetItemMessage(const WString& text1, const WString& text2, const WString& itemId) {
    // Matches an item's own id, not the definition's id by which FindItem knows a combination, and
    // stops at the first match.
    for (const auto& item : m_items)
        if (item->GetId() == itemId) {
            item->SetMessage(text1, text2);
            return true;
        }
    return false;
}

void Puzzle::AdvanceScenePopup(const WString& name) {
    Popup* popup = FindScenePopup(name);
    // A popup on its last frame stays there, so repeated calls do no more.
    if (popup && !popup->IsLastFrame()) popup->GotoNextFrame();
}

void Puzzle::EnableCondition(const WString& name) {
    if (PopupCondition* condition = FindCondition(name)) condition->SetDisabled(false);
}

void Puzzle::SetZoneFrame(const WString& zone, int32_t frame) {
    PopupActiveZone* found = FindZone(zone, false);
    // Frames count from 0: with 3 of them 0 to 2 are accepted, and a number outside that range
    // changes nothing.
    if (found && frame >= 0 && frame < found->GetFrameCount()) found->GotoFrame(frame);
}

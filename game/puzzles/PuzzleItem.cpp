/*
 * Reads, saves and places puzzle items, and joins matching items into a group that takes over a
 * cell. A plain item finds its view below the board's movie, while a group draws itself in the
 * view of the cell it sits in. CombineWith looks up the definition, extends or creates a group,
 * and AddPart moves the parts in, refreshes that view and fires the definition's conditions.
 * Definitions find their parts by id and groups find both definition and parts by id, so items
 * must be loaded first, then definitions, then groups. Both hold bare pointers to items, which
 * ForgetPart must drop before an item is deleted.
 */
#include "game/puzzles/PuzzleItem.h"

#include "engine/core/classes/RClass.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/puzzles/PopupCondition.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/puzzles/PuzzleXml.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/inventory/ItemCell.h"
#include "game/scenes/inventory/ItemView.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>

using namespace TolvEngine;

TOLV_IMPLEMENT_RCLASS(PuzzleItem, "PuzzleItem", ::TolvEngine::RObject, &CreateNew<PuzzleItem>)
TOLV_IMPLEMENT_RCLASS(ItemCombination, "ItemCombination", PuzzleItem, &CreateNew<ItemCombination>)

namespace {

// Position matters: a type is its index plus 1, so "esc" is 1 and "obl" is 8, while a state is the
// plain index of its word, so "in_scene" is 0. Reordering either table changes what the numbers
// mean in saved and loaded elements.
const char16_t* const kTypeWords[] = {u"esc", u"act", u"use", u"lgc", u"stc", u"get", u"drg", u"obl"};
const char16_t* const kStateWords[] = {u"in_scene", u"in_popup", u"in_inventory",
                                       u"in_group", u"in_used",  u"in_none"};

// A missing or empty category becomes "none", the word GetUseKey tests for before it falls back to
// the item's own id.
WString CategoryOf(const XmlNode& node) {
    const WString category = PuzzleXml::Get(node, u"category_id");
    return category.empty() ? WString(u"none") : category;
}

} // namespace

WString ItemTypeWord(int32_t type) { return type >= 1 && type <= 8 ? WString(kTypeWords[type - 1]) : WString(); }

// An unknown or empty word gives -1, which the ReadXML methods treat as a failed read.
int32_t ItemTypeFromWord(const WString& word) {
    for (int32_t i = 0; i < 8; ++i)
        if (word == kTypeWords[i]) return i + 1;
    return -1;
}

WString ItemStateWord(int32_t state) { return state >= 0 && state <= 5 ? WString(kStateWords[state]) : WString(); }

int32_t ItemStateFromWord(const WString& word) {
    for (int32_t i = 0; i < 6; ++i)
        if (word == kStateWords[i]) return i;
    return -1;
}

// PuzzleItem.

bool PuzzleItem::ReadXML(const XmlNode& node) {
    // A false return can leave the fields read so far already changed. The id is not read here,
    // although WriteXML saves it.
    m_categoryId = CategoryOf(node);
    m_type = ItemTypeFromWord(PuzzleXml::Get(node, u"type"));
    if (m_type < 0) return false;
    if (m_type == kItemAct) {
        const WString* popup = node.FindAttribute(u"popup_id");
        if (!popup) return false;
        m_popupId = *popup;
    }
    const WString* view = node.FindAttribute(u"view");
    if (!view) return false;
    m_viewName = *view;
    m_state = ItemStateFromWord(PuzzleXml::Get(node, u"state"));
    if (m_state < 0) return false;
    // An item without a use_left attribute gets one use.
    m_useLeft = PuzzleXml::IntOr(node, u"use_left", 1);
    if (const XmlNode* message = node.FindChild(u"MESSAGE")) {
        m_message.Read(*message);
        // Items carry no message id.
        m_message.id.clear();
    }
    return true;
}

void PuzzleItem::WriteXML(XmlNode& parent) const {
    XmlNode* node = XmlNode::CreateChild(u"ITEM", &parent);
    node->SetAttribute(u"id", m_id);
    node->SetAttribute(u"category_id", m_categoryId);
    node->SetAttribute(u"type", ItemTypeWord(m_type));
    if (m_type == kItemAct) node->SetAttribute(u"popup_id", m_popupId);
    node->SetAttribute(u"view", m_viewName);
    node->SetAttribute(u"state", ItemStateWord(m_state));
    PuzzleXml::SetInt(*node, u"use_left", m_useLeft);
    if (m_message.HasText()) m_message.Write(*node);
}

// Resolves the view name as a dotted path. For "a.b" the first pass finds child "a" of the board's
// movie, and the second starts at index 2 and finds "b" inside it. The result tells whether the
// last name was found; with no board it is false.
bool PuzzleItem::AttachToScene(PuzzleBoard* board) {
    m_board = board;
    m_attached = 1;
    m_cell = nullptr;
    m_view = InstanceHandle();
    Instance_Movie* at = board ? board->GetMovie() : nullptr;
    size_t start = 0;
    while (at) {
        const size_t dot = m_viewName.find(u'.', start);
        const WString name = m_viewName.substr(start, dot == WString::npos ? WString::npos : dot - start);
        m_view = at->GetChildByName(name);
        if (dot == WString::npos) break;
        at = dynamic_cast<Instance_Movie*>(m_view.GetMovie());
        start = dot + 1;
        // A name in the middle of the path that is not a movie ends the search, and the handle is
        // cleared so that this partial match does not pass for the item's view.
        if (!at) m_view = InstanceHandle();
    }
    if (m_type == kItemDrg) BuildCarriedView();
    // This type starts with its view in the scene hidden.
    if (m_type == kItemGet)
        if (Instance_Base* view = m_view.GetMovie()) view->SetVisible(false);
    return m_view.IsValid();
}

// Needs a movie that is also a Board; otherwise the item is left without a carried view and
// GetItemView returns null.
void PuzzleItem::BuildCarriedView() {
    Instance_Movie* movie = m_board ? m_board->GetMovie() : nullptr;
    Board* board = CastToBoard(movie);
    if (!movie || !board) return;
    const WString definition = ItemViewDefinition(board, m_viewName);
    auto* view = ::CreateInstanceOfClass(movie, definition, definition, u"ItemView").GetMovie<ItemView>();
    if (!view) return;
    view->SetSceneItem(this);
    view->SetBoard(board);
    view->Attach(view->GetHandle());
    // It waits behind the scene until a zone hands it over.
    view->MoveToBack();
    view->RebuildOutline();
    m_itemView = view->GetHandle();
}

ItemView* PuzzleItem::GetItemView() const { return m_itemView.GetMovie<ItemView>(); }

// A null cell only clears the pointer and takes nothing out of the old cell; LeaveCell does that.
void PuzzleItem::EnterCell(ItemCell* cell) {
    if (!cell) {
        m_cell = nullptr;
        return;
    }
    cell->PlaceItem(this);
    if (auto* group = dynamic_cast<ItemCombination*>(this)) {
        // The cell's view is handed to the group only while the group is the cell's first item.
        // Otherwise the handle is invalid and UpdateView returns without touching another item's
        // picture.
        ItemView* view = cell->GetFirstItem() == this ? cell->GetFirstView() : nullptr;
        group->SetCellView(view ? view->GetHandle() : InstanceHandle());
        group->UpdateView();
    }
}

void PuzzleItem::LeaveScene() {
    LeaveCell();
    ItemView* view = GetItemView();
    if (!view) return;
    // A view being carried is released from the drag before it is deleted, so the board is not
    // left carrying a dead view. The link back to this item is cut for the same reason.
    if (Board* board = view->GetBoard(); board && board->GetCarriedItem() == view) board->CancelDrag();
    view->SetSceneItem(nullptr);
    view->Delete(true);
    m_itemView = InstanceHandle();
}

void PuzzleItem::LeaveCell() {
    // The pointer is cleared before the cell is changed, so a second call finds null and does
    // nothing. CombineWith and AddPart rely on this when both make the same item leave.
    ItemCell* cell = m_cell;
    m_cell = nullptr;
    // Only the shown item of a cell can be taken out of it.
    if (cell && cell->GetFirstItem() == this) cell->PopItem();
}

bool PuzzleItem::Detach() {
    if (m_type == kItemUse) {
        if (Instance_Base* view = m_view.GetMovie()) view->SetVisible(false);
        m_attached = 0;
    }
    return true;
}

// Items of one category share a key. With category "none" the item's id is the key, so only that
// id matches.
WString PuzzleItem::GetUseKey() const { return m_categoryId == u"none" ? m_id : m_categoryId; }

// Joins this item with other, which is either a group of the same definition or a single part of
// it. The resulting group ends up in the cell this item occupied. False means the two do not
// belong together.
bool PuzzleItem::CombineWith(PuzzleItem* other) {
    if (!m_puzzle || !other || other == this) return false;
    ItemCombinationDefinition* definition = m_puzzle->FindCombinationDefinition(this);
    if (!definition) return false;
    if (auto* group = dynamic_cast<ItemCombination*>(other)) {
        if (group->GetDefinition() != definition) return false;
        // The cell is kept in a local because AddPart makes this item leave it, and deletes this
        // item if it is itself a group. After that call only locals are used.
        ItemCell* cell = m_cell;
        if (!group->AddPart(this)) return false;
        group->LeaveCell();
        group->EnterCell(cell);
        group->UpdateView();
        return true;
    }
    if (!definition->HasPart(other)) return false;
    auto group = std::make_unique<ItemCombination>();
    // An item "x" gives a group "x_group".
    group->SetId(m_id + u"_group");
    group->m_categoryId = definition->GetCategoryId();
    group->SetUseLeft(definition->GetUseLeft());
    // The state has to be set before AttachToScene, which marks a group as attached only when it
    // is in the inventory.
    group->SetState(kItemInInventory);
    group->SetPuzzle(m_puzzle);
    group->SetDefinition(definition);
    group->AttachToScene(m_board);
    ItemCell* cell = m_cell;
    ItemCombination* made = group.get();
    // The puzzle's list takes ownership here, so made is the pointer to use from now on.
    m_puzzle->AddItem(group.release());
    // This item leaves first, so that the group can take its place in the same cell. Both parts
    // are added only once the group has its cell view.
    LeaveCell();
    made->EnterCell(cell);
    other->LeaveCell();
    made->AddPart(this);
    made->AddPart(other);
    made->UpdateView();
    return true;
}

// ItemCombinationDefinition.

ItemCombinationDefinition::ItemCombinationDefinition(Puzzle* puzzle) : m_puzzle(puzzle) {}
ItemCombinationDefinition::~ItemCombinationDefinition() = default;

// Puts the part view names on the items themselves, so WriteXML reads them back from there.
bool ItemCombinationDefinition::ReadXML(const XmlNode& node) {
    const WString* id = node.FindAttribute(u"id");
    const WString* view = node.FindAttribute(u"view");
    if (!id || !view) return false;
    m_id = *id;
    m_view = *view;
    m_categoryId = CategoryOf(node);
    m_type = ItemTypeFromWord(PuzzleXml::Get(node, u"type"));
    if (m_type < 0) return false;
    m_finalView = PuzzleXml::Get(node, u"final_view");
    std::vector<XmlNode*> parts;
    node.FindChildren(u"ITEM", parts);
    for (const XmlNode* part : parts) {
        const WString* partId = part->FindAttribute(u"id");
        const WString* partView = part->FindAttribute(u"view");
        if (!partId || !partView) return false;
        // A part whose id is not among the puzzle's items is skipped without failing the read, and
        // does not enter m_parts.
        if (PuzzleItem* item = m_puzzle ? m_puzzle->FindItem(*partId) : nullptr) {
            item->SetPartView(*partView);
            m_parts.push_back(item);
        }
    }
    m_useLeft = PuzzleXml::IntOr(node, u"use_left", 1);
    if (const XmlNode* m1 = node.FindChild(u"MESSAGE1")) {
        m_msg1Text1 = PuzzleXml::Get(*m1, u"text1");
        m_msg1Text2 = PuzzleXml::Get(*m1, u"text2");
    }
    if (const XmlNode* m2 = node.FindChild(u"MESSAGE2")) {
        m_msg2Text1 = PuzzleXml::Get(*m2, u"text1");
        m_msg2Text2 = PuzzleXml::Get(*m2, u"text2");
    }
    std::vector<XmlNode*> conditions;
    node.FindChildren(u"CONDITION", conditions);
    for (const XmlNode* element : conditions) {
        auto condition = std::make_unique<PopupCondition>(m_puzzle, nullptr);
        if (!condition->ReadXML(*element)) return false;
        m_conditions.push_back(std::move(condition));
    }
    return true;
}

void ItemCombinationDefinition::WriteXML(XmlNode& parent) const {
    XmlNode* node = XmlNode::CreateChild(u"ITEM_COMBINATION_DEFINITION", &parent);
    node->SetAttribute(u"id", m_id);
    node->SetAttribute(u"category_id", m_categoryId);
    node->SetAttribute(u"type", ItemTypeWord(m_type));
    node->SetAttribute(u"view", m_view);
    if (!m_finalView.empty()) node->SetAttribute(u"final_view", m_finalView);
    for (const PuzzleItem* part : m_parts) {
        XmlNode* item = XmlNode::CreateChild(u"ITEM", node);
        item->SetAttribute(u"id", part->GetId());
        item->SetAttribute(u"view", part->GetPartView());
    }
    PuzzleXml::SetInt(*node, u"use_left", m_useLeft);
    // The pair is written whenever either has a text, so no saved text is lost.
    if (!m_msg1Text1.empty() || !m_msg1Text2.empty() || !m_msg2Text1.empty() || !m_msg2Text2.empty()) {
        XmlNode* m1 = XmlNode::CreateChild(u"MESSAGE1", node);
        m1->SetAttribute(u"text1", m_msg1Text1);
        m1->SetAttribute(u"text2", m_msg1Text2);
        XmlNode* m2 = XmlNode::CreateChild(u"MESSAGE2", node);
        m2->SetAttribute(u"text1", m_msg2Text1);
        m2->SetAttribute(u"text2", m_msg2Text2);
    }
    for (const auto& condition : m_conditions) condition->WriteXML(*node);
}

bool ItemCombinationDefinition::HasPart(const PuzzleItem* item) const {
    return std::find(m_parts.begin(), m_parts.end(), item) != m_parts.end();
}

// Parts are not owned, and HasPart and WriteXML go through these pointers, so a deleted item must
// be taken out first.
void ItemCombinationDefinition::ForgetPart(const PuzzleItem* item) { std::erase(m_parts, item); }

// Runs after each successful AddPart. Only conditions of the combination group whose triggers are
// met fire, and they receive the first live popup, or null when there is none.
void ItemCombinationDefinition::FireCombinationConditions() {
    Popup* first = nullptr;
    if (m_puzzle) {
        const auto popups = m_puzzle->GetPopups();
        if (!popups.empty()) first = popups.front();
    }
    for (const auto& condition : m_conditions)
        if (condition->GetGroup() == kConditionCombination && condition->AreTriggersMet()) condition->FireActions(first);
}

// ItemCombination.

bool ItemCombination::ReadXML(const XmlNode& node) {
    // The definition must be found before the parts are read, because AddPart refuses parts
    // without one. Ids that match no item are passed over.
    m_categoryId = CategoryOf(node);
    const WString* id = node.FindAttribute(u"id");
    const WString* defId = node.FindAttribute(u"def_id");
    if (!id || !defId || !m_puzzle) return false;
    m_id = *id;
    m_definition = m_puzzle->FindDefinition(*defId);
    if (!m_definition) return false;
    m_state = ItemStateFromWord(PuzzleXml::Get(node, u"state"));
    if (m_state < 0) return false;
    std::vector<XmlNode*> parts;
    node.FindChildren(u"ITEM", parts);
    for (const XmlNode* part : parts)
        if (PuzzleItem* item = m_puzzle->FindItem(PuzzleXml::Get(*part, u"id"))) AddPart(item);
    m_useLeft = PuzzleXml::IntOr(node, u"use_left", 1);
    return true;
}

void ItemCombination::WriteXML(XmlNode& parent) const {
    XmlNode* node = XmlNode::CreateChild(u"ITEM_COMBINATION", &parent);
    node->SetAttribute(u"id", m_id);
    node->SetAttribute(u"def_id", m_definition ? m_definition->GetId() : WString());
    node->SetAttribute(u"category_id", m_categoryId);
    node->SetAttribute(u"state", ItemStateWord(m_state));
    for (const PuzzleItem* part : m_parts) XmlNode::CreateChild(u"ITEM", node)->SetAttribute(u"id", part->GetId());
    PuzzleXml::SetInt(*node, u"use_left", m_useLeft);
}

// A group has no view of its own in the scene to look up, so this cannot fail; its picture comes
// later from EnterCell.
bool ItemCombination::AttachToScene(PuzzleBoard* board) {
    m_board = board;
    m_attached = m_state == kItemInInventory;
    return true;
}

WString ItemCombination::GetViewName() const { return m_definition ? m_definition->GetView() : WString(); }

// Groups of one definition share its id as key, whichever item they were started from.
WString ItemCombination::GetUseKey() const { return m_definition ? m_definition->GetId() : m_id; }

// With a definition of three parts, a count of 2 is incomplete and 3 is complete.
bool ItemCombination::IsComplete() const { return m_definition && m_collected >= m_definition->GetPartCount(); }

// The count drops by the number of pointers really removed, so an item that is not a part changes
// nothing. The subtraction is capped because an unsigned count would wrap below zero.
void ItemCombination::ForgetPart(const PuzzleItem* item) {
    const size_t before = m_parts.size();
    std::erase(m_parts, item);
    m_collected -= std::min(m_collected, before - m_parts.size());
}

// Takes either a single part or a whole group of the same definition. Null, the group itself, a
// foreign item or a single part already present is refused with false, and nothing changes.
bool ItemCombination::AddPart(PuzzleItem* part) {
    if (!part || part == this || !m_definition) return false;
    if (auto* other = dynamic_cast<ItemCombination*>(part)) {
        if (other->m_definition != m_definition) return false;
        for (PuzzleItem* p : other->m_parts) {
            m_parts.push_back(p);
            ++m_collected;
        }
        // The absorbed group is emptied and leaves its cell before it is deleted, so the parts
        // have one holder and the cell keeps no pointer to it. The caller must not use part
        // afterwards.
        other->m_parts.clear();
        other->LeaveCell();
        if (m_puzzle) m_puzzle->DeleteItem(other);
    } else {
        if (!m_definition->HasPart(part) || std::find(m_parts.begin(), m_parts.end(), part) != m_parts.end())
            return false;
        m_parts.push_back(part);
        // The part now belongs to the group, so its state changes and it gives up its own cell.
        part->SetState(kItemInGroup);
        ++m_collected;
        part->LeaveCell();
    }
    UpdateView();
    // Fired last, when the parts, the count and the view already include the new part.
    m_definition->FireCombinationConditions();
    return true;
}

// Shows the collected parts, or the final view alone once complete. With three parts and two
// collected, those two show and the final view is hidden; the third hides all three and shows the
// final view. Without a final view the three parts stay visible. Does nothing while the group has
// no cell view.
void ItemCombination::UpdateView() {
    auto* view = dynamic_cast<Instance_Movie*>(m_cellView.GetMovie());
    if (!view || !m_definition) return;
    const bool final = !m_definition->GetFinalView().empty() && IsComplete();
    for (const PuzzleItem* part : m_definition->GetParts()) {
        Instance_Base* movie = view->GetChildByName(part->GetPartView()).GetMovie();
        if (!movie) continue;
        const bool collected = std::find(m_parts.begin(), m_parts.end(), part) != m_parts.end();
        movie->SetVisible(collected && !final);
    }
    if (!m_definition->GetFinalView().empty())
        if (Instance_Base* movie = view->GetChildByName(m_definition->GetFinalView()).GetMovie())
            movie->SetVisible(final);
    // Drops are tested against what the view shows now.
    if (auto* itemView = dynamic_cast<ItemView*>(view)) itemView->RebuildOutline();
}

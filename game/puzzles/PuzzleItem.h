#pragma once
// The things a player picks up in a puzzle scene, keeps in the inventory and
// uses on zones; parts of a combination are joined in the inventory.
#include "engine/core/classes/RObject.h"
#include "engine/core/WString.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/InstanceHandle.h"
#include "game/puzzles/PuzzleXml.h"
#include "game/scenes/inventory/IInventoryItem.h"

#include <memory>
#include <vector>

class ItemCell;
class ItemView;
class ItemCombinationDefinition;
class PopupCondition;
class Puzzle;
class PuzzleBoard;

enum PuzzleItemState : int32_t {
    kItemInScene = 0,
    kItemInPopup = 1,
    kItemInInventory = 2,
    kItemInGroup = 3,
    kItemInUsed = 4,
    kItemInNone = 5,
};

enum PuzzleItemType : int32_t {
    kItemEsc = 1,
    kItemAct = 2,
    kItemUse = 3,
    kItemLgc = 4,
    kItemStc = 5,
    kItemGet = 6,
    kItemDrg = 7,
    kItemObl = 8,
};

// The words of the file; empty or -1 outside the known range.
TolvEngine::WString ItemTypeWord(int32_t type);
int32_t ItemTypeFromWord(const TolvEngine::WString& word);
TolvEngine::WString ItemStateWord(int32_t state);
int32_t ItemStateFromWord(const TolvEngine::WString& word);

class PuzzleItem : public TolvEngine::RObject, public IInventoryItem {
    TOLV_DECLARE_RCLASS(PuzzleItem)

public:
    PuzzleItem() = default;
    ~PuzzleItem() override = default;

    virtual int32_t GetType() const { return m_type; }
    virtual bool ReadXML(const TolvEngine::XmlNode& node);
    virtual bool AttachToScene(PuzzleBoard* board);
    virtual void WriteXML(TolvEngine::XmlNode& parent) const;
    virtual bool Detach();
    virtual bool CanBeTaken() const { return true; }
    virtual bool IsAttached() const { return m_attached != 0; }
    TolvEngine::WString GetViewName() const override { return m_viewName; }
    // Joins this item and other (dropped on it) into a combination.
    virtual bool CombineWith(PuzzleItem* other);
    // A held item's key for use zones: its category, else its id.
    virtual TolvEngine::WString GetUseKey() const;
    // Ready to be used: a combination only when all its parts are in.
    virtual bool IsUsable() const { return true; }

    const TolvEngine::WString& GetId() const { return m_id; }
    void SetId(const TolvEngine::WString& id) { m_id = id; }
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    void SetType(int32_t type) { m_type = type; }
    const TolvEngine::WString& GetCategoryId() const { return m_categoryId; }
    const TolvEngine::WString& GetPopupId() const { return m_popupId; }
    const TolvEngine::WString& GetPartView() const { return m_partView; }
    void SetPartView(const TolvEngine::WString& view) { m_partView = view; }
    const TolvEngine::InstanceHandle& GetView() const { return m_view; }
    int32_t GetUseLeft() const { return m_useLeft; }
    void SetUseLeft(int32_t n) { m_useLeft = n; }
    const PuzzleXml::Message& GetMessage() const { return m_message; }
    const TolvEngine::WString& GetText1() const { return m_message.text1; }
    const TolvEngine::WString& GetText2() const { return m_message.text2; }
    void SetMessage(const TolvEngine::WString& t1, const TolvEngine::WString& t2) {
        m_message.text1 = t1;
        m_message.text2 = t2;
    }
    Puzzle* GetPuzzle() const { return m_puzzle; }
    void SetPuzzle(Puzzle* puzzle) { m_puzzle = puzzle; }
    // The inventory cell the item sits in, or null.
    ItemCell* GetCell() const { return m_cell; }
    // IInventoryItem: the cell sets itself; a cell's first item takes a held item.
    TolvEngine::WString GetItemId() const override { return m_id; }
    void SetCell(ItemCell* cell) override { m_cell = cell; }
    bool TakeItem(IInventoryItem* held) override { return CombineWith(dynamic_cast<PuzzleItem*>(held)); }
    // The item goes into the cell with a view of its own (null: it leaves
    // every cell), or out of the cell it is shown in.
    void EnterCell(ItemCell* cell);
    void LeaveCell();
    // Before the item is deleted in play: out of its cell, its carried view gone.
    void LeaveScene();
    // The view a drag item is carried by (made when it attaches), or null.
    ItemView* GetItemView() const;

protected:
    void BuildCarriedView();

    uint8_t m_attached = 0;
    TolvEngine::InstanceHandle m_view;
    int32_t m_state = kItemInScene;
    TolvEngine::WString m_viewName;
    TolvEngine::WString m_partView;
    TolvEngine::WString m_id;
    int32_t m_type = 0;
    TolvEngine::WString m_popupId;
    PuzzleXml::Message m_message;
    PuzzleBoard* m_board = nullptr;
    ItemCell* m_cell = nullptr;
    TolvEngine::InstanceHandle m_itemView;
    TolvEngine::WString m_categoryId = u"none";
    int32_t m_useLeft = 1;
    Puzzle* m_puzzle = nullptr;
};

class ItemCombinationDefinition {
public:
    explicit ItemCombinationDefinition(Puzzle* puzzle);
    ~ItemCombinationDefinition();

    bool ReadXML(const TolvEngine::XmlNode& node);
    void WriteXML(TolvEngine::XmlNode& parent) const;
    bool HasPart(const PuzzleItem* item) const;
    void ForgetPart(const PuzzleItem* item);
    // Every "check_combination" condition that holds fires.
    void FireCombinationConditions();

    const TolvEngine::WString& GetId() const { return m_id; }
    const TolvEngine::WString& GetView() const { return m_view; }
    const TolvEngine::WString& GetFinalView() const { return m_finalView; }
    const TolvEngine::WString& GetCategoryId() const { return m_categoryId; }
    int32_t GetUseLeft() const { return m_useLeft; }
    size_t GetPartCount() const { return m_parts.size(); }
    const std::vector<PuzzleItem*>& GetParts() const { return m_parts; }
    const std::vector<std::unique_ptr<PopupCondition>>& GetConditions() const { return m_conditions; }
    const TolvEngine::WString& GetMessage1Text1() const { return m_msg1Text1; }
    const TolvEngine::WString& GetMessage1Text2() const { return m_msg1Text2; }
    const TolvEngine::WString& GetMessage2Text1() const { return m_msg2Text1; }
    const TolvEngine::WString& GetMessage2Text2() const { return m_msg2Text2; }

private:
    std::vector<PuzzleItem*> m_parts;
    std::vector<std::unique_ptr<PopupCondition>> m_conditions;
    int32_t m_type = 0;
    TolvEngine::WString m_id, m_view;
    Puzzle* m_puzzle;
    int32_t m_useLeft = 1;
    TolvEngine::WString m_finalView;
    TolvEngine::WString m_categoryId = u"none";
    TolvEngine::WString m_msg1Text1, m_msg1Text2, m_msg2Text1, m_msg2Text2;
};

class ItemCombination : public PuzzleItem {
    TOLV_DECLARE_RCLASS(ItemCombination)

public:
    ItemCombination() = default;

    int32_t GetType() const override { return kItemUse; }
    bool ReadXML(const TolvEngine::XmlNode& node) override;
    bool AttachToScene(PuzzleBoard* board) override;
    void WriteXML(TolvEngine::XmlNode& parent) const override;
    bool CanBeTaken() const override { return false; }
    bool IsAttached() const override { return false; }
    TolvEngine::WString GetViewName() const override;
    bool CombineWith(PuzzleItem* other) override { return AddPart(other); }
    TolvEngine::WString GetUseKey() const override;
    bool IsUsable() const override { return IsComplete(); }

    bool AddPart(PuzzleItem* part);
    void ForgetPart(const PuzzleItem* item);
    // Shows the collected parts' movies inside the cell's item view.
    void UpdateView();
    bool IsComplete() const;

    const std::vector<PuzzleItem*>& GetParts() const { return m_parts; }
    size_t GetCollectedCount() const { return m_collected; }
    ItemCombinationDefinition* GetDefinition() const { return m_definition; }
    void SetDefinition(ItemCombinationDefinition* definition) { m_definition = definition; }
    // The item view inside the inventory cell, where the part movies are.
    void SetCellView(const TolvEngine::InstanceHandle& view) { m_cellView = view; }
    const TolvEngine::InstanceHandle& GetCellView() const { return m_cellView; }

private:
    std::vector<PuzzleItem*> m_parts;
    size_t m_collected = 0;
    ItemCombinationDefinition* m_definition = nullptr;
    TolvEngine::InstanceHandle m_cellView;
};

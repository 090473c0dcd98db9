#pragma once
// What an inventory cell and an item view ask of the puzzle item they show:
// the names its picture is found by, the cell it sits in, and whether it
// takes another item carried onto it.
#include "engine/core/WString.h"

class ItemCell;

class IInventoryItem {
public:
    virtual ~IInventoryItem() = default;
    virtual TolvEngine::WString GetViewName() const = 0;
    virtual TolvEngine::WString GetItemId() const = 0;
    virtual void SetCell(ItemCell* cell) = 0;
    // Combines the held item into this one; false when they do not go together.
    virtual bool TakeItem(IInventoryItem* held) = 0;
};

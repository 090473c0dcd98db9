#pragma once
// Build-an-item: at four levels the player composes an item (ring, bouquet,
// cake, gown) from an upper and a lower half, each a frame of a half movie.
// The choices live in the profile's progress record; every preview of an
// item in the interface shows them on each update.
#include "engine/ui/screens/Screen.h"

class BaIInfo;
class BuildAnItemPreview;

enum BuildAnItem : int32_t {
    kItemNone = -1,
    kItemRing = 0,
    kItemBouquet = 1,
    kItemCake = 2,
    kItemGown = 3,
};
// The halves: 0 the upper ("top"), 1 the lower ("bottom").
constexpr int32_t kUpperHalf = 0;
constexpr int32_t kLowerHalf = 1;

// The item a level builds: the ring for any level not of the table.
int32_t BuildAnItemForLevel(int32_t levelNumber);
// The choice of an item's half in the record; null for an item or half out of range.
int32_t* BuildAnItemChoice(BaIInfo& info, int32_t item, int32_t half);

class BuildAnItemPreview : public TolvEngine::Component {
    TOLV_DECLARE_RCLASS(BuildAnItemPreview)
    TOLV_DECLARE_LUA_CLASS(BuildAnItemPreview)

public:
    BuildAnItemPreview() = default;

    // The preview is its own movie's handler: it hears its loads and updates.
    void Init(const TolvEngine::WString& name) override;
    // Moves a half through its variants by step, wrapping at both ends.
    static void StepPart(BuildAnItemPreview* preview, int32_t half, int32_t step);

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnUpdate(TolvEngine::InstanceHandle handle) override;

    int32_t GetItem() const { return m_item; }
    const TolvEngine::InstanceHandle& GetTop() const { return m_top; }
    const TolvEngine::InstanceHandle& GetBottom() const { return m_bottom; }

private:
    int32_t m_item = kItemNone;
    TolvEngine::InstanceHandle m_top;
    TolvEngine::InstanceHandle m_bottom;
};

class BuildAnItemDialog : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(BuildAnItemDialog)
    TOLV_DECLARE_LUA_CLASS(BuildAnItemDialog)

public:
    static constexpr int32_t kGownLevel = 41;

    BuildAnItemDialog() = default;

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnButtonClick(TolvEngine::Button* button) override;
    void Close(bool result) override;

    BuildAnItemPreview* GetBigPreview() const;
    int32_t GetItem() const { return m_item; }

private:
    // Done in "Game_LeaveBaIDialog": the book shows the finished item.
    void ShowFinishedItemInBook();

    TolvEngine::InstanceHandle m_bigPreview;
    int32_t m_item = kItemRing;
};

#pragma once
// The unravel mini-game: strands lie crossed over one another; a strand can
// be taken away while at most one of the strands over it is still there,
// and a click on one still held down is a wrong click. A new game first
// removes random strands until a set number remains; which strand crosses
// which comes from "Unravel_options.xml". Which strands remain lives in the
// scene's UnravelDataStore.
#include "game/minigames/MinigameBoard.h"
#include "game/scenes/panels/CounterCentralPanels.h"

#include <vector>

class UnravelDataStore;
class UnravelString;

class UnravelBoard : public MinigameBoard, public CountingBoard {
    TOLV_DECLARE_RCLASS(UnravelBoard)
    TOLV_DECLARE_LUA_CLASS(UnravelBoard)

public:
    static constexpr float kRefusedTime = 1.0f;

    void Skip() override;
    bool IsMinigame() override { return true; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnUpdate(TolvEngine::InstanceHandle handle) override;

    // Crossers of the scene's LEVEL in the options file.
    void ReadCrossers();
    // The hover and fade step of one update while playing.
    void UpdateHover();

    bool IsLoading() const { return m_loading; }
    const std::vector<UnravelString*>& GetStrands() const { return m_strands; }
    UnravelString* GetHovered() const { return m_hovered; }
    int32_t GetStrandsToKeep() const { return m_strandsToKeep; }
    UnravelDataStore* GetDataStore() const { return m_store; }
    // The strands still lying.
    int32_t GetCountLeft() const override;

private:
    enum Variant { kOther, kDoor, kNecklaces };
    Variant GetVariant() const;
    void WriteActivities();
    bool Hits(UnravelString* strand, float x, float y) const;

    std::vector<UnravelString*> m_strands;
    UnravelString* m_hovered = nullptr;
    int32_t m_strandsToKeep = 0;
    UnravelDataStore* m_store = nullptr;
    bool m_loading = false;
    bool m_built = false;
};

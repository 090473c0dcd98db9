#pragma once
// Everything particular to an adventure-puzzle scene: its popups with their
// frames, zones, actions and conditions, its items and combinations, the
// looped sounds its actions started and the zones they selected. Read from
// the puzzle file; once played, saved into the scene record in the same
// element shape and restored from there.
#include "engine/render/audio/SoundHandle.h"
#include "engine/scene/InstanceHandle.h"
#include "game/scenes/board/IBoardPuzzle.h"
#include "game/scenes/rules/IBoardRulesPuzzle.h"
#include "game/shell/records/ScenePuzzle.h"

#include <functional>
#include <memory>
#include <vector>

class ActiveZoneAction;
class ItemCombinationDefinition;
class Popup;
class PopupActiveZone;
class PopupCondition;
class PuzzleBoard;
class PuzzleItem;

class Puzzle : public ScenePuzzle, public IBoardPuzzle, public IBoardRulesPuzzle {
    TOLV_DECLARE_RCLASS(Puzzle)

public:
    Puzzle();
    ~Puzzle() override;

    // The scene record's save: appends the PUZZLE element to node.
    bool SaveXML(TolvEngine::XmlNode* node) const override;
    // Keeps the text of node's PUZZLE child; none fails.
    bool LoadXML(const TolvEngine::XmlNode* node) override;
    void AttachToBoard(Board* board, bool keepState) override;

    bool WriteXML(TolvEngine::XmlNode* parent);
    bool ReadXML(const TolvEngine::XmlNode* node) { return LoadXML(node); }
    virtual bool SetZoneMessage(const TolvEngine::WString& text1, const TolvEngine::WString& text2,
                                const TolvEngine::WString& zoneId);
    virtual bool SetItemMessage(const TolvEngine::WString& text1, const TolvEngine::WString& text2,
                                const TolvEngine::WString& itemId);

    // From node, or from the file "Levels\puzzles\" + the scene's puzzle name.
    bool Load(const TolvEngine::XmlNode* node = nullptr);
    void Clear();
    void SetBoard(PuzzleBoard* board) { m_board = board; }
    PuzzleBoard* GetBoard() const { return m_board; }

    // Driving calls of the board.
    void LinkAfterLoad() override;
    void RaiseGamePanel() override;
    bool AllPopupsFlagged() override;
    void ResumePopupAnimations() override;
    void RestoreInventoryItems() override;
    void FireStoryEventConditions() override;
    void TickGlowCountdown() override;
    void ClearHover() override { m_hovered = 0; }
    void EvaluateProgressConditions() override;
    void GlowPopupZones() override;
    void UpdateCursorShape() override;
    // hits: instances under the mouse; a popup behind one of them is passed over.
    bool HandleMouseDown(const std::vector<TolvEngine::InstanceHandle>& hits) override;
    bool HandleMouseUp(const std::vector<TolvEngine::InstanceHandle>& hits) override;
    // The enabled mouse-eating popups under the mouse, appended to out.
    void CollectMouseEatingRects(std::vector<TolvEngine::InstanceHandle>& out) override;
    void SetPopupsPaused(bool paused);
    void SetPaused(bool paused) override { SetPopupsPaused(paused); }
    void NotifyPopupPanels() override;
    void AdvanceCompletePopup() override;
    void PlayFoundOnPopups() override;
    void ApplyPopupFrames() override;
    void MarkChanged() override { m_rebuilt = 1; }
    // The hover messages of the open popups (the central panel's hover update);
    // true when one was offered.
    bool OfferHover(bool keep);
    bool HasHintableZones();
    void PlayHint() override;
    // What the board's rules ask.
    bool IsSnfHintEnabled() override { return IsSnfEnabled(); }
    void AdvanceScenePopup(const TolvEngine::WString& name) override;
    void EnableCondition(const TolvEngine::WString& name) override;
    void SetZoneFrame(const TolvEngine::WString& zone, int32_t frame) override;
    void CollectHintableZones(std::vector<PopupActiveZone*>& out);
    // Zones of the enabled popups' current frames named "H_" + number + "_...".
    void CollectHintZones(int32_t number, std::vector<PopupActiveZone*>& out);
    void CollectHintZones(int32_t number, std::vector<IBoardZone*>& out) override;
    IBoardZone* FindZoneForItem(const TolvEngine::WString& name) override;
    IBoardZone* FindZoneOpeningPopupOf(IBoardZone* zone) override;
    PopupActiveZone* FindZoneForItemName(const TolvEngine::WString& itemName) const;
    PopupActiveZone* FindZoneShowingPopup(const TolvEngine::WString& popupName) const;
    bool IsCASAllowed();

    // Look-ups.
    Popup* FindPopup(const TolvEngine::WString& name) const;
    Popup* FindScenePopup(const TolvEngine::WString& name) const;
    PuzzleItem* FindItem(const TolvEngine::WString& name) const;
    ItemCombinationDefinition* FindDefinition(const TolvEngine::WString& id) const;
    ItemCombinationDefinition* FindCombinationDefinition(const PuzzleItem* part) const;
    PuzzleItem* FirstEscItem() const;
    TolvEngine::WString FindFirstEscItem() override;
    std::vector<TolvEngine::WString> GetType8Items() override;
    PopupCondition* FindCondition(const TolvEngine::WString& id) const;
    // By id or movie name; currentOnly: in the popups' current frames.
    PopupActiveZone* FindZone(const TolvEngine::WString& name, bool currentOnly = true) const;
    ActiveZoneAction* FindAction(const TolvEngine::WString& id, bool currentOnly = false) const;

    // Action helpers.
    void ShowPopup(const TolvEngine::WString& name);
    void SetSelectZone(PopupActiveZone* zone) { m_selected[0] = zone; }
    void SetSelectZone2(PopupActiveZone* zone) { m_selected[1] = zone; }
    void SetSelectZone3(PopupActiveZone* zone) { m_selected[2] = zone; }
    // Null once the zone's popup is gone.
    PopupActiveZone* GetSelectZone(int index) const;
    void RemovePuzzleItem(const TolvEngine::WString& id);
    void PlayLoopedSound(const TolvEngine::WString& name);
    void StopLoopedSound(const TolvEngine::WString& name);
    void StopLoopedSounds() override;
    const TolvEngine::WString& GetSavedValue() const { return m_savedValue; }
    void SetSavedValue(const TolvEngine::WString& value) { m_savedValue = value; }

    // Items and combinations.
    void AddItem(PuzzleItem* item);
    // Takes the item out of the list and deletes it.
    void DeleteItem(PuzzleItem* item);

    // The live popups, in file order (the scene tree owns them).
    std::vector<Popup*> GetPopups() const;
    const std::vector<std::unique_ptr<PuzzleItem>>& GetItems() const { return m_items; }
    const std::vector<std::unique_ptr<ItemCombinationDefinition>>& GetDefinitions() const { return m_definitions; }
    const std::vector<TolvEngine::SoundHandle>& GetLoopedSounds() const { return m_loopedSounds; }
    // Null once that popup has left the scene tree.
    Popup* GetActivePopup() const;
    void SetActivePopup(Popup* popup);
    const TolvEngine::WString& GetName() const { return m_name; }
    const TolvEngine::WString& GetStoredText() const { return m_storedText; }
    bool IsRebuilt() const { return m_rebuilt != 0; }
    void SetRebuilt(bool on) { m_rebuilt = on; }
    bool IsSnfEnabled() const { return m_snfEnable != 0; }
    void SetSnfEnabled(bool on) { m_snfEnable = on; }
    PopupActiveZone* GetHoverZone() const;
    void SetHoverZone(PopupActiveZone* zone);
    int32_t GetHoverGlowTimer() const { return m_hoverTimer; }
    void SetHoverGlowTimer(int32_t frames) { m_hoverTimer = frames; }
    // Every popup that is not disabled.
    void ForEachEnabledPopup(const std::function<void(Popup&)>& visit) const;

    // The file the puzzle of that name is read from.
    static TolvEngine::WString FilePath(const TolvEngine::WString& name);

private:
    bool LoadPopups(const TolvEngine::XmlNode& root);
    // The zone still belongs to a live popup.
    bool IsLiveZone(const PopupActiveZone* zone) const;
    TolvEngine::XmlNode* BuildElement() const;

    PuzzleBoard* m_board = nullptr;
    // The host made for a scene board by AttachToBoard.
    std::unique_ptr<PuzzleBoard> m_ownedBoard;
    std::vector<TolvEngine::SoundHandle> m_loopedSounds;
    std::vector<TolvEngine::InstanceHandle> m_popups;
    std::vector<std::unique_ptr<PuzzleItem>> m_items;
    std::vector<std::unique_ptr<ItemCombinationDefinition>> m_definitions;
    TolvEngine::InstanceHandle m_activePopup;
    uint8_t m_rebuilt = 0;
    TolvEngine::WString m_storedText;
    TolvEngine::WString m_name;
    TolvEngine::WString m_savedValue;
    uint8_t m_snfEnable = 1;
    uint8_t m_hovered = 0;
    PopupActiveZone* m_hoverZone = nullptr;
    int32_t m_hoverTimer = 0;
    PopupActiveZone* m_selected[3] = {nullptr, nullptr, nullptr};
    int32_t m_cursorShape = 0;
};

// Makes scene records create this puzzle; done once at start-up.
void InstallPuzzleFactory();

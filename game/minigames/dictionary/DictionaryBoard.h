#pragma once
// The board of the dictionary scenes: a hidden-object scene whose find-list
// names stay foreign until the scene's dictionaries are found, each found
// dictionary revealing a further block of names, one name at a time.
#include "game/scenes/board/Board.h"

#include <cstdint>
#include <vector>

class CentralPanel;
class DictionaryBoardDataStore;

class DictionaryBoard : public Board {
    TOLV_DECLARE_RCLASS(DictionaryBoard)
    TOLV_DECLARE_LUA_CLASS(DictionaryBoard)

public:
    enum NameEffectKind : int32_t { kTranslation = 1 };
    // The gap between two reveals of one dictionary.
    static constexpr float kRevealStep = 0.15f;

    // One name waiting to be revealed: the row of the scene's find list.
    struct NameEffect {
        int32_t row = 0;
        int32_t kind = kTranslation;
        float delay = 0;
        float duration = 0;
        int32_t step = 0;
    };
    // The reveals waiting to run.
    struct NameEffects {
        DictionaryBoard* board = nullptr;
        std::vector<NameEffect*> pending;
        int32_t count = 0;
    };

    DictionaryBoard() = default;
    ~DictionaryBoard() override;

    void OnStart() override;
    // "dictionary_found" from the puzzle reveals the next block of names.
    void OnMessage(const TolvEngine::WString& message, TolvEngine::Container* sender) override;
    void AddItems(int32_t count) override;
    void OnUpdateState(int32_t state) override;
    bool HasDictionariesToFind() override;

    void SetDataStore(DictionaryBoardDataStore* store) { m_dataStore = store; }
    DictionaryBoardDataStore* GetDataStore() const { return m_dataStore; }
    const std::vector<int32_t>& GetThresholds() const { return m_thresholds; }
    // Takes ownership of the effect.
    void QueueNameEffect(NameEffect* effect);
    size_t GetPendingNameEffects() const { return m_nameEffects.pending.size(); }
    // The translation of a find-list entry's id, else of its name, else the name.
    TolvEngine::WString TranslatedName(const TolvEngine::WString& id, const TolvEngine::WString& name) const;

private:
    void BuildThresholds();
    // Rows past the current threshold show translated names, the rest their own.
    void ApplyNames();
    void ShowDictionariesLeft();
    void RunNameEffects(float seconds);

    std::vector<int32_t> m_thresholds;
    NameEffects m_nameEffects;
    bool m_nameEffectsOn = false;
    CentralPanel* m_counterPanel = nullptr;
    DictionaryBoardDataStore* m_dataStore = nullptr;
};

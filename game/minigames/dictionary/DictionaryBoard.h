#pragma once
// The board of the dictionary scenes: a hidden-object scene whose find-list
// names stay foreign until the scene's dictionaries are found, each found
// dictionary revealing a further block of names.
#include "game/scenes/board/Board.h"

#include <cstdint>
#include <vector>

class CentralPanel;
class DictionaryBoardDataStore;

class DictionaryBoard : public Board {
    TOLV_DECLARE_RCLASS(DictionaryBoard)
    TOLV_DECLARE_LUA_CLASS(DictionaryBoard)

public:
    // One name waiting to be revealed in the find list.
    struct NameEffect {
        int32_t row = 0;
    };
    // The reveals waiting to run.
    struct NameEffects {
        DictionaryBoard* board = nullptr;
        std::vector<NameEffect*> pending;
        int32_t count = 0;
    };

    DictionaryBoard() = default;
    ~DictionaryBoard() override;

    bool HasDictionariesToFind() override;

    void SetDataStore(DictionaryBoardDataStore* store) { m_dataStore = store; }
    DictionaryBoardDataStore* GetDataStore() const { return m_dataStore; }
    // Takes ownership of the effect.
    void QueueNameEffect(NameEffect* effect);
    size_t GetPendingNameEffects() const { return m_nameEffects.pending.size(); }

private:
    std::vector<int32_t> m_thresholds;
    NameEffects m_nameEffects;
    bool m_nameEffectsOn = false;
    CentralPanel* m_counterPanel = nullptr;
    DictionaryBoardDataStore* m_dataStore = nullptr;
};

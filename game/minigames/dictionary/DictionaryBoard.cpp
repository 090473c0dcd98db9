/*
 * Shows a find list in translation and gives its rows their own names back as dictionaries are
 * found. The start takes the counts from the scene's data store, or makes a new store, then splits
 * the rows into blocks and sets the names. A found dictionary raises the stored count and queues
 * one delayed effect per row of its block; the state update counts the delays down and empties
 * m_TranslatedName, which marks a row as revealed. Thresholds have to exist before names are
 * applied or effects queued.
 */
#include "game/minigames/dictionary/DictionaryBoard.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/Log.h"
#include "engine/render/audio/Audio.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/panels/CentralPanel.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/scenes/panels/PanelPieces.h"
#include "game/scenes/rules/DictionaryBoardDataStore.h"
#include "game/shell/book/MapScreen.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(DictionaryBoard, "DictionaryBoard", Board, &CreateNew<DictionaryBoard>, u"DictionaryBoard")

const LuaClassSpec& DictionaryBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"DictionaryBoard", {&Board::GetLuaClassName}, {}, &LuaClass<DictionaryBoard>::ConstructFromLua};
    return desc;
}

namespace {
const WString kDictionariesPopup = u"Dictionaries_spopup";
const WString kFoundMessage = u"dictionary_found";
const WString kFoundSound = u"ui_25_dictionary";
// The central panel's text that counts the dictionaries still to find.
const WString kCounterText = u"dictionaryCountText";
// More dictionaries than a scene could hold are a broken record, not a scene.
constexpr int32_t kMaxDictionaries = 256;
} // namespace

// The queue owns its effects, so those that have not run yet are deleted here; the data store is
// left alone.
DictionaryBoard::~DictionaryBoard() {
    for (NameEffect* effect : m_nameEffects.pending) delete effect;
    m_nameEffects.pending.clear();
    m_nameEffects.count = 0;
    m_thresholds.clear();
}

bool DictionaryBoard::HasDictionariesToFind() {
    return m_dataStore && m_dataStore->m_DictionariesToFind - m_dataStore->m_DictionariesFound > 0;
}

void DictionaryBoard::QueueNameEffect(NameEffect* effect) {
    if (!effect) return;
    m_nameEffects.board = this;
    m_nameEffects.pending.push_back(effect);
    m_nameEffects.count = int32_t(m_nameEffects.pending.size());
}

void DictionaryBoard::OnStart() {
    Board::OnStart();
    m_nameEffects.board = this;
    m_nameEffectsOn = true;
    const auto* panel = dynamic_cast<GamePanel*>(GetGamePanel());
    m_counterPanel = panel ? panel->GetCentralPanel() : nullptr;
    if (!m_scene) return;
    // A store already in the scene keeps its found count, so earlier finds still count. A missing
    // one, or one of another type, is replaced by a new store whose total is the number of zones
    // in the popup's current frame.
    m_dataStore = m_scene->m_HasDataStore ? dynamic_cast<DictionaryBoardDataStore*>(m_scene->GetDataStore()) : nullptr;
    if (!m_dataStore) {
        int32_t dictionaries = 0;
        const ::Puzzle* puzzle = dynamic_cast<::Puzzle*>(GetPuzzle());
        const Popup* popup = puzzle ? puzzle->FindScenePopup(kDictionariesPopup) : nullptr;
        if (const PopupFrame* frame = popup ? popup->CurrentFrame() : nullptr)
            dictionaries = int32_t(frame->GetZones().size());
        else
            Log(kLogGame, "dictionary scene \"%ls\": no popup \"%ls\"; it has no dictionaries to find",
                m_scene->m_Name.c_str(), kDictionariesPopup.c_str());
        m_dataStore = new DictionaryBoardDataStore();
        m_dataStore->m_DictionariesToFind = dictionaries;
        m_scene->SetDataStore(m_dataStore);
    }
    BuildThresholds();
    ApplyNames();
}

// m_thresholds[n] is the last row revealed after n finds; entry 0 is 0 and means none. Each block
// has rows / dictionaries rows and the last one also takes the remainder: 14 rows and 4
// dictionaries give 0, 2, 5, 8, 13. With fewer rows than dictionaries the block size is 0, so
// thresholds between the first and the last are -1, which ApplyNames treats like 0.
void DictionaryBoard::BuildThresholds() {
    const int32_t rows = m_scene ? int32_t(m_scene->m_FindList.size()) : 0;
    int32_t dictionaries = m_dataStore ? std::max(0, m_dataStore->m_DictionariesToFind) : 0;
    if (dictionaries > kMaxDictionaries) {
        Log(kLogGame, "dictionary scene \"%ls\": %d dictionaries to find; only %d count", m_scene->m_Name.c_str(),
            int(dictionaries), int(kMaxDictionaries));
        dictionaries = kMaxDictionaries;
    }
    m_thresholds.assign(1, 0);
    for (int32_t i = 1; i <= dictionaries; ++i)
        m_thresholds.push_back(i == dictionaries ? rows - 1 : i * (rows / dictionaries) - 1);
}

WString DictionaryBoard::TranslatedName(const WString& id, const WString& name) const {
    MapScreen* book = GetBook();
    if (!book || !m_scene) return name;
    WString translated = book->GetTranslation(m_scene->m_Name, id);
    if (translated.empty()) translated = book->GetTranslation(m_scene->m_Name, name);
    return translated.empty() ? name : translated;
}

void DictionaryBoard::ApplyNames() {
    if (!m_scene || m_thresholds.empty()) return;
    // A saved count beyond the thresholds (a changed scene) reveals everything.
    const size_t found = size_t(std::max(0, m_dataStore ? m_dataStore->m_DictionariesFound : 0));
    // With thresholds 0, 2, 5, 8, 13 and 2 found the limit is 5: rows 0 to 5 are emptied, rows 6
    // to 13 translated. A limit of 0 or less translates every row, row 0 included.
    const int32_t limit = found < m_thresholds.size() ? m_thresholds[found] : m_thresholds.back();
    int32_t row = 0;
    for (const auto& entry : m_scene->m_FindList) {
        if (limit <= 0 || row > limit)
            entry->m_TranslatedName = TranslatedName(entry->m_ID, entry->m_DisplayName);
        else
            entry->m_TranslatedName.clear();
        ++row;
    }
    if (m_counterPanel) m_counterPanel->Refresh();
    ShowDictionariesLeft();
}

void DictionaryBoard::ShowDictionariesLeft() {
    if (!m_counterPanel || !m_dataStore) return;
    const InstanceHandle text = panelpieces::TextChild(m_counterPanel->GetMovieHandle(), kCounterText);
    panelpieces::SetText(text, panelpieces::Decimal(m_dataStore->m_DictionariesToFind - m_dataStore->m_DictionariesFound));
}

void DictionaryBoard::OnMessage(const WString& message, Container* sender) {
    if (message != kFoundMessage) {
        Board::OnMessage(message, sender);
        return;
    }
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(kFoundSound, false);
    // The sound has played by now; a find past the total changes neither the count nor the names.
    if (!m_dataStore || m_dataStore->m_DictionariesFound >= m_dataStore->m_DictionariesToFind) return;
    ++m_dataStore->m_DictionariesFound;
    const size_t found = size_t(std::max(0, m_dataStore->m_DictionariesFound));
    if (found >= 1 && found < m_thresholds.size()) {
        // The block begins at the previous threshold: with 0, 2, 5 the second find queues rows 2
        // to 5, and emptying row 2 again changes nothing.
        for (int32_t row = std::max(0, m_thresholds[found - 1]); row <= m_thresholds[found]; ++row) {
            auto* effect = new NameEffect();
            effect->row = row;
            effect->kind = kTranslation;
            // One after the other, by place in the queue.
            effect->delay = kRevealStep * float(m_nameEffects.pending.size() + 1);
            // Queued inside the loop because the next delay is taken from the queue's length:
            // starting empty, 0.15, 0.30, 0.45 seconds.
            QueueNameEffect(effect);
        }
    }
    ShowDictionariesLeft();
}

void DictionaryBoard::AddItems(int32_t count) {
    Board::AddItems(count);
    if (count <= 0 || m_thresholds.empty()) return;
    // Only the last block grows: 0, 2, 5, 8, 13 with 3 more items ends in 16. ApplyNames goes by
    // the stored count, so rows still waiting in the queue are revealed at once.
    m_thresholds.back() += count;
    ApplyNames();
}

void DictionaryBoard::OnUpdateState(int32_t state) {
    if (m_nameEffectsOn) RunNameEffects(BoardFrameSeconds());
    Board::OnUpdateState(state);
}

void DictionaryBoard::RunNameEffects(float seconds) {
    bool revealed = false;
    auto& pending = m_nameEffects.pending;
    for (auto it = pending.begin(); it != pending.end();) {
        NameEffect* effect = *it;
        // All delays run down together, so a long frame can reveal several rows: after 0.5 seconds
        // 0.15, 0.30 and 0.45 are due, while 0.60 has 0.10 left.
        effect->delay -= seconds;
        if (effect->delay > 0) {
            ++it;
            continue;
        }
        if (m_scene && effect->row >= 0 && size_t(effect->row) < m_scene->m_FindList.size())
            m_scene->m_FindList[size_t(effect->row)]->m_TranslatedName.clear();
        delete effect;
        it = pending.erase(it);
        revealed = true;
    }
    m_nameEffects.count = int32_t(pending.size());
    if (!revealed) return;
    // One refresh serves all the rows revealed in this pass.
    if (IGamePanel* panel = GetGamePanel()) panel->RefreshCentralPanel();
}

#include "game/minigames/dictionary/DictionaryBoard.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/scenes/rules/DictionaryBoardDataStore.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(DictionaryBoard, "DictionaryBoard", Board, &CreateNew<DictionaryBoard>, u"DictionaryBoard")

const LuaClassSpec& DictionaryBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"DictionaryBoard", {&Board::GetLuaClassName}, {}, &LuaClass<DictionaryBoard>::ConstructFromLua};
    return desc;
}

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

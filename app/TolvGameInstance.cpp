#include "app/TolvGameInstance.h"

#include "engine/core/lua/LuaMgr2.h"

using namespace TolvEngine;

bool TolvGameInstance::StartGame() {
    // The main script; a failing script does not stop the start.
    if (LuaMgr2* lua = LuaMgr2::GetInstance()) lua->RunScript(u"main.lua");
    return true;
}

bool TolvGameInstance::QuitGame() { return true; }

void TolvGameInstance::Resume() {}

void TolvGameInstance::Pause() {}

void TolvGameInstance::OnEvent(const std::vector<TolvEngine::WString>&, const std::vector<TolvEngine::WString>&) {}

void TolvGameInstance::Shutdown() {}

void TolvGameInstance::Update() { ++m_updates; }

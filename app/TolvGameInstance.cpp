#include "app/TolvGameInstance.h"

bool TolvGameInstance::StartGame() { return true; }

bool TolvGameInstance::QuitGame() { return true; }

void TolvGameInstance::Resume() {}

void TolvGameInstance::Pause() {}

void TolvGameInstance::OnEvent(const std::vector<TolvEngine::WString>&, const std::vector<TolvEngine::WString>&) {}

void TolvGameInstance::Shutdown() {}

void TolvGameInstance::Update() { ++m_updates; }

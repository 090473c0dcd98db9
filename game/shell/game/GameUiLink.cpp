/*
 * Keeps the link the game talks through and implements the default link's calls that reach the
 * engine, with an answer for when there is none.
 */
#include "game/shell/game/GameUiLink.h"

#include "engine/core/EngineManager.h"
#include "engine/core/packages/UserInterfaceLink.h"

using namespace TolvEngine;

namespace {
GameUiLink s_defaultLink;
GameUiLink* s_link = nullptr;
} // namespace

// Falling back to an object rather than null gives callers a usable reference before a link is
// installed.
GameUiLink& GetGameUiLink() { return s_link ? *s_link : s_defaultLink; }

// Only the pointer is stored, so a link has to be replaced or cleared before it is destroyed.
void SetGameUiLink(GameUiLink* link) { s_link = link; }

Instance_Movie* GameUiLink::GetRoot() {
    EngineManager* engine = EngineManager::GetInstance();
    IUserInterfaceLink* ui = engine ? engine->GetUserInterfaceLink() : nullptr;
    return ui ? ui->GetRootMovie() : nullptr;
}

DefinitionLibrary* GameUiLink::GetDefinitionLibrary() {
    EngineManager* engine = EngineManager::GetInstance();
    IUserInterfaceLink* ui = engine ? engine->GetUserInterfaceLink() : nullptr;
    return ui ? ui->GetDefinitionLibrary() : nullptr;
}

bool GameUiLink::LoadPackage(const WString& group, const WString& folder, bool checkReferences, bool sourcesOnly) {
    EngineManager* engine = EngineManager::GetInstance();
    return engine ? engine->LoadPackage(group, folder, checkReferences, sourcesOnly) : true;
}

void GameUiLink::UpdateWidescreenBars() {
    if (EngineManager* engine = EngineManager::GetInstance()) engine->UpdateWidescreenBars();
}

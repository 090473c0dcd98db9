#include "game/scenes/panels/PanelHost.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlNode.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameUiLink.h"

using namespace TolvEngine;

namespace {
PanelHost s_defaultHost;
PanelHost* s_host = nullptr;

// Each step of font reduction is a text child looked up by number; more
// than this is a broken configuration, not a font family.
constexpr int32_t kMaxFontReduceCap = 16;
} // namespace

PanelHost& GetPanelHost() { return s_host ? *s_host : s_defaultHost; }

void SetPanelHost(PanelHost* host) { s_host = host; }

Board* PanelHost::GetCurrentBoard() {
    const Game* game = Game::GetInstance();
    return game ? game->GetCurrentBoard() : nullptr;
}

void PanelHost::CloseCurrentBoard() {
    if (Game* game = Game::GetInstance()) game->CloseCurrentBoard(false);
}

void PanelHost::PauseGame() {
    if (Game* game = Game::GetInstance()) game->Pause();
}

void PanelHost::ResumeGame() {
    if (Game* game = Game::GetInstance()) game->Resume();
}

bool PanelHost::IsGamePaused() {
    const Game* game = Game::GetInstance();
    return game && game->IsPaused();
}

void PanelHost::OpenMainMenuDialog(bool fromScene) {
    if (Game* game = Game::GetInstance()) game->OpenMainMenuDialog(fromScene);
}

void PanelHost::OpenObjectiveDialog(int32_t page) {
    if (Game* game = Game::GetInstance()) game->OpenObjectiveDialog(page);
}

bool PanelHost::IsMainMenuOpen() { return GetGameUiLink().FindOpenScreen(u"MainMenuDialog").IsValid(); }

XmlNode* PanelHost::GetConfig() {
    const Game* game = Game::GetInstance();
    return game ? game->GetConfig() : nullptr;
}

int32_t GetMaxFontReduce() {
    const XmlNode* config = GetPanelHost().GetConfig();
    const XmlNode* element = config ? config->FindChildByName(u"MAX_FONT_REDUCE") : nullptr;
    WString value;
    if (!element || !element->GetAttribute(u"value", value) || value.empty()) return 0;
    const int32_t reduce = ParseInt(value, 0);
    if (reduce < 0 || reduce > kMaxFontReduceCap) {
        Log(kLogFs, "config.xml: MAX_FONT_REDUCE %s is outside 0 to %d; 0 is used", WideToUtf8(value).c_str(),
            kMaxFontReduceCap);
        return 0;
    }
    return reduce;
}

#include "game/shell/game/GameUiLink.h"

namespace {
GameUiLink s_defaultLink;
GameUiLink* s_link = nullptr;
} // namespace

GameUiLink& GetGameUiLink() { return s_link ? *s_link : s_defaultLink; }

void SetGameUiLink(GameUiLink* link) { s_link = link; }

#pragma once
// A board in play over the board fixture, with a game panel that also
// answers the rules' questions, a real screen manager with the screens the
// rules open, a console for the board's commands and the rules' sounds.
#include "engine/core/console/Console.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Button.h"
#include "game/scenes/rules/IBoardRulesPanel.h"
#include "tests/game/scenes/board/BoardTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace rulestest {

using namespace TolvEngine;

class RulesPanelStandIn : public boardtest::PanelStandIn, public IBoardRulesPanel {
    TOLV_DECLARE_RCLASS(RulesPanelStandIn)

public:
    bool HasHintButton() override { return hintButton; }
    bool IsHintEnabled() override { return hint; }
    bool IsSkipEnabled() override { return skip; }
    void SetHintCount(int32_t count) override { hintCount = count; }
    void UpdateBluebirdCounter() override { ++bluebirdUpdates; }
    void CloseBoard() override { ++closes; }

    bool hintButton = true;
    int32_t hintCount = -1;
    int bluebirdUpdates = 0, closes = 0;
};

class RulesTest : public boardtest::BoardTest {
protected:
    RulesTest();
    void SetUp() override;
    void TearDown() override;

    RulesPanelStandIn* RulesPanel() { return board->GetGamePanelHandle().GetMovie<RulesPanelStandIn>(); }
    // The open screen of that name, or null.
    Screen* OpenScreenNamed(const char16_t* name) { return screens->FindOpenScreen(name); }
    // A button of that name inside the screen, clicked through the board.
    void Press(Screen& screen, const char16_t* button);
    bool Playing(const char16_t* sound) { return m_audio->IsSoundPlaying(sound); }

    // The flying time reward is an effect without particles: it lives until updated.
    ParticleEffectLibrary effects;
    std::unique_ptr<_ScreenMgr> screens;
    std::unique_ptr<Console> console;
    Board* board = nullptr;
};

} // namespace rulestest

#pragma once
// A board that tells the test link what the game asks of it.
#include "game/scenes/board/Board.h"
#include "tests/game/shell/game/GameTestSupport.h"

namespace gametest {

class LoggingBoard : public Board {
    TOLV_DECLARE_RCLASS(LoggingBoard)

public:
    void SetConsoleCommandsEnabled(bool on) override {
        if (link) link->Log(on ? "board commands on" : "board commands off");
    }
    void Close(bool toAnotherBoard) override {
        if (link) link->Log(toAnotherBoard ? "board close/on" : "board close/back");
        Board::Close(toAnotherBoard);
    }
    void Update() override { ++updates; }
    // The board's rules as its own update runs them: idle and glow timers move.
    void RunRules(float seconds) { UpdateRules(seconds); }

    TestLink* link = nullptr;
    int updates = 0;
};

// A logging board in the root, made from the definition "board".
inline LoggingBoard* MakeBoard(TestLink& link) {
    auto* board = link.root->CreateInstance(u"board", u"board", RInstanceClass::Cast(LoggingBoard::GetStaticClass()))
                      .GetMovie<LoggingBoard>();
    if (board) board->link = &link;
    return board;
}

} // namespace gametest

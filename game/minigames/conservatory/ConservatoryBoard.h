#pragma once
// A hidden-object scene with one to three butterflies flying loops through
// the places of some of the scene's tokens; they are drawn anew at each start.
#include "game/scenes/board/Board.h"

#include <memory>
#include <vector>

class Butterfly;
class ButterflyPath;

class ConservatoryBoard : public Board {
    TOLV_DECLARE_RCLASS(ConservatoryBoard)
    TOLV_DECLARE_LUA_CLASS(ConservatoryBoard)

public:
    ConservatoryBoard();
    ~ConservatoryBoard() override;

    void OnStart() override;
    void Update() override;
    void StartButterflies();

    const std::vector<Butterfly*>& GetButterflies() const { return m_butterflies; }
    const std::vector<std::unique_ptr<ButterflyPath>>& GetPaths() const { return m_paths; }
    bool AreButterfliesStarted() const { return m_butterfliesStarted; }

private:
    std::vector<std::unique_ptr<ButterflyPath>> m_paths;
    std::vector<Butterfly*> m_butterflies;
    bool m_butterfliesStarted = false;
};

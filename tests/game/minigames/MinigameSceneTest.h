#pragma once
// Mini-game boards played as the game plays them: made by their class from
// a scene record of the player's location, set up from the book, made
// current and stepped with the game; their sounds go to the sound service,
// their wrong clicks to the board's penalty rule and their endings to the
// scene records. Content is a small library, puzzle and options files in
// memory.
#include "tests/game/scenes/board/BoardTestSupport.h"

#include <functional>
#include <string>

namespace mgscene {

using namespace TolvEngine;

class MinigameSceneTest : public boardtest::BoardTest {
protected:
    MinigameSceneTest();
    void SetUp() override;
    void TearDown() override;

    // A mini-game scene of the location, played by that board class from the
    // package of that name (a definition of the library).
    SceneInfo* AddScene(const char16_t* name, const char16_t* package, const char16_t* boardClass);
    // The scene's board with the content the test adds before it loads,
    // stepped until it has started.
    Board* Play(SceneInfo* scene, const std::function<void(Board&)>& content = {});
    // A file of the in-memory data.
    void AddFile(const char16_t* name, const std::string& text);
    bool Playing(const char16_t* sound) { return m_audio->IsSoundPlaying(sound); }
    // The sound service alone moves on by that many seconds.
    void RunAudio(float seconds);
};

} // namespace mgscene

#pragma once
// The game's own mouse cursor: the movie "gameCursor" in the user-interface
// root, whose frame is the cursor kind, shown instead of the system cursor
// while the pointer is on the logical screen and the profile wants it.
#include "engine/scene/InstanceHandle.h"

#include <cstdint>

// Cursor kinds, the frames of "gameCursor".
enum CursorKind : int32_t {
    kCursorBook = 0,
    kCursorScene = 1,
    kCursorPuzzlePopups = 2,
    kCursorEntering = 3,
    kCursorSystem = 4,
};

class GameCursor {
public:
    // The logical screen the pointer is mapped to.
    static constexpr float kLogicalWidth = 1024.0f;
    static constexpr float kLogicalHeight = 768.0f;

    GameCursor() = default;
    GameCursor(const GameCursor&) = delete;
    GameCursor& operator=(const GameCursor&) = delete;

    void Create();
    void SetKind(int32_t kind, bool alsoRequested);
    void Refresh();
    void ShowMovie(bool show);
    void ShowSystemCursor(bool show);
    // Once a frame, from the system pointer in the game window.
    void Update();
    // The same for a pointer at (x, y) pixels of the window's client area.
    void UpdateAt(int32_t x, int32_t y);

    int32_t GetRequestedKind() const { return m_requestedKind; }
    void SetRequestedKind(int32_t kind) { m_requestedKind = kind; }
    int32_t GetCurrentKind() const { return m_currentKind; }
    void SetCurrentKind(int32_t kind) { m_currentKind = kind; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    const TolvEngine::InstanceHandle& GetMovie() const { return m_movie; }
    int32_t GetDisplayCount() const { return m_displayCount; }

private:
    int32_t m_requestedKind = kCursorSystem;
    int32_t m_currentKind = kCursorSystem;
    TolvEngine::InstanceHandle m_movie;
    bool m_enabled = false;
    // The system's show-cursor counter as last returned: shown while not negative.
    int32_t m_displayCount = 1;
};

/*
 * Switches the mouse pointer between the system's cursor and a movie of the game. Update reads the
 * pointer and UpdateAt maps it to logical screen coordinates, which decide between the system kind
 * and the requested kind. Refresh then sets both pointers from the current kind and the enabled
 * flag. Create fills the movie's handle, which ShowMovie and UpdateAt resolve anew on each call.
 */
#include "game/shell/game/GameCursor.h"

#include "engine/core/EngineManager.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/shell/game/GameScreens.h"
#include "game/shell/game/GameUiLink.h"
#include "platform/window/WindowSystem.h"

using namespace TolvEngine;

namespace {

// The system counter moves by one a call; a counter that does not move
// (another owner, a broken backend) must not hang the frame.
constexpr int kMaxShowCursorCalls = 64;

Instance_Movie* Root() { return GetGameUiLink().GetRoot(); }

} // namespace

void GameCursor::Create() {
    Instance_Movie* movie = GetOrCreateRootMovie(u"gameCursor");
    m_movie = movie ? movie->GetHandle() : InstanceHandle();
}

void GameCursor::SetKind(int32_t kind, bool alsoRequested) {
    if (m_currentKind == kind) return;
    m_currentKind = kind;
    // A switch made without the request lasts until the next UpdateAt inside the screen, which
    // goes back to the requested kind.
    if (alsoRequested) m_requestedKind = kind;
    Refresh();
}

void GameCursor::Refresh() {
    const bool own = m_currentKind != kCursorSystem && m_enabled;
    ShowSystemCursor(!own);
    ShowMovie(own);
}

void GameCursor::ShowSystemCursor(bool show) {
    platform::IWindowSystem& system = platform::GetWindowSystem();
    for (int i = 0; i < kMaxShowCursorCalls; ++i) {
        // The count starts at 1, so a first show makes no call, while a first hide calls until the
        // count is negative: a returned 0 means one more call, -1 ends it.
        if (show ? m_displayCount >= 0 : m_displayCount < 0) return;
        m_displayCount = system.ShowCursor(show);
    }
}

void GameCursor::ShowMovie(bool show) {
    Instance_Movie* movie = m_movie.GetMovie<Instance_Movie>();
    if (!movie || !movie->IsVisible()) return;
    if (!show) {
        // Behind the rest of the interface, which covers it.
        movie->MoveToBack();
        return;
    }
    movie->MoveToFront();
    movie->SetFrame(m_currentKind);
    if (auto* anim = movie->GetChildByName(u"anim").GetMovie<Instance_Movie>()) {
        anim->SetFrame(0);
        anim->SetPlaying(true);
    }
}

void GameCursor::Update() {
    EngineManager* engine = EngineManager::GetInstance();
    const platform::WindowHandle window = engine ? engine->GetWindowHandle() : platform::WindowHandle{};
    if (!window) return;
    platform::IWindowSystem& system = platform::GetWindowSystem();
    platform::Point point;
    if (!system.GetCursorPos(point) || !system.ScreenToClient(window, point)) return;
    UpdateAt(point.x, point.y);
}

void GameCursor::UpdateAt(int32_t x, int32_t y) {
    float left = 0, top = 0, scale = 1;
    if (RenderManager* render = RenderManager::GetInstance()) {
        left = float(render->GetLetterboxOffsetX());
        top = float(render->GetLetterboxOffsetY());
        if (render->GetLetterboxScale() > 0) scale = render->GetLetterboxScale();
    }
    // With a left offset of 100 and a scale of 1.5, x = 1000 gives 600, inside; x = 70 gives -20,
    // outside.
    const float lx = (float(x) - left) / scale;
    const float ly = (float(y) - top) / scale;
    // The borders count as inside.
    const bool inside = lx >= 0 && lx <= kLogicalWidth && ly >= 0 && ly <= kLogicalHeight;
    if (!inside) {
        if (m_currentKind != kCursorSystem) {
            // Just the current kind is changed, so the request survives and the branch below
            // restores it when the pointer comes back.
            m_currentKind = kCursorSystem;
            Refresh();
        }
    } else if (m_requestedKind != m_currentKind) {
        SetKind(m_requestedKind, true);
    }
    if (m_currentKind == kCursorSystem || !m_enabled) return;
    Instance_Movie* root = Root();
    Instance_Movie* movie = m_movie.GetMovie<Instance_Movie>();
    if (!root || !movie) return;
    // x and y only settle the kind; the movie's place comes from the root's own mouse position.
    const Point2 mouse = root->GetLocalMousePosition();
    movie->SetPosition(mouse.x, mouse.y);
    // Raised on each pass, so that a movie put in front since the last one does not cover the
    // pointer.
    movie->MoveToFront();
}

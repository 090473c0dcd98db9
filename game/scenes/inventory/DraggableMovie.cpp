/*
 * Runs a mouse drag on an attached movie while standing in for its former event handler. Attach
 * must come first: it records the position and swaps the handlers. A left press fixes the offset
 * between cursor and movie, each update places the movie from that offset, and a release ends the
 * drag and stores the new rest position. The drag hooks are called from these steps, so derived
 * classes can react without handling raw events.
 */
#include "game/scenes/inventory/DraggableMovie.h"

#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/board/BoardHelpers.h"

#include <cmath>

using namespace TolvEngine;

namespace {
// Prefers the UI root's mouse position, so the reading does not shift along with the dragged
// movie. The movie's own local position is the fallback when there is no root.
Point2 RootMouse(Instance_Base* movie) {
    if (Instance_Movie* root = UiRoot()) return root->GetLocalMousePosition();
    return movie ? movie->GetLocalMousePosition() : Point2{};
}
} // namespace

void DraggableMovie::Attach(const InstanceHandle& handle) {
    auto* movie = handle.GetMovie<Instance_Movie>();
    // On a handle without a movie nothing changes, and an earlier attachment stays in force.
    if (!movie) return;
    m_dragMovie = handle;
    // The former handler has to be read before it is replaced. Attach only once per movie, or this
    // object would be stored as its own listener.
    m_dragListener = movie->GetEventHandler();
    movie->SetEventHandler(this);
    m_startX = m_restX = movie->GetLocalX();
    m_startY = m_restY = movie->GetLocalY();
    m_grabOffsetX = m_grabOffsetY = 0;
}

// Answers false when the movie had no handler before.
bool DraggableMovie::IsEatingMouse(InstanceHandle h) { return m_dragListener && m_dragListener->IsEatingMouse(h); }

void DraggableMovie::OnMouseDown(InstanceHandle h, int32_t button) {
    auto* movie = m_dragMovie.GetMovie<Instance_Base>();
    // m_dragging also blocks a second press, which would otherwise recompute the offset in the
    // middle of a drag.
    if (button != 0 || !m_dragEnabled || m_dragging || !movie) return;
    m_dragging = true;
    Point2 grab = movie->GetLocalMousePosition();
    Point2 d{0, 0};
    if (m_centreOnCursor) {
        const Point2 mouse = RootMouse(movie);
        float left = 0, top = 0, right = 0, bottom = 0;
        movie->GetBounds(left, top, right, bottom, true);
        // The shift that carries the centre of the bounds onto the cursor; without centring it
        // stays (0, 0).
        d = {mouse.x - (left + right) * 0.5f, mouse.y - (top + bottom) * 0.5f};
    }
    movie->LocalToGlobalPoint(grab, grab);
    // OnUpdate subtracts this offset from the mouse. At rest 100 and grabbed at 130 it is 30, so a
    // mouse at 150 puts the movie at 120. With centring and bounds 100 to 140, d is 10 and the
    // offset 20, so a mouse at 130 gives 110 and the centre lands on 130. The rest position must
    // match the movie's real one when the press comes.
    m_grabOffsetX = grab.x - m_restX - d.x;
    m_grabOffsetY = grab.y - m_restY - d.y;
    OnDragStart();
    if (m_dragListener && m_forwardMouseDown) m_dragListener->OnMouseDown(h, button);
}

void DraggableMovie::OnUpdate(InstanceHandle h) {
    auto* movie = m_dragMovie.GetMovie<Instance_Base>();
    if (m_dragEnabled && m_dragging && movie) {
        const Point2 mouse = RootMouse(movie);
        // Floor keeps the movie on whole coordinates, rounding down for negative values too.
        movie->SetPosition(std::floor(mouse.x - m_grabOffsetX), std::floor(mouse.y - m_grabOffsetY));
        // The movie is placed on every update, but the hook runs only when the mouse has changed
        // since the last recorded position, which carries over from one drag to the next.
        if (mouse.x != m_lastMouseX || mouse.y != m_lastMouseY) {
            m_lastMouseX = mouse.x;
            m_lastMouseY = mouse.y;
            OnDragMove();
        }
    }
    if (m_dragListener) m_dragListener->OnUpdate(h);
}

void DraggableMovie::OnMouseUp(InstanceHandle h, int32_t button) {
    if (button != 0 || !m_dragEnabled || !m_endOnButtonUp) return;
    if (m_dragging) {
        // Cleared before the hook, so an OnDragEnd override already sees IsDragging() as false.
        m_dragging = false;
        OnDragEnd();
    }
    if (m_dragListener) m_dragListener->OnMouseUp(h, button);
}

void DraggableMovie::OnMouseUpOutside(InstanceHandle h, int32_t button) {
    if (button != 0 || !m_dragEnabled || !m_endOnButtonUp) return;
    // Same handling as OnMouseUp, for a release with the cursor off the movie; a fast drag can
    // leave it behind until the next update.
    if (m_dragging) {
        m_dragging = false;
        OnDragEnd();
    }
    if (m_dragListener) m_dragListener->OnMouseUpOutside(h, button);
}

void DraggableMovie::OnDragEnd() {
    // The next drag measures its offset from the rest position, so it has to follow the movie to
    // where it was dropped.
    if (auto* movie = m_dragMovie.GetMovie<Instance_Base>()) SetRest(movie->GetLocalX(), movie->GetLocalY());
}

void DraggableMovie::ResetPosition() {
    // Goes back to the position recorded by Attach, not to the last drop. A running drag is
    // cancelled without calling OnDragEnd.
    if (auto* movie = m_dragMovie.GetMovie<Instance_Base>()) movie->SetPosition(m_startX, m_startY);
    SetRest(m_startX, m_startY);
    m_dragging = false;
}

// The rest pass straight on.
void DraggableMovie::OnFrameChanged(InstanceHandle h) {
    if (m_dragListener) m_dragListener->OnFrameChanged(h);
}
void DraggableMovie::OnChar(InstanceHandle h, uint32_t c) {
    if (m_dragListener) m_dragListener->OnChar(h, c);
}
void DraggableMovie::OnKeyDown(InstanceHandle h, uint32_t key) {
    if (m_dragListener) m_dragListener->OnKeyDown(h, key);
}
void DraggableMovie::OnKeyUp(InstanceHandle h, uint32_t key) {
    if (m_dragListener) m_dragListener->OnKeyUp(h, key);
}
void DraggableMovie::OnFrameLabel(InstanceHandle h, const WString& label) {
    if (m_dragListener) m_dragListener->OnFrameLabel(h, label);
}
void DraggableMovie::OnLoad(InstanceHandle h) {
    if (m_dragListener) m_dragListener->OnLoad(h);
}
void DraggableMovie::OnMouseEnter(InstanceHandle h) {
    if (m_dragListener) m_dragListener->OnMouseEnter(h);
}
void DraggableMovie::OnMouseLeave(InstanceHandle h) {
    if (m_dragListener) m_dragListener->OnMouseLeave(h);
}
void DraggableMovie::OnMouseMove(InstanceHandle h) {
    if (m_dragListener) m_dragListener->OnMouseMove(h);
}
void DraggableMovie::OnTimelineStop(InstanceHandle h) {
    if (m_dragListener) m_dragListener->OnTimelineStop(h);
}
void DraggableMovie::OnUnload(InstanceHandle h) {
    if (m_dragListener) m_dragListener->OnUnload(h);
}
void DraggableMovie::OnInstanceCreated(InstanceHandle h) {
    if (m_dragListener) m_dragListener->OnInstanceCreated(h);
}

/*
 * Declares an event handler that wraps another one and adds dragging on top. Attach puts it in
 * front of the movie's handler; OnMouseDown, OnUpdate and the two release events then drive the
 * drag through shared state: the dragging flag, the grab offset and the rest position. Dragging
 * and ending on release both start switched off, so an owner has to enable them. Derived classes
 * hook in through the OnDrag methods.
 */
#pragma once
// Makes any movie draggable by the mouse: it takes the movie's event handler
// over, passes every event on to the handler it replaced, and moves the
// movie with the cursor while a drag is under way.
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/InstanceHandle.h"

class DraggableMovie : public TolvEngine::IInstanceEventHandler {
public:
    DraggableMovie() = default;
    ~DraggableMovie() override = default;

    bool IsEatingMouse(TolvEngine::InstanceHandle handle) override;
    void OnFrameChanged(TolvEngine::InstanceHandle h) override;
    void OnChar(TolvEngine::InstanceHandle h, uint32_t c) override;
    void OnKeyDown(TolvEngine::InstanceHandle h, uint32_t key) override;
    void OnKeyUp(TolvEngine::InstanceHandle h, uint32_t key) override;
    void OnFrameLabel(TolvEngine::InstanceHandle h, const TolvEngine::WString& label) override;
    void OnLoad(TolvEngine::InstanceHandle h) override;
    void OnMouseDown(TolvEngine::InstanceHandle h, int32_t button) override;
    void OnMouseEnter(TolvEngine::InstanceHandle h) override;
    void OnMouseLeave(TolvEngine::InstanceHandle h) override;
    void OnMouseUp(TolvEngine::InstanceHandle h, int32_t button) override;
    void OnMouseUpOutside(TolvEngine::InstanceHandle h, int32_t button) override;
    void OnMouseMove(TolvEngine::InstanceHandle h) override;
    void OnUpdate(TolvEngine::InstanceHandle h) override;
    void OnTimelineStop(TolvEngine::InstanceHandle h) override;
    void OnUnload(TolvEngine::InstanceHandle h) override;
    void OnInstanceCreated(TolvEngine::InstanceHandle h) override;

    // Stores the drop position as the new rest position; an override that skips this must call
    // SetRest itself, or the next grab offset is measured from the old place.
    virtual void OnDragEnd();
    virtual void ResetPosition();
    virtual void OnDragMove() {}
    virtual void OnDragStart() {}

    // Records the movie's current position as both start and rest.
    void Attach(const TolvEngine::InstanceHandle& movie);
    bool IsDragging() const { return m_dragging; }
    void SetDragEnabled(bool on) { m_dragEnabled = on; }
    bool IsDragEnabled() const { return m_dragEnabled; }
    void SetCentreOnCursor(bool on) { m_centreOnCursor = on; }
    // While off, a button release leaves the drag running.
    void SetEndOnButtonUp(bool on) { m_endOnButtonUp = on; }
    float GetRestX() const { return m_restX; }
    float GetRestY() const { return m_restY; }
    TolvEngine::IInstanceEventHandler* GetListener() const { return m_dragListener; }

protected:
    // Changes only the stored values; the movie itself is not moved.
    void SetRest(float x, float y) {
        m_restX = x;
        m_restY = y;
    }

    // Set by Attach and kept through later drags, as the target of ResetPosition.
    float m_startX = 0, m_startY = 0;
    float m_restX = 0, m_restY = 0;
    // Last mouse position seen by OnUpdate during a drag, used to detect movement.
    float m_lastMouseX = -1, m_lastMouseY = -1;
    bool m_dragging = false;
    TolvEngine::InstanceHandle m_dragMovie;
    float m_grabOffsetX = 0, m_grabOffsetY = 0;
    // The replaced handler, or null if there was none. It is not owned and must stay valid while
    // events are passed on.
    TolvEngine::IInstanceEventHandler* m_dragListener = nullptr;
    // Off by default, so the press that starts a drag is kept from the former handler.
    bool m_forwardMouseDown = false;
    bool m_dragEnabled = false;
    bool m_centreOnCursor = false;
    bool m_endOnButtonUp = false;
};

#pragma once
// The numbered frames that popups and active zones share: each frame of the
// movie has its own zones, conditions, actions and message. The list is
// addressed by index (frame number - 1).
#include "engine/core/WString.h"
#include "engine/core/xml/XmlNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TolvEngine {
class Instance_Movie;
}

class Popup;
class PopupFrame;
class PopupActiveZone;
class Puzzle;

class Frameable {
public:
    Frameable();
    virtual ~Frameable();

    virtual void SetFrameIndex(int32_t index) { m_index = index; }
    virtual int32_t GetFrameIndex() const { return m_index; }
    virtual void GotoFrame(int32_t index) = 0;
    virtual int32_t GetFrameCount() const { return static_cast<int32_t>(m_frames.size()); }
    virtual void SetMovieFrame(TolvEngine::Instance_Movie* movie, int32_t index);
    virtual void GotoNextFrame() { GotoFrame(m_index + 1); }
    virtual bool IsAnimating() const { return m_animating != 0; }
    virtual bool IsLastFrame() const { return m_index + 1 == GetFrameCount(); }
    virtual void ApplyCurrentFrame();
    virtual void StartAnimation(bool backwards, float speed);
    virtual void StopAnimation();
    virtual void AddFrame(PopupFrame* frame);
    // The frame part of a popup's or zone's element: "frame", the FRAMEs and
    // the animation attributes; written into that element.
    bool ReadFrameable(const TolvEngine::XmlNode& node);
    void WriteFrameable(TolvEngine::XmlNode& node) const;

    // The movie whose frames these are (may be null).
    virtual TolvEngine::Instance_Movie* GetFrameMovie() const = 0;
    // The popup these frames belong to, directly or through zones.
    virtual Popup* GetOwnerPopup() = 0;
    virtual PopupActiveZone* AsZone() { return nullptr; }
    Puzzle* GetOwnerPuzzle();

    // Rebuilds the list for a movie of count frames: last-relative numbers
    // and intervals are resolved, their copies made anew.
    void ExpandFramesToMovie(int32_t count);

    // Goes through every frame from the current one to target in the
    // animation's direction, so that each one in between is applied.
    void FollowMovieFrame(int32_t target);

    PopupFrame* CurrentFrame() const { return m_current; }
    const std::vector<std::unique_ptr<PopupFrame>>& GetFrames() const { return m_frames; }
    PopupFrame* GetFrame(int32_t index) const;
    float GetAnimationSpeed() const { return m_speed; }
    bool IsBackwards() const { return m_backwards != 0; }

protected:
    // Makes frames[index] current (no range check).
    void SetCurrent(int32_t index);
    // Frames whose actions go to frames again nest; false (with one log line)
    // once the nesting is deeper than any puzzle needs.
    bool EnterGoto();
    void LeaveGoto() { --m_gotoDepth; }

    PopupFrame* m_current = nullptr;
    std::vector<std::unique_ptr<PopupFrame>> m_frames;
    int32_t m_index = 0;
    uint8_t m_animating = 0;
    uint8_t m_backwards = 0;
    float m_speed = 0;
    int32_t m_gotoDepth = 0;
    uint8_t m_loopLogged = 0;
};

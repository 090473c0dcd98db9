#pragma once
// What a movie's timeline plays: the length and rate, the child records with
// their per-frame key data, the frame events and the labels. A movie
// definition fills these records (and builds the children of its records);
// movies find their timeline by definition name and index through the
// timeline source, anew at every step, and keep no pointer to it.
#include "engine/core/WString.h"

#include <cstdint>
#include <map>
#include <vector>

namespace TolvEngine {

class Instance_Base;

// One frame of a child: position, scale, rotation (radians, in [0, 2pi)),
// opacity (0..1), colour (0xRRGGBB, -1 for none) and whether it tweens
// toward the next entry.
struct MovieKeyFrame {
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    float opacity = 1;
    int32_t color = -1;
    int32_t tween = 0;
};

// A timeline child: alive for create <= frame < death; key data entry i
// describes frame create + i.
struct MovieTimelineChild {
    uint32_t depth = 0;
    uint32_t createFrame = 0;
    uint32_t deathFrame = 0;
    std::vector<MovieKeyFrame> keyData;

    // The range test on unsigned values, so -1 lies outside every range.
    bool Contains(int32_t frame) const {
        return uint32_t(frame) >= createFrame && uint32_t(frame) < deathFrame;
    }
};

enum MovieFrameEventType : int32_t {
    kFrameEventStop = 0,
    kFrameEventPlay = 1,
    kFrameEventDeleteSelf = 2,
    kFrameEventGotoAndStop = 3,
    kFrameEventGotoAndPlay = 4,
};

struct MovieFrameEvent {
    int32_t type = kFrameEventStop;
    int32_t targetFrame = 0; // for the two go-to types
};

class MovieTimeline {
public:
    virtual ~MovieTimeline() = default;

    // Builds the (unlinked, unregistered) instance of one child record, or
    // null. It carries the record index, registration point, user data and
    // the record's apply-to-instance nuggets.
    virtual Instance_Base* CreateChildInstance(size_t recordIndex) {
        (void)recordIndex;
        return nullptr;
    }
    // The apply-after-create operation of the record's nuggets on its new child.
    virtual void ApplyChildNuggetsAfterCreate(size_t recordIndex, Instance_Base* child) {
        (void)recordIndex;
        (void)child;
    }
    // The apply-after-create operation of the timeline's own nuggets on its movie.
    virtual void ApplyOwnNuggetsAfterCreate(Instance_Base* movie) { (void)movie; }

    // The key data of the child's record at frame onto the child.
    void ApplyChildFrame(int32_t frame, Instance_Base* child) const;
    // Blends the child between the entries of frame and frame + 1 (fraction 0..1).
    void TweenChildFrame(Instance_Base* child, int32_t frame, float fraction) const;

    // The frame of the first label, in frame order, equal to the text; -1 when none.
    int32_t FindFrameFromLabel(const WString& label) const;
    // The label of the frame, or null.
    const WString* GetLabelAt(int32_t frame) const;
    const MovieFrameEvent* GetEventAt(int32_t frame) const;
    const MovieTimelineChild* GetRecord(int32_t recordIndex) const;

    uint32_t length = 0;
    uint32_t fps = 0;
    std::vector<MovieTimelineChild> records;
    std::map<uint32_t, MovieFrameEvent> events;
    std::map<int32_t, WString> labels;
};

// The definition library as the timeline sees it.
class IMovieTimelineSource {
public:
    // The timeline of the definition with that name and index; null when there is none.
    virtual MovieTimeline* FindTimeline(const WString& definitionName, int32_t definitionIndex) = 0;

protected:
    ~IMovieTimelineSource() = default;
};

// One source for the whole program; null: no movie has a timeline.
void SetMovieTimelineSource(IMovieTimelineSource* source);
IMovieTimelineSource* GetMovieTimelineSource();
// The movie's timeline by its definition name and index; null without one.
MovieTimeline* FindMovieTimeline(const WString& definitionName, int32_t definitionIndex);

} // namespace TolvEngine

// The timeline of a movie: the per-update frame advance with tweening, the
// frame step (children leaving and entering their range, frame events,
// notifications, key data) and the label lookups. The timeline is looked up
// anew by definition name and index at every step: scripts called from a step
// may change the library.
#include "engine/scene/instances/Instance_Movie.h"

#include "engine/core/Log.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/timeline/MovieTimeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace TolvEngine {

namespace {
// Go-to events that lead back to a frame being applied would nest without end.
constexpr uint8_t kMaxGotoNesting = 32;
// Frame steps of one update: a huge or infinite multiplier must not hang the frame.
constexpr float kMaxFrameStepsPerUpdate = 10000.0f;
} // namespace

void Instance_Movie::SetFrame(int32_t frame) {
    m_currentFrame = frame;
    ApplyFrame();
}

bool Instance_Movie::SetFrameFromLabel(const WString& label) {
    const int32_t frame = FindFrameFromLabel(label);
    if (frame < 0) return false;
    SetFrame(frame);
    return true;
}

int32_t Instance_Movie::FindFrameFromLabel(const WString& label) const {
    const MovieTimeline* timeline = FindMovieTimeline(m_definitionName, m_definitionIndex);
    return timeline ? timeline->FindFrameFromLabel(label) : -1;
}

int32_t Instance_Movie::GetNumFrames() const {
    const MovieTimeline* timeline = FindMovieTimeline(m_definitionName, m_definitionIndex);
    return timeline ? int32_t(timeline->length) : 0;
}

WString Instance_Movie::GetFrameLabel(int32_t frame) const {
    const MovieTimeline* timeline = FindMovieTimeline(m_definitionName, m_definitionIndex);
    const WString* label = timeline ? timeline->GetLabelAt(frame) : nullptr;
    return label ? *label : WString();
}

namespace {
// Movies started inside the start of others: a chain of definitions that
// place one another this deep is refused (each level recurses).
constexpr int kMaxMovieStartNesting = 128;
int g_movieStartNesting = 0;
} // namespace

bool Instance_Movie::SyncChildrenToFrame() {
    MovieTimeline* timeline = FindMovieTimeline(m_definitionName, m_definitionIndex);
    if (!timeline) return false;
    if (g_movieStartNesting >= kMaxMovieStartNesting) {
        static bool logged = false;
        if (std::exchange(logged, true)) return false;
        Log(kLogInstances, "movie \"%ls\" (definition \"%ls\") is placed %d movies deep; its children are not made",
            m_name.c_str(), m_definitionName.c_str(), kMaxMovieStartNesting);
        return false;
    }
    struct Nesting {
        Nesting() { ++g_movieStartNesting; }
        ~Nesting() { --g_movieStartNesting; }
    } nesting;
    InstanceRegistry* registry = InstanceRegistry::GetInstance();
    bool created = false;
    for (size_t i = 0; i < timeline->records.size(); ++i) {
        const MovieTimelineChild& record = timeline->records[i];
        if (!record.Contains(m_currentFrame) || record.Contains(m_lastAppliedFrame)) continue;
        const uint32_t depth = record.depth;
        Instance_Base* child = timeline->CreateChildInstance(i);
        if (!child) continue;
        child->SetParentHandle(m_movieHandle);
        if (!(child->m_material & eMaterialNoAutoInherit)) child->m_material = m_material & ~uint32_t(eMaterialNoAutoInherit);
        if (registry) registry->RegisterInstance(child);
        if (HasChild(child->m_name)) {
            delete child;
            continue;
        }
        auto* movie = dynamic_cast<Instance_Movie*>(child);
        if (movie && movie->m_handler) movie->m_handler->OnInstanceCreated(movie->m_movieHandle);
        // In front of the timeline children of lower or equal depth; children made by code are passed over.
        auto before = std::find_if(m_drawList.begin(), m_drawList.end(), [&](const Instance_Base* other) {
            const MovieTimelineChild* r = other->m_recordIndex == -1 ? nullptr : timeline->GetRecord(other->m_recordIndex);
            return r && r->depth > depth;
        });
        m_drawList.insert(before, child);
        m_children.push_back(child);
        if (movie) StartChild(movie);
        timeline->ApplyChildNuggetsAfterCreate(i, child);
        created = true;
    }
    timeline->ApplyOwnNuggetsAfterCreate(this);
    return created;
}

void Instance_Movie::ApplyFrame() {
    MovieTimeline* timeline = FindMovieTimeline(m_definitionName, m_definitionIndex);
    if (m_removed) return;
    // Without a timeline there are no timeline children, events or labels,
    // but the frame change is still told.
    for (size_t i = m_children.size(); timeline && i-- > 0;) {
        // Removing a child tells its handler, which may remove others.
        if (i >= m_children.size()) continue;
        Instance_Base* child = m_children[i];
        if (child->m_recordIndex == -1) continue;
        const MovieTimelineChild* record = timeline->GetRecord(child->m_recordIndex);
        if (!record || !record->Contains(m_currentFrame)) RemoveChildObject(child);
    }
    if (m_removed || m_lastAppliedFrame == m_currentFrame) return;

    if (SyncChildrenToFrame()) InvalidateTransform(this, false);
    m_lastAppliedFrame = m_currentFrame;
    bool deleteSelf = false;

    timeline = FindMovieTimeline(m_definitionName, m_definitionIndex);
    const MovieFrameEvent* found = timeline ? timeline->GetEventAt(m_lastAppliedFrame) : nullptr;
    if (found) {
        const MovieFrameEvent event = *found;
        auto gotoFrame = [this, &event] {
            if (m_gotoDepth >= kMaxGotoNesting) {
                Log(kLogInstances, "Movie '%s' (%s): frame events go to frames in a cycle; stopped at frame %d",
                    WideToUtf8(m_name).c_str(), WideToUtf8(m_definitionName).c_str(), m_lastAppliedFrame);
                return;
            }
            ++m_gotoDepth;
            SetFrame(event.targetFrame);
            --m_gotoDepth;
        };
        switch (event.type) {
        case kFrameEventStop:
            QueueEvent(kMovieEventTimelineStop);
            RaiseEvent("OnTimelineStop");
            m_playing = 0;
            break;
        case kFrameEventPlay: m_playing = 1; break;
        case kFrameEventDeleteSelf: deleteSelf = true; break;
        case kFrameEventGotoAndStop:
            QueueEvent(kMovieEventTimelineStop);
            RaiseEvent("OnTimelineStop");
            gotoFrame();
            m_playing = 0;
            break;
        case kFrameEventGotoAndPlay:
            gotoFrame();
            m_playing = 1;
            break;
        default: break;
        }
    }

    if (m_frameChangedNotification) {
        QueueEvent(kMovieEventFrameChanged);
        RaiseEvent("OnFrameChanged");
    }

    timeline = FindMovieTimeline(m_definitionName, m_definitionIndex);
    if (const WString* label = timeline ? timeline->GetLabelAt(m_lastAppliedFrame) : nullptr) {
        const WString text = *label;
        if (m_handler) QueueEvent(kMovieEventFrameLabel, &text);
        // Scripts are not given the label here ("GetFrameInfo" reads it); they
        // see this frame change a second time.
        RaiseEvent("OnFrameChanged");
    }

    const std::vector<Instance_Base*> children = m_children;
    for (Instance_Base* child : children) {
        if (child->m_recordIndex == -1) continue;
        if (const MovieTimeline* t = FindMovieTimeline(m_definitionName, m_definitionIndex))
            t->ApplyChildFrame(m_lastAppliedFrame, child);
    }

    // The parent removes it only when its own timeline did not create it, or when it is frozen.
    if (deleteSelf) Delete(false);
}

bool Instance_Movie::AdvanceTimeline(float dt) {
    if (!m_playing) return true;
    const MovieTimeline* timeline = FindMovieTimeline(m_definitionName, m_definitionIndex);
    if (!timeline) return true;
    const uint32_t length = timeline->length;
    const float multiplier = m_reverse ? -m_frameMultiplier : m_frameMultiplier;
    float acc = float(timeline->fps) * dt * multiplier + m_frameAccumulator;
    if (!std::isfinite(acc)) acc = 0;
    acc = std::clamp(acc, -kMaxFrameStepsPerUpdate, kMaxFrameStepsPerUpdate);
    // A free-standing movie has no handle to lose.
    const bool registered = m_handle.IsValid();
    while (std::fabs(acc) >= 1.0f) {
        acc += acc >= 0 ? -1.0f : 1.0f;
        const bool reverse = m_reverse != 0;
        const float oldMultiplier = m_frameMultiplier;
        int32_t next = m_lastAppliedFrame + (reverse ? -1 : 1);
        // Forward play wraps to frame 0; reverse play stays there.
        if (uint32_t(next) >= length) next = 0;
        SetFrame(next);
        if (!m_playing) acc = 0;
        if ((m_reverse != 0) != reverse) acc = -acc;
        if (m_frameMultiplier != oldMultiplier && oldMultiplier != 0) {
            acc *= m_frameMultiplier / oldMultiplier;
            if (!std::isfinite(acc)) acc = 0;
            acc = std::clamp(acc, -kMaxFrameStepsPerUpdate, kMaxFrameStepsPerUpdate);
        }
        // The frame's events deleted the movie.
        if (registered && !m_handle.IsValid()) return false;
    }
    if (acc >= 0 && acc < 1) {
        if (const MovieTimeline* t = FindMovieTimeline(m_definitionName, m_definitionIndex)) {
            const std::vector<Instance_Base*> children = m_children;
            for (Instance_Base* child : children) t->TweenChildFrame(child, m_lastAppliedFrame, acc);
        }
    }
    m_frameAccumulator = acc;
    return true;
}

} // namespace TolvEngine

/*
 * Looks up timelines through one registered source and puts key data onto the children of a movie.
 * A child leads to its record by its record index, and the frame minus the record's createFrame
 * selects the key entry. ApplyChildFrame sets a whole frame; TweenChildFrame then blends toward
 * the next entry, leaving the colour that the former set.
 */
#include "engine/scene/timeline/MovieTimeline.h"

#include "engine/scene/instances/Instance_Base.h"

namespace TolvEngine {

namespace {
// Not owned: the interface's protected destructor rules out deleting through this pointer, so the
// source must stay alive until it is replaced or set to null.
IMovieTimelineSource* s_source = nullptr;
} // namespace

void SetMovieTimelineSource(IMovieTimelineSource* source) { s_source = source; }

IMovieTimelineSource* GetMovieTimelineSource() { return s_source; }

MovieTimeline* FindMovieTimeline(const WString& definitionName, int32_t definitionIndex) {
    if (!s_source || definitionName.empty()) return nullptr;
    return s_source->FindTimeline(definitionName, definitionIndex);
}

const MovieTimelineChild* MovieTimeline::GetRecord(int32_t recordIndex) const {
    // The sign is tested first, since a negative index cast to size_t would turn into a huge one.
    if (recordIndex < 0 || size_t(recordIndex) >= records.size()) return nullptr;
    return &records[size_t(recordIndex)];
}

const WString* MovieTimeline::GetLabelAt(int32_t frame) const {
    auto it = labels.find(frame);
    return it == labels.end() ? nullptr : &it->second;
}

const MovieFrameEvent* MovieTimeline::GetEventAt(int32_t frame) const {
    auto it = events.find(uint32_t(frame));
    return it == events.end() ? nullptr : &it->second;
}

int32_t MovieTimeline::FindFrameFromLabel(const WString& label) const {
    for (const auto& [frame, text] : labels)
        if (text == label) return frame;
    return -1;
}

void MovieTimeline::ApplyChildFrame(int32_t frame, Instance_Base* child) const {
    const MovieTimelineChild* record = child ? GetRecord(child->GetRecordIndex()) : nullptr;
    if (!record || record->keyData.empty() || uint32_t(frame) < record->createFrame) return;
    // Past the key data (a death frame beyond the length) the last entry holds.
    size_t index = uint32_t(frame) - record->createFrame;
    if (index >= record->keyData.size()) index = record->keyData.size() - 1;
    const MovieKeyFrame& e = record->keyData[index];
    child->SetPosition(e.x, e.y);
    child->SetScaleXY(e.scaleX, e.scaleY);
    child->SetAngle(e.rotation);
    child->SetOpacity(e.opacity);
    // With -1 the child keeps the colour it already has.
    if (e.color != -1) child->SetColor(uint32_t(e.color));
    Instance_Base::InvalidateTransform(child, true);
}

void MovieTimeline::TweenChildFrame(Instance_Base* child, int32_t frame, float c) const {
    // The negated range test also turns away a NaN fraction.
    if (!child || !(c >= 0.0f && c <= 1.0f)) return;
    const MovieTimelineChild* record = GetRecord(child->GetRecordIndex());
    if (!record || uint32_t(frame) < record->createFrame) return;
    const size_t index = uint32_t(frame) - record->createFrame;
    // The last entry has nothing to blend toward. Adding 1 to index, rather than subtracting from
    // size(), keeps empty key data from wrapping around.
    if (index + 1 >= record->keyData.size()) return;
    const MovieKeyFrame& e = record->keyData[index];
    if (!e.tween) return;
    const MovieKeyFrame& n = record->keyData[index + 1];
    auto mix = [c](float a, float b) { return (1.0f - c) * a + c * b; };
    // Rotation blends as stored, so a turn across 0 takes the long way; the
    // colour does not blend.
    child->SetPosition(mix(e.x, n.x), mix(e.y, n.y));
    child->SetScaleXY(mix(e.scaleX, n.scaleX), mix(e.scaleY, n.scaleY));
    // Halfway from 6.2 to 0.1 this gives 3.15, not an angle near 0.
    child->SetAngle(mix(e.rotation, n.rotation));
    child->SetOpacity(mix(e.opacity, n.opacity));
    Instance_Base::InvalidateTransform(child, true);
}

} // namespace TolvEngine

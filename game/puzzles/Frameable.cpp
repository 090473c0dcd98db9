/*
 * Keeps a list of numbered frames in step with a movie: it reads them from XML, writes them back,
 * fits them to the movie's length and walks through them while the movie plays. Reading fills
 * m_frames and m_index but leaves m_current null, until ExpandFramesToMovie or a derived class's
 * GotoFrame picks a frame. Numbers and intervals counted from the last frame stay open until
 * ExpandFramesToMovie gets the movie's length. m_frames owns the frames and m_current only points
 * into it, so code that rebuilds the list must renew or clear that pointer.
 */
#include "game/puzzles/Frameable.h"

#include "engine/core/Log.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/PuzzleXml.h"

#include <algorithm>

using namespace TolvEngine;

namespace {
// Frames a FRAME interval may stand for; longer ranges are bad data.
constexpr uint32_t kMaxFramesPerOwner = 4096;
// Nested go-to-frames (a frame's actions going to a frame again); deeper is a loop in the data.
constexpr int32_t kMaxGotoDepth = 32;
} // namespace

Frameable::Frameable() = default;
Frameable::~Frameable() = default;

Puzzle* Frameable::GetOwnerPuzzle() {
    Popup* popup = GetOwnerPopup();
    return popup ? popup->GetPuzzle() : nullptr;
}

PopupFrame* Frameable::GetFrame(int32_t index) const {
    return index >= 0 && index < GetFrameCount() ? m_frames[static_cast<size_t>(index)].get() : nullptr;
}

// The index has to pass GetFrame first, as both GotoFrame versions see to: outside the list this
// would read beyond the vector.
void Frameable::SetCurrent(int32_t index) {
    m_index = index;
    m_current = m_frames[static_cast<size_t>(index)].get();
}

// True must be paired with LeaveGoto; false leaves the depth as it was and must not be. With a
// limit of 32, the 33rd nested call is refused.
bool Frameable::EnterGoto() {
    if (m_gotoDepth >= kMaxGotoDepth) {
        if (!m_loopLogged) Log(kLogXml, "puzzle: frames go to frames in a loop; the loop is cut");
        m_loopLogged = 1;
        return false;
    }
    ++m_gotoDepth;
    return true;
}

void Frameable::SetMovieFrame(Instance_Movie* movie, int32_t index) {
    if (movie) movie->SetFrame(index);
}

void Frameable::ApplyCurrentFrame() {
    if (!m_current || !EnterGoto()) return;
    m_current->Apply();
    LeaveGoto();
}

// Without a movie only the state is kept. The frame list does not move here: it follows later,
// when the movie reports its frames.
void Frameable::StartAnimation(bool backwards, float speed) {
    m_backwards = backwards;
    m_speed = speed;
    m_animating = 1;
    if (Instance_Movie* movie = GetFrameMovie()) {
        movie->SetReverse(backwards);
        movie->SetPlaying(true);
        movie->SetFrameMultiplier(speed);
    }
}

void Frameable::StopAnimation() {
    m_animating = 0;
    m_speed = 0;
    if (Instance_Movie* movie = GetFrameMovie()) movie->SetPlaying(false);
}

void Frameable::AddFrame(PopupFrame* frame) { m_frames.emplace_back(frame); }

bool Frameable::ReadFrameable(const XmlNode& node) {
    // A read replaces what an earlier read of the same movie left.
    m_current = nullptr;
    m_frames.clear();
    // XML counts frames from 1 and the list from 0, so frame="3" gives index 2 and a missing
    // attribute 0.
    m_index = PuzzleXml::IntOr(node, u"frame", 1) - 1;
    std::vector<XmlNode*> frames;
    node.FindChildren(u"FRAME", frames);
    for (const XmlNode* element : frames) {
        auto frame = std::make_unique<PopupFrame>(this);
        if (!frame->ReadXML(*element)) return false;
        const WString interval = PuzzleXml::Get(*element, u"interval");
        const uint32_t number = frame->GetNumber();
        AddFrame(frame.release());
        int32_t k = 0;
        // An interval counted from the last frame has to wait for ExpandFramesToMovie, since the
        // movie's length is not known here.
        if (interval.empty() || PuzzleXml::ParseLastRelative(interval, k)) continue;
        const uint32_t end = PuzzleXml::ParseUInt(interval);
        if (end > kMaxFramesPerOwner) {
            Log(kLogXml, "puzzle: FRAME interval %u is above %u; copies left out", end, kMaxFramesPerOwner);
            continue;
        }
        m_frames.back()->SetIntervalEnd(static_cast<int32_t>(end));
        // A FRAME with number 3 and interval 6 gives itself and the copies 4, 5 and 6. An end at
        // or below the number gives no copies.
        for (uint32_t n = number + 1; n <= end; ++n) {
            auto copy = std::make_unique<PopupFrame>(this);
            if (!copy->ReadXML(*element, n)) break;
            copy->SetCopy(true);
            AddFrame(copy.release());
        }
    }
    m_animating = 0;
    m_backwards = 0;
    m_speed = 0;
    // The presence of the attribute counts, not its value, which is why WriteFrameable writes it
    // only while animating.
    if (PuzzleXml::Has(node, u"is_in_anim_process")) {
        m_animating = 1;
        if (!PuzzleXml::Has(node, u"anim_speed")) return false;
        m_speed = PuzzleXml::ParseFloat(PuzzleXml::Get(node, u"anim_speed"));
    }
    m_backwards = PuzzleXml::Has(node, u"is_back");
    return true;
}

void Frameable::WriteFrameable(XmlNode& node) const {
    PuzzleXml::SetInt(node, u"frame", m_index + 1);
    // An interval that has made its copies is written frame by frame, so
    // that each copy keeps its own state (zone frames, complete actions).
    for (size_t i = 0; i < m_frames.size(); ++i) {
        const bool expanded = i + 1 < m_frames.size() && m_frames[i + 1]->IsCopy();
        m_frames[i]->WriteXML(node, !m_frames[i]->IsCopy() && !expanded);
    }
    if (m_animating) {
        node.SetAttribute(u"is_in_anim_process", u"true");
        PuzzleXml::SetFloat(node, u"anim_speed", m_speed);
        if (m_backwards) node.SetAttribute(u"is_back", u"true");
    }
}

// May run again with another count, as Popup::Activate does on every opening. Kept frames are
// moved, not rebuilt, so pointers to them stay valid.
void Frameable::ExpandFramesToMovie(int32_t count) {
    std::vector<std::unique_ptr<PopupFrame>> old;
    old.swap(m_frames);
    PopupFrame* current = m_current;
    m_current = nullptr;
    for (auto& frame : old) {
        // Copies of last-relative intervals are made again below, for this count.
        if (frame->IsCopy() && frame->GetIntervalEnd() == -2) {
            if (frame.get() == current) current = nullptr;
            continue;
        }
        // In a movie of 10 frames an offset of 2 gives number 8. The lower bound keeps the number
        // at 1 when the count is too small.
        if (frame->IsNumberLast()) frame->ResolveNumber(static_cast<uint32_t>(std::max(1, count - frame->GetNumberOffset())));
        PopupFrame* kept = frame.get();
        m_frames.push_back(std::move(frame));
        if (!kept->IsIntervalLast()) continue;
        const int32_t end = count - kept->GetIntervalOffset();
        kept->SetIntervalEnd(end);
        std::unique_ptr<XmlNode> element(PuzzleXml::ParseElement(kept->GetElementText()));
        for (int32_t n = static_cast<int32_t>(kept->GetNumber()) + 1; n <= end && n <= int32_t(kMaxFramesPerOwner); ++n) {
            auto copy = std::make_unique<PopupFrame>(this);
            if (!copy->ReadXML(*element, static_cast<uint32_t>(n))) break;
            copy->SetCopy(true);
            // Marks the copy as one of a last-relative interval.
            copy->SetIntervalEnd(-2);
            m_frames.push_back(std::move(copy));
        }
    }
    // If the current frame was one of the dropped copies, the frame now at the same index takes
    // its place, or null if the list is too short.
    m_current = current ? current : GetFrame(m_index);
}

void Frameable::FollowMovieFrame(int32_t target) {
    if (!GetFrame(target)) return;
    // Applied frames may move the index themselves: at most one pass.
    for (int32_t steps = GetFrameCount(); steps > 0; --steps) {
        // Playing forwards from index 2 to target 5 goes to 3, 4 and 5. A target behind the
        // direction, such as 0 after 7, ends the walk at once.
        if (m_backwards ? m_index <= target : m_index >= target) break;
        GotoFrame(m_index + (m_backwards ? -1 : 1));
    }
}

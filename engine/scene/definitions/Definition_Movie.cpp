/*
 * Parses a movie's XML element into labels, events and one record per child holding a key for each
 * frame, then builds instances from that data. Read is the entry, and its last step, FillTimeline,
 * copies the result into the inherited timeline fields. CreateInstance makes the movie itself,
 * while CreateChildInstance makes one child from the record at a given position in m_records.
 * Nuggets sit on the definition and on each record, and reach instances at creation and again
 * through the separate after-create calls.
 */
#include "engine/scene/definitions/Definition_Movie.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"

#include <cmath>

namespace TolvEngine {

namespace {

// Present and, when nonEmpty, not empty.
const WString* Required(const XmlNode& e, const char16_t* name, bool nonEmpty = false) {
    const WString* v = e.FindAttribute(name);
    if (!v || (nonEmpty && v->empty())) return nullptr;
    return v;
}

bool IsAlnumOrSpace(char16_t c) {
    return c == u' ' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsPunctuation(char16_t c) {
    return c == u'!' || c == u',' || c == u'.' || c == u':' || c == u';' || c == u'?';
}

// The label's frame (lowest frame first), or -1.
int32_t FindLabelFrame(const std::map<int32_t, WString>& labels, const WString& text) {
    for (const auto& [frame, label] : labels) {
        if (label == text) return frame;
    }
    return -1;
}

Definition_Movie::TextInstanceFactory& TextFactory() {
    static Definition_Movie::TextInstanceFactory factory;
    return factory;
}

} // namespace

void Definition_Movie::SetTextInstanceFactory(TextInstanceFactory factory) { TextFactory() = std::move(factory); }

Definition_Movie::TextInstanceFactory Definition_Movie::GetTextInstanceFactory() { return TextFactory(); }

WString NormalizeMovieText(const WString& text) {
    WString s = text;
    size_t i = 0;
    // After an erase i stays put, so longer runs shrink to one space: "Hi.   Bob" ends as "Hi.
    // Bob". Two spaces at the very end stay, because a fourth character is needed.
    while (i + 3 < s.size()) {
        if (IsPunctuation(s[i]) && s[i + 1] == u' ' && s[i + 2] == u' ' && IsAlnumOrSpace(s[i + 3])) {
            s.erase(i + 1, 1);
            continue;
        }
        ++i;
    }
    return UnescapeString(s);
}

bool DecomposeMovieTransform(const WString& transform, bool textRecord, MovieRecordKey& key) {
    double m[6];
    size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        // The step past a separator can overshoot the end; this test keeps substr in range and
        // rejects a short list.
        if (pos >= transform.size()) return false;
        size_t used = 0;
        m[i] = ParseFloat(WStringView(transform).substr(pos), &used);
        if (used == 0) return false;
        pos += used + 1; // exactly one separator
    }
    float a = float(m[0]), b = float(m[1]), c = float(m[2]), d = float(m[3]);
    float tx = float(m[4]), ty = float(m[5]);
    // Only when one diagonal term is exactly 1 is the other snapped to it: 1 and 0.995 give 1 and
    // 1, but 0.995 and 0.995 both stay.
    if (a == 1.0f || d == 1.0f) {
        if (std::fabs(a - 1.0f) < 0.01f) a = 1.0f;
        if (std::fabs(d - 1.0f) < 0.01f) d = 1.0f;
    }
    if (textRecord) {
        tx -= 2;
        ty -= 2;
    }
    key.x = tx;
    key.y = ty;
    key.scaleX = std::sqrt(a * a + b * b);
    key.scaleY = std::sqrt(c * c + d * d);
    // A negative determinant means a mirrored matrix, stored as a negative scaleX. Flipping b as
    // well keeps the angle consistent: a=-1, b=0, c=0, d=1 gives scaleX -1 and rotation 0.
    if (a * d - b * c < 0) {
        key.scaleX = -key.scaleX;
        b = -b;
    }
    // The clamp keeps rounding from pushing the ratio outside the domain of acos, and a zero scale
    // skips the division.
    const float theta = key.scaleX != 0 ? std::acos(std::fmax(-1.0f, std::fmin(1.0f, a / key.scaleX))) : 0.0f;
    // acos covers only half a turn, so the sign of b picks the half: a=0, b=-1, c=1, d=0 gives
    // 6.283185 - 1.570796, about 4.712. The zero test stops a tiny negative b from yielding a full
    // turn.
    key.rotation = (b >= 0 || theta == 0.0f) ? theta : 6.283185f - theta;
    return true;
}

bool Definition_Movie::Read(const XmlNode& element) {
    const WString* length = Required(element, u"length");
    const WString* fps = Required(element, u"fps");
    if (!length || !fps) return false;
    m_length = ParseUInt(*length, 0);
    m_fps = ParseUInt(*fps, 0);
    // Checked before ReadRecord sizes a key array from the length; exactly kMaxMovieLength still
    // passes.
    if (m_length > kMaxMovieLength) return false;

    // Labels get their own pass first, so an event may name a label written after it. Of two
    // labels on one frame the later stays.
    for (XmlNode* label : element.GetChildren()) {
        if (label->GetName() != u"Label") continue;
        const WString* name = Required(*label, u"name", true);
        const WString* frame = Required(*label, u"frame", true);
        if (!name || !frame) return false;
        m_labels[ParseInt(*frame, 0)] = *name;
    }

    for (XmlNode* event : element.GetChildren()) {
        if (event->GetName() != u"Event") continue;
        const WString* frame = Required(*event, u"frame", true);
        const WString* type = Required(*event, u"type", true);
        if (!frame || !type) return false;
        MovieRecordEvent e;
        bool labelTarget = false;
        if (*type == u"stop") e.type = kMovieFrameStop;
        else if (*type == u"play") e.type = kMovieFramePlay;
        else if (*type == u"deleteSelf") e.type = kMovieFrameDeleteSelf;
        else if (*type == u"gotoAndStop") e.type = kMovieFrameGotoAndStop;
        else if (*type == u"gotoAndPlay") e.type = kMovieFrameGotoAndPlay;
        else if (*type == u"gotoLabelAndStop") e.type = kMovieFrameGotoAndStop, labelTarget = true;
        else if (*type == u"gotoLabelAndPlay") e.type = kMovieFrameGotoAndPlay, labelTarget = true;
        else return false;
        if (e.type >= kMovieFrameGotoAndStop) {
            const WString* target = Required(*event, u"targetframe", true);
            if (!target) return false;
            if (labelTarget) {
                // The label becomes a frame number here: with "loop" on frame 12, gotoLabelAndPlay
                // to "loop" is stored as gotoAndPlay to 12. An unknown label drops the event
                // without failing the read.
                e.targetFrame = FindLabelFrame(m_labels, *target);
                if (e.targetFrame < 0) continue;
            } else {
                e.targetFrame = ParseInt(*target, 0);
            }
        }
        // Holds one event per frame; a later event on the same frame replaces the earlier.
        m_events[ParseUInt(*frame, 0)] = e;
    }

    for (XmlNode* instance : element.GetChildren()) {
        if (instance->GetName() != u"Instance") continue;
        if (!ReadRecord(*instance)) return false;
    }
    FillTimeline();
    return true;
}

void Definition_Movie::FillTimeline() {
    length = m_length;
    fps = m_fps;
    labels = m_labels;
    events.clear();
    for (const auto& [frame, e] : m_events) events[frame] = MovieFrameEvent{e.type, e.targetFrame};
    // Cleared and refilled in m_records order, so a timeline child's position is also the record
    // index that CreateChildInstance expects.
    records.clear();
    records.reserve(m_records.size());
    for (const auto& r : m_records) {
        MovieTimelineChild child;
        child.depth = r->depth;
        child.createFrame = r->createFrame;
        child.deathFrame = r->deathFrame;
        child.keyData.reserve(m_length);
        for (uint32_t i = 0; i < m_length; ++i) {
            const MovieRecordKey& k = r->keys[i];
            child.keyData.push_back(
                MovieKeyFrame{k.x, k.y, k.scaleX, k.scaleY, k.rotation, k.opacity, int32_t(k.color), k.tween});
        }
        records.push_back(std::move(child));
    }
}

bool Definition_Movie::ReadRecord(const XmlNode& e) {
    if (m_records.size() >= kMaxMovieRecords) return false;
    // Widened to 64 bits so the product cannot wrap. At length 100000, 41 records need 4,100,000
    // keys and pass; a 42nd would need 4,200,000, above the cap of 4,194,304, and fails.
    if (uint64_t(m_records.size() + 1) * m_length > kMaxMovieKeyFrames) return false;
    const WString* name = Required(e, u"instancename");
    const WString* depth = Required(e, u"depth");
    const WString* create = Required(e, u"create");
    const WString* death = Required(e, u"death");
    const WString* regx = Required(e, u"regx");
    const WString* regy = Required(e, u"regy");
    const WString* type = e.FindAttribute(u"type");
    if (!name || !depth || !create || !death || !regx || !regy || !type) return false;

    // Owned locally until the final push, so an early return discards the half-read record.
    auto r = std::make_unique<MovieChildRecord>();
    r->instanceName = *name;
    r->depth = ParseUInt(*depth, 0);
    r->createFrame = ParseUInt(*create, 0);
    r->deathFrame = ParseUInt(*death, 0);
    r->regX = ParseFloat(*regx);
    r->regY = ParseFloat(*regy);
    if (const WString* userData = e.FindAttribute(u"userdata")) r->userData = *userData;

    if (EqualsNoCase(*type, u"library")) {
        const WString* definition = Required(e, u"definition");
        if (!definition) return false;
        r->kind = kMovieRecordLibrary;
        r->source = *definition;
    } else if (EqualsNoCase(*type, u"text")) {
        const WString* text = Required(e, u"text");
        const WString* face = Required(e, u"face");
        const WString* size = Required(e, u"size");
        const WString* color = Required(e, u"color");
        const WString* align = Required(e, u"align");
        const WString* width = Required(e, u"width");
        const WString* height = Required(e, u"height");
        if (!text || !face || !size || !color || !align || !width || !height) return false;
        r->kind = kMovieRecordText;
        if (*align == u"center") r->textFlags = 0x11;
        else if (*align == u"left") r->textFlags = 0x10;
        else if (*align == u"right") r->textFlags = 0x12;
        else return false;
        // Vertical bits are added to the horizontal value: right with bottom gives 0x12 | 8 =
        // 0x1A. A missing valign equals top.
        if (const WString* valign = e.FindAttribute(u"valign")) {
            if (*valign == u"center") r->textFlags |= 4;
            else if (*valign == u"bottom") r->textFlags |= 8;
            else if (*valign != u"top") return false;
        }
        r->source = NormalizeMovieText(*text);
        r->fontFace = *face;
        r->textSize = ParseInt(*size, 0);
        r->textColor = ParseUInt(*color, 0);
        r->boxWidth = ParseInt(*width, 0) + 1;
        r->boxHeight = ParseInt(*height, 0) + 1;
        if (const WString* bold = e.FindAttribute(u"bold")) r->bold = ParseInt(*bold, 0) != 0;
    } else {
        return false;
    }

    std::vector<const XmlNode*> frames;
    for (XmlNode* child : e.GetChildren()) {
        if (child->GetName() == u"Frame") frames.push_back(child);
    }
    if (m_length > 0 && frames.empty()) return false;
    r->keys = std::make_unique<MovieRecordKey[]>(m_length);
    auto coverage = [](const XmlNode& f) {
        const WString* n = f.FindAttribute(u"length");
        return n ? ParseInt(*n, 0) : 1;
    };
    size_t current = 0;
    int32_t remaining = m_length > 0 ? coverage(*frames[0]) : 0;
    // Expands run lengths into one key per frame. With length 5 and two Frame elements covering 2
    // and 1, keys 0 and 1 come from the first, key 2 from the second, and keys 3 and 4 repeat the
    // second. Elements beyond the movie's length are not parsed.
    for (uint32_t i = 0; i < m_length; ++i) {
        const XmlNode& f = *frames[current];
        MovieRecordKey& key = r->keys[i];
        const WString* alpha = f.FindAttribute(u"alpha");
        const WString* color = f.FindAttribute(u"color");
        const WString* tween = f.FindAttribute(u"isTween");
        // alpha is a percentage, so 75 gives 0.75; without it the key gets opacity 0.
        key.opacity = alpha ? float(ParseInt(*alpha, 0)) / 100.0f : 0.0f;
        key.color = color ? ParseUInt(*color, 0) : 0xFFFFFFFFu;
        key.tween = tween ? ParseInt(*tween, 0) : 0;
        // Without a transform the key keeps its default place, scale and rotation; nothing carries
        // over from the previous frame.
        if (const WString* transform = f.FindAttribute(u"transform")) {
            if (!DecomposeMovieTransform(*transform, r->kind == kMovieRecordText, key)) return false;
        }
        // A coverage of 0 or less never runs out; the last element covers the rest.
        if (remaining > 0 && --remaining == 0 && current + 1 < frames.size()) {
            ++current;
            remaining = coverage(*frames[current]);
        }
    }
    // Equals the position the record is about to take. Records are not erased later, DropRecord
    // only changing the kind, so the index stays valid.
    r->index = int32_t(m_records.size());
    m_records.push_back(std::move(r));
    return true;
}

Instance_Base* Definition_Movie::CreateInstance(const WString& instanceName, RInstanceClass* instanceClass) {
    // The caller's class wins, then the one imposed by the definition's nuggets, then the
    // registry's default.
    RInstanceClass* c = instanceClass ? instanceClass : m_nuggets.GetInstanceClass();
    if (!c) {
        InstanceRegistry* registry = InstanceRegistry::GetInstance();
        c = registry ? registry->GetDefaultInstanceClass() : nullptr;
    }
    RObject* object = c ? c->CreateObject() : nullptr;
    auto* movie = dynamic_cast<Instance_Movie*>(object);
    if (!movie) {
        RObject::Delete(object);
        return nullptr;
    }
    movie->Init(instanceName);
    movie->SetDefinitionName(m_name);
    movie->SetDefinitionIndex(m_index);
    ApplyNuggetsToInstance(m_nuggets, movie);
    return movie;
}

Instance_Base* Definition_Movie::CreateChildInstance(int32_t recordIndex) {
    if (recordIndex < 0 || size_t(recordIndex) >= m_records.size()) return nullptr;
    const MovieChildRecord& r = *m_records[size_t(recordIndex)];
    if (r.kind == kMovieRecordText) {
        const TextInstanceFactory& factory = TextFactory();
        Instance_Base* text = factory ? factory(r) : nullptr;
        if (text) ApplyNuggetsToInstance(r.nuggets, text);
        return text;
    }
    if (r.kind != kMovieRecordLibrary || !m_library) return nullptr;
    Definition_Base* definition = m_library->Find(r.source, -1);
    if (!definition) return nullptr;
    // The record's imposed class is passed as the caller's choice, so for a movie child it
    // outranks the class set on the child's own definition.
    Instance_Base* child = definition->CreateInstance(r.instanceName, r.nuggets.GetInstanceClass());
    if (!child) return nullptr;
    child->SetRecordIndex(r.index);
    child->SetPivot(r.regX, r.regY);
    if (auto* movie = dynamic_cast<Instance_Movie*>(child)) movie->SetUserData(r.userData);
    // For a movie child these run after its definition's own nuggets, which CreateInstance has
    // already applied.
    ApplyNuggetsToInstance(r.nuggets, child);
    return child;
}

void Definition_Movie::ApplyChildNuggetsAfterCreate(size_t recordIndex, Instance_Base* child) {
    if (recordIndex < m_records.size()) ApplyNuggetsAfterCreate(m_records[recordIndex]->nuggets, child);
}

void Definition_Movie::AddNuggets(const XmlNode& nuggets, const WString& instanceName) {
    // An empty name addresses the definition itself. A name that matches no record is ignored
    // without notice.
    if (instanceName.empty()) {
        ReadNuggets(m_nuggets, &nuggets);
        return;
    }
    for (auto& r : m_records) {
        if (EqualsNoCase(r->instanceName, instanceName)) {
            ReadNuggets(r->nuggets, &nuggets);
            return;
        }
    }
}

void Definition_Movie::ClearNuggets() {
    // Imposed instance classes survive Clear, so CreateInstance and CreateChildInstance still use
    // them afterwards.
    m_nuggets.Clear();
    for (auto& r : m_records) r->nuggets.Clear();
}

} // namespace TolvEngine

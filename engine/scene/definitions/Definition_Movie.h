#pragma once
// The recipe of a timeline movie: length and frame rate, frame labels and
// events, and one child record per timeline child with its per-frame keys.
#include "engine/scene/definitions/Definition_Base.h"
#include "engine/scene/timeline/MovieTimeline.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace TolvEngine {

enum MovieRecordEventType : int32_t {
    kMovieFrameStop = 0,
    kMovieFramePlay = 1,
    kMovieFrameDeleteSelf = 2,
    kMovieFrameGotoAndStop = 3,
    kMovieFrameGotoAndPlay = 4,
};

struct MovieRecordEvent {
    int32_t type = kMovieFrameStop;
    int32_t targetFrame = 0;
};

struct MovieRecordKey {
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    float opacity = 0;
    uint32_t color = 0xFFFFFFFFu;
    int32_t tween = 0;
};

enum MovieRecordKind : int32_t {
    kMovieRecordLibrary = 0,
    kMovieRecordText = 1,
    // A record dropped by the library (it would place its own movie): creates nothing.
    kMovieRecordDropped = -1,
};

struct MovieChildRecord {
    int32_t kind = kMovieRecordLibrary;
    WString source;
    WString instanceName;
    uint32_t depth = 0;
    uint32_t createFrame = 0, deathFrame = 0;
    float regX = 0, regY = 0;
    std::unique_ptr<MovieRecordKey[]> keys;
    int32_t index = 0;
    int32_t textSize = 0;
    uint32_t textColor = 0;
    int32_t textFlags = 0;
    WString fontFace;
    uint8_t bold = 0;
    int32_t boxWidth = 0, boxHeight = 0;
    WString userData;
    NuggetList nuggets;
};

// Caps on what one definition element may ask to allocate.
constexpr uint32_t kMaxMovieLength = 100000;
constexpr size_t kMaxMovieRecords = 4096;
constexpr uint64_t kMaxMovieKeyFrames = 4u * 1024 * 1024;

// A movie definition is also the timeline its movies play.
class Definition_Movie : public Definition_Base, public MovieTimeline {
public:
    // Builds the text instance of a text record (named, sized, styled and
    // given its record index); the text kinds plug in here. Without it text
    // records build nothing.
    using TextInstanceFactory = std::function<Instance_Base*(const MovieChildRecord& record)>;
    static void SetTextInstanceFactory(TextInstanceFactory factory);
    static TextInstanceFactory GetTextInstanceFactory();

    Definition_Movie() { m_kind = kDefinitionMovie; }
    ~Definition_Movie() override = default;

    Instance_Base* CreateInstance(const WString& instanceName, RInstanceClass* instanceClass) override;
    // A name: the nuggets go to the first record of that instance name (ignoring case).
    void AddNuggets(const XmlNode& nuggets, const WString& instanceName) override;
    void ClearNuggets() override;
    bool Read(const XmlNode& element) override;

    // The child of one record (the caller links and registers it), or null.
    Instance_Base* CreateChildInstance(int32_t recordIndex);
    Instance_Base* CreateChildInstance(size_t recordIndex) override { return CreateChildInstance(int32_t(recordIndex)); }
    void ApplyChildNuggetsAfterCreate(size_t recordIndex, Instance_Base* child) override;
    void ApplyOwnNuggetsAfterCreate(Instance_Base* movie) override { ApplyNuggetsAfterCreate(m_nuggets, movie); }

    const std::vector<std::unique_ptr<MovieChildRecord>>& GetRecords() const { return m_records; }
    void DropRecord(size_t recordIndex) {
        if (recordIndex < m_records.size()) m_records[recordIndex]->kind = kMovieRecordDropped;
    }
    const std::map<uint32_t, MovieRecordEvent>& GetEvents() const { return m_events; }
    const std::map<int32_t, WString>& GetLabels() const { return m_labels; }
    uint32_t GetLength() const { return m_length; }
    uint32_t GetFps() const { return m_fps; }

private:
    bool ReadRecord(const XmlNode& element);
    // Fills the timeline's records from what Read took.
    void FillTimeline();

    std::vector<std::unique_ptr<MovieChildRecord>> m_records;
    std::map<uint32_t, MovieRecordEvent> m_events;
    uint32_t m_length = 0;
    uint32_t m_fps = 0;
    std::map<int32_t, WString> m_labels;
};

// Text record normalisation: a punctuation mark followed by two spaces and a
// letter, digit or space loses one space (repeatedly); then escapes decode.
WString NormalizeMovieText(const WString& text);
// The key of one "transform" value; false unless six numbers are there.
bool DecomposeMovieTransform(const WString& transform, bool textRecord, MovieRecordKey& key);

} // namespace TolvEngine

// libFuzzer target: any bytes as a puzzle file, loaded for a board with two
// popup movies and a few definitions, linked and opened as at board start,
// saved, and the saved element loaded again for a fresh board.
#include "engine/core/Log.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/time/TimeManager.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/scene/timeline/MovieTimeline.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/Puzzle.h"
#include "game/shell/records/SceneInfo.h"
#include "platform/Clock.h"
#include "tests/game/puzzles/QuietPuzzleBoard.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

using namespace TolvEngine;

namespace {

// Every definition is a movie of a few frames.
class Timelines : public IMovieTimelineSource {
public:
    MovieTimeline* FindTimeline(const WString&, int32_t) override { return &timeline; }
    MovieTimeline timeline;
};

// Any definition name gives an instance, so whatever names an input holds can be placed. The class
// passed in wins; without one a plain Instance_Movie is made.
class Definitions : public IInstanceDefinitions {
public:
    Instance_Base* CreateInstance(const WString& definition, const WString& name, RInstanceClass* c) override {
        RInstanceClass* record = c ? c : RInstanceClass::Cast(Instance_Movie::GetStaticClass());
        RObject* object = record->CreateObject();
        auto* instance = dynamic_cast<Instance_Base*>(object);
        // The class may come from the caller, so the object need not be an instance at all. It is
        // then freed here, since the caller receives null and could not free it.
        if (!instance) {
            RObject::Delete(object);
            return nullptr;
        }
        instance->Init(name);
        instance->SetDefinitionName(definition);
        return instance;
    }
    SoundHandle PlayNuggetSound(const WString&, int32_t, const WString&) override { return {}; }
};

// A board that plays: it answers as a board in play and takes every call quietly.
class FuzzBoard : public QuietPuzzleBoard {
public:
    Instance_Movie* GetMovie() override { return movie; }
    SceneInfo* GetScene() override { return &scene; }
    ProfileInfo* GetProfile() override { return nullptr; }
    Puzzle* GetPuzzle() override { return puzzle; }
    SceneInfo* FindSceneRecord(const WString&) override { return nullptr; }
    LevelInfo* GetLevel() override { return nullptr; }
    bool IsInPlayState() override { return true; }
    bool IsInputReady() override { return true; }
    bool IsCurrentBoard() override { return true; }
    int32_t NextReminderCount() override { return ++reminders; }
    bool WantsSceneItem(const WString&) override { return true; }

    Instance_Movie* movie = nullptr;
    Puzzle* puzzle = nullptr;
    SceneInfo scene;
    int32_t reminders = 0;
};

// The engine services that the inputs share. The members are built before the constructor body
// runs, so the global hooks set there point at finished objects, which must live as long as those
// hooks are used.
struct World {
    World() {
        SetLogWriter([](uint32_t, const std::string&) {});
        platform::SetClock(&clock);
        timelines.timeline.length = 4;
        SetMovieTimelineSource(&timelines);
        lua.Init();
        registry.SetDefinitions(&definitions);
        root.Init(u"root");
        registry.RegisterInstance(&root);
    }
    platform::ManualClock clock{1'000'000};
    Timelines timelines;
    Definitions definitions;
    LuaMgr2 lua;
    TimeManager time;
    InstanceRegistry registry;
    Instance_Movie root;
};

// Made at the first input and never destroyed, so the global hooks stay valid up to process exit.
// Its root movie therefore carries over from one input to the next, and Play must take down the
// board it adds.
World& TheWorld() {
    static World* world = new World();
    return *world;
}

// One board with the popup movies "p" and "q" and the zone movies "a" and "b".
void Play(const XmlNode& element, std::string* saved) {
    World& world = TheWorld();
    FuzzBoard board;
    board.movie = world.root.CreateEmptyInstance(u"board").GetMovie<Instance_Movie>();
    if (!board.movie) return;
    for (const char16_t* name : {u"p", u"q"}) {
        Instance_Base* popup = nullptr;
        board.movie->CreateChildInstance(name, name, true, RInstanceClass::Cast(Popup::GetStaticClass()), &popup);
        if (auto* movie = dynamic_cast<Instance_Movie*>(popup)) {
            movie->CreateEmptyInstance(u"a");
            movie->CreateEmptyInstance(u"b");
        }
    }
    {
        // The inner scope destroys the puzzle while the board and its movies still exist; they go
        // only after it.
        Puzzle puzzle;
        puzzle.SetBoard(&board);
        board.puzzle = &puzzle;
        // A puzzle that fails to load is neither linked nor played, yet it is still saved below
        // when the caller wants the text, so a half-read puzzle goes through the writer too.
        if (puzzle.Load(&element)) {
            world.root.Update(1.0f / 60);
            puzzle.LinkAfterLoad();
            puzzle.ResumePopupAnimations();
            puzzle.RestoreInventoryItems();
            for (Popup* popup : puzzle.GetPopups()) {
                puzzle.ShowPopup(popup->GetName());
                puzzle.HandleMouseDown({});
                puzzle.FireStoryEventConditions();
                puzzle.EvaluateProgressConditions();
                popup->Close();
            }
            world.root.Update(1.0f / 60);
        }
        XmlNode holder(u"m_Puzzle");
        if (saved && puzzle.SaveXML(&holder))
            if (const XmlNode* written = holder.FindChild(u"PUZZLE")) *saved = WideToUtf8(written->ToString());
        // The board must not hand out the puzzle once its destructor starts, so the pointer is
        // cleared as the last step of the scope.
        board.puzzle = nullptr;
    }
    board.movie->Delete(true);
    world.root.Update(1.0f / 60);
}

} // namespace

// Only a document whose root is PUZZLE is played. Parse takes a C string, so bytes after the first
// zero byte play no part.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlNode node;
    if (!node.Parse(text.c_str(), false) || node.GetName() != u"PUZZLE") return 0;
    std::string saved;
    Play(node, &saved);
    // What the puzzle wrote reads back.
    XmlNode again;
    // The second round passes null for the saved text, so the chain ends after one save and one
    // reload on a fresh board.
    if (!saved.empty() && again.Parse(saved.c_str(), false)) Play(again, nullptr);
    return 0;
}

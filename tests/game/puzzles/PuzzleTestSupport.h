#pragma once
// A scene tree and a recording board for puzzle tests: popups are movies
// of the board made from definitions with a frame count, zone movies are
// boxes of a given size, puzzle files come from memory.
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/time/TimeManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/scene/timeline/MovieTimeline.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleBoard.h"
#include "tests/game/puzzles/QuietPuzzleBoard.h"
#include "game/shell/records/LevelInfo.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace puzzletest {

using namespace TolvEngine;

// A movie of a fixed size from its local origin: a zone's artwork.
class BoxMovie : public Instance_Movie {
    TOLV_DECLARE_RCLASS(BoxMovie)

public:
    void ComputeLocalBounds(Point2 c[4]) override {
        c[0] = {0, 0};
        c[1] = {0, height};
        c[2] = {width, 0};
        c[3] = {width, height};
    }
    float width = 10, height = 10;
};

// Length of each definition's timeline; the class is chosen by the caller.
class Timelines : public IMovieTimelineSource {
public:
    MovieTimeline* FindTimeline(const WString& name, int32_t) override {
        auto it = timelines.find(name);
        return it == timelines.end() ? nullptr : &it->second;
    }
    std::map<WString, MovieTimeline> timelines;
};

// Definitions create the class registered for their name (a plain movie otherwise).
class Definitions : public IInstanceDefinitions {
public:
    Instance_Base* CreateInstance(const WString& definition, const WString& name, RInstanceClass* c) override;
    SoundHandle PlayNuggetSound(const WString&, int32_t, const WString&) override { return {}; }
    std::map<WString, std::string> classes;
};

// Records what the puzzle asks of its board, one word per call.
class RecordingBoard : public QuietPuzzleBoard {
public:
    Instance_Movie* GetMovie() override { return movie; }
    SceneInfo* GetScene() override { return &scene; }
    ProfileInfo* GetProfile() override { return &profile; }
    Puzzle* GetPuzzle() override { return puzzle; }
    bool IsInPlayState() override { return true; }
    bool IsInputReady() override { return true; }
    bool IsCurrentBoard() override { return true; }
    void CheckWinCondition() override { Note("checkwin"); }
    void CompleteScene() override { Note("complete"); }
    void CompleteAndGoTo(const WString& s) override { Note("goto:" + WideToUtf8(s)); }
    void OnMessage(const WString& m) override { Note("message:" + WideToUtf8(m)); }
    int32_t NextReminderCount() override { return ++reminders; }
    PuzzleItem* GetHeldItem() override { return held; }
    void StartCarryItem(PuzzleItem* item, PopupActiveZone*) override;
    void ReleaseCarriedItem() override {
        held = nullptr;
        Note("release");
    }
    void AddInventoryItem(PuzzleItem* item) override;
    void RemoveInventoryItem(PuzzleItem* item) override;
    void CancelDrag() override { Note("canceldrag"); }
    void UpdateHintButton() override { Note("hintbutton"); }
    void AddItems(int32_t n) override { Note("items+" + std::to_string(n)); }
    void RemoveItems(int32_t n) override { Note("items-" + std::to_string(n)); }
    void SetDarkLayerOnTop(bool on) override { Note(on ? "dark:on" : "dark:off"); }
    LevelInfo* GetLevel() override { return &level; }
    void ShowTutorialBalloon(const WString& name, int32_t, int32_t, int32_t) override {
        Note("balloon:" + WideToUtf8(name));
    }
    void ShowHint(PopupActiveZone* zone) override;
    void GetHeldItemOutline(std::vector<Point2>& out) override { out = heldOutline; }
    std::string Take() {
        std::string out;
        out.swap(log);
        return out;
    }
    void Note(const std::string& word) { log += (log.empty() ? "" : " ") + word; }

    Instance_Movie* movie = nullptr;
    Puzzle* puzzle = nullptr;
    SceneInfo scene;
    ProfileInfo profile;
    LevelInfo level;
    PuzzleItem* held = nullptr;
    std::vector<Point2> heldOutline;
    int32_t reminders = 0;
    std::vector<PuzzleItem*> inventory;
    std::string log;
};

class PuzzleTest : public ::testing::Test {
protected:
    PuzzleTest();
    ~PuzzleTest() override;

    // A board child of the popup class made from definition (frames long).
    Popup* AddPopup(const char16_t* name, uint32_t frames);
    // A zone movie box below parent at (x, y).
    BoxMovie* AddBox(Instance_Movie& parent, const char16_t* name, float x, float y, float w, float h,
                     uint32_t frames = 1);
    // Loads the PUZZLE text into the puzzle; true when it loaded.
    bool LoadText(const std::string& xml);
    // The board start-up: loads reach the popups, links and borders follow.
    void Start();
    void Step() { root->Update(1.0f / 60); }
    void SetMouse(int x, int y) { registry->SetMousePosition(x, y); }
    // The saved element of the puzzle, as text.
    std::string SavedText();

    platform::ManualClock clock{1'000'000};
    Timelines timelines;
    Definitions definitions;
    std::map<WString, std::string> files;
    std::unique_ptr<LuaMgr2> lua;
    std::unique_ptr<TimeManager> time;
    std::unique_ptr<InstanceRegistry> registry;
    std::unique_ptr<XmlDocumentCache> cache;
    std::unique_ptr<Instance_Movie> root;
    RecordingBoard board;
    std::unique_ptr<Puzzle> puzzle;
};

} // namespace puzzletest

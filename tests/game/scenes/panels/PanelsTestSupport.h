#pragma once
// The scene panels' tests: the widget tree with a current profile, texts
// that measure 10 units a character (2 fewer per reduced font "text<k>"),
// definitions that give row templates and bars their pieces, and a host
// that stands for the board and the game, logging what the panels ask.
#include "engine/render/text/Instance_Text.h"
#include "game/scenes/panels/PanelHost.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/SceneInfo.h"
#include "tests/game/shell/hud/ShellUiTestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class GamePanel;

namespace panelstest {

using namespace TolvEngine;

class MeasuredText : public Instance_Text {
    TOLV_DECLARE_RCLASS(MeasuredText)

public:
    int32_t CharWidth() const;
    TextSize GetTextSize(const WString& text) override { return {int32_t(text.size()) * CharWidth(), height}; }
    TextSize GetRenderSize() override { return GetTextSize(GetDisplayText()); }
    int32_t height = 16;
};

// Row templates get "text", "text1".."text3", "popup" with "text", "image"
// and "counter"; "messages" gets "textInst" with "text1"; every other
// definition is the base's.
class PanelDefinitions : public uitest::TestDefinitions {
public:
    Instance_Base* CreateInstance(const WString& definition, const WString& name, RInstanceClass* c) override;
    // Text box width of the rows' "text".
    uint32_t textWidth = 100;
};

class FakeHost : public PanelHost {
public:
    InstanceHandle GetInstance(Board*) override { return {}; }
    SceneInfo* GetScene(Board* b) override { return b ? scene : nullptr; }
    GamePanel* GetGamePanel(Board* b) override { return b ? panel : nullptr; }
    int32_t GetState(Board*) override { return state; }
    int32_t GetRequestedState(Board*) override { return requested; }
    bool IsInputReady(Board*) override { return inputReady; }
    bool CancelDrag(Board*) override { return Log("cancelDrag"), true; }
    void UseHint(Board*) override { Log("hint"); }
    void AskPanic(Board*) override { Log("panic"); }
    void CloseZoom(Board*) override { Log("closeZoom"); }
    void OpenDialog(Board*, const WString& name, int32_t argument) override {
        Log("dialog:" + WideToUtf8(name) + "/" + std::to_string(argument));
    }
    bool IsPerfectMatchScene(Board*) override { return perfectMatch; }
    // The boards here are stand-ins: nothing may reach the real board or puzzle.
    bool IsClearingScene(Board*) override { return false; }
    bool IsPuzzleFindingEnabled(Board*) override { return false; }
    bool HasHintableZones(Board*) override { return false; }
    bool HasHintTarget(Board*) override { return hintTarget; }
    void ShowTutorialBalloon(Board*, const WString& name, float, float, int32_t delay, bool) override {
        Log("balloon:" + WideToUtf8(name) + "/" + std::to_string(delay));
    }
    bool FindItem(Board*, const WString& id, bool& inPopup, WString& name) override;
    bool FindZoneGroup(Board*, const WString& zone, WString& group) override;
    Hover OfferPuzzleHover(Board*, bool) override { return hover; }
    int32_t GetPairsLeft(Board*) override { return pairsLeft; }
    std::vector<int32_t> GetZoneFrames(Board*, const WString& popup) override { return zoneFrames[popup]; }
    Board* GetCurrentBoard() override { return current; }
    void CloseCurrentBoard() override { Log("closeBoard"); }
    void PauseGame() override { Log("pause"); }
    void ResumeGame() override { Log("resume"); }
    bool IsGamePaused() override { return paused; }
    void OpenMainMenuDialog(bool) override { Log("mainMenu"); }
    void OpenObjectiveDialog(int32_t page) override { Log("objective:" + std::to_string(page)); }
    bool IsMainMenuOpen() override { return menuOpen; }
    XmlNode* GetConfig() override { return config.get(); }

    void Log(const std::string& call) { calls += (calls.empty() ? "" : " ") + call; }
    std::string Take() { return std::exchange(calls, std::string()); }

    SceneInfo* scene = nullptr;
    GamePanel* panel = nullptr;
    Board* current = nullptr;
    int32_t state = 2, requested = 2;
    bool inputReady = true, perfectMatch = false, hintTarget = true, paused = false, menuOpen = false;
    Hover hover = Hover::kNoPuzzle;
    int32_t pairsLeft = 0;
    // Item id -> (in popup, name); zone name -> group.
    std::map<WString, std::pair<bool, WString>> items;
    std::map<WString, WString> zoneGroups;
    std::map<WString, std::vector<int32_t>> zoneFrames;
    std::unique_ptr<XmlNode> config;
    std::string calls;
};

class PanelsTest : public shelltest::ShellUiTest {
protected:
    PanelsTest();
    ~PanelsTest() override;

    // The configuration with that MAX_FONT_REDUCE value; none for null.
    void SetMaxFontReduce(const char* value);
    Instance_Text* AddText(Instance_Movie& parent, const char16_t* name, uint32_t width = 100);
    // An entry as the board makes it for an item.
    FindListEntry* AddEntry(const char16_t* id, const char16_t* name, const char16_t* plural = u"",
                            const char16_t* group = u"");
    void Steps(int n);
    // One frame of 50 ms.
    void Frame();

    PanelDefinitions panelDefinitions;
    FakeHost host;
    int boardToken = 0;
    // Only passed around: the host stands for the board.
    Board* board = reinterpret_cast<Board*>(&boardToken);
    SceneInfo scene{u"hall", u"hall", 1};
};

} // namespace panelstest

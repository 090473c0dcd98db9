#pragma once
// The widget tests' scene tree with the screen manager, a game object that
// owns a profile store in a temporary data home, a book (a container under
// the root) handed to the game through its user-interface link, a host that
// records what the dialogs ask of the book and the board, a string table and
// an XML cache over files in memory.
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/core/strings/StringTable.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/CheckBox.h"
#include "engine/ui/widgets/Container.h"
#include "engine/ui/widgets/RadioButton.h"
#include "engine/ui/widgets/Slider.h"
#include "game/scenes/board/Board.h"
#include "game/shell/book/MapScreen.h"
#include "game/shell/dialogs/DialogsHost.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameUiLink.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"
#include "tests/engine/core/store/UserDataHome.h"
#include "tests/engine/ui/widgets/WidgetTestSupport.h"
#include "tests/game/shell/records/RecordsTestSupport.h"

#include <filesystem>
#include <map>
#include <string>

namespace dialogtest {

using namespace TolvEngine;

// Hands out the book: a "BookScreen" under the root.
class BookLink : public GameUiLink {
public:
    Instance_Movie* GetRoot() override { return root; }
    InstanceHandle GetOrCreateScreen(const WString& name, const WString&, bool, bool) override {
        if (name != u"BookScreen") return {};
        if (!book.IsValid()) {
            Instance_Base* child = nullptr;
            root->CreateChildInstance(WString(), name, true, RInstanceClass::Cast(MapScreen::GetStaticClass()), &child);
            if (child) book = child->GetHandle();
        }
        return book;
    }

    Instance_Movie* root = nullptr;
    InstanceHandle book;
};

// Logs the calls, one a line.
class RecordingHost : public DialogsHost {
public:
    void EnterProfile(MapScreen*, bool entering) override { Log(entering ? "enter profile" : "leave profile"); }
    void OpenPhonePopup(MapScreen*, const WString& name) override { Log("phone:" + WideToUtf8(name)); }
    void UpdateHudClock(MapScreen*) override { Log("hud clock"); }
    void Resume(Board*) override { Log("board resume"); }
    bool IsPerfectMatchScene(Board*) override { return perfectMatch; }
    bool IsClearingScene(Board*) override { return clearing; }
    void OpenDialog(Board*, const WString& name, int32_t mode) override {
        Log("board dialog:" + WideToUtf8(name) + "/" + std::to_string(mode));
    }
    void UpdatePauseButton(Board*) override { Log("pause button"); }
    bool OpenLink(const WString& address) override {
        Log("link:" + WideToUtf8(address));
        return true;
    }
    std::string Take() {
        std::string all = log;
        log.clear();
        return all;
    }
    void Log(const std::string& line) { log += line + "\n"; }
    bool perfectMatch = false, clearing = false;
    std::string log;
};

class DialogTest : public uitest::WidgetTest {
protected:
    DialogTest() {
        link.root = root.get();
        SetGameUiLink(&link);
        SetDialogsHost(&host);
        manager = std::make_unique<_ScreenMgr>(root.get());
        Step();
        game = std::make_unique<Game>(&user.storage, &profileHost);
    }
    ~DialogTest() override {
        game.reset();
        manager.reset();
        SetDialogsHost(nullptr);
        SetGameUiLink(nullptr);
    }

    IProfileMgr& Store() { return *game->GetProfileMgr(); }
    // A player with the three game records, made current.
    ProfileInfo* AddPlayer(const char16_t* name) {
        IProfile* profile = Store().CreateProfile(name);
        auto* info = new ProfileInfo();
        profile->m_ProfileInfos.emplace_back(nullptr);
        profile->m_ProfileInfos.emplace_back(info);
        profile->m_ProfileInfos.emplace_back(new Levels());
        Store().Save();
        return info;
    }
    // The game opens its book (the records then see one).
    void OpenBook() { game->ReturnToBook(); }
    std::filesystem::path SaveFile() { return user.SaveFolder() / "zpk6.save"; }
    // Forgets the profile file, so that the next write shows.
    void ForgetSaveFile() { std::filesystem::remove(SaveFile()); }
    bool SaveFileWritten() { return std::filesystem::exists(SaveFile()); }

    // One frame: 50 ms of system time, the tree, then the screens.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            AdvanceTime(50);
            Step();
            manager->Update();
        }
    }
    // A new screen of the class by that name (created closed unless opened).
    template <class S>
    S* CreateScreen(const char16_t* name, bool open = true) {
        definitions.classes[name] = S::GetStaticClass()->GetName();
        return manager->GetOrCreateScreen(name, u"", open, true).template GetMovie<S>();
    }
    Button* AddButton(Instance_Movie& parent, const char16_t* name) {
        Button* button = Make<Button>(parent, name, u"btn");
        if (button) AddBox(*button, u"art", 0, 0, 50, 20);
        return button;
    }
    Instance_Text* AddText(Instance_Movie& parent, const char16_t* name, const char16_t* text = u"") {
        Instance_Base* child = nullptr;
        parent.CreateChildInstance(WString(), name, true, RInstanceClass::Cast(Instance_Text::GetStaticClass()),
                                   &child);
        auto* instance = dynamic_cast<Instance_Text*>(child);
        if (instance) instance->SetText(text);
        return instance;
    }
    template <class W>
    W* Widget(Container& dialog, const char16_t* name) {
        return dynamic_cast<W*>(dialog.GetComponent(name));
    }
    // What a click on the container's button reports to its listener.
    void Click(Container& container, const char16_t* name) {
        Button* button = Widget<Button>(container, name);
        ASSERT_NE(button, nullptr) << WideToUtf8(name);
        ASSERT_NE(button->GetListener(), nullptr) << WideToUtf8(name);
        button->GetListener()->OnButtonClick(button);
    }
    // A board under the root made current (the dialogs only pass it on).
    void EnterScene() {
        Instance_Base* made = nullptr;
        root->CreateChildInstance(WString(), u"board", true, RInstanceClass::Cast(Board::GetStaticClass()), &made);
        game->SetCurrentBoard(dynamic_cast<Board*>(made));
    }
    bool IsOpen(const char16_t* name) { return manager->FindOpenScreen(name) != nullptr; }
    static std::string TextOf(const Instance_Text* text) { return text ? WideToUtf8(text->GetDisplayText()) : "(none)"; }
    std::string ChildText(Instance_Movie& parent, const char16_t* path) {
        return TextOf(parent.GetChildByName(path).AsText().GetMovie<Instance_Text>());
    }

    storetest::UserDataHome user{u"Dialog Test"};
    recordstest::QuietHost profileHost;
    BookLink link;
    RecordingHost host;
    StringTable strings;
    std::map<WString, std::vector<uint8_t>> files;
    XmlDocumentCache xml{[this](const WString& name, std::vector<uint8_t>& content) {
        auto it = files.find(name);
        if (it == files.end()) return false;
        content = it->second;
        return true;
    }};
    std::unique_ptr<_ScreenMgr> manager;
    std::unique_ptr<Game> game;
};

} // namespace dialogtest

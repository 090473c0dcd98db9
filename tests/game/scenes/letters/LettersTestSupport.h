#pragma once
// A running scene (the rules' board with its screens and sounds) for the
// letters, calls, scene popups and small puzzle panels, with a few more
// sounds of their own, children made as their definitions would give them
// and, when asked for, the scene's real puzzle.
#include "engine/core/classes/RInstanceClass.h"
#include "game/puzzles/Puzzle.h"
#include "tests/game/scenes/rules/RulesTestSupport.h"

#include <initializer_list>
#include <string>

namespace letterstest {

using namespace TolvEngine;

class LettersTest : public rulestest::RulesTest {
protected:
    // The rules' sounds and these, each a long tone of its own.
    LettersTest(std::initializer_list<const char*> extraSounds, bool realPuzzle = false) {
        // The board attaches its scene's puzzle as it prepares the scene.
        if (realPuzzle) InstallPuzzleFactory();
        m_extraSounds = sounds;
        std::string lines;
        for (const char* name : extraSounds) {
            lines += std::string("<Sound name=\"") + name + "\" source=\"Audio\\" + name + ".wav\" class=\"Effects\"/>";
            m_files[u"Audio\\" + Utf8ToWide(name) + u".wav"] = audiotest::SineWav(10.0);
        }
        m_extraSounds.insert(m_extraSounds.find("</Audio>"), lines);
        sounds = m_extraSounds.c_str();
    }
    // Loads more definitions into the library.
    void AddDefinitions(const char* xml) {
        XmlNode file;
        ASSERT_TRUE(file.Parse(xml, false));
        ASSERT_TRUE(library.LoadLibraryFile(file));
    }
    template <class W> static W* Make(Instance_Movie& parent, const char16_t* definition, const char16_t* name) {
        Instance_Base* child = nullptr;
        parent.CreateChildInstance(definition, name, true, RInstanceClass::Cast(W::GetStaticClass()), &child);
        return dynamic_cast<W*>(child);
    }
    // The scene's puzzle loaded from the PUZZLE text; its popups, children of
    // the board named by their ids, must be there.
    Puzzle* LoadPuzzle(const char* text) {
        auto* puzzle = dynamic_cast<Puzzle*>(board->GetPuzzle());
        XmlNode file;
        if (!puzzle || !file.Parse(text, false)) return nullptr;
        const XmlNode* element = file.GetName() == u"PUZZLE" ? &file : file.FindChild(u"PUZZLE");
        return element && puzzle->Load(element) ? puzzle : nullptr;
    }
    // Updates of the game and of the open screens.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Step();
            screens->Update();
        }
    }

private:
    std::string m_extraSounds;
};

} // namespace letterstest

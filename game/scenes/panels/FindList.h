#pragma once
// The view side of a scene's find list: one row per entry of the scene
// record, laid out in a column below the central panel, scrolled up when
// an entry is found, with a "..." row while entries wait below the list and
// optional filler rows.
#include "engine/core/WString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TolvEngine {
class Component;
}
class Board;
class FindListEntry;
class ISpyListElement;

class FindList {
public:
    // Where and how the rows go; each central panel gives its own.
    struct Layout {
        float x = 20;
        float firstY = 50;
        float rowStep = 20;
        int32_t visibleRows = 20;
        bool showMore = true;
        bool useFillers = false;
        TolvEngine::WString rowTemplate;
        TolvEngine::WString fillerTemplate;
    };
    static constexpr const char16_t* kMeasuringRow = u"FindListItemNoStripeFake";
    static constexpr const char16_t* kMoreTemplate = u"FindListItemNoStripe";

    // Hides the panel's measuring row.
    FindList(Board* board, TolvEngine::Component* panel);
    ~FindList();
    FindList(const FindList&) = delete;
    FindList& operator=(const FindList&) = delete;

    void BuildRows();
    void AddMoreRow();
    void DeleteRows();
    // Once a frame: found rows animate, the rows below scroll up.
    void Update();
    void AdvanceLastShown();

    // The entries of the board's scene, or null.
    std::vector<std::unique_ptr<FindListEntry>>* Entries() const;
    Board* GetBoard() const { return m_board; }
    void SetBoard(Board* board) { m_board = board; }
    TolvEngine::Component* GetPanel() const { return m_panel; }
    const std::vector<std::unique_ptr<ISpyListElement>>& GetRows() const { return m_rows; }
    int32_t GetLastShown() const { return m_lastShown; }

    Layout layout;

private:
    Board* m_board;
    TolvEngine::Component* m_panel;
    std::vector<std::unique_ptr<ISpyListElement>> m_rows;
    int32_t m_lastShown = 0;
};

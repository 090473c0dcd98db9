#pragma once
// What the board's rules ask of the game panel beyond the board's own panel
// interface: the hint and skip buttons, the bluebird counter and closing the
// board. A panel that does not answer these leaves the rules without them.
#include <cstdint>

class IBoardRulesPanel {
public:
    virtual ~IBoardRulesPanel() = default;
    virtual bool HasHintButton() = 0;
    virtual bool IsHintEnabled() = 0;
    virtual bool IsSkipEnabled() = 0;
    virtual void SetHintCount(int32_t count) = 0;
    virtual void UpdateBluebirdCounter() = 0;
    // Back to the book.
    virtual void CloseBoard() = 0;
};

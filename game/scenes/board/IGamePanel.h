#pragma once
// What a board asks of the panel that frames its scene. The board keeps the
// panel it created only when that instance answers these operations, and
// reaches it through its handle, so a panel deleted elsewhere is simply gone.
#include "engine/core/WString.h"

class Board;

class IGamePanel {
public:
    virtual ~IGamePanel() = default;
    // The scene's panel class names and the board the panel serves.
    virtual void SetSceneClasses(const TolvEngine::WString& central, const TolvEngine::WString& upper,
                                 const TolvEngine::WString& down) = 0;
    virtual void SetBoard(Board* board) = 0;
    // The panel and its central panel have both been built.
    virtual bool IsLoaded() const = 0;
    virtual void SetSkipEnabled(bool enabled) = 0;
    virtual void SetHintEnabled(bool enabled) = 0;
    virtual void RefreshAll() = 0;
    virtual void UpdateTimeDisplay() = 0;
    virtual void UpdateCentralPanel() = 0;
    virtual void UpdateHintButton() = 0;
    virtual void RefreshCentralPanel() = 0;
    // The coupon mark of the top strip, shown while the scene is played.
    virtual void SetCouponMarkVisible(bool shown) = 0;
};

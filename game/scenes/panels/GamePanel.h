#pragma once
// The frame around every scene board: the top strip with the clock, the
// pause button and the bluebird counters, an upper and a lower strip of
// buttons, the central panel (find list, inventory or a counter), a
// one-line message bar for hover messages, a darkening layer and a mouse
// blocker. The board creates it beside itself under the user-interface root.
#include "engine/ui/widgets/Panel.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/rules/IBoardRulesPanel.h"

namespace TolvEngine {
class BitmapNumber;
class Button;
} // namespace TolvEngine
class Board;
class CentralPanel;
class PuzzleItem;
class SceneInfo;

class GamePanel : public TolvEngine::Panel, public IGamePanel, public IBoardRulesPanel {
    TOLV_DECLARE_RCLASS(GamePanel)
    TOLV_DECLARE_LUA_CLASS(GamePanel)

public:
    static constexpr const char16_t* kDefaultUpperClass = u"DefaultButtonsUpperPanel";
    static constexpr const char16_t* kDefaultDownClass = u"DefaultButtonsDownPanel";
    static constexpr const char16_t* kDefaultCentralClass = u"DefaultCentralPanel";
    // Frames a message waits under a resting cursor; frames between menu opens.
    static constexpr int32_t kMessageDelay = 50;
    static constexpr int32_t kMenuCooldown = 10;
    // The bar's placement "beside the anchor", and the screen's right edge.
    static constexpr float kNoPosition = -1000.0f;
    static constexpr float kScreenRight = 1024.0f;
    static constexpr uint32_t kSpaceKey = 32;

    GamePanel() = default;

    void Init(const TolvEngine::WString& name) override;

    // Virtual operations, in the order subclasses know them.
    void RefreshCentralPanel() override;
    void SetCouponMarkVisible(bool shown) override;
    virtual void SendCentralPanelMessage(const TolvEngine::WString& text);
    void RefreshAll() override;
    virtual void AddInventoryItem(PuzzleItem* item);
    virtual void RemoveInventoryItem(PuzzleItem* item);
    void CloseBoard() override;
    virtual void OpenMainMenu();
    virtual void SetupTimePanel();
    virtual void UpdatePauseButton();
    void UpdateTimeDisplay() override;
    virtual void OnTimeChanged() { UpdateTimeDisplay(); }
    void UpdateHintButton() override;
    void SetHintCount(int32_t count) override;
    void SetHintEnabled(bool on) override;
    bool HasHintButton() override;
    bool IsHintEnabled() override;
    virtual void OnTimePenalty() {}
    virtual void ReservedHook() {}
    void SetSkipEnabled(bool on) override;
    bool IsSkipEnabled() override;
    void UpdateBluebirdCounter() override;
    virtual void SetInputBlocked(bool) {}
    virtual void OnStartDelayElapsed() {}
    virtual int32_t GetListTextWidth() { return 0; }
    virtual void UpdateCentralPanel(bool keep);
    // The message bar; true when this call offered a message.
    virtual bool ShowMessage(const TolvEngine::WString& text1, const TolvEngine::WString& text2,
                             const TolvEngine::InstanceHandle& anchor, const float* position, bool centre,
                             bool hideWhenEmpty);
    virtual void SetMessagesEnabled(bool on) { m_messagesEnabled = on; }
    virtual void OpenObjective();

    // Replaces the central panel by one made from that definition.
    void SetCentralPanelClass(const TolvEngine::WString& className);
    void SetDarkLayerOnTop(bool on);
    void ApplyMessageBarVisibility();

    // Set by the board before the panel loads.
    void SetBoard(Board* board) override { m_board = board; }
    Board* GetBoard() const { return m_board; }
    void SetSceneClasses(const TolvEngine::WString& central, const TolvEngine::WString& upper,
                         const TolvEngine::WString& down) override;
    // The panel and its central panel (when it has one) have loaded.
    bool IsLoaded() const override;
    // The board's per-frame hover update.
    void UpdateCentralPanel() override { UpdateCentralPanel(false); }
    // Null while the central panel is missing or has gone.
    CentralPanel* GetCentralPanel() const;
    const TolvEngine::InstanceHandle& GetUpperStrip() const { return m_upperStrip; }
    const TolvEngine::InstanceHandle& GetLowerStrip() const { return m_lowerStrip; }
    const TolvEngine::InstanceHandle& GetMessageBar() const { return m_messageBar; }
    const TolvEngine::WString& GetCentralClass() const { return m_centralClass; }
    const TolvEngine::WString& GetCurrentText() const { return m_text1; }
    int32_t GetMessageDelay() const { return m_messageDelay; }
    int32_t GetMenuCooldown() const { return m_menuCooldown; }
    TolvEngine::BitmapNumber* GetMinutes() const { return Number(m_minutes); }
    TolvEngine::BitmapNumber* GetSeconds() const { return Number(m_seconds); }

    // IInstanceEventHandler.
    void OnKeyDown(TolvEngine::InstanceHandle handle, uint32_t key) override;
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseUp(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnUpdate(TolvEngine::InstanceHandle handle) override;
    // ButtonListener.
    void OnButtonClick(TolvEngine::Button* button) override;

private:
    static TolvEngine::BitmapNumber* Number(const TolvEngine::InstanceHandle& handle);
    SceneInfo* Scene() const;
    TolvEngine::Button* HintButton() const;
    TolvEngine::Button* SkipButton() const;
    // A new child "<slot>_<className>" from that definition in the old one's place.
    TolvEngine::InstanceHandle ReplaceSlot(TolvEngine::InstanceHandle& old, const TolvEngine::WString& slot,
                                           const TolvEngine::WString& className);
    // Every button below the movie reports its clicks here.
    void ListenToButtons(const TolvEngine::InstanceHandle& movie);
    void DisplayMessage();

    int32_t m_messageDelay = -1;
    TolvEngine::InstanceHandle m_messageAnchor;
    // Placed centred beside the anchor.
    bool m_messageCentre = false;
    TolvEngine::InstanceHandle m_messageBar;
    bool m_messagesEnabled = false;
    TolvEngine::WString m_text1;
    TolvEngine::WString m_text2;
    bool m_messageLock = false;
    float m_messageX = kNoPosition, m_messageY = kNoPosition;
    int32_t m_menuCooldown = kMenuCooldown;
    TolvEngine::InstanceHandle m_centralPanel;
    TolvEngine::InstanceHandle m_lowerStrip;
    TolvEngine::InstanceHandle m_upperStrip;
    TolvEngine::WString m_upperClass, m_lowerClass, m_centralClass;
    TolvEngine::InstanceHandle m_topStrip;
    TolvEngine::WString m_requestedCentral, m_requestedLower, m_requestedUpper;
    bool m_loaded = false;
    Board* m_board = nullptr;
    TolvEngine::InstanceHandle m_couponMark;
    TolvEngine::InstanceHandle m_timePanel;
    TolvEngine::InstanceHandle m_minutes, m_seconds;
    TolvEngine::InstanceHandle m_timeSeparator;
    TolvEngine::InstanceHandle m_blinkMinutes, m_blinkSeconds;
    TolvEngine::InstanceHandle m_blinkSeparator;
    TolvEngine::InstanceHandle m_untimedMark;
    int32_t m_blinkMode = 0;
    TolvEngine::InstanceHandle m_mouseBlocker;
    TolvEngine::InstanceHandle m_darkLayer;
    TolvEngine::InstanceHandle m_bluebirdsFound;
};

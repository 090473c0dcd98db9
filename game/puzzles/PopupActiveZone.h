#pragma once
// A clickable, usable, draggable or static region of a popup frame, bound to
// a child movie of the popup (element ACTIVE_ZONE).
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/InstanceHandle.h"
#include "game/puzzles/Frameable.h"
#include "game/puzzles/PuzzleXml.h"
#include "game/scenes/board/IBoardZone.h"
#include "game/scenes/items/MatrixXY.h"
#include "game/scenes/zoom/IZoomZone.h"

#include <map>
#include <memory>

class ActiveZoneAction;
class PopupItemView;
class PuzzleItem;

enum ZoneType : int32_t {
    kZoneClick = 0,
    kZoneUse = 1,
    kZoneDrag = 2,
    kZoneStatic = 3,
};

class PopupActiveZone : public Frameable,
                        public TolvEngine::IInstanceEventHandler,
                        public IZoomZone,
                        public IBoardZone {
public:
    explicit PopupActiveZone(PopupFrame* ownerFrame, bool fromFile = true);
    ~PopupActiveZone() override;

    bool ReadXML(const TolvEngine::XmlNode& node);
    void WriteXML(TolvEngine::XmlNode& parent) const;
    void GotoFrame(int32_t index) override;
    TolvEngine::Instance_Movie* GetFrameMovie() const override;
    Popup* GetOwnerPopup() override;
    PopupActiveZone* AsZone() override { return this; }
    virtual bool HitTest(float x, float y);

    void BindMovie(const TolvEngine::InstanceHandle& movie);
    bool HandleClick();
    bool HandleUse(PuzzleItem* item);
    void RunClickActions();
    void Glow();
    // Becomes the puzzle's hover zone (a glow when it changes) and shows its message.
    // True when the message bar was offered the zone's message.
    bool HoverGlow();
    bool IsUnderCursor();
    bool IsItemOver();
    // Under the cursor, passing the alpha and item-view tests.
    bool TakesPartInClick();
    // Evaluates the conditions of the zone's frame, then of the popup's
    // current frame when that is another frame.
    void EvaluateOwnerConditions();

    // IInstanceEventHandler.
    bool IsEatingMouse(TolvEngine::InstanceHandle) override { return false; }
    void OnFrameChanged(TolvEngine::InstanceHandle handle) override;

    const TolvEngine::WString& GetId() const { return m_id; }
    int32_t GetType() const { return m_type; }
    const TolvEngine::WString& GetItemId() const { return m_itemId; }
    bool IsDisabled() const { return m_disabled != 0; }
    void SetDisabled(bool on) override { m_disabled = on; }
    // The board: a close-up opened from the zone, an item carried away from it.
    TolvEngine::InstanceHandle GetZoneMovie() const override { return m_movie; }
    TolvEngine::InstanceHandle GetBoardZoneMovie() const override { return m_movie; }
    void SetZoneDisabled(bool on) override { m_disabled = on; }
    bool IsZoneDisabled() const override { return m_disabled != 0; }
    void GotoFirstFrame() override { GotoFrame(0); }
    void GotoZoneFrame(int32_t index) override { GotoFrame(index); }
    TolvEngine::WString GetZoneId() const override { return m_id; }
    TolvEngine::WString GetZoneViewName() const override { return m_viewName; }
    TolvEngine::WString GetZoneViewNamePlural() const override { return m_viewNamePlural; }
    TolvEngine::WString GetZoneGroupId() const override { return m_groupId; }
    bool IsFoundAnimable() const override { return m_snfAnimable != 0; }
    bool ClickZone() override { return HandleClick(); }
    void NotifyItemView() override;
    bool AreHintsEnabledWhenDisabled() const { return m_hintsWhenDisabled != 0; }
    void SetHintsEnabledWhenDisabled(bool on) { m_hintsWhenDisabled = on; }
    bool IsItem() const { return m_isItem != 0; }
    void SetIsItem(bool on) { m_isItem = on; }
    bool IsListable() const { return m_listable != 0; }
    bool IsSnfListable() const { return m_snfListable != 0; }
    bool IsHintable() const { return m_hintable != 0; }
    void SetHintable(bool on) { m_hintable = on; }
    bool IsGlowable() const { return m_glowable != 0; }
    void SetGlowable(bool on) { m_glowable = on; }
    bool IsOverGlowable() const { return m_overGlowable != 0; }
    bool IsItemEatable() const { return m_itemEatable != 0; }
    bool IsFromFile() const { return m_fromFile != 0; }
    const TolvEngine::InstanceHandle& GetMovieHandle() const { return m_movie; }
    TolvEngine::Instance_Movie* GetMovie() const;
    PopupFrame* GetOwnerFrame() const { return m_ownerFrame; }
    const std::vector<std::unique_ptr<ActiveZoneAction>>& GetActions() const { return m_actions; }
    const std::map<TolvEngine::WString, TolvEngine::WString>& GetParams() const { return m_params; }
    const TolvEngine::WString& GetGroupId() const { return m_groupId; }
    const TolvEngine::WString& GetViewName() const { return m_viewName; }
    const TolvEngine::WString& GetMessageText1() const { return m_message.text1; }
    const TolvEngine::WString& GetMessageText2() const { return m_message.text2; }
    bool HasMessagePosition() const { return m_message.HasPosition(); }
    void SetMessage(const TolvEngine::WString& t1, const TolvEngine::WString& t2) {
        m_message.text1 = t1;
        m_message.text2 = t2;
    }
    void SetMessagePosition(float x, float y) {
        m_message.x = x;
        m_message.y = y;
    }
    float GetMessageX() const { return m_message.x; }
    // The found animation of an is_item zone, once made.
    PopupItemView* GetItemView() const { return m_itemView.get(); }
    float GetMessageY() const { return m_message.y; }

private:
    bool ReadElement(const TolvEngine::XmlNode& node);
    // The particle effect on the board at the centre of the zone's bounds.
    void CreateEffectOnBoard(const char16_t* effect);
    // The zone's global bounds, refreshed from its movie; false without one.
    bool RefreshBounds();

    // The zone's own picture, for check_alpha clicks.
    MatrixXY m_mask;
    uint8_t m_maskCaptured = 0;
    PopupFrame* m_ownerFrame;
    std::vector<std::unique_ptr<ActiveZoneAction>> m_actions;
    TolvEngine::WString m_id;
    int32_t m_type = kZoneClick;
    TolvEngine::WString m_itemId;
    uint8_t m_disabled = 0, m_hintsWhenDisabled = 0, m_checkAlpha = 0, m_checkItemAlpha = 1;
    TolvEngine::InstanceHandle m_movie;
    float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    uint8_t m_isItem = 0;
    TolvEngine::WString m_groupId, m_viewName, m_viewNamePlural;
    uint8_t m_listable = 0, m_snfListable = 0, m_snfAnimable = 0;
    std::map<TolvEngine::WString, TolvEngine::WString> m_params;
    uint8_t m_hintable = 0, m_glowable = 0, m_overGlowable = 0;
    PuzzleXml::Message m_message;
    uint8_t m_fromFile;
    uint8_t m_itemEatable = 1;
    std::unique_ptr<PopupItemView> m_itemView;
};

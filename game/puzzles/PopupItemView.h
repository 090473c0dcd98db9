#pragma once
// The found animation of an item zone: a copy of the zone's movie laid on
// the board that, each time the zone takes a click, swells, shrinks and
// fades like a found hidden-object item, then tells its popup (which checks
// for a win). Its captured picture decides where the zone can be clicked.
#include "engine/core/WString.h"
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/InstanceHandle.h"
#include "engine/ui/StateMachine.h"
#include "game/scenes/items/MatrixXY.h"
#include "game/scenes/items/Pulsable.h"

class Popup;

enum PopupItemViewState : int32_t {
    kItemViewAtRest = 0,
    kItemViewSwelling = 2,
    kItemViewShrinking = 3,
};

// Pictures of a clone that are never its item: shadows, pockets and blanks
// (on a lower-cased instance name).
bool IsItemViewHiddenName(const TolvEngine::WString& lowerName);

class PopupItemView : public TolvEngine::StateMachine, public TolvEngine::IInstanceEventHandler, public Pulsable {
public:
    explicit PopupItemView(Popup* owner);
    ~PopupItemView() override;
    PopupItemView(const PopupItemView&) = delete;
    PopupItemView& operator=(const PopupItemView&) = delete;

    void OnEnterState(int32_t state) override;
    void OnExitState(int32_t state) override;
    void OnUpdateState(int32_t state) override;

    virtual void Update() { StateMachine::Update(); }
    // The clone of the zone's movie; with capture its picture becomes the mask.
    virtual void BindMovie(const TolvEngine::InstanceHandle& zoneMovie, bool capture);
    virtual bool OnClicked();
    virtual TolvEngine::InstanceHandle GetMovieHandle() const { return m_clone; }
    // x, y in the space of the user-interface root.
    virtual bool HitTest(float x, float y);

    // The clone hidden with its input off, as a new view rests.
    void HideClone();
    // Leaving the frame: a running animation stops and the clone hides.
    void Reset();

    // The clone never takes the mouse from what lies beneath.
    bool IsEatingMouse(TolvEngine::InstanceHandle) override { return false; }

    const MatrixXY& GetMask() const { return m_mask; }
    bool IsCloneShown() const { return m_cloneShown; }
    float GetPictureX() const { return m_pictureX; }
    float GetPictureY() const { return m_pictureY; }

private:
    void HideHiddenChildren();

    TolvEngine::InstanceHandle m_clone;
    float m_pictureX = 0, m_pictureY = 0;
    bool m_cloneShown = true;
    Popup* m_owner;
    TolvEngine::InstanceHandle m_boardMovie;
    MatrixXY m_mask;
};

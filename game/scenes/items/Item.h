#pragma once
// One thing the player can find in a scene: a child movie of the board (or
// a zone of the scene's puzzle popups). It knows whether it is wanted now,
// answers pixel-exact clicks on its picture and plays the found animation:
// the movie swells to 1.5 times its size and shrinks back while sparkles
// burst along its outline, then it disappears.
#include "engine/core/WString.h"
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/InstanceHandle.h"
#include "engine/ui/StateMachine.h"
#include "game/scenes/items/MatrixXY.h"
#include "game/scenes/items/Pulsable.h"

#include <cstdint>

class Board;

enum ItemState : int32_t {
    kItemUnfound = 0,
    kItemSwelling = 2,
    kItemShrinking = 3,
    kItemOutOfPlay = 4,
};

class Item : public TolvEngine::StateMachine, public TolvEngine::IInstanceEventHandler, public Pulsable {
public:
    // Pictures smaller than this either way are hit anywhere in their bounds.
    static constexpr int32_t kMinMaskSize = 16;

    explicit Item(Board* board) : m_board(board) {}
    ~Item() override;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    void OnEnterState(int32_t state) override;
    void OnExitState(int32_t state) override;
    void OnUpdateState(int32_t state) override;

    virtual void Update() { StateMachine::Update(); }
    virtual void BindMovie(const TolvEngine::InstanceHandle& movie, bool capture);
    virtual void Deactivate();
    virtual bool OnFound();
    virtual bool ClickTwinZone();
    virtual void SetVisible(bool visible);
    virtual TolvEngine::InstanceHandle GetMovieHandle() const { return m_movie; }
    // x, y in global coordinates.
    virtual bool HitTest(float x, float y);

    void Activate();
    // Findable now, without showing the movie or changing state; an in-popup item's zone is told.
    void MarkFindable();

    TolvEngine::WString GetId() const { return m_id; }
    TolvEngine::WString GetName() const { return m_name; }
    TolvEngine::WString GetGroup() const { return m_group; }
    TolvEngine::WString GetPlural() const { return m_plural; }
    int32_t GetDepth() const { return m_depth; }
    void SetId(const TolvEngine::WString& id) { m_id = id; }
    // Also marks bonus items.
    void SetName(const TolvEngine::WString& name);
    void SetGroup(const TolvEngine::WString& group) { m_group = group; }
    void SetPlural(const TolvEngine::WString& plural) { m_plural = plural; }

    bool IsBluebird() const { return m_id.find(u"Bluebird") != TolvEngine::WString::npos; }
    bool IsCoupon() const { return m_id.find(u"_Coupon") != TolvEngine::WString::npos; }

    MatrixXY& GetMask() { return m_mask; }
    Board* GetBoard() const { return m_board; }

    TolvEngine::InstanceHandle m_movie;
    TolvEngine::WString m_id;
    TolvEngine::WString m_name;
    TolvEngine::WString m_group;
    TolvEngine::WString m_plural;
    uint32_t m_difficulty = 0;
    bool m_findable = false;
    Board* m_board = nullptr;
    bool m_special = false;
    MatrixXY m_mask;
    int32_t m_depth = 0;
    bool m_inPopup = false;
    TolvEngine::WString m_zoneId;

private:
    void HideShadows();
    // The twin zone of an in-popup item follows the item: enabled (at its
    // first frame) while the item is wanted, disabled once it is not.
    void TellTwinZone();
    bool HasAnimableTwinZone() const;
};

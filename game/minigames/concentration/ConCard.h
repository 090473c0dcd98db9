/*
 * Splits a card in two: ConCardEntry holds the plain data that can outlast the card object, and
 * ConCard drives the instances from it. The board constructs a card, calls Place, and then steers
 * it through states; partner, clock mark and flight target are set beforehand and read when the
 * matching state is entered or updated.
 */
#pragma once
// One card of the concentration game: its face, back and highlighted back
// instances under the table movie, the flip, reveal, vanish and flight
// steps, and the presses of the player.
#include "engine/core/WString.h"
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/InstanceHandle.h"
#include "engine/ui/StateMachine.h"

#include <cstdint>

class ConBoard;

enum ConCardKind : int32_t { kConFace = 0, kConClock = 1, kConJoker = 2, kConMixer = 3 };

// Created and placed are setup steps; the others are play states that an entry can resume.
enum ConCardState : int32_t {
    kCardCreated = 0,
    kCardPlaced = 1,
    kCardFaceDown = 2,
    kCardTurningUp = 3,
    kCardTurningDown = 4,
    kCardFaceUp = 5,
    kCardVanishing = 6,
    kCardRemoved = 7,
    kCardAwaitingFind = 8,
    kCardFlying = 9,
};

struct ConCardEntry {
    // Differs from lastState during setup, when this one also records the placed state.
    int32_t state = kCardFaceDown;
    int32_t lastState = kCardFaceDown;
    int32_t kind = kConFace;
    int32_t faceFrame = 0;
    // x and y are the top-left corner when Place stores them, and the centre once the card is
    // placed.
    float x = 0, y = 0, width = 0, height = 0;
};

class ConCard : public TolvEngine::StateMachine, public TolvEngine::IInstanceEventHandler {
public:
    static constexpr float kFlipSeconds = 0.35f;
    static constexpr float kRevealSeconds = 0.2f;
    static constexpr float kFlightSeconds = 2.0f;
    // Added once per update, while flip and reveal times use the board's frame time.
    static constexpr float kFlightStep = 1.0f / 60;

    // Both pointers are kept without ownership and used without null checks, so board and entry
    // must stay alive while the card is in use.
    ConCard(ConBoard* board, ConCardEntry* entry) : m_board(board), m_entry(entry) {}
    ~ConCard() override;

    // Creates the three instances under the table movie at that top-left point.
    void Place(const TolvEngine::InstanceHandle& parent, float x, float y, float width, float height);

    void OnEnterState(int32_t state) override;
    void OnExitState(int32_t state) override;
    void OnUpdateState(int32_t state) override;

    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseUp(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseEnter(TolvEngine::InstanceHandle handle) override;
    void OnMouseLeave(TolvEngine::InstanceHandle handle) override;

    ConCardEntry& Entry() const { return *m_entry; }
    bool HasInstances() const;
    float GetRevealTimer() const { return m_revealTimer; }
    // The partner is watched in the awaiting-find state and dropped once the find is done.
    void SetPartner(ConCard* partner) { m_partner = partner; }
    ConCard* GetPartner() const { return m_partner; }
    void SetClockMark(bool on) { m_clockMark = on; }
    bool HasClockMark() const { return m_clockMark; }
    // Set this before entering the flying state; otherwise the card heads for the previous target,
    // at first 0, 0.
    void SetFlightTarget(float x, float y) { m_targetX = x, m_targetY = y; }
    const TolvEngine::InstanceHandle& GetFace() const { return m_face; }
    const TolvEngine::InstanceHandle& GetBack() const { return m_back; }
    const TolvEngine::InstanceHandle& GetBackHigh() const { return m_backHigh; }

private:
    void ShowFace(bool face, bool back);
    void SetInput(bool on);
    void MoveTo(float x, float y);
    void SetScale(const TolvEngine::InstanceHandle& handle, float sx, float sy);

    ConBoard* m_board;
    ConCardEntry* m_entry;
    TolvEngine::InstanceHandle m_face, m_back, m_backHigh;
    float m_flipTimer = 0;
    // Scale factors that bring the face to the board's card size, and the resting scale of all
    // three instances.
    float m_baseX = 1, m_baseY = 1;
    // Five pairs of x and y scale, rebuilt at the start of a flip.
    float m_curve[5][2] = {};
    float m_revealTimer = 0;
    ConCard* m_partner = nullptr;
    int32_t m_afterFlight = kCardFaceDown;
    float m_vanishTimer = 0;
    float m_fromX = 0, m_fromY = 0, m_flightElapsed = 0;
    float m_targetX = 0, m_targetY = 0;
    bool m_clockMark = false;
};

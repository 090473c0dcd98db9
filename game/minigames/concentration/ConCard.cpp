/*
 * Runs one card as a state machine over three instances. Place creates them, then the placed state
 * centres and scales them and resumes the entry's last play state; later updates flip, reveal, fly
 * or remove the card. Presses and face-up updates go to the board, which keeps the first card and
 * decides on matches. The card takes its frame time from the board and clears the board's busy
 * flag after a vanish or a flight. State changes are copied to the entry, so a card newly placed
 * on the same entry carries on from there.
 */
#include "game/minigames/concentration/ConCard.h"

#include "engine/scene/instances/Instance_Movie.h"
#include "game/minigames/concentration/ConBoard.h"

#include <algorithm>
#include <cmath>

using namespace TolvEngine;

// Detaches the instances from their parent movie; a handle that no longer resolves, or an instance
// without a parent, is skipped.
ConCard::~ConCard() {
    for (InstanceHandle* handle : {&m_face, &m_back, &m_backHigh})
        if (Instance_Base* instance = handle->GetMovie<Instance_Base>())
            if (Instance_Movie* parent = instance->GetParent()) parent->RemoveChildObject(instance);
}

bool ConCard::HasInstances() const { return m_face.IsValid() && m_back.IsValid() && m_backHigh.IsValid(); }

// The geometry is stored before the table lookup, so the entry keeps it even when there is no
// table. The point is the top-left corner here; the placed state turns it into the centre.
void ConCard::Place(const InstanceHandle& parent, float x, float y, float width, float height) {
    m_entry->x = x, m_entry->y = y, m_entry->width = width, m_entry->height = height;
    Instance_Movie* table = parent.GetMovie<Instance_Movie>();
    if (!table) return;
    // One number serves all three names: number 7 gives card7, cardback7 and cardbackhigh7.
    const int32_t n = m_board->NextCardNumber();
    m_face = table->CreateChildInstance(u"ConCard", FormatW(u"card%d", n), true, nullptr);
    m_back = table->CreateChildInstance(u"Tarnwick_ConCardBack", FormatW(u"cardback%d", n), true, nullptr);
    m_backHigh = table->CreateChildInstance(u"Tarnwick_ConCardBack_Hi", FormatW(u"cardbackhigh%d", n), true, nullptr);
    for (InstanceHandle* handle : {&m_face, &m_back, &m_backHigh})
        if (auto* movie = handle->GetMovie<Instance_Movie>()) movie->SetEventHandler(this);
    if (auto* face = m_face.GetMovie<Instance_Movie>()) face->SetFrame(m_entry->faceFrame);
    ShowFace(false, false);
    if (auto* high = m_backHigh.GetMovie<Instance_Base>()) high->SetVisible(false);
    // With an instance missing, the card is neither centred nor scaled, and its last state is not
    // resumed.
    if (HasInstances()) SetState(kCardPlaced);
}

void ConCard::ShowFace(bool face, bool back) {
    if (auto* f = m_face.GetMovie<Instance_Base>()) f->SetVisible(face);
    if (auto* b = m_back.GetMovie<Instance_Base>()) b->SetVisible(back);
}

void ConCard::SetInput(bool on) {
    for (InstanceHandle* handle : {&m_face, &m_back, &m_backHigh})
        if (Instance_Base* instance = handle->GetMovie<Instance_Base>()) instance->SetInputEnabled(on);
}

void ConCard::MoveTo(float x, float y) {
    m_entry->x = x, m_entry->y = y;
    for (InstanceHandle* handle : {&m_face, &m_back, &m_backHigh})
        if (Instance_Base* instance = handle->GetMovie<Instance_Base>()) instance->SetPosition(x, y);
}

void ConCard::SetScale(const InstanceHandle& handle, float sx, float sy) {
    if (Instance_Base* instance = handle.GetMovie<Instance_Base>()) instance->SetScaleXY(sx, sy);
}

void ConCard::OnEnterState(int32_t state) {
    m_entry->state = state;
    // The two setup states stay out of lastState, or the placed state below would read itself back
    // instead of the play state to resume.
    if (state != kCardCreated && state != kCardPlaced) m_entry->lastState = state;
    switch (state) {
    case kCardPlaced: {
        // Corner to centre: x 280 with width 95 becomes 327.5. The entry holds the centre from
        // here on, so entering this state again without Place would shift the card once more.
        MoveTo(m_entry->x + m_entry->width / 2, m_entry->y + m_entry->height / 2);
        if (Instance_Base* face = m_face.GetMovie<Instance_Base>()) {
            float l, t, r, b;
            face->GetBounds(l, t, r, b, true);
            // A face 190 wide gets m_baseX 0.5. An empty extent keeps the old factor and avoids a
            // division by zero. Both backs take the factors of the face.
            if (r - l > 0) m_baseX = ConBoard::kCardWidth / (r - l);
            if (b - t > 0) m_baseY = ConBoard::kCardHeight / (b - t);
        }
        for (InstanceHandle* handle : {&m_face, &m_back, &m_backHigh}) SetScale(*handle, m_baseX, m_baseY);
        SetState(m_entry->lastState);
        break;
    }
    case kCardFaceDown: ShowFace(false, true); break;
    case kCardTurningUp:
    case kCardTurningDown: {
        m_board->PlaySound(u"mg_15_scopa_card_on_click");
        m_flipTimer = 0;
        // Control points of a quartic Bezier curve for the scale: the width is drawn in towards
        // zero while the height swells. They need the base factors, so the placed state must have
        // run. The list reads the same both ways and so serves either turn.
        const float points[5][2] = {{m_baseX, m_baseY}, {0, 1.1f * m_baseY}, {-0.3f, 1.1f * m_baseY},
                                    {0, 1.1f * m_baseY}, {m_baseX, m_baseY}};
        std::copy(&points[0][0], &points[0][0] + 10, &m_curve[0][0]);
        break;
    }
    case kCardFaceUp:
        if (m_entry->kind == kConJoker) m_board->PlaySound(u"mg_18_scopa_joker");
        if (m_entry->kind == kConMixer) m_board->PlaySound(u"mg_19_scopa_mixer");
        ShowFace(true, false);
        m_revealTimer = kRevealSeconds;
        break;
    case kCardVanishing:
        if (auto* f = m_face.GetMovie<Instance_Base>()) f->SetVisible(false);
        SetInput(false);
        // At zero, the first update already ends this state, so vanishing lasts a single update.
        m_vanishTimer = 0;
        break;
    case kCardRemoved: {
        // Clearing the mark keeps a card from being counted twice.
        if (m_clockMark) {
            m_board->AddRemovedClock();
            m_clockMark = false;
        }
        // A card that flew off gets no effect. For the others it appears at the back's position
        // plus the board's own offset, rounded down.
        if (GetPreviousState() != kCardFlying) {
            float x = 0, y = 0;
            if (Instance_Base* back = m_back.GetMovie<Instance_Base>()) x = back->GetLocalX(), y = back->GetLocalY();
            m_board->CreateEffect(u"zpk6_perfect_match_1", std::floor(x + m_board->GetLocalX()),
                                  std::floor(y + m_board->GetLocalY()));
        }
        ShowFace(false, false);
        SetInput(false);
        m_board->OnCardRemoved(this, GetPreviousState() == kCardFlying);
        break;
    }
    case kCardAwaitingFind:
        if (auto* f = m_face.GetMovie<Instance_Base>()) f->SetVisible(true);
        break;
    case kCardFlying:
        m_fromX = m_entry->x, m_fromY = m_entry->y;
        m_flightElapsed = 0;
        // A card that took off face down lands face down again; from any other state it is removed
        // on landing.
        m_afterFlight = GetPreviousState() == kCardFaceDown ? kCardFaceDown : kCardRemoved;
        break;
    default: break;
    }
}

void ConCard::OnExitState(int32_t state) {
    if (state == kCardFaceDown) {
        if (auto* high = m_backHigh.GetMovie<Instance_Base>()) high->SetVisible(false);
    }
    // Done on exit, so the board is released whichever state follows.
    if (state == kCardVanishing || state == kCardFlying) m_board->SetBusy(false);
}

void ConCard::OnUpdateState(int32_t state) {
    switch (state) {
    case kCardTurningUp:
    case kCardTurningDown: {
        m_flipTimer += m_board->GetFrameTime();
        if (m_flipTimer < kFlipSeconds) {
            const float u = std::clamp(m_flipTimer / kFlipSeconds, 0.0f, 1.0f), v = 1 - u;
            // Bernstein weights, summing to 1. At u = 0.5 they are 1/16, 4/16, 6/16, 4/16 and
            // 1/16, so base factors of 1 give a width of 0.125 - 0.1125 = 0.0125 and a height of
            // 1.0875.
            const float w[5] = {v * v * v * v, 4 * u * v * v * v, 6 * u * u * v * v, 4 * u * u * u * v, u * u * u * u};
            float sx = 0, sy = 0;
            for (int i = 0; i < 5; ++i) sx += w[i] * m_curve[i][0], sy += w[i] * m_curve[i][1];
            // The sides swap just after 0.175 seconds, when the card is almost edge-on and the
            // change hardly shows.
            const bool late = m_flipTimer > kFlipSeconds / 2;
            const bool face = state == kCardTurningUp ? late : !late;
            ShowFace(face, !face);
            SetScale(face ? m_face : m_back, sx, sy);
        } else {
            // Each side was scaled during its own half alone, so both are reset or one would stay
            // squeezed.
            SetScale(m_face, m_baseX, m_baseY);
            SetScale(m_back, m_baseX, m_baseY);
            SetState(state == kCardTurningUp ? kCardFaceUp : kCardFaceDown);
        }
        break;
    }
    case kCardFaceUp:
        m_revealTimer -= m_board->GetFrameTime();
        // Called on every update while face up, not once; the timer runs on below zero, which
        // tells a finished reveal from a fresh one.
        m_board->OnCardFaceUp(this);
        break;
    case kCardVanishing:
        m_vanishTimer -= 1;
        if (m_vanishTimer <= 0) SetState(kCardRemoved);
        break;
    case kCardAwaitingFind:
        // Waits until the partner has been shown for its full reveal time. Then the partner, the
        // board's first card if there is one, and this card start to vanish in the same update.
        if (m_partner && m_partner->GetState() == kCardFaceUp && m_partner->GetRevealTimer() <= 0) {
            ConCard* partner = m_partner;
            ConCard* first = m_board->GetFirstCard();
            m_partner = nullptr;
            partner->SetState(kCardVanishing);
            if (first) first->SetState(kCardVanishing);
            SetState(kCardVanishing);
            m_board->SetFirstCard(nullptr);
        }
        break;
    case kCardFlying: {
        // Advances by a fixed step per update, whatever the frame time, so a flight takes about
        // 120 updates. The cap keeps t from passing 1.
        m_flightElapsed = std::min(m_flightElapsed + kFlightStep, kFlightSeconds);
        const float t = m_flightElapsed / kFlightSeconds;
        MoveTo(m_fromX + (m_targetX - m_fromX) * t, m_fromY + (m_targetY - m_fromY) * t);
        if (m_flightElapsed >= kFlightSeconds) {
            // Sets the exact target, free of rounding from the interpolation.
            MoveTo(m_targetX, m_targetY);
            SetState(m_afterFlight);
        }
        break;
    }
    default: break;
    }
}

void ConCard::OnMouseDown(InstanceHandle, int32_t) { m_board->OnCardPressed(this); }

void ConCard::OnMouseUp(InstanceHandle, int32_t) { m_board->OnCardReleased(this); }

void ConCard::OnMouseEnter(InstanceHandle) {
    if (GetState() != kCardFaceDown) return;
    m_board->PlaySound(u"mg_22_scopa_on_mouse_over");
    if (auto* high = m_backHigh.GetMovie<Instance_Base>()) high->SetVisible(true);
}

// Has no state check, unlike entering: the card may have left the face-down state under the
// pointer.
void ConCard::OnMouseLeave(InstanceHandle) {
    if (auto* high = m_backHigh.GetMovie<Instance_Base>()) high->SetVisible(false);
}

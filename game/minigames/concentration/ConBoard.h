#pragma once
// The concentration card game: a grid of face-down cards dealt from
// "perfectmatch.xml"; two turned-up cards of one face vanish, others turn
// back. Jokers find a card's twin, a matched mixer reshuffles the grid.
// The game is won when no card is left.
#include "game/minigames/MinigameBoard.h"
#include "game/minigames/concentration/ConCard.h"

#include <memory>
#include <vector>

namespace TolvEngine {
class XmlNode;
}

enum ConBoardState : int32_t {
    kConDealing = 100,
    kConSettingUp = 101,
    kConStarting = 102,
    kConSuspended = 104,
    kConWon = 105,
    kConLost = 106,
    kConShowing = 108,
    kConMixing = 109,
};

struct ConCardDefinition {
    int32_t kind = kConFace;
    int32_t cardSet = -1;
    int32_t faceFrame = 0;
};

struct ConLevel {
    uint32_t level = 0, rows = 0, columns = 0, cardSet = 0, jokers = 0, clocks = 0, mixers = 0;
    float time = 0;
};

struct ConDeal {
    int32_t state = kBoardPlaying;
    bool busy = true;
    int32_t cardsLeft = 0;
    float showTimer = 0;
    float time = 0;
    std::vector<std::unique_ptr<ConCardEntry>> entries;
};

class ConBoard : public MinigameBoard {
    TOLV_DECLARE_RCLASS(ConBoard)
    TOLV_DECLARE_LUA_CLASS(ConBoard)

public:
    // The two scenes that play the game, with their table and next scene.
    struct SceneSettings;
    static constexpr float kCardWidth = 95, kCardHeight = 138;
    static constexpr uint32_t kMaxCards = 256;
    static constexpr size_t kMaxDefinitions = 1024;

    ConBoard();
    ~ConBoard() override;

    void Update() override;
    void Skip() override;
    bool IsMinigame() override { return true; }
    virtual void EnterState104();
    virtual void ReturnToPreviousState();

    void OnEnterState(int32_t state) override;
    void OnExitState(int32_t state) override;
    void OnUpdateState(int32_t state) override;
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnConsoleCommand(const std::vector<TolvEngine::WString>& tokens, const TolvEngine::InstanceHandle&) override;
    void OnEffectDeath(TolvEngine::Instance_Effect* effect) override;

    // The card list and levels of the document; false (and nothing kept)
    // when a level is incomplete or missing.
    bool ReadDefinitions(const TolvEngine::XmlNode* document);
    void Deal();
    void LayOut();

    // Called by the cards.
    void OnCardPressed(ConCard* card);
    void OnCardReleased(ConCard* card);
    void OnCardRemoved(ConCard* card, bool fromFlight);
    void OnCardFaceUp(ConCard* card);
    bool PairTest(ConCard* second, ConCard* first);
    void SingleCardRule();
    bool IsTableVisible() const;
    int32_t NextCardNumber() { return m_cardCounter++; }

    ConDeal* GetDeal() const { return m_deal.get(); }
    const std::vector<std::unique_ptr<ConCard>>& GetCards() const { return m_cards; }
    const std::vector<ConCardDefinition>& GetDefinitions() const { return m_definitions; }
    const std::vector<ConLevel>& GetLevels() const { return m_levels; }
    ConCard* GetFirstCard() const { return m_first; }
    void SetFirstCard(ConCard* card) { m_first = card; }
    int32_t GetRemovedClocks() const { return m_removedClocks; }
    void AddRemovedClock() { ++m_removedClocks; }
    bool IsMixPending() const { return m_mixPending; }
    int32_t GetMixCountdown() const { return m_mixCountdown; }
    bool IsBusy() const { return m_deal && m_deal->busy; }
    void SetBusy(bool busy) {
        if (m_deal) m_deal->busy = busy;
    }
    const TolvEngine::InstanceHandle& GetTable() const { return m_table; }
    bool HasCommands() const { return m_commands; }

private:
    const SceneSettings* Settings() const;
    void SetCommandsRegistered(bool on);
    void LeaveScene();
    // The first face-down non-joker card with the next face-down card of its face.
    bool FindPair(ConCard*& a, ConCard*& b) const;
    bool BeginCommand();

    std::vector<ConCardDefinition> m_definitions;
    std::vector<ConLevel> m_levels;
    const ConLevel* m_level = nullptr;
    std::unique_ptr<ConDeal> m_deal;
    std::vector<std::unique_ptr<ConCard>> m_cards;
    ConCard* m_first = nullptr;
    uint32_t m_levelNumber = 1;
    uint32_t m_columns = 0, m_rows = 0;
    float m_originX = 280, m_originY = 16, m_gapX = 35, m_gapY = 16;
    int32_t m_mixCountdown = 0;
    bool m_mixPending = false;
    bool m_dealt = false, m_cardsStarted = false;
    bool m_commands = false;
    int32_t m_removedClocks = 0;
    int32_t m_cardCounter = 0;
    int32_t m_heldState = kBoardPlaying;
    bool m_returning = false;
    TolvEngine::InstanceHandle m_table, m_background;
};

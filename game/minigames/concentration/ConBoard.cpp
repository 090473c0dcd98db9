/*
 * Runs a find-the-pairs card game: card and level definitions come from an XML file, a random deck
 * is dealt from them, and turned-up cards are compared until none is left. The constructor reads
 * the definitions, the loading of the table movie deals and lays out the cards, and Update then
 * drives the states from dealing through setting up and starting to play. Cards report presses,
 * reveals and removals back through the OnCard methods, which share m_first, the busy mark and the
 * deal's cardsLeft. When cardsLeft reaches zero during play the board is won, and the scene is
 * left once the winning effect dies. Console commands go through the same states and card methods
 * as the player.
 */
#include "game/minigames/concentration/ConBoard.h"

#include "engine/core/Log.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/console/Console.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/effects/Instance_Effect.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/rules/BoardRulesAccess.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

#include <cstdlib>
#include <cwchar>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(ConBoard, "ConBoard", MinigameBoard, &CreateNew<ConBoard>, u"ConBoard")

const LuaClassSpec& ConBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"ConBoard", {&MinigameBoard::GetLuaClassName}, {}, &LuaClass<ConBoard>::ConstructFromLua};
    return desc;
}

// Per-scene setup. The flag is a pointer to a ProfileInfo member, so the same code can test and
// set a different completion mark for each scene.
struct ConBoard::SceneSettings {
    const char16_t* scene;
    uint32_t level;
    float originX, originY, gapX, gapY;
    int32_t backgroundFrame;
    const char16_t* nextScene;
    bool ProfileInfo::*flag;
};

namespace {

struct Command {
    const char16_t* name;
    int parameters;
};
// Names must keep the "concentration." prefix, because OnConsoleCommand hands anything without it
// to the base class.
const Command kCommands[] = {
    {u"concentration.hint", 0},     {u"concentration.showall", 0},       {u"concentration.solve", 0},
    {u"concentration.settime", 1},  {u"concentration.sethintcount", 1},  {u"concentration.negTimeBonus", 0},
    {u"concentration.lose", 0},     {u"concentration.win", 0},           {u"concentration.mix", 0},
    {u"concentration.setitems", 1},
};

// A "type" or "frame" text: C's base-0 unsigned reading, kept as 32 bits.
int32_t ReadNumber(const WString& text) {
    // The characters are copied because wcstoul takes wchar_t, not char16_t. Base 0 lets the
    // prefix decide: "12" gives 12, "0x10" gives 16 and "010" gives 8. Text without digits gives
    // 0, and "-1" comes back as -1 after the 32-bit cut.
    std::wstring wide(text.begin(), text.end());
    return int32_t(uint32_t(std::wcstoul(wide.c_str(), nullptr, 0)));
}

// Text that does not start with a number gives 0. The decimal sign follows the current C locale.
float ReadFloat(const WString& text) {
    std::wstring wide(text.begin(), text.end());
    return float(std::wcstod(wide.c_str(), nullptr));
}

// n must not be zero, as the remainder would be undefined; the callers draw only from lists that
// still hold something.
int RandomBelow(size_t n) { return int(size_t(std::rand()) % n); }

} // namespace

static const ConBoard::SceneSettings kScenes[] = {
    {u"pm_scene_from_restaurant_scene_1", 1, 280, 16, 35, 12, 0, u"restaurant_scene_1",
     &ProfileInfo::m_IsFirstPMSceneCompleted},
    {u"pm_scene_from_your_room_2", 2, 230, 16, 13, 12, 1, u"your_room_scene_2",
     &ProfileInfo::m_IsSecondPMSceneCompleted},
};

// Commands are registered only after a successful reading, so a board without definitions adds
// nothing to the console.
ConBoard::ConBoard() {
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    const XmlNode* document = cache ? cache->Get(u"perfectmatch.xml") : nullptr;
    if (cache && ReadDefinitions(document)) SetCommandsRegistered(true);
}

ConBoard::~ConBoard() {
    // The console was given this board's pointer, so the commands must go before the board does.
    SetCommandsRegistered(false);
    // m_first points into m_cards and owns nothing; it is cleared before the cards it could refer
    // to are destroyed.
    m_first = nullptr;
    m_cards.clear();
}

// Calling it twice with the same value does nothing, so the destructor can ask for removal even
// when registration never happened.
void ConBoard::SetCommandsRegistered(bool on) {
    if (on == m_commands) return;
    m_commands = on;
    Console* console = BoardConsole();
    if (!console) return;
    for (const Command& command : kCommands) {
        if (on)
            console->RegisterFunction(command.name, command.parameters, this);
        else
            console->UnregisterFunction(command.name);
    }
}

// Fills local lists and hands them over only at the end. A failed reading therefore leaves both
// member lists empty, never half filled.
bool ConBoard::ReadDefinitions(const XmlNode* document) {
    m_definitions.clear();
    m_levels.clear();
    if (!document) {
        Log(kLogFs, "ConBoard: \"perfectmatch.xml\" cannot be read; no cards are dealt");
        return false;
    }
    std::vector<ConCardDefinition> cards;
    std::vector<ConLevel> levels;
    bool cardsEnded = false;
    for (const XmlNode* element : document->GetChildren()) {
        if (element->GetName() == u"card" && !cardsEnded) {
            const WString* type = element->FindAttribute(u"type");
            const WString* frame = element->FindAttribute(u"frame");
            if (!type || !frame || cards.size() >= kMaxDefinitions) {
                // The first card without a type or frame, or the first beyond kMaxDefinitions,
                // ends the card list: later cards are ignored, while levels are still read.
                cardsEnded = true;
                continue;
            }
            ConCardDefinition card;
            card.faceFrame = ReadNumber(*frame);
            // The three capital letters select the special kinds. Any other text is read as the
            // number of the card set, so "2" puts the card in set 2 and the kind keeps its
            // default.
            if (*type == u"C")
                card.kind = kConClock;
            else if (*type == u"J")
                card.kind = kConJoker;
            else if (*type == u"M")
                card.kind = kConMixer;
            else
                card.cardSet = ReadNumber(*type);
            cards.push_back(card);
        } else if (element->GetName() == u"level") {
            // The order of these names ties each one to its index in the reads below; change both
            // together.
            static const char16_t* const names[] = {u"level", u"time",   u"cardset", u"clocks",
                                                    u"jokers", u"mixers", u"rows",    u"cols"};
            const WString* values[8];
            for (int i = 0; i < 8; ++i) {
                values[i] = element->FindAttribute(names[i]);
                if (!values[i]) {
                    Log(kLogFs, "ConBoard: a level of \"perfectmatch.xml\" lacks \"%s\"; no cards are dealt",
                        WideToUtf8(names[i]).c_str());
                    // One missing attribute rejects the whole document, including cards and levels
                    // already read, not just this level.
                    return false;
                }
            }
            ConLevel level;
            level.level = uint32_t(ReadNumber(*values[0]));
            level.time = ReadFloat(*values[1]);
            level.cardSet = uint32_t(ReadNumber(*values[2]));
            level.clocks = uint32_t(ReadNumber(*values[3]));
            level.jokers = uint32_t(ReadNumber(*values[4]));
            level.mixers = uint32_t(ReadNumber(*values[5]));
            level.rows = uint32_t(ReadNumber(*values[6]));
            level.columns = uint32_t(ReadNumber(*values[7]));
            levels.push_back(level);
        }
    }
    // A document without cards still passes; a deal then consists of the special cards alone.
    if (levels.empty()) {
        Log(kLogFs, "ConBoard: \"perfectmatch.xml\" holds no level; no cards are dealt");
        return false;
    }
    m_definitions = std::move(cards);
    m_levels = std::move(levels);
    return true;
}

// Returns null for a scene that is not in the table. Callers must cope with that: Deal keeps the
// current level number and spacing, and LeaveScene completes the scene instead.
const ConBoard::SceneSettings* ConBoard::Settings() const {
    const WString name = GetSceneName();
    for (const SceneSettings& s : kScenes)
        if (name == s.scene) return &s;
    return nullptr;
}

// Picks the level, checks its size, builds a deck of special cards and face pairs, shuffles it and
// creates the cards. When no level fits, it returns before creating m_deal, which the other
// methods test before working.
void ConBoard::Deal() {
    if (const SceneSettings* s = Settings()) {
        m_levelNumber = s->level;
        m_originX = s->originX, m_originY = s->originY, m_gapX = s->gapX, m_gapY = s->gapY;
    }
    m_level = nullptr;
    // The search does not stop at a match, so the last of several levels with the same number is
    // used. m_level points into m_levels, which must therefore stay unchanged afterwards.
    for (const ConLevel& level : m_levels)
        if (level.level == m_levelNumber) m_level = &level;
    if (!m_level) return;
    // This 32-bit product can wrap: 65536 rows by 65536 columns gives 0. That is why rows and
    // columns are also tested singly below, and why the specials are added up in 64 bits.
    const uint32_t places = m_level->rows * m_level->columns;
    const uint64_t specials = uint64_t(m_level->jokers) + m_level->clocks + m_level->mixers;
    if (m_level->rows > kMaxCards || m_level->columns > kMaxCards || places > kMaxCards || specials > places) {
        Log(kLogFs, "ConBoard: level %u of \"perfectmatch.xml\" asks for %u by %u cards; no cards are dealt",
            m_level->level, m_level->rows, m_level->columns);
        m_level = nullptr;
        return;
    }
    m_columns = m_level->columns, m_rows = m_level->rows;
    m_deal = std::make_unique<ConDeal>();
    m_deal->time = m_level->time;

    std::vector<ConCardDefinition> deck;
    // Takes the first definition of the kind, or makes up a substitute when the document has none,
    // so the level still gets the number of specials it asks for.
    const auto specialDefinition = [&](int32_t kind) {
        for (const ConCardDefinition& d : m_definitions)
            if (d.kind == kind) return d;
        return ConCardDefinition{kind, -1, 0};
    };
    for (uint32_t i = 0; i < m_level->jokers; ++i) deck.push_back(specialDefinition(kConJoker));
    for (uint32_t i = 0; i < m_level->clocks; ++i) deck.push_back(specialDefinition(kConClock));
    for (uint32_t i = 0; i < m_level->mixers; ++i) deck.push_back(specialDefinition(kConMixer));
    std::vector<ConCardDefinition> pool;
    for (const ConCardDefinition& d : m_definitions)
        if (d.kind == kConFace && d.cardSet == int32_t(m_level->cardSet)) pool.push_back(d);
    std::vector<ConCardDefinition> working = pool;
    // Faces are drawn without repetition and added twice. The list is refilled once used up, so a
    // face comes back only after all others had their turn: 3 faces on 12 places without specials
    // give two pairs of each. The refill also keeps the random draw from getting an empty list.
    while (deck.size() < places && !pool.empty()) {
        const int pick = RandomBelow(working.size());
        deck.push_back(working[size_t(pick)]);
        deck.push_back(working[size_t(pick)]);
        working.erase(working.begin() + pick);
        if (working.empty()) working = pool;
    }
    // An odd number of places left after the specials makes the last pair overshoot by one. With
    // 15 places and 2 specials, 7 pairs bring the deck to 16 and one card is cut, leaving a face
    // without its twin; SingleCardRule can clear such a leftover.
    if (deck.size() > places) deck.resize(places);
    std::vector<ConCardDefinition> order;
    // Shuffles by moving randomly picked cards from the deck to the end of the order until the
    // deck is empty.
    while (!deck.empty()) {
        const int pick = RandomBelow(deck.size());
        order.push_back(deck[size_t(pick)]);
        deck.erase(deck.begin() + pick);
    }
    m_first = nullptr;
    m_cards.clear();
    for (const ConCardDefinition& d : order) {
        auto entry = std::make_unique<ConCardEntry>();
        entry->kind = d.kind;
        entry->faceFrame = d.faceFrame;
        // The card receives a plain pointer to the entry. Moving the owning pointer into the deal
        // afterwards does not move the entry itself, so the pointer stays good as long as the deal
        // lives.
        m_cards.push_back(std::make_unique<ConCard>(this, entry.get()));
        m_deal->entries.push_back(std::move(entry));
    }
    m_deal->cardsLeft = int32_t(m_cards.size());
}

void ConBoard::LayOut() {
    size_t next = 0;
    // Fills column by column: with 3 rows, card 4 lands in column 1, row 1. The test on next ends
    // the filling early when fewer cards than places were dealt.
    for (uint32_t c = 0; c < m_columns; ++c)
        for (uint32_t r = 0; r < m_rows && next < m_cards.size(); ++r, ++next) {
            ConCard* card = m_cards[next].get();
            card->Place(m_table, m_originX + float(c) * (kCardWidth + m_gapX),
                        m_originY + float(r) * (kCardHeight + m_gapY), kCardWidth, kCardHeight);
            // A card that cannot be shown is out of play, so the deal never waits for it.
            if (!card->HasInstances() && m_deal) {
                card->Entry().state = kCardRemoved;
                --m_deal->cardsLeft;
            }
        }
}

void ConBoard::OnLoad(InstanceHandle handle) {
    MinigameBoard::OnLoad(handle);
    Instance_Movie* movie = handle.GetMovie<Instance_Movie>();
    if (handle == GetMovieHandle()) {
        // The table is the board's child: its load, which deals, reaches the board only through this.
        if (auto* table = GetChildByName(u"PerfectMatch").GetMovie<Instance_Movie>(); table && !table->GetEventHandler())
            table->SetEventHandler(this);
        return;
    }
    if (!movie || movie->GetName() != u"PerfectMatch") return;
    // The deal happens once, while the layout below runs again whenever the table is loaded and
    // not skipped, so a reload keeps the same cards.
    if (!m_dealt) {
        Deal();
        m_dealt = true;
    }
    const SceneSettings* s = Settings();
    if (s) {
        const ProfileInfo* info = GetProfileInfo();
        // An already completed scene is passed over at once, before m_table is set, so no cards
        // are laid out.
        if (info && info->*(s->flag)) {
            GoToScene(s->nextScene);
            return;
        }
    }
    // Must be set before LayOut, which places the cards in this table.
    m_table = handle;
    m_background = movie->GetChildByName(u"PM_Background");
    if (m_scene) m_scene->m_HintAllow = false;
    if (Instance_Movie* background = m_background.GetMovie<Instance_Movie>())
        background->SetFrame(s ? s->backgroundFrame : 0);
    LayOut();
}

bool ConBoard::IsTableVisible() const {
    const Instance_Base* table = m_table.GetMovie<Instance_Base>();
    return table && table->IsVisible();
}

// Shared exit for skipping and for the end of the winning effect. It does not touch the completion
// flag; that is set on entering kConWon.
void ConBoard::LeaveScene() {
    const SceneSettings* s = Settings();
    if (s)
        GoToScene(s->nextScene);
    else
        CompleteScene();
}

void ConBoard::Skip() { LeaveScene(); }

void ConBoard::OnEffectDeath(Instance_Effect* effect) {
    MinigameBoard::OnEffectDeath(effect);
    // A prefix test, so names with something appended to the effect's name also count.
    if (effect && effect->GetName().rfind(u"zpk6_scopa_cards_complete", 0) == 0) LeaveScene();
}

// Only one state is remembered, so each suspension needs its ReturnToPreviousState before the next
// one.
void ConBoard::EnterState104() {
    m_heldState = GetState();
    SetState(kConSuspended);
}

void ConBoard::ReturnToPreviousState() {
    // Tells OnEnterState that the state is being resumed. Without it, returning to kConShowing
    // would restart its timer and returning to kConMixing would shuffle again.
    m_returning = true;
    SetState(m_heldState);
    m_returning = false;
}

void ConBoard::Update() {
    // Starts the dealing on the first update in which the board is playing with a deal at hand.
    // m_cardsStarted keeps later returns to kBoardPlaying from dealing again.
    if (m_deal && GetState() == kBoardPlaying && !m_cardsStarted) SetState(kConDealing);
    MinigameBoard::Update();
    for (size_t i = 0; i < m_cards.size(); ++i) m_cards[i]->Update();
}

void ConBoard::OnEnterState(int32_t state) {
    MinigameBoard::OnEnterState(state);
    if (!m_deal) return;
    // The deal's copy of the state is kept current even on a resumed state, hence its place before
    // the early return.
    m_deal->state = state;
    if (m_returning) return;
    switch (state) {
    case kConDealing: m_removedClocks = 0; break;
    case kConSettingUp: PlaySound(u"mg_14_scopa_card_setup"); break;
    case kConStarting:
        if (m_table.IsValid()) {
            m_deal->busy = false;
            // Must be set before going to kBoardPlaying, or the next Update would send the board
            // back to kConDealing.
            m_cardsStarted = true;
            SetState(kBoardPlaying);
        }
        break;
    case kConWon: {
        PlaySound(u"mg_23_scopa_win");
        m_removedClocks = 0;
        for (auto& card : m_cards) card->SetState(kCardRemoved);
        // The board makes itself the effect's death handler, so OnEffectDeath leaves the scene
        // when the glow ends. The completion flag below is set right away, without waiting for
        // that.
        const InstanceHandle glow = CreateEffect(u"zpk6_scopa_cards_complete", 600, 380);
        if (auto* effect = dynamic_cast<Instance_Effect*>(glow.GetMovie<Instance_Base>())) effect->SetDeathHandler(this);
        if (const SceneSettings* s = Settings())
            if (ProfileInfo* info = GetProfileInfo()) info->*(s->flag) = true;
        break;
    }
    case kConLost: m_removedClocks = 0; break;
    case kConShowing:
        m_deal->showTimer = 1.0f;
        m_deal->busy = true;
        break;
    case kConMixing: {
        PlaySound(u"mg_21_scopa_shuffle");
        m_deal->busy = true;
        std::vector<ConCard*> left;
        // Works on a list of pointers, so m_cards keeps its order and only the positions change.
        // There are never more cards than places, so every card gets a place of its own.
        for (auto& card : m_cards) left.push_back(card.get());
        for (uint32_t c = 0; c < m_columns && !left.empty(); ++c)
            for (uint32_t r = 0; r < m_rows && !left.empty(); ++r) {
                const int pick = RandomBelow(left.size());
                ConCard* card = left[size_t(pick)];
                left.erase(left.begin() + pick);
                const ConCardEntry& e = card->Entry();
                // The target is the corner used by LayOut plus half the card's size, which is the
                // middle of the place rather than its corner.
                card->SetFlightTarget(m_originX + float(c) * (kCardWidth + m_gapX) + e.width / 2,
                                      m_originY + float(r) * (kCardHeight + m_gapY) + e.height / 2);
                card->SetState(kCardFlying);
            }
        break;
    }
    default: break;
    }
}

void ConBoard::OnExitState(int32_t state) {
    MinigameBoard::OnExitState(state);
    // Clearing the mark on exit covers any way out of kConShowing, such as a win or lose command,
    // not just the timer.
    if (m_deal && state == kConShowing) m_deal->busy = false;
}

void ConBoard::OnUpdateState(int32_t state) {
    MinigameBoard::OnUpdateState(state);
    if (!m_deal) return;
    switch (state) {
    case kBoardPlaying:
    case kConStarting:
        // Winning is tested only here, so a mix started by the last cards finishes first and the
        // win follows once play resumes.
        if (m_deal->cardsLeft <= 0) SetState(kConWon);
        break;
    case kConDealing: {
        bool placed = true;
        // Relies on the order of the card states: anything above kCardPlaced counts as done. Cards
        // without instances are passed over, since waiting for them could hold up the dealing.
        for (auto& card : m_cards) placed = placed && (card->GetState() > kCardPlaced || !card->HasInstances());
        if (placed) SetState(kConSettingUp);
        break;
    }
    case kConSettingUp: SetState(kConStarting); break;
    case kConShowing:
        m_deal->showTimer -= GetFrameTime();
        if (m_deal->showTimer <= 0) {
            for (auto& card : m_cards)
                if (card->GetState() == kCardFaceUp) card->SetState(kCardTurningDown);
            SetState(kBoardPlaying);
        }
        break;
    // Play resumes when no card is flying any more; the busy mark set on entering is lifted here.
    case kConMixing: {
        bool flying = false;
        for (auto& card : m_cards) flying = flying || card->GetState() == kCardFlying;
        if (!flying) {
            m_deal->busy = false;
            SetState(kBoardPlaying);
        }
        break;
    }
    default: break;
    }
}

void ConBoard::OnCardPressed(ConCard* card) {
    if (!IsTableVisible() || GetState() == kConMixing) return;
    if (GetState() == kConStarting) SetState(kBoardPlaying);
    if (card->GetState() != kCardFaceDown || IsBusy()) return;
    // The first card of a turn is remembered and leaves the board open for another press. The
    // second sets the busy mark, which blocks a third card until the two are compared.
    if (!m_first)
        m_first = card;
    else
        SetBusy(true);
    card->SetState(kCardTurningUp);
}

void ConBoard::OnCardReleased(ConCard*) {
    if (!IsTableVisible() || GetState() == kConMixing) return;
    SingleCardRule();
}

// Compares the two cards of a turn once both are face up. With m_first empty, as when a hint turns
// cards up, nothing is compared.
void ConBoard::OnCardFaceUp(ConCard* card) {
    if (!m_first || m_first == card || m_first->GetState() != kCardFaceUp) return;
    SetBusy(true);
    // While the reveal timer runs the comparison is put off to a later call, so the player can see
    // the second card.
    if (card->GetRevealTimer() > 0) return;
    ConCard* first = m_first;
    if (PairTest(card, first)) return;
    PlaySound(u"mg_15_scopa_card_on_click");
    card->SetState(kCardTurningDown);
    first->SetState(kCardTurningDown);
    SetBusy(false);
    m_first = nullptr;
}

// Decides whether the two open cards go away, alone or with a third found by a joker. On false
// both cards and m_first are left as they were, and the caller turns the cards back.
bool ConBoard::PairTest(ConCard* second, ConCard* first) {
    const int32_t a = second->Entry().kind, b = first->Entry().kind;
    bool mixer = false, clock = false;
    // The mixer is tested first, so a mixer together with a clock counts as a mixer. Its sound
    // plays whether or not the cards match.
    if (a == kConMixer || b == kConMixer) {
        PlaySound(u"mg_20_scopa_two_mixers");
        mixer = true;
    } else if (a == kConClock || b == kConClock) {
        clock = true;
    }
    bool matched = false;
    int32_t removals = 0;
    if (second->Entry().faceFrame == first->Entry().faceFrame) {
        m_first = nullptr;
        first->SetState(kCardVanishing);
        second->SetState(kCardVanishing);
        PlaySound(u"mg_16_scopa_good_card");
        matched = true, removals = 2;
    } else {
        // A joker looks for the twin of the other card. Two jokers with the same face never get
        // here, as they already match above.
        ConCard* sought = a == kConJoker ? first : b == kConJoker ? second : nullptr;
        ConCard* found = nullptr;
        if (sought)
            for (auto& card : m_cards)
                if (card.get() != second && card->GetState() == kCardFaceDown &&
                    card->Entry().faceFrame == sought->Entry().faceFrame) {
                    found = card.get();
                    break;
                }
        if (found) {
            PlaySound(u"mg_16_scopa_good_card");
            first->SetState(kCardAwaitingFind);
            second->SetState(kCardAwaitingFind);
            // The second card keeps the found one as its partner, linking the three cards that
            // leave together.
            second->SetPartner(found);
            found->SetState(kCardTurningUp);
            matched = true, removals = 3;
        }
    }
    if (matched && mixer) {
        // The mix waits until all cards of this match are gone: 2 for a plain pair, 3 when a joker
        // found the third. OnCardRemoved counts them down.
        m_mixCountdown = removals;
        m_mixPending = true;
    } else if (matched && clock) {
        second->SetClockMark(true);
    }
    return matched;
}

void ConBoard::OnCardRemoved(ConCard*, bool) {
    if (!m_deal) return;
    // Mixing sends all cards flying, including ones already counted out, so removals reported then
    // must not count again. This line also has to precede the countdown below: once that starts
    // the mix, this removal would go uncounted.
    if (GetState() != kConDealing && GetState() != kConMixing) --m_deal->cardsLeft;
    if (m_mixPending && --m_mixCountdown <= 0) {
        m_mixCountdown = 0;
        m_mixPending = false;
        SetState(kConMixing);
    }
    SingleCardRule();
}

// A single remaining card can no longer be paired, so it is made to vanish by itself and the game
// can end.
void ConBoard::SingleCardRule() {
    if (!m_deal || GetState() == kConDealing || m_deal->cardsLeft != 1) return;
    for (auto& card : m_cards)
        if (card->GetState() != kCardRemoved && card->HasInstances()) {
            card->SetState(kCardVanishing);
            return;
        }
    // Reached when no remaining card can be shown: nothing will report a removal, so the count is
    // lowered directly to 0.
    --m_deal->cardsLeft;
}

// On true, a and b are two different face-down cards with the same face; on false neither is
// written. A joker is not taken as the first card, since it pairs by its own rule.
bool ConBoard::FindPair(ConCard*& a, ConCard*& b) const {
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const ConCardEntry& e = m_cards[i]->Entry();
        if (m_cards[i]->GetState() != kCardFaceDown || e.kind == kConJoker) continue;
        for (size_t j = i + 1; j < m_cards.size(); ++j)
            if (m_cards[j]->GetState() == kCardFaceDown && m_cards[j]->Entry().faceFrame == e.faceFrame) {
                a = m_cards[i].get(), b = m_cards[j].get();
                return true;
            }
        return false;
    }
    return false;
}

// Guards hint and solve: no card may be open already and at least two must be left. It can also
// move the board from kConStarting to kBoardPlaying, so call it before changing any card.
bool ConBoard::BeginCommand() {
    if (!m_deal || m_first || m_deal->cardsLeft < 2) return false;
    if (GetState() == kConStarting) SetState(kBoardPlaying);
    return GetState() == kBoardPlaying;
}

void ConBoard::OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle& handle) {
    if (tokens.empty() || tokens[0].rfind(u"concentration.", 0) != 0) {
        MinigameBoard::OnConsoleCommand(tokens, handle);
        return;
    }
    const WString& name = tokens[0];
    const WString argument = tokens.size() > 1 ? tokens[1] : WString();
    if (name == u"concentration.hint" || name == u"concentration.solve") {
        ConCard *a = nullptr, *b = nullptr;
        if (!BeginCommand() || !FindPair(a, b)) return;
        if (name == u"concentration.hint") {
            // The cards are turned without setting m_first, so they are not compared; kConShowing
            // turns them down again when its timer ends.
            a->SetState(kCardTurningUp);
            b->SetState(kCardTurningUp);
            SetState(kConShowing);
        } else {
            // Goes through the normal press, so the pair is compared, removed and counted as if
            // the player had picked it. The table must be visible for that.
            OnCardPressed(a);
            OnCardPressed(b);
        }
    } else if (name == u"concentration.showall") {
        for (auto& card : m_cards)
            if (card->GetState() == kCardFaceDown) card->SetState(kCardTurningUp);
        SetState(kConShowing);
    } else if (name == u"concentration.settime") {
        if (m_deal) m_deal->time = ReadFloat(argument);
    } else if (name == u"concentration.sethintcount") {
        (void)ReadNumber(argument);
    } else if (name == u"concentration.negTimeBonus") {
        m_removedClocks = 2;
    } else if (name == u"concentration.lose") {
        SetState(kConLost);
    } else if (name == u"concentration.win") {
        SetState(kConWon);
    } else if (name == u"concentration.mix") {
        SetState(kConMixing);
    }
}

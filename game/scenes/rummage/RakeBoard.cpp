/*
 * Runs a rummage scene from its layout to the dragging of its pieces. OnLoad builds the area,
 * wraps the authored movies as pieces and scatters clones of them; OnStart then adds the
 * fountain's zones or, elsewhere, the board's items. A left press picks one piece and stores its
 * index in m_held, and each playing update turns the mouse's movement into a motion that the held
 * piece passes on to its neighbours. Motions are first recorded on the pieces and applied together
 * afterwards, so all overlaps are measured on the positions before the step.
 */
#include "game/scenes/rummage/RakeBoard.h"
#include "game/scenes/rummage/PuzzleRakeZone.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/render/audio/Audio.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/items/Item.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(RakeBoard, "RakeBoard", Board, &CreateNew<RakeBoard>, u"RakeBoard")

const LuaClassSpec& RakeBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"RakeBoard", {&Board::GetLuaClassName}, {}, &LuaClass<RakeBoard>::ConstructFromLua};
    return desc;
}

namespace {

constexpr const char16_t* kPiecePrefix = u"rake_piece";
constexpr const char16_t* kRingPopup = u"rings_spopup";
constexpr const char16_t* kWaterRing = u"zpk6_water_ring";
constexpr const char16_t* kFountain = u"fountain_rummage_scene_1";
constexpr const char16_t* kArbour = u"arbor_rummage_scene_1";
constexpr int kRummageAlphaThreshold = 20;

// The rings come from the scene's puzzle unless another collector was set.
RakeZoneCollector& ZoneCollector() {
    // A function-local static is built on the first call, so a collector can be set even before
    // any board exists. It is shared by all boards.
    static RakeZoneCollector collector = CollectPuzzleRakeZones;
    return collector;
}

bool IsOneOf(int n, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), n) != list.end(); }

// The number after the prefix, or -1 when none follows.
int PieceNumber(const WString& name) {
    const size_t start = std::char_traits<char16_t>::length(kPiecePrefix);
    int number = 0;
    size_t i = start;
    // Reading stops at the first non-digit, and also once the number reaches 100000, so a long
    // digit run cannot overflow the int. "rake_piece12x" gives 12.
    for (; i < name.size() && name[i] >= u'0' && name[i] <= u'9' && number < 100000; ++i)
        number = number * 10 + (name[i] - u'0');
    return i == start ? -1 : number;
}

void PlaySound(const char16_t* name) {
    if (!name) return;
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

} // namespace

void SetRakeZoneCollector(RakeZoneCollector collector) { ZoneCollector() = std::move(collector); }

// The scene name alone selects the layout. The drawers keep a zero margin and make no copies, so
// their only other pieces are the items added in OnStart.
RakeSceneSetup GetRakeSceneSetup(const WString& scene) {
    RakeSceneSetup setup;
    auto none = [](int, bool) { return 0; };
    const std::vector<Point> drawer{{250, 30}, {960, 30}, {960, 700}, {250, 700}};
    if (scene == u"desk_drawer_scene_1" || scene == u"desk_drawer_scene_2") {
        setup.area = drawer;
        setup.copies = none;
        if (scene == u"desk_drawer_scene_1") setup.moveSound = u"mg_items_on_move";
    } else if (scene == kArbour) {
        setup.area = {{160, 0}, {1024, 0}, {1024, 768}, {160, 768}};
        setup.margin = 90;
        // The listed numbers get a single copy. Any other gets floor(7 * 0.75) = 5, or 7 for a
        // seasoned player; that includes -1, the result for a name without a number.
        setup.copies = [](int n, bool seasoned) {
            if (IsOneOf(n, {5, 8, 9, 13, 14, 15, 16, 31, 32})) return 1;
            return int(std::floor(7 * (seasoned ? 1.0 : 0.75)));
        };
        setup.pickUpSound = u"mg_arbor_items_on_click";
        setup.moveSound = u"mg_arbor_items_on_move";
    } else if (scene == kFountain) {
        // The lower left corner is cut off by a chain of points from (560, 798) up to (150, 415),
        // so a piece can lie within the area's bounding box and still be outside the area.
        setup.area = {{150, -30}, {1054, -30}, {1054, 798}, {560, 798}, {449, 719},
                      {347, 645}, {276, 574}, {240, 526}, {213, 481}, {150, 415}};
        setup.margin = 90;
        // Pieces 1 to 10 and the listed ones get 12 copies, or 16 for a seasoned player. The rest
        // up to 40 get floor(4.5) = 4, or 6, and numbers above 40 get none.
        setup.copies = [](int n, bool seasoned) {
            const double f = seasoned ? 2.0 : 1.5;
            if ((n >= 1 && n <= 10) || IsOneOf(n, {13, 15, 17, 19, 20})) return int(std::floor(8 * f));
            if (n > 40) return 0;
            return int(std::floor(3 * f));
        };
        setup.pickUpSound = u"mg_coin_on_click";
        setup.moveSound = u"mg_coin_on_move";
    } else {
        setup.copies = none;
        // Leaves before the alpha threshold is set, so it stays 0 here.
        return setup;
    }
    setup.alphaThreshold = kRummageAlphaThreshold;
    return setup;
}

RakeBoard::RakeBoard() {
    m_pieces.clear();
    m_area.Clear();
    m_held = -1;
}

RakeBoard::~RakeBoard() = default;

WString RakeBoard::SceneName() const { return m_scene ? m_scene->m_Name : WString(); }

bool RakeBoard::IsFountain() const { return SceneName() == kFountain; }

// The index is the piece's position in m_pieces, and m_held and Push rely on the two being equal,
// so pieces must only be appended. The piece copies m_area and the threshold when it is built,
// which is why OnLoad prepares both first. The returned pointer survives growth of the vector
// because the pieces are held by unique_ptr.
RakePiece* RakeBoard::AddPiece(const InstanceHandle& movie) {
    m_pieces.push_back(
        std::make_unique<RakePiece>(this, movie, int(m_pieces.size()), m_area, m_setup.alphaThreshold));
    m_pieces.back()->ApplyToMovie();
    return m_pieces.back().get();
}

// When no place is found the piece stays where the last attempt left it. Nothing is logged for a
// scene without an area, where failure is expected.
void RakeBoard::Place(RakePiece& piece) {
    if (!piece.PlaceRandomly(m_xLow, m_xHigh, m_yLow, m_yHigh) && m_area.m_head)
        Log(kLogGame, "RakeBoard: no room for piece %d in scene %s", piece.GetIndex(),
            WideToUtf8(SceneName()).c_str());
}

void RakeBoard::OnLoad(InstanceHandle handle) {
    Board::OnLoad(handle);
    m_setup = GetRakeSceneSetup(SceneName());
    m_area.Clear();
    for (const Point& p : m_setup.area) m_area.AddPoint(p);
    // The head is the point added last; stepping once along the ring makes the first point of the
    // layout the head.
    if (m_area.m_head) m_area.m_head = m_area.m_head->Next();
    Point min, max;
    if (m_area.m_head) OutlineBounds(m_area, min, max);
    // The margin widens the range for random positions beyond the area, whose inside test still
    // decides. In the arbour x runs from 160 - 90 = 70 to 1024 + 90 = 1114.
    m_xLow = min.x - m_setup.margin;
    m_xHigh = max.x + m_setup.margin;
    m_yLow = min.y - m_setup.margin;
    m_yHigh = max.y + m_setup.margin;
    // With a depth of 1 the held piece moves those it overlaps, but they do not push others in
    // turn.
    m_pushDepth = 1;

    struct Source {
        InstanceHandle movie;
        int number;
    };
    // The sources are gathered completely before any cloning, since the highest number and the
    // last movie must be known first.
    std::vector<Source> sources;
    int highest = 0;
    const std::vector<Instance_Base*> children = Children();
    const WString prefix = kPiecePrefix;
    for (Instance_Base* child : children) {
        // Only movies whose name starts with the prefix count. They become pieces at their
        // authored place; just the clones are scattered.
        if (child->GetType() != kInstanceMovie || child->GetName().compare(0, prefix.size(), prefix) != 0) continue;
        AddPiece(child->GetHandle());
        const int number = PieceNumber(child->GetName());
        highest = std::max(highest, number);
        sources.push_back({child->GetHandle(), number});
    }
    if (sources.empty()) return;
    const ProfileInfo* info = GetProfileInfo();
    // Without a profile the smaller, unseasoned number of copies is used.
    const bool seasoned = info && info->m_GameMode == kGameModeSeasonedTraveler;
    const InstanceHandle last = sources.back().movie;
    for (const Source& source : sources) {
        const int copies = m_setup.copies ? m_setup.copies(source.number, seasoned) : 0;
        for (int i = 0; i < copies; ++i) {
            // Numbering goes on from the highest source number, so a clone never takes the name of
            // a source: with sources 1 to 20 the first clone is number 21.
            const InstanceHandle clone = CreateCloneInstance(source.movie, prefix + Utf8ToWide(std::to_string(++highest)));
            auto* movie = clone.GetMovie<Instance_Base>();
            if (!movie) continue;
            RakePiece* piece = AddPiece(clone);
            // Clones go behind the last source movie.
            movie->MoveBehind(last);
            Place(*piece);
        }
    }
}

void RakeBoard::OnStart() {
    Board::OnStart();
    // On the fountain the zones take the place of the items: this branch always returns before the
    // item loop.
    if (IsFountain()) {
        if (!ZoneCollector()) return;
        std::vector<RakeZoneEntry> zones;
        ZoneCollector()(*this, kRingPopup, zones);
        for (RakeZoneEntry& entry : zones) {
            RakePiece* piece = AddPiece(entry.movie);
            // The zone is attached before Place, because ApplyToMovie moves the zone's item view
            // along with the piece.
            piece->m_zone = std::move(entry.zone);
            Place(*piece);
        }
        return;
    }
    if (!m_area.m_head) return;
    for (const auto& item : m_items) {
        RakePiece* piece = AddPiece(item->GetMovieHandle());
        piece->m_item = item.get();
        Place(*piece);
    }
}

// Any message refreshes the panel, whatever its text or sender.
void RakeBoard::OnMessage(const WString&, Container*) {
    if (IGamePanel* panel = GetGamePanel()) panel->RefreshCentralPanel();
}

void RakeBoard::OnMouseDown(InstanceHandle instance, int32_t button) {
    // A press with another button, outside play or during a drag goes to the base board only and
    // leaves the held piece alone.
    if (GetState() != kBoardPlaying || button != 0 || m_held != -1) {
        Board::OnMouseDown(instance, button);
        return;
    }
    Instance_Movie* root = UiRoot();
    const Point2 mouse = root ? root->GetLocalMousePosition() : GetLocalMousePosition();
    RakePiece* chosen = nullptr;
    // A piece with a zone is chosen only while nothing else has been, and such pieces are appended
    // in OnStart, so a loose piece under the mouse goes before a ring.
    for (const auto& piece : m_pieces) {
        if (piece->m_zone && (piece->m_zone->GetItemViewMovie().IsValid() || piece->m_zone->IsDisabled())) continue;
        if (piece->m_item && !piece->m_item->m_findable) continue;
        auto* movie = piece->GetMovie().GetMovie<Instance_Base>();
        if (!movie || !movie->HitTestGlobal(mouse.x, mouse.y, false, nullptr).IsValid()) continue;
        // The front-most piece without a zone wins.
        if (!chosen || (!piece->m_zone && chosen->GetMovie().GetMovie<Instance_Base>()->IsBehind(piece->GetMovie())))
            chosen = piece.get();
    }
    if (!chosen) {
        Board::OnMouseDown(instance, button);
        return;
    }
    // Must be set before the base board handles the press: hooks such as OnItemClicked reset
    // m_held to -1, and a later assignment here would undo that release.
    m_held = chosen->GetIndex();
    m_lastMouseX = int(mouse.x);
    m_lastMouseY = int(mouse.y);
    if (chosen->IsLinked()) {
        // Touching an item is never a wrong click.
        m_purposefulExtra = true;
        Board::OnMouseDown(instance, button);
        return;
    }
    PlaySound(m_setup.pickUpSound);
}

// Releasing any button ends the drag. The move sound is armed again on every piece, so it can play
// once in the next drag.
void RakeBoard::OnMouseUp(InstanceHandle instance, int32_t button) {
    Board::OnMouseUp(instance, button);
    if (m_held == -1) return;
    m_held = -1;
    for (const auto& piece : m_pieces) piece->m_moveSoundArmed = true;
}

void RakeBoard::OnUpdateState(int32_t state) {
    if (state == kBoardPlaying && m_held >= 0 && size_t(m_held) < m_pieces.size()) {
        Instance_Movie* root = UiRoot();
        const Point2 mouse = root ? root->GetLocalMousePosition() : GetLocalMousePosition();
        const int x = int(mouse.x), y = int(mouse.y);
        // Mouse positions are cut to whole pixels, so movement within a pixel produces no motion.
        if (x != m_lastMouseX || y != m_lastMouseY) {
            // The ring effect needs a step of more than 7 pixels on one axis: 8 across is enough,
            // 7 across and 7 down is not.
            if (IsFountain() && (std::abs(x - m_lastMouseX) > kWaterRingStep || std::abs(y - m_lastMouseY) > kWaterRingStep))
                CreateParticleEffect(kWaterRing, WString(), float(x), float(y));
            const RakeMotion motion{double(m_lastMouseX), double(m_lastMouseY), double(x), double(y), 0.0f};
            // Updated even if the motion is refused below. A blocked step is dropped rather than
            // saved up, so the next motion starts from the present mouse position.
            m_lastMouseX = x;
            m_lastMouseY = y;
            RakePiece& held = *m_pieces[size_t(m_held)];
            if (held.CanApplyMotion(motion)) {
                if (held.m_moveSoundArmed && m_setup.moveSound) {
                    PlaySound(m_setup.moveSound);
                    held.m_moveSoundArmed = false;
                }
                std::vector<int> visited;
                // Only records motions, on the held piece and on those it overlaps; the loop below
                // carries them out.
                held.Push(m_held, m_pieces, motion, visited, 0, m_pushDepth);
            }
            for (const auto& piece : m_pieces) piece->ApplyPendingMotion();
        }
    }
    Board::OnUpdateState(state);
}

/*
 * Sends one to three butterflies flying over a board. The start draws their number and kinds,
 * turns some tokens of the scene's find list into points and builds one path per butterfly from
 * them. Each update then lets those fly on that are moving and not waiting. The board owns the
 * paths but keeps the butterflies as plain pointers.
 */
#include "game/minigames/conservatory/ConservatoryBoard.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/random/Random.h"
#include "game/minigames/conservatory/Butterfly.h"
#include "game/minigames/conservatory/ButterflyPath.h"
#include "game/scenes/items/Item.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/SceneInfo.h"

#include <cstdlib>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(ConservatoryBoard, "ConservatoryBoard", Board, &CreateNew<ConservatoryBoard>,
                          u"ConservatoryBoard")

const LuaClassSpec& ConservatoryBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"ConservatoryBoard", {&Board::GetLuaClassName}, {}, &LuaClass<ConservatoryBoard>::ConstructFromLua};
    return desc;
}

ConservatoryBoard::ConservatoryBoard() = default;
// Defaulted here and not in the header, because destroying the unique_ptr members needs
// ButterflyPath to be a complete type.
ConservatoryBoard::~ConservatoryBoard() = default;

void ConservatoryBoard::OnStart() {
    Board::OnStart();
    StartButterflies();
}

void ConservatoryBoard::Update() {
    Board::Update();
    if (!m_butterfliesStarted) return;
    for (Butterfly* butterfly : m_butterflies)
        if (butterfly && butterfly->IsMoving() && !butterfly->IsWaiting()) butterfly->Fly();
}

void ConservatoryBoard::StartButterflies() {
    const int k = int(Random::Next(Random::GetThreadGenerator()) % 3) + 1;
    std::vector<WString> tokens;
    if (m_scene)
        for (const auto& entry : m_scene->m_FindListTokens)
            if (entry) tokens.push_back(entry->GetID());
    // Integer division drops the remainder; 2 tokens for 3 butterflies give 0, and the paths are
    // then built from no points.
    const size_t perButterfly = tokens.size() / size_t(k);
    for (int i = 0; i < k; ++i) {
        const char16_t* definition = (std::rand() & 1) ? u"vg_butterfly_light" : u"vg_butterfly_dark";
        const InstanceHandle handle = CreateInstance(definition, FormatW(u"butterfly_%d", i));
        auto* butterfly = dynamic_cast<Butterfly*>(handle.GetMovie<Instance_Base>());
        // A failed cast is stored as null too, so that m_butterflies[i] and m_paths[i] stay a
        // pair; hence the null test in Update.
        m_butterflies.push_back(butterfly);
        m_paths.push_back(std::make_unique<ButterflyPath>());
        // A window past the end of a short list is cut at the list's end.
        std::vector<std::pair<float, float>> points;
        for (size_t j = size_t(i) * size_t(k); j < size_t(i) * size_t(k) + perButterfly && j < tokens.size(); ++j) {
            Item* item = FindItemById(tokens[j]);
            Instance_Base* movie = item ? item->GetMovieHandle().GetMovie<Instance_Base>() : nullptr;
            if (movie)
                points.push_back({movie->GetLocalX() + movie->GetWidth(true) / 2,
                                  movie->GetLocalY() + movie->GetHeight(true) / 2});
            else
                points.push_back({RandomFloat(140, 1084), RandomFloat(-60, 828)});
        }
        // Right only if the second point lies further right than the first; fewer than two points
        // give left.
        const int32_t direction = points.size() >= 2 && points[1].first > points[0].first ? Butterfly::kRight : Butterfly::kLeft;
        m_paths.back()->Build(points);
        if (!butterfly) continue;
        // This bare pointer stays valid while m_paths grows, because the vector moves the
        // unique_ptr and not the path.
        butterfly->Start(m_paths.back().get(), direction);
        butterfly->SetWaiting(false);
    }
    m_butterfliesStarted = true;
}

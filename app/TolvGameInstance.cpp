/*
 * Brings the game up in a fixed order and then passes the engine's calls on to it. StartGame loads
 * two base packages, creates the game object, and only then loads the rest; the first package that
 * fails ends the start with false. Update, Pause, Resume and QuitGame each test m_game, so they do
 * nothing to the game before StartGame has got as far as creating it.
 */
#include "app/TolvGameInstance.h"

#include "engine/core/EngineManager.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/core/strings/StringTable.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/board/Board.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/game/GameUiLink.h"

using namespace TolvEngine;

namespace {

// Loaded after the game object exists, in this order; each one's group is its folder.
constexpr const char16_t* kGamePackages[] = {
    u"popups",
    u"ispypanel",
    u"letters",
    u"effects",
    u"cas",
    u"Buildanitem_bouquet_vv4",
    u"Buildanitem_Jewellery_vv7",
    u"Buildanitem_cakes_vv9",
    u"Buildanitem_gowns_vv10",
    u"BuildAnItemUI_vv5",
    u"Vowmere_album_Family_vv11",
    u"Vowmere_album_Dress_vv12",
    u"Vowmere_album_Couple_vv13",
    u"Vowmere_album_Cake_vv14",
    u"Vowmere_album_Bouquet_vv15",
    u"book",
};

constexpr uint32_t kClearColour = 0xFFFFFFFF;

} // namespace

TolvGameInstance::TolvGameInstance() = default;

// Defined here because unique_ptr needs the complete types to delete its objects, and the header
// only forward-declares them.
TolvGameInstance::~TolvGameInstance() = default;

bool TolvGameInstance::StartGame() {
    if (RenderManager* render = RenderManager::GetInstance()) {
        render->SetBackgroundColor(kClearColour);
        render->SetClearFlag(true);
    }
    GameUiLink& link = GetGameUiLink();
    // A failure in either of these two packages returns while m_game is still null.
    if (!link.LoadPackage(u"data", u"input", true, false)) return false;
    if (!link.LoadPackage(u"ui", u"ui", true, false)) return false;

    // Drawn behind everything.
    if (DefinitionLibrary* library = link.GetDefinitionLibrary())
        library->AddImageDefinition(u"Background_color", u"..\\for_fading.png");
    Instance_Movie* root = link.GetRoot();
    // The root may be null, so both uses of it in this method are guarded and the start goes on
    // without it.
    if (root) {
        if (Instance_Base* background = root->CreateInstance(u"Background_color", u"Background_color").GetMovie<Instance_Base>())
            background->MoveToBack();
    }

    m_game = std::make_unique<Game>();
    m_game->SetLoading(true, true);
    m_game->CreateCursor();
    GameCursor* cursor = m_game->GetCursor();
    // Requested and current kind are set together before Refresh, so the two agree when it runs.
    if (cursor->GetCurrentKind() != kCursorEntering) {
        cursor->SetRequestedKind(kCursorEntering);
        cursor->SetCurrentKind(kCursorEntering);
        cursor->Refresh();
    }

    for (const char16_t* package : kGamePackages)
        if (!link.LoadPackage(package, package, true, false)) return false;

    if (root) root->CreateInstance(u"UIMarker", u"UIMarker");
    // A failing main script does not stop the start.
    if (LuaMgr2* lua = LuaMgr2::GetInstance()) lua->RunScript(u"main.lua");
    if (StringTable* strings = StringTable::GetInstance()) {
        StringTable::LoadTranslator(u"en", strings->Translations());
        StringTable::LoadTranslatorWithSource(u"en", strings->TranslationsWithSource());
    }
    m_game->SetLoading(false, false);
    return true;
}

bool TolvGameInstance::QuitGame() {
    // Without a game there is no board and no profile to save, which still counts as a successful
    // quit.
    if (!m_game) return true;
    // Any drag on the board is cancelled before the profile is saved.
    if (Board* board = m_game->GetCurrentBoard()) board->CancelDrag();
    m_game->GetProfileMgr()->Save();
    return true;
}

void TolvGameInstance::Resume() {
    if (m_game) m_game->Resume();
}

void TolvGameInstance::Pause() {
    if (m_game) m_game->Pause();
}

void TolvGameInstance::OnEvent(const std::vector<TolvEngine::WString>&, const std::vector<TolvEngine::WString>&) {}

void TolvGameInstance::Shutdown() {}

void TolvGameInstance::Update() {
    // Frames that arrive while the game is paused are dropped, not queued.
    if (m_game && !m_game->IsPaused()) m_game->Update();
}

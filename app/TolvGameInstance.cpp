#include "app/TolvGameInstance.h"

#include "engine/core/EngineManager.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/packages/UserInterfaceLink.h"
#include "engine/core/strings/StringTable.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/instances/Instance_Movie.h"

using namespace TolvEngine;

namespace {

// The packages loaded after the game object exists, in this order; each
// one's folder has its group's name.
const char16_t* const kGamePackages[] = {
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

const WString kBackground = u"Background_color";

} // namespace

bool TolvGameInstance::StartGame() {
    EngineManager* engine = EngineManager::GetInstance();
    if (!engine) return false;
    if (RenderManager* render = engine->GetRenderManager()) {
        render->SetBackgroundColor(0xFFFFFFFF);
        render->SetClearFlag(true);
    }

    if (!engine->LoadPackage(u"data", u"input", true, false)) return false;
    if (!engine->LoadPackage(u"ui", u"ui", true, false)) return false;

    // A full-screen picture behind everything.
    IUserInterfaceLink* ui = engine->GetUserInterfaceLink();
    Instance_Movie* root = ui ? ui->GetRootMovie() : nullptr;
    if (DefinitionLibrary* library = ui ? ui->GetDefinitionLibrary() : nullptr)
        library->AddImageDefinition(kBackground, u"..\\for_fading.png");
    if (root) {
        Instance_Base* background = nullptr;
        root->CreateChildInstance(kBackground, kBackground, true, nullptr, &background);
        if (background) background->MoveToBack();
    }

    for (const char16_t* package : kGamePackages)
        if (!engine->LoadPackage(package, package, true, false)) return false;

    if (root) root->CreateInstance(u"UIMarker", u"UIMarker");

    // The main script; a failing script does not stop the start.
    if (LuaMgr2* lua = LuaMgr2::GetInstance()) lua->RunScript(u"main.lua");

    if (StringTable* strings = engine->GetStringTable()) {
        StringTable::LoadTranslator(u"en", strings->Translations());
        StringTable::LoadTranslatorWithSource(u"en", strings->TranslationsWithSource());
    }
    return true;
}

bool TolvGameInstance::QuitGame() { return true; }

void TolvGameInstance::Resume() {}

void TolvGameInstance::Pause() {}

void TolvGameInstance::OnEvent(const std::vector<TolvEngine::WString>&, const std::vector<TolvEngine::WString>&) {}

void TolvGameInstance::Shutdown() {}

void TolvGameInstance::Update() { ++m_updates; }

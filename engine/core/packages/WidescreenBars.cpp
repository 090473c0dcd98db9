/*
 * Switches the render manager to the engine's widescreen setting and puts a stretched picture on
 * each side of the scene. CreateWidescreenBars makes both bars hidden, then calls
 * UpdateWidescreenBars, which sizes and shows them and stores the handles that
 * WidescreenBarsToFront uses later. Without widescreen the update stops early, so new bars stay
 * hidden and the handles untouched.
 */
#include "engine/core/packages/WidescreenBars.h"

#include "engine/core/EngineManager.h"
#include "engine/core/packages/UserInterfaceLink.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/instances/Instance_Movie.h"

namespace TolvEngine {

namespace {
const WString kBarDefinition = u"for_widescreen";
const WString kBarPicture = u"..\\for_widescreen.png";
const WString kLeftBar = u"leftBack";
const WString kRightBar = u"rightBack";

// An empty movie holding the bar picture at x; made hidden, at the back.
void MakeBar(Instance_Movie& root, const WString& name, float imageX) {
    Instance_Movie* bar = root.CreateEmptyInstance(name).GetMovie();
    if (!bar) return;
    Instance_Base* image = nullptr;
    bar->CreateChildInstance(kBarDefinition, name + u"_img", true, nullptr, &image);
    if (image) image->SetLocalX(imageX);
    bar->MoveToBack();
    bar->SetVisible(false);
}

// Finds the bar by name, keeps its handle, sizes, places and shows it.
void PlaceBar(Instance_Movie& root, const WString& name, float x, float scaleX, float scaleY, InstanceHandle& keep) {
    // The handle is stored even when no movie was found, so one from an earlier call does not
    // remain.
    keep = root.GetChildByName(name);
    Instance_Movie* bar = keep.GetMovie();
    if (!bar) return;
    bar->SetScaleXY(scaleX, scaleY);
    bar->SetPosition(x, 0);
    bar->MoveToFront();
    bar->SetVisible(true);
}

void ToFront(const InstanceHandle& bar) {
    if (Instance_Movie* movie = bar.GetMovie()) movie->MoveToFront();
}
} // namespace

void EngineManager::CreateWidescreenBars() {
    if (!m_renderManager) return;
    // The device is reset only when the mode really changes.
    if (m_renderManager->GetWidescreen() != m_widescreen) {
        m_renderManager->SetWidescreen(m_widescreen);
        m_renderManager->ResetDevice();
    }
    Instance_Movie* root = m_uiLink ? m_uiLink->GetRootMovie() : nullptr;
    DefinitionLibrary* library = m_uiLink ? m_uiLink->GetDefinitionLibrary() : nullptr;
    // The mode is applied even when there is no scene to hold the bars.
    if (!root || !library) return;
    library->AddImageDefinition(kBarDefinition, kBarPicture);
    MakeBar(*root, kLeftBar, -1.0f);
    MakeBar(*root, kRightBar, 0.0f);
    UpdateWidescreenBars();
}

void EngineManager::UpdateWidescreenBars() {
    if (!m_renderManager || !m_renderManager->GetWidescreen()) return;
    Instance_Movie* root = m_uiLink ? m_uiLink->GetRootMovie() : nullptr;
    if (!root) return;
    const float width = float(GetLogicalScreenWidth());
    const float height = float(GetLogicalScreenHeight());
    const int32_t offset = m_renderManager->GetLetterboxOffsetX();
    // The offset serves as the bar's width: 240 gives 240 / 99, about 2.42, and puts the left bar
    // at 1 - 240 = -239, while the right one starts at the logical width. An offset of 0 scales
    // both to no width.
    const float scaleX = float(offset) / kWidescreenBarPictureSize;
    const float scaleY = height / kWidescreenBarPictureSize;
    PlaceBar(*root, kLeftBar, float(1 - offset), scaleX, scaleY, m_leftBar);
    PlaceBar(*root, kRightBar, width, scaleX, scaleY, m_rightBar);
}

void WidescreenBarsToFront() {
    EngineManager* engine = EngineManager::GetInstance();
    RenderManager* render = engine ? engine->GetRenderManager() : nullptr;
    if (!render || !render->GetWidescreen()) return;
    ToFront(engine->GetLeftBar());
    ToFront(engine->GetRightBar());
}

} // namespace TolvEngine

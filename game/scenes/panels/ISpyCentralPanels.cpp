/*
 * Builds the find lists of five hidden-object side panels and keeps their item counter current.
 * When a panel loads, the shared base creates a FindList for the board, fills in the layout that
 * the concrete panel returns, and hands the list over to CentralPanel. The variants differ mainly
 * in that layout, and the dictionary one also refreshes right after loading.
 */
#include "game/scenes/panels/ISpyCentralPanels.h"

#include "engine/render/text/Instance_Text.h"
#include "game/scenes/panels/PanelHost.h"
#include "game/scenes/panels/PanelPieces.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

// The class name serves both as a narrow and as a wide string. CentralPanel is registered as the
// parent, so the intermediate ISpyListPanel never appears in the registration.
#define TOLV_ISPY_PANEL(Class)                                                                                 \
    TOLV_IMPLEMENT_LUA_RCLASS(Class, #Class, CentralPanel, &CreateNew<Class>, u## #Class)                     \
    const LuaClassSpec& Class::GetLuaClassSpec() {                                                             \
        static const LuaClassSpec desc{#Class, {&CentralPanel::GetLuaClassName}, {},                          \
                                       &LuaClass<Class>::ConstructFromLua};                                   \
        return desc;                                                                                           \
    }

TOLV_ISPY_PANEL(ISpyCentralPanel)
TOLV_ISPY_PANEL(ISpyImgTextCentralPanel)
TOLV_ISPY_PANEL(ISpyImgCounterTextCentralPanel)
TOLV_ISPY_PANEL(ISpyImgCounterText7CentralPanel)
TOLV_ISPY_PANEL(ISpyDictionaryCentralPanel)

namespace {
// A null filler switches fillers off; the template then becomes an empty string, because a string
// cannot be made from a null pointer.
FindList::Layout MakeLayout(const char16_t* row, const char16_t* filler, float x, float firstY, float step,
                            int32_t visible, bool showMore) {
    FindList::Layout layout;
    layout.rowTemplate = row;
    layout.fillerTemplate = filler ? filler : u"";
    layout.useFillers = filler != nullptr;
    layout.x = x;
    layout.firstY = firstY;
    layout.rowStep = step;
    layout.visibleRows = visible;
    layout.showMore = showMore;
    return layout;
}
} // namespace

// The layout goes in before SetFindList, so the central panel never receives a list without its
// row templates.
void ISpyListPanel::OnPanelLoad() {
    auto* list = new FindList(GetBoard(), this);
    list->layout = GetLayout();
    SetFindList(list);
}

void ISpyListPanel::OnUpdate(InstanceHandle handle) {
    if (!IsOwnLoad(handle)) return;
    CentralPanel::OnUpdate(handle);
    Board* board = GetBoard();
    const SceneInfo* scene = board ? GetPanelHost().GetScene(board) : nullptr;
    const InstanceHandle counter = panelpieces::TextChild(GetMovieHandle(), u"itemCountText");
    // The colour is set again after each successful text update; without a scene, or when SetText
    // returns false, it is left alone.
    if (!scene || !panelpieces::SetText(counter, panelpieces::Decimal(scene->GetItemsToWin()))) return;
    counter.GetMovie<Instance_Text>()->SetColor(kCounterColor);
}

FindList::Layout ISpyCentralPanel::GetLayout() const {
    return MakeLayout(u"FindListItemNoStripe", nullptr, 20, 50, 20, 20, true);
}

FindList::Layout ISpyImgTextCentralPanel::GetLayout() const {
    return MakeLayout(u"FindListItemNoStripe_img_text", nullptr, 4, 150, 64, 6, true);
}

FindList::Layout ISpyImgCounterTextCentralPanel::GetLayout() const {
    return MakeLayout(u"FindListItemNoStripe_img_counter_text", u"FindListItemNoStripe_img_counter_text_plug", 8, 9,
                      100, 5, false);
}

// A scrolling row of this layout turns visible at y 7 + 72 * 7 = 511 or less.
FindList::Layout ISpyImgCounterText7CentralPanel::GetLayout() const {
    return MakeLayout(u"FindListItemNoStripe_img_counter_text7", u"FindListItemNoStripe_img_counter_text7_plug", 8,
                      7, 72, 7, false);
}

FindList::Layout ISpyDictionaryCentralPanel::GetLayout() const {
    return MakeLayout(u"FindListItemNoStripe", nullptr, 20, 50, 20, 14, true);
}

// The base call must come first, so that the list is already set when Refresh runs.
void ISpyDictionaryCentralPanel::OnPanelLoad() {
    ISpyListPanel::OnPanelLoad();
    Refresh();
}

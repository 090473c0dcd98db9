/*
 * Shows an item's picture, hands it to the board when it is picked up and returns it to its place
 * afterwards. A view belongs either to a scene item or to a cell, and that choice decides how a
 * drag starts and what returning restores. For a cell's view, picking up lowers the cell's counter
 * by one and returning raises it again, so the two must stay paired. The outline is gathered once
 * in the view's own space and turned into scene positions on request.
 */
#include "game/scenes/inventory/ItemView.h"

#include "engine/render/audio/Audio.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/inventory/ItemCell.h"
#include "game/scenes/items/MatrixXY.h"

#include <cmath>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(ItemView, "ItemView", Panel, &CreateNew<ItemView>, u"ItemView")

const LuaClassSpec& ItemView::GetLuaClassSpec() {
    static const LuaClassSpec desc{"ItemView", {&Panel::GetLuaClassName}, {}, &LuaClass<ItemView>::ConstructFromLua};
    return desc;
}

namespace {

constexpr float kPi = 3.1415927f;

// Up to kOutlineRays points of one image, in the view's space.
void AddImageOutline(Instance_Base& image, Instance_Base& view, std::vector<ItemView::Point>& out) {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!ReadImagePixels(image, width, height, pixels) || width == 0 || height == 0) return;
    const float cx = float(width) / 2, cy = float(height) / 2;
    // Half the diagonal reaches the corners from the centre: a 60 by 80 image gives a reach of 50.
    // Rays therefore start outside the picture in most directions, and the range test below skips
    // those steps.
    const int32_t reach = int32_t(std::sqrt(cx * cx + cy * cy));
    // The image's position expressed in the view's space.
    Point2 at{image.GetLocalX(), image.GetLocalY()};
    // An image directly inside the view is already in its space; one nested deeper goes through
    // global coordinates.
    if (Instance_Movie* parent = image.GetParent(); parent && parent != &view) {
        parent->LocalToGlobalPoint(at, at);
        view.GlobalToLocalPoint(at, at);
    }
    // 36 rays mean steps of 10 degrees, from 360 down to 10.
    for (int32_t angle = 360; angle > 0; angle -= 360 / ItemView::kOutlineRays) {
        const float radians = float(angle) * kPi / 180.0f;
        const float dx = std::cos(radians), dy = std::sin(radians);
        for (int32_t r = reach; r >= 1; --r) {
            const int32_t x = int32_t(cx + dx * float(r)), y = int32_t(cy + dy * float(r));
            if (x < 0 || y < 0 || x >= int32_t(width) || y >= int32_t(height)) continue;
            if ((pixels[size_t(y) * width + size_t(x)] >> 24) > ItemView::kOutlineAlpha) {
                out.push_back({double(x) + at.x, double(y) + at.y});
                // Only the outermost solid pixel of a ray is kept, and a ray that meets none adds
                // no point.
                break;
            }
        }
    }
}

void CollectOutline(Instance_Base& instance, Instance_Base& view, std::vector<ItemView::Point>& out) {
    if (auto* movie = dynamic_cast<Instance_Movie*>(&instance)) {
        for (Instance_Base* child : movie->Children()) CollectOutline(*child, view, out);
    } else if (instance.GetType() == kInstanceImage && instance.IsVisible()) {
        AddImageOutline(instance, view, out);
    }
}

void PlayEffect(const char16_t* name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

} // namespace

ItemView::ItemView() {
    m_forwardMouseDown = true;
    m_dragEnabled = true;
    m_endOnButtonUp = true;
}

void ItemView::SetPosition(float x, float y) {
    Panel::SetPosition(x, y);
    // Each placement becomes the new rest position. Code that moves the view only for the moment,
    // such as StartCarry, calls Panel::SetPosition to leave it alone.
    SetRest(GetLocalX(), GetLocalY());
}

ItemCell* ItemView::GetCell() const { return m_cell.GetMovie<ItemCell>(); }

void ItemView::SetCell(ItemCell* cell) { m_cell = cell ? cell->GetHandle() : InstanceHandle(); }

IInventoryItem* ItemView::GetItem() const {
    if (m_sceneItem) return m_sceneItem;
    ItemCell* cell = GetCell();
    return cell ? cell->GetFirstItem() : nullptr;
}

void ItemView::OnDragStart() {
    if (m_sceneItem) {
        // The board may refuse, so the carried item is read back to see whether the request took
        // effect.
        if (m_board) m_board->SetCarriedItem(this);
        // A board that refuses to carry it (the multiple-choice scene) sends it straight back.
        if (!m_board || m_board->GetCarriedItem() != this) DraggableMovie::ResetPosition();
    } else if (m_board && m_board->GetCarriedItem()) {
        // Only one item is carried at a time; a second pick-up is undone without touching the
        // cell's counter.
        DraggableMovie::ResetPosition();
        return;
    } else {
        ItemCell* cell = GetCell();
        if (cell) {
            cell->SetSkipNextClick(true);
            // Lowering the counter also reveals the second item of the stack, through
            // UpdateStackVisibility.
            cell->ShowCounter(cell->GetCounterValue() - 1);
        }
        PlayEffect(u"ui_02_button_on_mouse_click");
        if (m_board) m_board->SetCarriedItem(cell ? cell->GetFirstView() : nullptr);
    }
    MoveToFront();
    // Carried, it must not take the mouse itself: the next click goes to what lies under it
    // (a cell, the scene's zones), not to the panel that holds the view.
    if (m_board && m_board->GetCarriedItem() == this) SetInputEnabled(false);
}

void ItemView::StartCarry(float mouseX, float mouseY) {
    SetVisible(true);
    // Half the shown size as grab offset puts the cursor at the centre: an 80 by 60 view with the
    // mouse at (200, 150) lands at (160, 120).
    m_grabOffsetX = GetWidth(true) / 2;
    m_grabOffsetY = GetHeight(true) / 2;
    m_lastMouseX = m_lastMouseY = -1;
    m_dragging = true;
    Panel::SetPosition(std::floor(mouseX - m_grabOffsetX), std::floor(mouseY - m_grabOffsetY));
    SetInputEnabled(false);
}

void ItemView::ReturnToCell() {
    // The base version is named because ItemView's own ResetPosition does nothing.
    DraggableMovie::ResetPosition();
    SetInputEnabled(true);
    if (m_sceneItem) {
        MoveToBack();
    } else if (ItemCell* cell = GetCell()) {
        // Undoes the step taken in OnDragStart. Called for a cell's view that was not picked up,
        // it would push the counter past the stack size.
        cell->ShowCounter(cell->GetCounterValue() + 1);
    }
    if (m_board && m_board->GetCarriedItem() == this) m_board->SetCarriedItem(nullptr);
}

void ItemView::RebuildOutline() {
    m_outline.clear();
    CollectOutline(*this, *this, m_outline);
}

void ItemView::GetWorldOutline(std::vector<Point>& out) {
    float left = 0, top = 0, right = 0, bottom = 0;
    GetBounds(left, top, right, bottom, true);
    const double sx = ScaleX();
    out.clear();
    // The horizontal scale serves both axes, as PlaceItem scales them equally. With scale 0.5,
    // left 100 and no offset, an outline x of 10 becomes 105.
    for (const Point& p : m_outline) out.push_back({sx * p.x + left - m_offsetX, sx * p.y + top - m_offsetY});
}

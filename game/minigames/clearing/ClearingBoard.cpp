/*
 * Runs a cleaning game in which the player drags a tool over layered pictures and wipes their
 * dirty pixels to transparent before the tool's charge is spent. BuildLayers copies the pictures
 * into memory and counts the dirt. While the tool is held in play, each update moves it and, with
 * the button down, Rub edits those copies, uploads them now and then and lowers the dirt and
 * charge that UpdateProgress turns into percentages, a win or a loss. Close puts the pictures
 * back. The engraving variant adds an offset tool tip, a charge gauge and a choice of inscription
 * that rebuilds the layers.
 */
#include "game/minigames/clearing/ClearingBoard.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/random/Random.h"
#include "engine/scene/effects/Instance_Effect.h"
#include "engine/scene/instances/Instance_Image.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/widgets/Button.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/panels/CounterCentralPanels.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>
#include <cmath>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(ClearingBoard, "ClearingBoard", MinigameBoard, &CreateNew<ClearingBoard>, u"ClearingBoard")
TOLV_IMPLEMENT_LUA_RCLASS(ClearingJewelerBoard, "ClearingJewelerBoard", ClearingBoard, &CreateNew<ClearingJewelerBoard>,
                          u"ClearingJewelerBoard")

const LuaClassSpec& ClearingBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"ClearingBoard", {&MinigameBoard::GetLuaClassName}, {}, &LuaClass<ClearingBoard>::ConstructFromLua};
    return desc;
}

const LuaClassSpec& ClearingJewelerBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"ClearingJewelerBoard", {&ClearingBoard::GetLuaClassName}, {}, &LuaClass<ClearingJewelerBoard>::ConstructFromLua};
    return desc;
}

namespace {

// The numbers double as frames of the panel's icon movie in UpdateProgress, so they must match its
// frame order.
constexpr int32_t kFountain = 0, kJeweler = 1;
const WString kFountainScene = u"fountain_clearing_scene_1";
const WString kJewelerScene = u"jeweler_clearing_scene_1";
const WString kFountainNext = u"fountain_scene_1";

} // namespace

ClearingBoard::ClearingBoard() { m_chargeFactor = GetGameMode() == 2 ? 3.75f : 4.0f; }

Instance_Image* ClearingBoard::LayerImage(int i) const {
    const auto* layer = m_layers[i].GetMovie<Instance_Movie>();
    if (!layer || layer->Children().empty()) return nullptr;
    return dynamic_cast<Instance_Image*>(layer->Children().front());
}

Instance_Image* ClearingBoard::MaskImage() const {
    const auto* mask = m_mask.GetMovie<Instance_Movie>();
    if (!mask || mask->Children().empty()) return nullptr;
    return dynamic_cast<Instance_Image*>(mask->Children().front());
}

bool ClearingBoard::ReadPicture(Instance_Image* image, uint32_t& width, uint32_t& height, std::vector<uint32_t>& pixels) {
    return image->ReadPixels(width, height, pixels);
}

void ClearingBoard::WritePicture(Instance_Image* image, const std::vector<uint32_t>& pixels, int32_t width,
                                 int32_t height) {
    // Writes nothing when the buffer is shorter than width times height, since WritePixels gets a
    // bare pointer and could not notice.
    if (size_t(width) * size_t(height) <= pixels.size()) image->WritePixels(pixels.data(), uint32_t(width), uint32_t(height));
}

void ClearingBoard::OnStart() {
    MinigameBoard::OnStart();
    UpdateProgress();
}

void ClearingBoard::OnLoad(InstanceHandle handle) {
    MinigameBoard::OnLoad(handle);
    if (handle != GetHandle()) return;
    const WString name = GetSceneName();
    if (name == kJewelerScene) m_kind = kJeweler;
    if (name == kFountainScene) m_kind = kFountain;
    for (const char16_t* text : {u"Length", u"Remain"})
        if (Instance_Base* child = GetChildByName(text).GetMovie<Instance_Base>()) child->SetVisible(false);
    m_tool = GetChildByName(u"Brush");
    if (!m_tool.GetMovie<Instance_Movie>()) m_tool = InstanceHandle();
    if (Instance_Base* tool = m_tool.GetMovie<Instance_Base>()) m_homeX = tool->GetLocalX(), m_homeY = tool->GetLocalY();
    if (m_kind == kFountain) m_effectLayer = GetChildByName(u"_for_cleaning_effect");
    BuildLayers();
    m_toolHeld = false;
}

// Runs again for each new inscription, so everything from the previous pictures is dropped before
// counting.
void ClearingBoard::BuildLayers() {
    for (int i = 0; i < kMaxLayers; ++i) m_pixels[i].clear(), m_saved[i].clear(), m_widths[i] = m_heights[i] = 0;
    m_maskPixels.clear();
    m_maskWidth = m_maskHeight = 0;
    m_dirtLeft = 0;
    const int layers = std::min(GetLayerCount(), kMaxLayers);
    for (int i = 0; i < layers; ++i) {
        m_layers[i] = GetChildByName(FormatW(u"Dirty_layer%d", i));
        Instance_Image* image = LayerImage(i);
        uint32_t w = 0, h = 0;
        if (!image || !ReadPicture(image, w, h, m_pixels[i])) {
            // A layer that cannot be read keeps its index with an empty buffer, which Rub and
            // Close skip.
            m_pixels[i].clear();
            continue;
        }
        m_widths[i] = int32_t(w), m_heights[i] = int32_t(h);
        m_saved[i] = m_pixels[i];
        // The alpha is in the top byte of each pixel. Dirt is counted over all layers together, so
        // a spot covered twice counts twice.
        for (uint32_t pixel : m_pixels[i])
            if ((pixel >> 24) > kDirtAlpha) ++m_dirtLeft;
    }
    m_mask = InstanceHandle();
    if (auto* holder = GetChildByName(u"Clear_ef_Mask").GetMovie<Instance_Movie>()) m_mask = holder->GetChildByName(u"ClearEfMask");
    if (Instance_Image* mask = MaskImage()) {
        uint32_t w = 0, h = 0;
        if (ReadPicture(mask, w, h, m_maskPixels)) {
            m_maskWidth = int32_t(w), m_maskHeight = int32_t(h);
            std::fill(m_maskPixels.begin(), m_maskPixels.end(), 0u);
            WritePicture(mask, m_maskPixels, int32_t(w), int32_t(h));
        } else {
            m_maskPixels.clear();
        }
    }
    m_chargeLeft = float(GetToolCharge());
    m_dirtTotal = m_dirtLeft;
    // The allowance is the dirt that may remain at a win: of 20000 dirty pixels, 200 for the
    // jeweler and 600 for the fountain.
    m_allowance = float(m_dirtTotal) / 100 * (m_kind == kJeweler ? 1.0f : m_kind == kFountain ? 3.0f : 0.0f);
}

// Tests the resting place and not the tool's present position, so the same spot serves to pick the
// tool up and to put it down. The right and bottom edges are outside.
bool ClearingBoard::IsOnToolRest(float x, float y) {
    Instance_Base* tool = m_tool.GetMovie<Instance_Base>();
    if (!tool) return false;
    return m_homeX <= x && x < m_homeX + tool->GetWidth(true) && m_homeY <= y && y < m_homeY + tool->GetHeight(true);
}

Point2 ClearingBoard::LayerPoint(int i) {
    Instance_Image* image = LayerImage(i);
    const Point2 p = image ? image->GetLocalMousePosition() : Point2{0, 0};
    return {p.x + m_tipX, p.y + m_tipY};
}

void ClearingBoard::OnMouseDown(InstanceHandle, int32_t) {
    m_uploadCountdown = kUploadEvery;
    m_buttonDown = true;
    // Each stroke measures from where the button went down. With the points of an earlier stroke
    // kept, the first step would count the jump between them as rubbing and spend charge for it.
    for (int i = 0; i < std::min(GetLayerCount(), kMaxLayers); ++i) {
        const Point2 p = LayerPoint(i);
        m_lastX[i] = p.x, m_lastY[i] = p.y;
    }
    const Point2 cursor = GetLocalMousePosition();
    if (!IsOnToolRest(cursor.x, cursor.y)) return;
    m_toolHeld = !m_toolHeld;
    auto* tool = m_tool.GetMovie<Instance_Movie>();
    if (m_toolHeld) {
        PlaySound(u"mg_clearing_tool_on_click");
        m_heldTool = m_tool;
        if (m_kind == kFountain && tool) tool->SetFrame(1);
    } else {
        if (tool) tool->SetPosition(m_homeX, m_homeY);
        if (m_kind == kFountain && tool) tool->SetFrame(0);
        m_heldTool = InstanceHandle();
        StopDragSound();
    }
}

void ClearingBoard::OnMouseUp(InstanceHandle handle, int32_t button) {
    MinigameBoard::OnMouseUp(handle, button);
    m_buttonDown = false;
    StopDragSound();
}

void ClearingBoard::OnUpdateState(int32_t state) {
    MinigameBoard::OnUpdateState(state);
    if (m_toolHeld && state == kBoardPlaying) MoveToolToCursor();
}

void ClearingBoard::MoveToolToCursor() {
    if (Instance_Base* tool = m_heldTool.GetMovie<Instance_Base>()) {
        const Point2 cursor = GetLocalMousePosition();
        tool->SetPosition(cursor.x - tool->GetWidth(true) / 2, cursor.y - tool->GetHeight(true) / 2);
    }
    if (!m_buttonDown) return;
    Rub();
    UpdateProgress();
}

void ClearingBoard::Rub() {
    const int r = GetBrushRadius();
    const int layers = std::min(GetLayerCount(), kMaxLayers);
    int32_t removed = 0;
    Random::Twister& random = Random::GetThreadGenerator();
    for (int i = 0; i < layers; ++i) {
        const Point2 p = LayerPoint(i);
        const float dx = p.x - m_lastX[i], dy = p.y - m_lastY[i];
        const float minStep = float(r) * 0.125f;
        // A step shorter than an eighth of the radius is skipped without moving the last point, so
        // slow motion adds up until it counts: with radius 40 the threshold is 5. Both sides are
        // squared to spare a square root.
        if (minStep * minStep > dx * dx + dy * dy) continue;
        // Once a layer has lost pixels above kRubAlpha in this pass, the later layers are left
        // alone, so a stroke takes off one layer at a time.
        if (removed == 0 && !m_pixels[i].empty()) {
            const int cx = int(p.x), cy = int(p.y);
            const int w = m_widths[i], h = m_heights[i];
            for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y)
                for (int x = std::max(0, cx - r); x < std::min(w, cx + r); ++x) {
                    const float fy = float(y) - p.y, fx = float(x) - p.x;
                    const int d = int(fy * fy + fx * fx);
                    if (d >= r * r) continue;
                    // Roughens the rim: with radius 40, pixels at a squared distance from 1090 to
                    // 1599 are each passed over with even chance, while those nearer the centre
                    // are wiped every time.
                    if (d > (r - 7) * (r - 7) && (Random::Next(random) & 1) == 0) continue;
                    uint32_t& pixel = m_pixels[i][size_t(y) * size_t(w) + size_t(x)];
                    if ((pixel >> 24) > kRubAlpha) ++removed;
                    // This must come before the pixel is cleared, because the search for a layer
                    // still dirty at this spot includes the layer being wiped.
                    if (!m_maskPixels.empty() && x < m_maskWidth && y < m_maskHeight)
                        for (int j = 0; j < layers; ++j) {
                            if (x >= m_widths[j] || y >= m_heights[j] || m_pixels[j].empty()) continue;
                            if ((m_pixels[j][size_t(y) * size_t(m_widths[j]) + size_t(x)] >> 24) <= kRubAlpha) continue;
                            m_maskPixels[size_t(y) * size_t(m_maskWidth) + size_t(x)] = 0xFFFFFFFFu;
                            break;
                        }
                    pixel = 0;
                }
            // The edited pixels reach the images only when the countdown runs out; until then the
            // changes gather in the buffers.
            if (--m_uploadCountdown <= 0) {
                if (Instance_Image* image = LayerImage(i))
                    WritePicture(image, m_pixels[i], m_widths[i], m_heights[i]);
                if (Instance_Image* mask = MaskImage(); mask && !m_maskPixels.empty())
                    WritePicture(mask, m_maskPixels, m_maskWidth, m_maskHeight);
                m_uploadCountdown = kUploadEvery;
            }
        }
        // Charge is spent by distance, once per pass through the last layer's step and whether or
        // not dirt came off: a step of 3 by 4 costs 5.
        if (i == layers - 1) m_chargeLeft -= std::sqrt(dx * dx + dy * dy);
        m_lastX[i] = p.x, m_lastY[i] = p.y;
    }
    if (removed > 0) {
        if (RandomFloat(0.0f, 1.0f) < 0.3f) {
            const Point2 cursor = GetLocalMousePosition();
            const float x = cursor.x + m_tipX, y = cursor.y + m_tipY;
            if (m_kind == kJeweler) CreateEffect(u"zpk6_clearing_rings_engrave", x, y);
            if (m_kind == kFountain) {
                if (auto* layer = m_effectLayer.GetMovie<Instance_Movie>())
                    layer->CreateParticleEffect(u"zpk6_fountain_foam", WString(), x, y);
                else
                    CreateEffect(u"zpk6_fountain_foam", x, y);
            }
        }
        m_idleTime = 0;
        StartDragSound();
    } else {
        m_idleTime += GetFrameTime();
        if (m_idleTime > 0.3f) StopDragSound();
    }
    m_dirtLeft -= removed;
}

CleaningCentralPanel* ClearingBoard::FindCentralPanel() {
    auto* panel = dynamic_cast<GamePanel*>(GetGamePanel());
    return panel ? dynamic_cast<CleaningCentralPanel*>(panel->GetCentralPanel()) : nullptr;
}

void ClearingBoard::UpdateProgress() {
    // The panel may not exist yet, so it is looked up until found and then kept. Until then no
    // progress is shown and the game can be neither won nor lost here.
    if (!m_panel) {
        m_panel = FindCentralPanel();
        if (!m_panel) return;
        if (m_kind != -1)
            if (auto* icon = m_panel->GetChildByName(u"icon").GetMovie<Instance_Movie>()) icon->SetFrame(m_kind);
    }
    if (m_dirtTotal == 0) return;
    const float span = float(m_dirtTotal) - m_allowance;
    const float left = float(m_dirtLeft) - m_allowance;
    // Rounding up the dirt left keeps the result below 100 until only the allowance remains. With
    // 20000 pixels and an allowance of 600 the span is 19400: 10300 left gives 9700, so 50; 601
    // left gives 99, and 600 gives 100.
    m_cleared = span > 0 ? std::clamp(100 - int32_t(std::ceil(100 * left / span)), 0, 100) : 100;
    m_panel->SetProgress(m_cleared);
    const int32_t charge = GetToolCharge();
    // Also rounded up, so a trace of charge still shows 1 and the loss waits until none is left.
    const int32_t chargePercent = charge > 0 ? std::clamp(int32_t(std::ceil(100 * m_chargeLeft / float(charge))), 0, 100) : 0;
    m_panel->SetLeftText(chargePercent);
    // The win is tested first, so a stroke that clears the board and uses up the charge together
    // still wins.
    if (m_cleared == 100) {
        if (m_finished) return;
        StopDragSound();
        PlaySound(u"ui_31_minigame_finished");
        if (m_kind != kFountain) {
            CompleteScene();
        } else {
            bool running = false;
            for (const Instance_Base* child : Children()) running = running || child->GetName().rfind(u"zpk6_fountain_complete_1", 0) == 0;
            if (!running) {
                const InstanceHandle first = CreateEffect(u"zpk6_fountain_complete_1", 650, 410);
                // The scene is left only when this first effect ends, through OnEffectDeath.
                if (auto* effect = dynamic_cast<Instance_Effect*>(first.GetMovie<Instance_Base>())) effect->SetDeathHandler(this);
                CreateEffect(u"zpk6_fountain_complete_2", 650, 410);
                CreateEffect(u"zpk6_fountain_complete_3", 650, 410);
            }
        }
        m_finished = true;
    } else if (chargePercent == 0) {
        SetState(kBoardLost);
    }
}

void ClearingBoard::OnEffectDeath(Instance_Effect* effect) {
    if (!effect || effect->GetName().rfind(u"zpk6_fountain_complete_1", 0) != 0) return;
    if (m_scene) m_scene->m_Status = kSceneCompleted;
    GoToScene(kFountainNext);
}

void ClearingBoard::Skip() {
    if (m_kind != kFountain) {
        CompleteScene();
        return;
    }
    if (m_scene) m_scene->m_Status = kSceneCompleted;
    GoToScene(kFountainNext);
}

void ClearingBoard::Close(bool toAnotherBoard) {
    MinigameBoard::Close(toAnotherBoard);
    // Rubbing changed the images themselves, so the pixels kept by BuildLayers are written back.
    for (int i = 0; i < kMaxLayers; ++i) {
        if (m_saved[i].empty()) continue;
        m_pixels[i] = m_saved[i];
        if (Instance_Image* image = LayerImage(i))
            WritePicture(image, m_pixels[i], m_widths[i], m_heights[i]);
    }
}

WString ClearingBoard::DragSound() const {
    if (m_kind == kFountain) return u"mg_fountain_clearing_brush_on_drag";
    if (m_kind == kJeweler) return u"mg_jeweler_clearing_tool_on_drag";
    return WString();
}

void ClearingBoard::StartDragSound() {
    const WString sound = DragSound();
    if (!sound.empty() && !IsSoundPlaying(sound)) PlaySound(sound, true);
}

void ClearingBoard::StopDragSound() {
    const WString sound = DragSound();
    if (!sound.empty()) StopSound(sound);
}

// Engraving ---------------------------------------------------------------------------

ClearingJewelerBoard::ClearingJewelerBoard() {
    m_chargeFactor = GetGameMode() == 2 ? 1.75f : 2.0f;
    m_dirtTotal = 0;
    m_jewelerCharge = int32_t(m_chargeFactor * 1000);
}

void ClearingJewelerBoard::OnLoad(InstanceHandle handle) {
    ClearingBoard::OnLoad(handle);
    if (handle != GetHandle()) return;
    auto* tool = m_tool.GetMovie<Instance_Movie>();
    Instance_Base* point = tool ? tool->GetChildByName(u"point").GetMovie<Instance_Base>() : nullptr;
    if (point) {
        // The base class centres the tool on the cursor, so the tip is measured from the tool's
        // centre: a point at 10 in a tool 60 wide gives -20, which LayerPoint adds to the cursor.
        m_tipX = point->GetLocalX() - tool->GetWidth(true) / 2;
        m_tipY = point->GetLocalY() - tool->GetHeight(true) / 2;
    }
}

void ClearingJewelerBoard::OnUpdateState(int32_t state) {
    ClearingBoard::OnUpdateState(state);
    auto* tool = m_tool.GetMovie<Instance_Movie>();
    auto* gauge = tool ? tool->GetChildByName(u"Charge").GetMovie<Instance_Movie>() : nullptr;
    const int32_t charge = GetToolCharge();
    // With a charge of 2000 the gauge stands at frame 0 when full, at frame 1 with 1000 left, and
    // reaches frame 3 only at 1 or less.
    if (gauge && charge > 0) gauge->SetFrame(int32_t((1 - (m_chargeLeft - 1) / float(charge)) * 3));
}

void ClearingJewelerBoard::MoveToolToCursor() {
    ClearingBoard::MoveToolToCursor();
    // As soon as any dirt is gone the inscription is settled: changing it would rebuild the layers
    // and refill the charge.
    if (m_dirtLeft >= m_dirtTotal) return;
    for (const char16_t* name : {u"text1", u"text2", u"text3"})
        if (auto* button = dynamic_cast<Component*>(GetChildByName(name).GetMovie<Instance_Base>())) button->SetEnabled(false);
}

void ClearingJewelerBoard::OnButtonClick(Button* button) {
    ClearingBoard::OnButtonClick(button);
    if (!button) return;
    const WString& name = button->GetName();
    int choice = -1;
    // The charge is set before ApplyInscription, since BuildLayers there fills the tool from
    // GetToolCharge. The second text gets a fifth more: 2400 against 2000 at factor 2.
    if (name == u"text1") choice = 0, m_jewelerCharge = int32_t(m_chargeFactor * 1000);
    if (name == u"text2") choice = 1, m_jewelerCharge = int32_t(m_chargeFactor * 1200);
    if (name == u"text3") choice = 2, m_jewelerCharge = int32_t(m_chargeFactor * 1000);
    if (choice < 0) return;
    PlaySound(u"mg_jeweler_clearing_select_inscr");
    ApplyInscription(choice);
}

void ClearingJewelerBoard::ApplyInscription(int choice) {
    // The frames change first because BuildLayers reads whichever picture the dirt layer then
    // shows.
    for (const char16_t* name : {u"inscription_M", u"inscription_F", u"Dirty_layer0", u"sketch_M", u"sketch_F"})
        if (auto* movie = GetChildByName(name).GetMovie<Instance_Movie>()) movie->SetFrame(choice);
    BuildLayers();
}

void ClearingJewelerBoard::CompleteScene() {
    ClearingBoard::CompleteScene();
    if (Instance_Movie* root = UiRoot())
        root->CreateParticleEffect(u"zpk6_engrave_ring_complete", u"zpk6_engrave_ring_complete", 612, 384);
}

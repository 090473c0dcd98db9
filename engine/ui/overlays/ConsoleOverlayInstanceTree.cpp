/*
 * Draws an inspector for the scene tree on a movie's canvas and edits the instance it shows. Draw
 * rebuilds the panels from m_current and gives each button a canvas region carrying a group and an
 * id; OnMouse looks up the region under the pointer and hands these to Click, which navigates,
 * reorders children or changes properties. In tweak mode the arrow keys move, scale, rotate or
 * resize m_tweaked. SetTweaking captures the state at the start, and RecordTweak compares it with
 * the state at the end, adds the differences to an XML tree and saves it.
 */
#include "engine/ui/overlays/ConsoleOverlayInstanceTree.h"

#include "engine/core/EngineManager.h"
#include "engine/core/classes/RClass.h"
#include "engine/core/store/XmlFileStore.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/Materials.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/scene/instances/Instance_Image.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/input/UserInterface.h"
#include "platform/Clock.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace TolvEngine {

namespace {

constexpr uint32_t kDimColor = 0xA0000000;
constexpr uint32_t kTitleFill = 0xA0000000;
constexpr uint32_t kTitleOutline = 0xA0808080;
constexpr uint32_t kTitleText = 0xA0FFFFFF;
constexpr uint32_t kBodyFill = 0xA0000080;
constexpr uint32_t kBodyOutline = 0xA00000FF;
constexpr uint32_t kButtonFill = 0xA0404040;
constexpr uint32_t kButtonHighlight = 0xA0A06000;
constexpr uint32_t kButtonOutline = 0xFF808080;
constexpr uint32_t kLineVisible = 0xFFFFFFFF;
// The same white as kLineVisible with a lower top byte, used for the lines of invisible instances.
constexpr uint32_t kLineHidden = 0x80FFFFFF;
constexpr uint32_t kLocateColor = 0xFFFFFFFF;
constexpr float kTitleHeight = 20;
constexpr float kTextSize = 10;
// The canvas cannot measure text: an estimate for centring button labels.
constexpr float kCharWidth = 6;
constexpr float kRowHeight = 16;
constexpr float kButtonHeight = 16;
constexpr float kPanelMargin = 15;

// The four codes are consecutive, which lets OnKey test for an arrow key with one range check.
constexpr uint32_t kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
// The class's button ids take the short names.
constexpr uint32_t kBitMaskedIn = eMaterialMaskedIn, kBitMaskClear = eMaterialMaskClear,
                   kBitMaskedOut = eMaterialMaskedOut;
// Both the length of the name table and the modulus with which Click cycles the modes.
constexpr uint32_t kBlendModeCount = 6;
const WString kTweaksFile = u"tweaks.xml";

const char16_t* const kBlendNames[kBlendModeCount] = {u"NoBlend", u"Alpha", u"Additive",
                                                      u"NoTexture", u"MaskLayer", u"Debug"};

// The outline comes second so that the fill does not cover it.
void DrawBox(IInstanceCanvas& c, float l, float t, float r, float b, uint32_t fill, uint32_t outline) {
    c.DrawRect(l, t, r, b, fill, true);
    c.DrawRect(l, t, r, b, outline, false);
}

// A title bar above the body.
void DrawPanel(IInstanceCanvas& c, const char16_t* title, float l, float t, float r, float b) {
    // The bar occupies the kTitleHeight units above t, so callers leave room there: a body
    // starting at 35 has its title from 15 to 35.
    DrawBox(c, l, t - kTitleHeight, r, t, kTitleFill, kTitleOutline);
    c.DrawTextLine(l + 5, t - kTitleHeight + 4, kTextSize, kTitleText, title);
    DrawBox(c, l, t, r, b, kBodyFill, kBodyOutline);
}

void DrawButton(IInstanceCanvas& c, float l, float t, float r, float b, const WString& label, int32_t group,
                int32_t id, bool highlighted = false) {
    DrawBox(c, l, t, r, b, highlighted ? kButtonHighlight : kButtonFill, kButtonOutline);
    // Half the estimated label width left of the middle. Example: "Up" between 30 and 70 starts at
    // 50 - 2 * 6 / 2 = 44.
    const float x = (l + r) / 2 - float(label.size()) * kCharWidth / 2;
    c.DrawTextLine(x, (t + b) / 2 - kTextSize / 2, kTextSize, kLineVisible, label);
    // This record is what makes the button react: group and id are the pair that OnMouse gets back
    // from QueryRegions and passes to Click.
    const int32_t values[4] = {group, id, 0, 0};
    c.AddRectRegion(l, t, r, b, values);
}

// The type is compared first; any other kind gives null.
Instance_Text* AsText(Instance_Base& instance) {
    return instance.GetType() == kInstanceText ? dynamic_cast<Instance_Text*>(&instance) : nullptr;
}

// "class: name", and for a text instance ` = "text"`; the current instance shows its dotted path.
WString InstanceLine(Instance_Base& instance, bool path) {
    const RClass* c = instance.GetClass();
    const WString name = path ? instance.GetPath() : instance.GetName();
    // Covers both an instance without a class and a class without a name.
    const char* className = c && c->GetName() ? c->GetName() : "Unknown";
    if (const Instance_Text* text = AsText(instance))
        return FormatW(u"%hs: %s = \"%s\"", className, name.c_str(), text->GetDisplayText().c_str());
    return FormatW(u"%hs: %s", className, name.c_str());
}

// The one image instance of the subtree; null when there is none or more than one.
Instance_Image* SingleImage(Instance_Base& instance) {
    Instance_Image* found = nullptr;
    int count = 0;
    const std::function<void(Instance_Base&)> visit = [&](Instance_Base& node) {
        // A second image settles the answer, so the walk ends there. Only movies have children to
        // descend into.
        if (count > 1) return;
        if (Instance_Image* image = AsInstanceImage(&node)) {
            found = image;
            ++count;
        }
        if (auto* movie = dynamic_cast<Instance_Movie*>(&node))
            for (Instance_Base* child : movie->DrawList()) visit(*child);
    };
    visit(instance);
    return count == 1 ? found : nullptr;
}

uint32_t LineColor(const Instance_Base& instance) { return instance.IsVisible() ? kLineVisible : kLineHidden; }

// 1 -> 10 -> 0.001 -> 0.01 -> 0.1 -> 1.
float NextFineStep(float step) {
    // Exact comparison works because the steps are the very literals returned here. 0.1 and any
    // value outside the cycle reach the last line and become 1.
    if (step == 1.0f) return 10.0f;
    if (step == 10.0f) return 0.001f;
    if (step == 0.001f) return 0.01f;
    if (step == 0.01f) return 0.1f;
    return 1.0f;
}

// Fixed notation with six decimals, so smaller differences do not show in the saved text.
WString Number(float value) { return FormatW(u"%f", double(value)); }

// <name><from a=.. b=../><to a=.. b=../></name>
void AddChange(XmlNode& tweak, const char16_t* name, const char16_t* a, const WString& fromA, const WString& toA,
               const char16_t* b, const WString& fromB, const WString& toB) {
    // Both attributes are written on both sides, even if just one of them changed.
    XmlNode* change = XmlNode::CreateChild(name, &tweak);
    XmlNode* from = XmlNode::CreateChild(u"from", change);
    XmlNode* to = XmlNode::CreateChild(u"to", change);
    from->SetAttribute(a, fromA);
    from->SetAttribute(b, fromB);
    to->SetAttribute(a, toA);
    to->SetAttribute(b, toB);
}

// The one overlay object, handed out by GetInstanceTreeOverlay; selection, steps and recorded
// tweaks live in it between calls.
CConsoleOverlayInstanceTree s_instanceTree;

} // namespace

CConsoleOverlayInstanceTree& GetInstanceTreeOverlay() { return s_instanceTree; }

// Constructor and destructor are defined in this file, where XmlNode is a complete type, which
// deleting the owned m_tweaks needs.
CConsoleOverlayInstanceTree::CConsoleOverlayInstanceTree() = default;
CConsoleOverlayInstanceTree::~CConsoleOverlayInstanceTree() = default;

// --- Drawing -------------------------------------------------------------------

void CConsoleOverlayInstanceTree::Draw(UserInterface& ui, const InstanceHandle& movie, float left, float top,
                                       float right, float bottom) {
    Instance_Base* target = movie.GetMovie<Instance_Base>();
    IInstanceCanvas* canvas = target ? target->GetCanvas(true) : nullptr;
    if (!canvas) return;
    canvas->Clear();
    // The selection may have been destroyed since the last frame; the view then returns to the
    // root.
    if (!m_current.IsValid()) m_current = ui.GetRootHandle();
    Instance_Base* current = m_current.GetMovie<Instance_Base>();
    if (!current) return;
    // The root cannot be tweaked: tweaking ends without a record.
    if (!current->GetParent() && m_tweaking) {
        // Reached also when the tweaked instance died and the selection fell back to the root. The
        // flag is cleared directly, since SetTweaking(false) would write a record.
        m_tweaking = false;
        m_tweaked = InstanceHandle();
    }
    // While tweaking, the scene is shown undimmed whatever the switch says.
    if (m_dimBackground && !m_tweaking) canvas->DrawRect(left, top, right, bottom, kDimColor, true);

    const float panelBottom = bottom - kPanelMargin;
    // The tweak panel takes the place of the panels holding Up, the child list and Next Bookmark.
    // No button that changes the selection is drawn during a tweak, so m_current and m_tweaked
    // stay the same instance.
    if (!m_tweaking) {
        DrawCurrentPanel(*canvas, *current);
        DrawChildPanel(*canvas, *current, panelBottom);
        DrawImagePanel(*canvas, *current);
    } else {
        DrawTweakPanel(*canvas, *current);
    }
    DrawPropertiesPanel(*canvas, *current, panelBottom);

    if (m_locate) {
        // Blinks twice a second.
        platform::IClock& clock = platform::Clock();
        const double seconds = double(clock.Counter()) / double(clock.Frequency());
        const double twice = seconds * 2;
        // The fraction of the doubled time gives the phase. Example: at 3.1 s it is 6.2, fraction
        // 0.2, and the frame shows; at 3.3 s it is 6.6, fraction 0.6, and it does not.
        if (twice - std::floor(twice) < 0.5) {
            float l, t, r, b;
            current->GetBounds(l, t, r, b, true);
            canvas->DrawRect(l, t, r, b, kLocateColor, false);
        }
    }
}

void CConsoleOverlayInstanceTree::DrawCurrentPanel(IInstanceCanvas& c, Instance_Base& current) {
    DrawPanel(c, u"Current Instance", 25, 35, 775, 85);
    float x = 30;
    // The root has no parent and so no Up button; its line then starts further left.
    if (current.GetParent()) {
        DrawButton(c, 30, 45, 70, 45 + kButtonHeight, u"Up", kGroupButton, kUp);
        x = 80;
    }
    c.DrawTextLine(x, 48, kTextSize, LineColor(current), InstanceLine(current, true));
    // These two buttons lie inside the title bar, which spans 15 to 35 here.
    DrawButton(c, 480, 17, 640, 33, FormatW(u"Dim Background: %s", m_dimBackground ? u"On" : u"Off"), kGroupButton,
               kDimBackground);
    DrawButton(c, 650, 17, 770, 33, u"Next Bookmark", kGroupButton, kNextBookmark);
}

void CConsoleOverlayInstanceTree::DrawChildPanel(IInstanceCanvas& c, Instance_Base& current, float bottom) {
    DrawPanel(c, u"Child Instances", 25, 120, 510, bottom);
    auto* movie = dynamic_cast<Instance_Movie*>(&current);
    // Only a movie has children; for other kinds the panel stays empty.
    if (!movie) return;
    const std::vector<Instance_Base*>& children = movie->DrawList();
    // If children went away and the page now lies past the end, no rows appear, but Previous Page
    // is still offered.
    const size_t first = size_t(m_page) * kRowsPerPage;
    float y = 125;
    for (size_t i = first; i < children.size() && i < first + kRowsPerPage; ++i, y += kRowHeight) {
        Instance_Base& child = *children[i];
        // The id is the index in the whole draw list, not the row on the page, because Click looks
        // the child up by it. The first child has no way up and the last none down.
        if (i > 0) DrawButton(c, 30, y, 44, y + kRowHeight - 2, u"^", kGroupMoveUp, int32_t(i));
        if (i + 1 < children.size()) DrawButton(c, 46, y, 60, y + kRowHeight - 2, u"v", kGroupMoveDown, int32_t(i));
        c.DrawTextLine(64, y + 2, kTextSize, LineColor(child), InstanceLine(child, false));
        // The text line itself is the click target that selects the child; no button is drawn for
        // it.
        const int32_t values[4] = {kGroupChild, int32_t(i), 0, 0};
        c.AddRectRegion(62, y, 505, y + kRowHeight - 2, values);
    }
    const float buttonTop = bottom - 5 - kButtonHeight;
    if (m_page > 0) DrawButton(c, 30, buttonTop, 140, bottom - 5, u"Previous Page", kGroupButton, kPreviousPage);
    // Offered only when children remain after this page; Click increments the page without a check
    // of its own.
    if (first + kRowsPerPage < children.size())
        DrawButton(c, 150, buttonTop, 260, bottom - 5, u"Next Page", kGroupButton, kNextPage);
}

void CConsoleOverlayInstanceTree::DrawImagePanel(IInstanceCanvas& c, Instance_Base& current) {
    constexpr float kLeft = 525, kTop = 120, kRight = 775, kBottom = 370, kMargin = 5;
    DrawPanel(c, u"Instance Image", kLeft, kTop, kRight, kBottom);
    Instance_Image* image = SingleImage(current);
    // With no image or several in the subtree there is no single picture to show.
    if (!image) return;
    TexRect rect;
    Point2 size;
    const uint32_t texture = image->GetImageInfo(&rect, &size, nullptr);
    // Sizes of 0 would divide by zero in the scale below.
    if (!texture || size.x <= 0 || size.y <= 0) return;
    // Whole, aspect kept, centred in the body inside the margin.
    const float roomW = kRight - kLeft - 2 * kMargin, roomH = kBottom - kTop - 2 * kMargin;
    // The smaller ratio makes both sides fit. Example: the room is 240 by 240, so an image of 480
    // by 120 gets min(0.5, 2) = 0.5, is drawn 240 by 60, and starts at x 530 and y 125 + 90 = 215.
    const float scale = std::min(roomW / size.x, roomH / size.y);
    const float w = size.x * scale, h = size.y * scale;
    const float x = kLeft + kMargin + (roomW - w) / 2, y = kTop + kMargin + (roomH - h) / 2;
    // The texture coordinates restrict drawing to the image's own part of the texture.
    c.DrawTexture(x, y, x + w, y + h, texture, rect.uMin, rect.vMin, rect.uMax, rect.vMax);
}

void CConsoleOverlayInstanceTree::DrawTweakPanel(IInstanceCanvas& c, Instance_Base& current) {
    DrawPanel(c, u"Tweaking", 525, 120, 775, 370);
    const auto section = [&](float y, const char16_t* title) { c.DrawTextLine(530, y, kTextSize, kLineVisible, title); };
    section(125, u"Movement (Arrow Keys)");
    // The step buttons show the step in force; a click moves on to the next one.
    DrawButton(c, 530, 140, 650, 156, FormatW(u"Move by %g Pixel(s)", double(m_moveStep)), kGroupButton, kMoveStep);
    DrawButton(c, 655, 140, 770, 156, u"Snap to Pixel", kGroupButton, kSnap);
    section(180, u"Scaling (Shift + Arrow Keys)");
    DrawButton(c, 530, 195, 650, 211, FormatW(u"Adjust Scale by %g", double(m_scaleStep)), kGroupButton, kScaleStep);
    DrawButton(c, 655, 195, 770, 211, u"Reset Scale to 1, 1", kGroupButton, kResetScale);
    section(235, u"Rotation (Ctrl + Arrow Keys)");
    DrawButton(c, 530, 250, 650, 266, FormatW(u"Adjust Rotation by %g Deg", double(m_rotationStep)), kGroupButton,
               kRotationStep);
    DrawButton(c, 655, 250, 770, 266, u"Reset Rotation to 0 Deg", kGroupButton, kResetRotation);
    // Matches OnKey, where Ctrl + Shift changes the size of text instances only.
    if (current.GetType() == kInstanceText) {
        section(290, u"Text Size (Ctrl + Shift + Arrow Keys)");
        DrawButton(c, 530, 305, 650, 321, FormatW(u"Resize by %d Pixel(s)", m_resizeStep), kGroupButton, kResizeStep);
    }
}

void CConsoleOverlayInstanceTree::DrawPropertiesPanel(IInstanceCanvas& c, Instance_Base& current, float bottom) {
    DrawPanel(c, u"Instance Properties", 525, 405, 775, bottom);
    const uint32_t material = current.GetMaterial();
    // The low 16 bits hold the blend mode as a number; the mask bits are tested one by one.
    const uint32_t mode = material & 0xFFFF;
    // With both bits set, Masked In is the one shown.
    const char16_t* mask = (material & kBitMaskedIn)    ? u"Masked In"
                           : (material & kBitMaskedOut) ? u"Masked Out"
                                                        : u"Not Masked";
    // Toggle labels name the present state and not what a click will do; only Locate and Tweak
    // show theirs by highlighting.
    struct Row {
        WString label;
        int32_t id;
        bool highlighted;
    };
    const Row rows[] = {
        {current.IsVisible() ? u"Visible" : u"Invisible", kVisible, false},
        {current.IsInputEnabled() ? u"Input Enabled" : u"Input Disabled", kInput, false},
        {mode < kBlendModeCount ? kBlendNames[mode] : u"Unknown", kBlendMode, false},
        {mask, kMask, false},
        {(material & kBitMaskClear) ? u"Mask Clear" : u"No Mask Clear", kMaskClear, false},
        {u"Locate", kLocate, m_locate},
        {u"Tweak", kTweak, m_tweaking},
    };
    // Seven buttons of 16 plus a gap of 2 bring y from 410 to 536, and the extra 4 puts the first
    // text line at 540.
    float y = 410;
    for (const Row& row : rows) {
        DrawButton(c, 530, y, 770, y + kButtonHeight, row.label, kGroupButton, row.id, row.highlighted);
        y += kButtonHeight + 2;
    }
    y += 4;
    // Angles are kept in radians and only shown in degrees.
    constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
    const WString lines[] = {
        FormatW(u"Pos=(%.2f,%.2f)", double(current.GetLocalX()), double(current.GetLocalY())),
        FormatW(u"Scale=(%.3f,%.3f)", double(current.ScaleX()), double(current.ScaleY())),
        FormatW(u"Rot=(%.3f)", double(current.GetAngle()) * kDegreesPerRadian),
    };
    for (const WString& line : lines) {
        c.DrawTextLine(530, y, kTextSize, kLineVisible, line);
        y += kRowHeight;
    }
}

// --- Clicks --------------------------------------------------------------------

bool CConsoleOverlayInstanceTree::OnMouse(UserInterface& ui, const InstanceHandle& movie, int button, uintptr_t,
                                          int32_t) {
    // Other buttons are reported as not taken.
    if (button != 0) return false;
    Instance_Base* target = movie.GetMovie<Instance_Base>();
    IInstanceCanvas* canvas = target ? target->GetCanvas(true) : nullptr;
    // ids receives the first two values of the region record, which are the group and id set while
    // drawing.
    int32_t ids[2] = {0, 0}, data[2] = {0, 0};
    // A press anywhere on the overlay is taken, on a region or not.
    if (canvas && canvas->QueryRegions(float(ui.GetMouseX()), float(ui.GetMouseY()), ids, data))
        Click(ui, ids[0], ids[1]);
    return true;
}

void CConsoleOverlayInstanceTree::Click(UserInterface& ui, int32_t group, int32_t id) {
    if (!m_current.IsValid()) m_current = ui.GetRootHandle();
    Instance_Base* current = m_current.GetMovie<Instance_Base>();
    if (!current) return;
    auto* movie = dynamic_cast<Instance_Movie*>(current);
    // A copy, because the move calls below reorder the movie's own list.
    const std::vector<Instance_Base*> children = movie ? movie->DrawList() : std::vector<Instance_Base*>{};
    // The id dates from the last drawing and the children may have changed since, so it is checked
    // against the present list.
    const bool inRange = id >= 0 && size_t(id) < children.size();

    switch (group) {
    case kGroupChild:
        if (inRange) {
            m_current = children[size_t(id)]->GetHandle();
            // The page belonged to the former parent's list, so a new selection starts at the
            // first one.
            m_page = 0;
        }
        return;
    case kGroupMoveUp:
        // Trades places with the neighbour one row up; the first child has none.
        if (inRange && id > 0) children[size_t(id)]->MoveBehind(children[size_t(id) - 1]->GetHandle());
        return;
    case kGroupMoveDown:
        if (inRange && size_t(id) + 1 < children.size())
            children[size_t(id)]->MoveInFrontOf(children[size_t(id) + 1]->GetHandle());
        return;
    case kGroupButton:
        break;
    default:
        return;
    }

    const uint32_t material = current->GetMaterial();
    switch (id) {
    case kDimBackground: m_dimBackground = !m_dimBackground; break;
    case kUp:
        // At the root there is no valid parent and the selection stays.
        if (current->GetParentHandle().IsValid()) {
            m_current = current->GetParentHandle();
            m_page = 0;
        }
        break;
    case kVisible: current->SetVisible(!current->IsVisible()); break;
    case kInput: current->SetInputEnabled(!current->IsInputEnabled()); break;
    // Raises the mode in the low 16 bits and keeps the bits above. Example: mode 5 becomes (5 + 1)
    // % 6 = 0.
    case kBlendMode: current->SetMaterial((material & ~0xFFFFu) | (((material & 0xFFFF) + 1) % kBlendModeCount)); break;
    case kMask: {
        // Both bits are cleared, then at most one is set, which gives the cycle Not Masked, Masked
        // In, Masked Out and back. If both were set, the result is Masked Out.
        uint32_t next = material & ~(kBitMaskedIn | kBitMaskedOut);
        if (material & kBitMaskedIn) next |= kBitMaskedOut;
        else if (!(material & kBitMaskedOut)) next |= kBitMaskedIn;
        current->SetMaterial(next);
        break;
    }
    case kMaskClear: current->SetMaterial(material ^ kBitMaskClear); break;
    case kLocate: m_locate = !m_locate; break;
    case kPreviousPage: m_page = m_page > 0 ? m_page - 1 : 0; break;
    case kNextPage: ++m_page; break;
    case kTweak: SetTweaking(!m_tweaking); break;
    // Cycles 1, 10, 0.1 and back to 1; any other value also leads to 1.
    case kMoveStep: m_moveStep = m_moveStep == 1.0f ? 10.0f : m_moveStep == 10.0f ? 0.1f : 1.0f; break;
    // Rounds down, not toward zero: 2.7 becomes 2 and -2.5 becomes -3.
    case kSnap: current->SetPosition(std::floor(current->GetLocalX()), std::floor(current->GetLocalY())); break;
    case kScaleStep: m_scaleStep = NextFineStep(m_scaleStep); break;
    case kResetScale: current->SetScaleXY(1, 1); break;
    case kRotationStep: m_rotationStep = NextFineStep(m_rotationStep); break;
    case kResetRotation: current->SetAngle(0); break;
    case kResizeStep: m_resizeStep = m_resizeStep == 1 ? 10 : 1; break;
    case kNextBookmark: {
        const std::vector<InstanceHandle>& marks = ui.GetRegistry().GetBookmarks();
        const int32_t count = int32_t(marks.size());
        // Tries each bookmark once, starting after the last one used and ending with that one
        // itself; with no bookmarks the loop does not run, so there is no division by zero.
        for (int32_t step = 1; step <= count; ++step) {
            // The added count keeps the index from going negative. Example: with 3 bookmarks and
            // index 2, the first step gives 0; from -1 it gives 0 as well.
            const int32_t index = ((m_bookmarkIndex + step) % count + count) % count;
            // Bookmarks of destroyed instances are passed over; if none is alive, the selection
            // stays.
            if (marks[size_t(index)].IsValid()) {
                m_current = marks[size_t(index)];
                m_bookmarkIndex = index;
                break;
            }
        }
        break;
    }
    default: break;
    }
}

// --- Tweak mode ------------------------------------------------------------------

bool CConsoleOverlayInstanceTree::OnKey(UserInterface&, const InstanceHandle&, uint32_t keyCode) {
    platform::IWindowSystem& windows = platform::GetWindowSystem();
    // The high bit of the key state means that the key is down at this moment.
    const bool shift = (windows.GetKeyState(platform::VK_SHIFT) & 0x8000) != 0;
    const bool control = (windows.GetKeyState(platform::VK_CONTROL) & 0x8000) != 0;
    return OnKey(keyCode, shift, control);
}

bool CConsoleOverlayInstanceTree::OnKey(uint32_t keyCode, bool shift, bool control) {
    // Outside tweak mode, and for keys other than arrows, the key is reported as not taken.
    if (!m_tweaking || keyCode < kKeyLeft || keyCode > kKeyDown) return false;
    Instance_Base* instance = m_tweaked.GetMovie<Instance_Base>();
    if (!instance) return false;
    // Left and Up lower the value, Right and Down raise it; y therefore grows downward.
    const float sign = (keyCode == kKeyLeft || keyCode == kKeyUp) ? -1.0f : 1.0f;
    const bool horizontal = keyCode == kKeyLeft || keyCode == kKeyRight;
    // Tested before the single modifiers, since the control branch below would otherwise catch
    // this combination.
    if (shift && control) {
        // Text instances change their layout size; other kinds take the key and stay.
        if (Instance_Text* text = AsText(*instance)) {
            // Computed in signed 64 bits and held at 0, because the sizes are unsigned: a width of
            // 5 less 10 gives 0 and does not wrap to a huge number.
            const int64_t d = int64_t(sign) * m_resizeStep;
            const auto resized = [d](uint32_t value) { return uint32_t(std::max<int64_t>(0, int64_t(value) + d)); };
            if (horizontal) text->SetWidth(resized(text->GetBoxWidth()));
            else text->SetHeight(resized(text->GetBoxHeight()));
            text->InvalidateTransform(text, true);
        }
        return true;
    }
    if (control) {
        // Rotation has one axis, so Ctrl with Up or Down is not taken.
        if (!horizontal) return false;
        // The step is in degrees and the angle in radians: a step of 10 adds about 0.1745.
        instance->SetAngle(instance->GetAngle() + sign * m_rotationStep * float(std::numbers::pi) / 180.0f);
    } else if (shift) {
        const float d = sign * m_scaleStep;
        if (horizontal) instance->SetScaleXY(instance->ScaleX() + d, instance->ScaleY());
        else instance->SetScaleXY(instance->ScaleX(), instance->ScaleY() + d);
    } else {
        const float d = sign * m_moveStep;
        if (horizontal) instance->SetPosition(instance->GetLocalX() + d, instance->GetLocalY());
        else instance->SetPosition(instance->GetLocalX(), instance->GetLocalY() + d);
    }
    return true;
}

CConsoleOverlayInstanceTree::State CConsoleOverlayInstanceTree::Capture(Instance_Base& instance) {
    State s;
    s.x = instance.GetLocalX();
    s.y = instance.GetLocalY();
    s.scaleX = instance.ScaleX();
    s.scaleY = instance.ScaleY();
    s.rotation = instance.GetAngle();
    // Other kinds keep the defaults of State for the size, so their two captures agree there and
    // no size change is recorded.
    if (const Instance_Text* text = AsText(instance)) {
        s.width = int32_t(text->GetBoxWidth());
        s.height = int32_t(text->GetBoxHeight());
    }
    return s;
}

void CConsoleOverlayInstanceTree::SetTweaking(bool on) {
    if (on == m_tweaking) return;
    if (on) {
        Instance_Base* current = m_current.GetMovie<Instance_Base>();
        // Without a live selection the mode stays off.
        if (!current) return;
        m_tweaking = true;
        m_tweaked = m_current;
        // Both states start equal; RecordTweak fills m_to again from the instance when the mode
        // ends.
        m_from = m_to = Capture(*current);
        return;
    }
    m_tweaking = false;
    // Runs only when the mode goes from on to off, as equal states return at the top.
    RecordTweak();
}

void CConsoleOverlayInstanceTree::RecordTweak() {
    // Created at the first record and kept, so later tweaks are added beside the earlier ones.
    if (!m_tweaks) m_tweaks = std::make_unique<XmlNode>(u"root");
    // If the instance died meanwhile, no entry is added, but the state is still reset and the file
    // still written.
    if (Instance_Base* instance = m_tweaked.GetMovie<Instance_Base>()) {
        m_to = Capture(*instance);
        auto tweak = std::make_unique<XmlNode>(u"tweak");
        tweak->SetAttribute(u"instance", instance->GetPath());
        tweak->SetAttribute(u"sourcedefinition", instance->GetDefinitionName());
        bool changed = false;
        // Exact comparison is enough: a value nobody set is read back unchanged. If only x moved
        // from 10 to 12 and y stayed 5, the entry still carries both, with y as 5.000000 on either
        // side.
        if (m_from.x != m_to.x || m_from.y != m_to.y) {
            AddChange(*tweak, u"position", u"x", Number(m_from.x), Number(m_to.x), u"y", Number(m_from.y),
                      Number(m_to.y));
            changed = true;
        }
        if (m_from.scaleX != m_to.scaleX || m_from.scaleY != m_to.scaleY) {
            AddChange(*tweak, u"scale", u"x", Number(m_from.scaleX), Number(m_to.scaleX), u"y", Number(m_from.scaleY),
                      Number(m_to.scaleY));
            changed = true;
        }
        if (m_from.rotation != m_to.rotation) {
            // The rotation is written in both units, and both come from the same captured radians.
            const float toDegrees = 180.0f / float(std::numbers::pi);
            AddChange(*tweak, u"rotation", u"cwradians", Number(m_from.rotation), Number(m_to.rotation), u"cwdegrees",
                      Number(m_from.rotation * toDegrees), Number(m_to.rotation * toDegrees));
            changed = true;
        }
        if (m_from.width != m_to.width || m_from.height != m_to.height) {
            AddChange(*tweak, u"size", u"cx", FormatW(u"%d", m_from.width), FormatW(u"%d", m_to.width), u"cy",
                      FormatW(u"%d", m_from.height), FormatW(u"%d", m_to.height));
            changed = true;
        }
        // release hands the node over to the tree; an entry without changes is freed with its
        // unique_ptr.
        if (changed) m_tweaks->AddChild(tweak.release());
    }
    m_tweaked = InstanceHandle();
    m_from = m_to = State();
    // A storage set on the overlay goes before the engine's own.
    StorageRoot* storage = m_storage;
    if (!storage && EngineManager::GetInstance()) storage = EngineManager::GetInstance()->GetStorageRoot();
    // Writes the whole tree each time, so the file holds each tweak recorded so far. Without a
    // storage the records stay in memory and go out with the next save that has one.
    if (storage) XmlFileStore::SaveToFile(m_tweaks.get(), storage, kTweaksFile, false, false);
}

} // namespace TolvEngine

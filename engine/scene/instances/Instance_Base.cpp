/*
 * Implements what all nodes of the scene tree share: placement, appearance, hit testing, draw
 * order and removal. Placement is kept as plain fields; the local matrix and the four corners are
 * derived from them on demand and cached, so a change of placement has to pass through
 * InvalidateTransform. Parents are reached through a handle, and conversions to and from global
 * space walk that chain to the root. Draw order is the order of the parent's list, with the front
 * at its end.
 */
#include "engine/scene/instances/Instance_Base.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/scene/particles/ParticleEffect.h"

#include <algorithm>
#include <cmath>

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(Instance_Base, "Instance_Base", LuaSubclass, &CreateNew<Instance_Base>, u"Base")

const LuaClassSpec& Instance_Base::GetLuaClassSpec() {
    static const LuaClassSpec desc = [] {
        LuaClassSpec s{"Instance_Base", {&LuaSubclass::GetLuaClassName}, {}, &LuaClass<Instance_Base>::ConstructFromLua};
        RegisterLuaMethods(s.methods);
        return s;
    }();
    return desc;
}

Instance_Base::Instance_Base() = default;

void Instance_Base::RequestRedraw() {
    if (RenderManager* render = RenderManager::GetInstance()) render->RequestRedraw();
}

Instance_Base::~Instance_Base() {
    m_canvas.reset();
    // Covers instances that were not detached before; the registry itself may already be gone at
    // shutdown.
    if (InstanceRegistry* registry = InstanceRegistry::GetInstance()) registry->UnregisterInstance(m_handle);
}

// Resets placement, appearance and canvas to their defaults. The parent link, the handle and the
// definition name are left as they are.
void Instance_Base::Init(const WString& name) {
    m_name = name;
    m_recordIndex = -1;
    m_x = m_y = 0;
    m_rotation = 0;
    m_scaleX = m_scaleY = 1;
    m_pivotX = m_pivotY = 0;
    m_removed = 0;
    m_matrixValid = 0;
    m_cornersValid = 0;
    m_opacity = 1.0f;
    m_material = 1;
    m_canvas.reset();
    m_shadowX = m_shadowY = 0;
    m_shadowColor = 0xff000000;
    m_allowFiltering = 1;
    m_visible = 1;
    m_inputEnabled = 1;
}

Instance_Movie* Instance_Base::GetParent() const { return m_parentHandle.GetMovie<Instance_Movie>(); }

WString Instance_Base::GetPath() const {
    // Names are gathered from this node upwards and joined from the root down, giving "a.b.c" for
    // c inside b inside a. The dot is added only once there is text, so a root with an empty name
    // leaves no leading dot.
    std::vector<const Instance_Base*> chain;
    for (const Instance_Base* i = this; i; i = i->GetParent()) chain.push_back(i);
    WString path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += u'.';
        path += (*it)->m_name;
    }
    return path;
}

// --- Transform -------------------------------------------------------------

void Instance_Base::SetPosition(float x, float y) {
    m_x = x;
    m_y = y;
    InvalidateTransform(this, true);
}
// The single-value setters pass the other value back in, so that the invalidation stays in one
// place.
void Instance_Base::SetLocalX(float x) { SetPosition(x, m_y); }
void Instance_Base::SetLocalY(float y) { SetPosition(m_x, y); }
void Instance_Base::SetAngle(float radians) {
    m_rotation = radians;
    InvalidateTransform(this, true);
}
void Instance_Base::SetScaleXY(float x, float y) {
    m_scaleX = x;
    m_scaleY = y;
    InvalidateTransform(this, true);
}
void Instance_Base::SetLocalScaleX(float x) { SetScaleXY(x, m_scaleY); }
void Instance_Base::SetLocalScaleY(float y) { SetScaleXY(m_scaleX, y); }
void Instance_Base::SetPivot(float x, float y) {
    m_pivotX = x;
    m_pivotY = y;
    InvalidateTransform(this, true);
}

const Matrix3& Instance_Base::GetLocalMatrix() {
    if (!m_matrixValid) {
        // T(-pivot) S R T(position) for row vectors.
        const float c = std::cos(m_rotation), s = std::sin(m_rotation);
        // The translation is chosen so that the pivot lands exactly on the position. With a
        // quarter turn, scale (2, 1), position (10, 20) and pivot (1, 0), the terms are a = 0, b =
        // 2, cc = -1, d = 0 and the translation is (10, 18); the pivot then maps to (0 + 10, 2 +
        // 18) = (10, 20).
        const float a = m_scaleX * c, b = m_scaleX * s, cc = -m_scaleY * s, d = m_scaleY * c;
        float* m = m_localMatrix.m;
        m[0] = a, m[1] = b, m[2] = 0;
        m[3] = cc, m[4] = d, m[5] = 0;
        m[6] = m_x - m_pivotX * a - m_pivotY * cc;
        m[7] = m_y - m_pivotX * b - m_pivotY * d;
        m[8] = 1;
        m_matrixValid = 1;
    }
    return m_localMatrix;
}

void Instance_Base::UpdateCorners() {
    // Corners are kept in the parent's space, with only this node's own matrix applied, so moving
    // a parent does not make them stale.
    if (m_cornersValid) return;
    Point2 local[4];
    ComputeLocalBounds(local);
    const Matrix3& m = GetLocalMatrix();
    for (int i = 0; i < 4; ++i) TransformPoint2D(m, local[i].x, local[i].y, m_corners[i].x, m_corners[i].y);
    m_cornersValid = 1;
}

void Instance_Base::InvalidateTransform(Instance_Base* instance, bool localMatrix) {
    if (!instance) return;
    if (localMatrix) instance->m_matrixValid = 0;
    // A parent's box may depend on this one, so the corners are dropped all the way up. The
    // parents' matrices stay valid, since they come from the parents' own fields. Pass false for
    // localMatrix when only the extent has changed.
    for (Instance_Base* i = instance; i; i = i->GetParent()) i->m_cornersValid = 0;
}

void Instance_Base::GetBounds(float& left, float& top, float& right, float& bottom, bool global) {
    // The result is the upright box around the four corners, so a unit square turned by 45 degrees
    // measures about 1.41 each way.
    UpdateCorners();
    Point2 p[4];
    Instance_Movie* parent = global ? GetParent() : nullptr;
    for (int i = 0; i < 4; ++i) {
        // The corners are already in the parent's space, so the conversion starts at the parent;
        // starting at this node would apply its matrix twice. For a node without a parent both
        // kinds of bounds are the same.
        if (parent) parent->LocalToGlobalPoint(m_corners[i], p[i]);
        else p[i] = m_corners[i];
    }
    left = right = p[0].x;
    top = bottom = p[0].y;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, p[i].x);
        right = std::max(right, p[i].x);
        top = std::min(top, p[i].y);
        bottom = std::max(bottom, p[i].y);
    }
}

float Instance_Base::GetWidth(bool global) {
    float l, t, r, b;
    GetBounds(l, t, r, b, global);
    return r - l;
}

float Instance_Base::GetHeight(bool global) {
    float l, t, r, b;
    GetBounds(l, t, r, b, global);
    return b - t;
}

void Instance_Base::LocalToGlobalPoint(const Point2& in, Point2& out) {
    // Working on a copy lets the caller pass the same point as input and output.
    Point2 p = in;
    for (Instance_Base* i = this; i; i = i->GetParent()) TransformPoint2D(i->GetLocalMatrix(), p.x, p.y, p.x, p.y);
    out = p;
}

bool Instance_Base::GlobalToLocalPoint(const Point2& in, Point2& out) {
    std::vector<Instance_Base*> chain;
    for (Instance_Base* i = this; i; i = i->GetParent()) chain.push_back(i);
    Point2 p = in;
    // The matrices are undone from the root inwards, the reverse of LocalToGlobalPoint. With a
    // parent at x 100 and scale 2 and this node at x 10, global 130 becomes (130 - 100) / 2 = 15
    // and then 5. If a matrix has no inverse, out is left untouched.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Matrix3 inverse;
        if (!Matrix3::Invert((*it)->GetLocalMatrix(), inverse)) return false;
        TransformPoint2D(inverse, p.x, p.y, p.x, p.y);
    }
    out = p;
    return true;
}

Point2 Instance_Base::GetLocalMousePosition() {
    Point2 p;
    if (InstanceRegistry* r = InstanceRegistry::GetInstance()) p = {float(r->GetMouseX()), float(r->GetMouseY())};
    // If the conversion fails, p keeps the screen coordinates.
    GlobalToLocalPoint(p, p);
    return p;
}

// --- Appearance ------------------------------------------------------------

void Instance_Base::SetMaterial(uint32_t flags) {
    m_material = flags;
    RequestRedraw();
}

void Instance_Base::SetOpacity(float opacity) {
    m_opacity = opacity;
    RequestRedraw();
}

void Instance_Base::SetAllowFiltering(bool on) {
    m_allowFiltering = on;
    RequestRedraw();
}

void Instance_Base::SetVisible(bool on) {
    m_visible = on;
    RequestRedraw();
}

void Instance_Base::SetDropShadow(float offsetX, float offsetY, uint32_t color) {
    m_shadowX = offsetX;
    m_shadowY = offsetY;
    m_shadowColor = color;
    RequestRedraw();
}

// This replaces the whole material, not one bit: switching on drops the other flags, and switching
// off gives plain alpha, not the material from before. Asking for the present state changes
// nothing.
void Instance_Base::SetMaskBase(bool on) {
    const bool isMask = (m_material & eMaterialMaskLayer) != 0;
    if (on && !isMask) SetMaterial(eMaterialMaskLayer);
    else if (!on && isMask) SetMaterial(eMaterialAlpha);
}

void Instance_Base::SetMaterialBit(uint32_t bit, bool on) {
    const uint32_t flags = on ? (m_material | bit) : (m_material & ~bit);
    // Unchanged flags return without a redraw request.
    if (flags != m_material) SetMaterial(flags);
}

// --- Hit test --------------------------------------------------------------

InstanceHandle Instance_Base::HitTest(float x, float y, bool emptyMovie, bool inputOnly,
                                      std::vector<InstanceHandle>* hits) {
    if (inputOnly && !m_inputEnabled) return InstanceHandle();
    float l, t, r, b;
    GetBounds(l, t, r, b, false);
    // The point is in the parent's space, like the corners. The box is half open, so from 0 to 10
    // it holds 0 but not 10, and two boxes that touch do not both claim the shared edge. The
    // negated form also turns away NaN coordinates.
    if (!(l <= x && x < r && t <= y && y < b)) return InstanceHandle();
    // Cleared before the local test, because a child that is hit looks at its parent's mark to
    // decide whether to list it.
    m_hitMark = 0;
    Matrix3 inverse;
    // A matrix without inverse has no local space: the point counts as outside.
    if (!Matrix3::Invert(GetLocalMatrix(), inverse)) return InstanceHandle();
    Point2 p;
    TransformPoint2D(inverse, x, y, p.x, p.y);
    return HitTestLocal(p.x, p.y, emptyMovie, inputOnly, hits);
}

InstanceHandle Instance_Base::HitTestLocal(float x, float y, bool, bool, std::vector<InstanceHandle>* hits) {
    if (!AcceptsLocalPoint(x, y)) return InstanceHandle();
    // Images and text report their movie, once per pass.
    Instance_Movie* parent = GetParent();
    // A hit is reported in the parent's name, so without a parent there is nothing to report.
    if (!parent) return InstanceHandle();
    if (hits && !parent->m_hitMark) {
        hits->push_back(parent->GetMovieHandle());
        parent->m_hitMark = 1;
    }
    return m_parentHandle;
}

InstanceHandle Instance_Base::HitTestGlobal(float x, float y, bool emptyMovie, std::vector<InstanceHandle>* hits) {
    Point2 p{x, y};
    if (Instance_Movie* parent = GetParent()) {
        // HitTest expects the point in the parent's space, so it is converted with the parent's
        // chain and not with this node's own. Without a parent it is already in that space.
        if (!parent->GlobalToLocalPoint(p, p)) return InstanceHandle();
    }
    return HitTest(p.x, p.y, emptyMovie, false, hits);
}

// --- Order within the parent -----------------------------------------------

void Instance_Base::MoveToFront() {
    Instance_Movie* parent = GetParent();
    if (!parent) return;
    auto& list = parent->m_drawList;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    // The others keep their relative order: moving A to the front turns A, B, C into B, C, A.
    list.erase(it);
    list.push_back(this);
}

void Instance_Base::MoveToBack() {
    Instance_Movie* parent = GetParent();
    if (!parent) return;
    auto& list = parent->m_drawList;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    list.insert(list.begin(), this);
}

namespace {
// Moves the instance next to the sibling: after it (front) or before it.
void MoveNextTo(Instance_Base* self, const InstanceHandle& siblingHandle, bool inFront) {
    Instance_Base* sibling = siblingHandle.GetMovie<Instance_Base>();
    // Siblings must share a parent, as the indexes below refer to one list. The instance itself is
    // refused because it could not serve as a landmark once erased.
    if (!sibling || sibling == self || !(sibling->GetParentHandle() == self->GetParentHandle())) return;
    Instance_Movie* parent = self->GetParent();
    if (!parent) return;
    std::vector<Instance_Base*>& list = const_cast<std::vector<Instance_Base*>&>(parent->DrawList());
    ptrdiff_t own = -1, other = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == self) own = ptrdiff_t(i);
        if (list[i] == sibling) other = ptrdiff_t(i);
    }
    if (own < 0 || other < 0) return;
    list.erase(list.begin() + own);
    // Erasing shifts the later entries down by one. To put A in front of C in A, B, C: own is 0
    // and other is 2, which becomes 1 in B, C; inserting at 1 + 1 gives B, C, A.
    if (own < other) --other;
    list.insert(list.begin() + other + (inFront ? 1 : 0), self);
}
} // namespace

void Instance_Base::MoveInFrontOf(const InstanceHandle& sibling) { MoveNextTo(this, sibling, true); }
void Instance_Base::MoveBehind(const InstanceHandle& sibling) { MoveNextTo(this, sibling, false); }

bool Instance_Base::IsBehind(const InstanceHandle& siblingHandle) const {
    const Instance_Base* sibling = siblingHandle.GetMovie<Instance_Base>();
    Instance_Movie* parent = GetParent();
    if (!sibling || !parent || !(sibling->m_parentHandle == m_parentHandle)) return false;
    // The list runs from back to front, so whichever of the two is met first is the one behind.
    for (const Instance_Base* i : parent->m_drawList) {
        if (i == this) return true;
        if (i == sibling) return false;
    }
    return false;
}

// The base has no use for an effect, but it takes ownership, so the effect is destroyed here.
void Instance_Base::TakeRunningEffect(std::unique_ptr<ParticleEffect> effect) { effect.reset(); }

// --- Other -----------------------------------------------------------------

IInstanceCanvas* Instance_Base::GetCanvas(bool create) {
    // Made on first demand and owned by the instance. When no canvas can be made the result stays
    // null, and the next call with create tries again.
    if (!m_canvas && create) {
        if (InstanceRegistry* r = InstanceRegistry::GetInstance()) m_canvas = r->MakeCanvas();
    }
    return m_canvas.get();
}

SoundHandle Instance_Base::PlayNuggetSound(const WString& eventName) {
    InstanceRegistry* r = InstanceRegistry::GetInstance();
    IInstanceDefinitions* definitions = r ? r->GetDefinitions() : nullptr;
    // An instance that carries no definition name has no sounds to look up.
    if (m_definitionName.empty() || !definitions) return SoundHandle();
    return definitions->PlayNuggetSound(m_definitionName, m_definitionIndex, eventName);
}

void Instance_Base::Delete(bool detachHandlersFirst) {
    Instance_Movie* parent = GetParent();
    // Removal is the parent's work, done by name, so an instance without a parent is left as it
    // is.
    if (!parent) return;
    if (detachHandlersFirst) {
        // Clearing applies to movies only and has to come before the removal; for other kinds the
        // flag changes nothing.
        if (auto* movie = dynamic_cast<Instance_Movie*>(this)) movie->ClearEventHandlersRecursive();
    }
    parent->RemoveChild(m_name);
}

void Instance_Base::Detach() {
    // The handle is given back while the object still exists, so lookups through the table stop
    // before the destructor runs.
    m_removed = 1;
    if (m_handle.IsValid()) {
        if (InstanceRegistry* registry = InstanceRegistry::GetInstance()) registry->UnregisterInstance(m_handle);
    }
}

// Copies placement, appearance and input state but not identity: name, handle, parent, definition
// and canvas remain this instance's own. The fields are written directly, so no redraw is
// requested here.
void Instance_Base::CopyFrom(const Instance_Base& s) {
    m_x = s.m_x;
    m_y = s.m_y;
    m_rotation = s.m_rotation;
    m_scaleX = s.m_scaleX;
    m_scaleY = s.m_scaleY;
    m_pivotX = s.m_pivotX;
    m_pivotY = s.m_pivotY;
    // The cached matrix and corners travel with their valid flags, so a stale cache stays marked
    // stale in the copy and a valid one need not be worked out again.
    m_localMatrix = s.m_localMatrix;
    m_matrixValid = s.m_matrixValid;
    std::copy(s.m_corners, s.m_corners + 4, m_corners);
    m_cornersValid = s.m_cornersValid;
    m_material = s.m_material;
    m_opacity = s.m_opacity;
    m_allowFiltering = s.m_allowFiltering;
    m_visible = s.m_visible;
    m_inputEnabled = s.m_inputEnabled;
    m_shadowX = s.m_shadowX;
    m_shadowY = s.m_shadowY;
    m_shadowColor = s.m_shadowColor;
}

} // namespace TolvEngine

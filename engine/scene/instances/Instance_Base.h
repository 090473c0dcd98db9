#pragma once
// The node of the scene tree: name and identity, the 2D transform with its
// cached matrix and corners, appearance, the input flag, transform
// arithmetic, the hit test and reordering within the parent. Children belong
// to Instance_Movie; images, text and effects derive from this class too.
#include "engine/core/WString.h"
#include "engine/core/script/LuaBaseSubclass.h"
#include "engine/render/Materials.h"
#include "engine/render/Matrix3.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/audio/SoundHandle.h"
#include "engine/scene/IHandleTarget.h"
#include "engine/scene/InstanceHandle.h"
#include "engine/scene/instances/IInstanceCanvas.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TolvEngine {

class Instance_Movie;
class ParticleEffect;

class Instance_Base : public LuaSubclass, public IHandleTarget {
    TOLV_DECLARE_RCLASS(Instance_Base)
    TOLV_DECLARE_LUA_CLASS(Instance_Base)

public:
    Instance_Base();
    ~Instance_Base() override;

    virtual void Init(const WString& name);
    virtual void DebugPrint();
    // Whether the renderer may skip the instance when its bounds lie off screen.
    virtual bool IsCullable() { return true; }
    virtual void SetMaterial(uint32_t flags);
    // 0xRRGGBB; nothing here: images tint, text colours, movies pass it on.
    virtual void SetColor(uint32_t) {}
    virtual void SetAllowFiltering(bool on);
    virtual void SetDropShadow(float offsetX, float offsetY, uint32_t color);
    // True when the command was one of the instance's.
    virtual bool ExecuteConsoleCommand(const std::vector<WString>& tokens);
    // The four local corners (top-left, bottom-left, top-right, bottom-right); nothing here.
    virtual void ComputeLocalBounds(Point2 corners[4]) { (void)corners; }
    virtual void Render(const Matrix3& parent, float parentOpacity) {
        (void)parent;
        (void)parentOpacity;
    }
    virtual void Detach();
    virtual void CopyFrom(const Instance_Base& source);

    // Seams for the kinds built elsewhere. The pixel test of a hit in local
    // space (images); the effect step (true when the effect has finished);
    // pausing of a video source and of an effect.
    virtual bool AcceptsLocalPoint(float x, float y) {
        (void)x;
        (void)y;
        return true;
    }
    virtual bool UpdateEffect(float dt) {
        (void)dt;
        return false;
    }
    virtual void SetVideoPaused(bool) {}
    // The effect kind takes its running effect and binds its own handle into
    // it; other kinds let it go.
    virtual void TakeRunningEffect(std::unique_ptr<ParticleEffect> effect);
    virtual void SetEffectPaused(bool) {}
    // Holds the effect back for that many seconds before it starts running.
    virtual void DelayEffectStart(float seconds) { (void)seconds; }

    // IHandleTarget.
    int32_t GetInstanceType() const override { return m_type; }
    bool GetEatingMouseFlag() const override { return false; }
    InstanceHandle FindChildByName(const char16_t*) override { return InstanceHandle(); }

    const WString& GetName() const { return m_name; }
    void SetName(const WString& name) { m_name = name; }
    int32_t GetType() const { return m_type; }
    const InstanceHandle& GetHandle() const { return m_handle; }
    const InstanceHandle& GetParentHandle() const { return m_parentHandle; }
    Instance_Movie* GetParent() const;
    bool IsRemoved() const { return m_removed != 0; }
    const WString& GetDefinitionName() const { return m_definitionName; }
    void SetDefinitionName(const WString& name) { m_definitionName = name; }
    int32_t GetDefinitionIndex() const { return m_definitionIndex; }
    void SetDefinitionIndex(int32_t index) { m_definitionIndex = index; }
    int32_t GetRecordIndex() const { return m_recordIndex; }
    void SetRecordIndex(int32_t index) { m_recordIndex = index; }
    // Names from the root down joined by ".".
    WString GetPath() const;

    void SetPosition(float x, float y);
    void SetLocalX(float x);
    void SetLocalY(float y);
    void SetAngle(float radians);
    void SetScaleXY(float x, float y);
    void SetLocalScaleX(float x);
    void SetLocalScaleY(float y);
    void SetPivot(float x, float y);
    float GetLocalX() const { return m_x; }
    float GetLocalY() const { return m_y; }
    float GetAngle() const { return m_rotation; }
    float ScaleX() const { return m_scaleX; }
    float ScaleY() const { return m_scaleY; }
    float GetPivotX() const { return m_pivotX; }
    float GetPivotY() const { return m_pivotY; }

    void SetOpacity(float opacity);
    float GetOpacityValue() const { return m_opacity; }
    uint32_t GetMaterial() const { return m_material; }
    bool GetAllowFiltering() const { return m_allowFiltering != 0; }
    void SetVisible(bool on);
    bool IsVisible() const { return m_visible != 0; }
    void SetInputEnabled(bool on) { m_inputEnabled = on; }
    bool IsInputEnabled() const { return m_inputEnabled != 0; }
    float GetDropShadowX() const { return m_shadowX; }
    float GetDropShadowY() const { return m_shadowY; }
    uint32_t GetDropShadowColor() const { return m_shadowColor; }
    void SetMaskBase(bool on);
    void SetMaskedIn(bool on) { SetMaterialBit(0x10000, on); }
    void SetMaskClear(bool on) { SetMaterialBit(0x20000, on); }
    void SetMaskedOut(bool on) { SetMaterialBit(0x40000, on); }

    const Matrix3& GetLocalMatrix();
    void UpdateCorners();
    const Point2* GetCorners() {
        UpdateCorners();
        return m_corners;
    }
    // Marks the corners of the instance and its ancestors stale, and the local matrix when asked.
    static void InvalidateTransform(Instance_Base* instance, bool localMatrix);
    void GetBounds(float& left, float& top, float& right, float& bottom, bool global);
    float GetWidth(bool global);
    float GetHeight(bool global);
    void LocalToGlobalPoint(const Point2& in, Point2& out);
    // False (out untouched) when some matrix on the way cannot be inverted.
    bool GlobalToLocalPoint(const Point2& in, Point2& out);
    Point2 GetLocalMousePosition();

    // Point in the parent's space. With a hit list, every hit movie is
    // appended once; without one, the first hit is returned at once.
    InstanceHandle HitTest(float x, float y, bool emptyMovie, bool inputOnly, std::vector<InstanceHandle>* hits);
    InstanceHandle HitTestGlobal(float x, float y, bool emptyMovie, std::vector<InstanceHandle>* hits);

    void MoveToFront();
    void MoveToBack();
    void MoveInFrontOf(const InstanceHandle& sibling);
    void MoveBehind(const InstanceHandle& sibling);
    bool IsBehind(const InstanceHandle& sibling) const;

    IInstanceCanvas* GetCanvas(bool create);
    // The interface sound of the instance's own definition for the event.
    SoundHandle PlayNuggetSound(const WString& eventName);
    // Asks the parent to remove this child (timeline children only when it is frozen).
    void Delete(bool detachHandlersFirst);

    static void RegisterLuaMethods(std::vector<LuaMethod>& methods);

protected:
    friend class Instance_Movie;
    friend class InstanceRegistry;

    // Below the cast to a movie: what a hit on this instance reports.
    virtual InstanceHandle HitTestLocal(float x, float y, bool emptyMovie, bool inputOnly,
                                        std::vector<InstanceHandle>* hits);
    void SetMaterialBit(uint32_t bit, bool on);
    // Render manager redraw request of the appearance setters.
    // Asks the render manager for a redraw after a change of appearance.
    static void RequestRedraw();
    void SetParentHandle(const InstanceHandle& parent) { m_parentHandle = parent; }
    virtual void SetOwnHandle(const InstanceHandle& handle) { m_handle = handle; }

    WString m_name;
    int32_t m_type = 0;
    InstanceHandle m_handle;
    InstanceHandle m_parentHandle;
    uint8_t m_removed = 0;
    WString m_definitionName;
    int32_t m_definitionIndex = 0;
    int32_t m_recordIndex = -1;
    float m_x = 0, m_y = 0;
    float m_rotation = 0;
    float m_scaleX = 1, m_scaleY = 1;
    float m_pivotX = 0, m_pivotY = 0;
    Matrix3 m_localMatrix;
    uint8_t m_matrixValid = 0;
    Point2 m_corners[4];
    uint8_t m_cornersValid = 0;
    uint32_t m_material = 1;
    float m_opacity = 1.0f;
    std::unique_ptr<IInstanceCanvas> m_canvas;
    float m_shadowX = 0, m_shadowY = 0;
    uint32_t m_shadowColor = 0xff000000;
    uint8_t m_allowFiltering = 1;
    uint8_t m_visible = 1;
    uint8_t m_inputEnabled = 1;
    uint8_t m_hitMark = 0;
};

} // namespace TolvEngine

#pragma once
// The console's "Instance Tree" overlay: a browser of the scene tree (the
// current instance, its children page by page, its display properties) and a
// tweak mode in which the arrow keys move, scale, rotate or resize the current
// instance. Leaving tweak mode records the change as a "tweak" element; every
// tweak of the run is rewritten to "tweaks.xml" in the saved-games folder, a
// file the program writes and never reads.
#include "engine/core/console/IConsoleOverlay.h"

#include <memory>

namespace TolvEngine {

class IInstanceCanvas;
class Instance_Base;
class StorageRoot;
class XmlNode;

class CConsoleOverlayInstanceTree final : public IConsoleOverlay {
public:
    static constexpr int kRowsPerPage = 23;
    // Region groups: child lines, move-up and move-down arrows, buttons.
    enum Group { kGroupChild = 0, kGroupMoveUp = 1, kGroupMoveDown = 2, kGroupButton = 3 };
    enum ButtonId {
        kDimBackground = 0, kUp = 1, kVisible = 2, kInput = 3, kBlendMode = 4, kMask = 5, kMaskClear = 6,
        kLocate = 7, kPreviousPage = 8, kNextPage = 9, kTweak = 10, kMoveStep = 11, kSnap = 12, kScaleStep = 13,
        kResetScale = 14, kRotationStep = 15, kResetRotation = 16, kResizeStep = 17, kNextBookmark = 18,
    };

    CConsoleOverlayInstanceTree();
    ~CConsoleOverlayInstanceTree() override;

    WString GetName() const override { return u"Instance Tree"; }
    void OnOpen() override {}
    void Draw(UserInterface& ui, const InstanceHandle& movie, float left, float top, float right,
              float bottom) override;
    bool OnMouse(UserInterface& ui, const InstanceHandle& movie, int button, uintptr_t flags,
                 int32_t extra) override;
    // The modifiers are the keyboard's state at the time.
    bool OnKey(UserInterface& ui, const InstanceHandle& movie, uint32_t keyCode) override;
    bool OnKey(uint32_t keyCode, bool shift, bool control);
    void OnEnter(UserInterface&, const InstanceHandle&) override {}
    void OnLeave(UserInterface&, const InstanceHandle&) override {}

    // The action of a clicked region.
    void Click(UserInterface& ui, int32_t group, int32_t id);

    void SetCurrent(const InstanceHandle& instance) { m_current = instance; }
    const InstanceHandle& GetCurrent() const { return m_current; }
    int32_t GetPage() const { return m_page; }
    bool IsTweaking() const { return m_tweaking; }
    bool IsDimBackground() const { return m_dimBackground; }
    bool IsLocating() const { return m_locate; }
    float GetMoveStep() const { return m_moveStep; }
    float GetScaleStep() const { return m_scaleStep; }
    float GetRotationStep() const { return m_rotationStep; }
    int32_t GetResizeStep() const { return m_resizeStep; }
    // Null until the first tweak ends.
    const XmlNode* GetTweakDocument() const { return m_tweaks.get(); }
    // Where "tweaks.xml" goes; null: the engine's per-user folders.
    void SetStorage(StorageRoot* storage) { m_storage = storage; }

    // Tweaking ends (the change is recorded) or begins on the current instance.
    void SetTweaking(bool on);

private:
    struct State {
        float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0;
        int32_t width = 0, height = 0; // text instances' layout size
    };
    static State Capture(Instance_Base& instance);
    void RecordTweak();

    void DrawCurrentPanel(IInstanceCanvas& canvas, Instance_Base& current);
    void DrawChildPanel(IInstanceCanvas& canvas, Instance_Base& current, float bottom);
    void DrawImagePanel(IInstanceCanvas& canvas, Instance_Base& current);
    void DrawTweakPanel(IInstanceCanvas& canvas, Instance_Base& current);
    void DrawPropertiesPanel(IInstanceCanvas& canvas, Instance_Base& current, float bottom);

    InstanceHandle m_current;
    int32_t m_page = 0;
    bool m_dimBackground = true;
    bool m_locate = false;
    bool m_tweaking = false;
    float m_moveStep = 1.0f;
    float m_scaleStep = 1.0f;
    float m_rotationStep = 1.0f; // degrees
    int32_t m_resizeStep = 1;
    InstanceHandle m_tweaked;
    State m_from, m_to;
    std::unique_ptr<XmlNode> m_tweaks;
    int32_t m_bookmarkIndex = 0;
    StorageRoot* m_storage = nullptr;
};

// The one overlay object of the run.
CConsoleOverlayInstanceTree& GetInstanceTreeOverlay();

} // namespace TolvEngine

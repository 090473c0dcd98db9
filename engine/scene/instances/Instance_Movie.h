#pragma once
// The branch node of the scene tree: owns its children in creation and draw
// order, creates them by definition or class, removes them with deferred
// deletion (handles die at once, objects at the end of the next update),
// renders and bounds its subtree and reports life-cycle and timeline events
// to an optional handler and to its script table.
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/instances/Instance_Base.h"

#include <deque>
#include <optional>

namespace TolvEngine {

class RInstanceClass;

// Queued event types and the handler operation each reaches.
enum MovieEventType : int32_t {
    kMovieEventLoad = 2,
    kMovieEventFrameLabel = 4,
    kMovieEventFrameChanged = 5,
    kMovieEventUpdate = 6,
    kMovieEventTimelineStop = 7,
};

class Instance_Movie : public Instance_Base {
    TOLV_DECLARE_RCLASS(Instance_Movie)
    TOLV_DECLARE_LUA_CLASS(Instance_Movie)

public:
    struct QueuedEvent {
        int32_t type = 0;
        std::optional<WString> label;
    };

    Instance_Movie();
    ~Instance_Movie() override;

    void Init(const WString& name) override;
    void DebugPrint() override;
    bool IsCullable() override;
    void SetMaterial(uint32_t flags) override;
    void SetColor(uint32_t rgb) override;
    void SetAllowFiltering(bool on) override;
    void SetDropShadow(float offsetX, float offsetY, uint32_t color) override;
    bool ExecuteConsoleCommand(const std::vector<WString>& tokens) override;
    void ComputeLocalBounds(Point2 corners[4]) override;
    void Render(const Matrix3& parent, float parentOpacity) override;
    void Detach() override;
    void CopyFrom(const Instance_Base& source) override;
    virtual void SetPlayingRecursive(bool on);

    bool GetEatingMouseFlag() const override { return m_eatsMouse != 0; }
    InstanceHandle FindChildByName(const char16_t* path) override { return GetChildByName(path, 0); }

    // Creating children. child (optional) receives the new child or null.
    InstanceHandle CreateChildInstance(const WString& definitionName, const WString& instanceName, bool start,
                                       RInstanceClass* instanceClass, Instance_Base** child = nullptr);
    InstanceHandle CreateInstance(const WString& definitionName, const WString& instanceName,
                                  RInstanceClass* instanceClass = nullptr);
    InstanceHandle CreateEmptyInstance(const WString& instanceName);
    InstanceHandle CreateInstanceOfClass(const WString& definitionName, const WString& instanceName,
                                         const char* className);
    InstanceHandle CreateCloneInstance(const InstanceHandle& source, const WString& newName);
    // A child of the effect instance class running the named effect (loaded
    // from its file when needed); empty names become the effect name and a number.
    InstanceHandle CreateParticleEffect(const WString& effectName, const WString& instanceName, float x, float y);

    bool HasChild(const WString& name) const;
    InstanceHandle GetChildByName(const char16_t* path, size_t start) const;
    InstanceHandle GetChildByName(const WString& path) const { return GetChildByName(path.c_str(), 0); }
    InstanceHandle GetChildByPartialName(const WString& prefix) const;
    void GetChildren(std::vector<InstanceHandle>& out, bool drawOrder) const;
    const std::vector<Instance_Base*>& Children() const { return m_children; }
    const std::vector<Instance_Base*>& DrawList() const { return m_drawList; }
    size_t PendingDeletionCount() const { return m_pendingDeletions.size(); }

    void RemoveChildObject(Instance_Base* child);
    void RemoveChild(const WString& name);
    // Stops the attached curve effects, then removes every effect child.
    void DeleteAllParticles();
    // A running curve-driven effect (an EffectsManager handle), updated and
    // drawn with the movie after its children until it ends.
    void AttachCurveEffect(const InstanceHandle& effect) { m_curveEffects.push_back(effect); }
    const std::vector<InstanceHandle>& GetCurveEffects() const { return m_curveEffects; }

    void SetEventHandler(IInstanceEventHandler* handler);
    IInstanceEventHandler* GetEventHandler() const { return m_handler; }
    void ClearEventHandlersRecursive();
    bool QueueEvent(int32_t type, const WString* label = nullptr);
    void DispatchEvents();
    const std::deque<QueuedEvent>& GetEventQueue() const { return m_events; }
    void AddAsGlobalHandler();
    const InstanceHandle& GetMovieHandle() const { return m_movieHandle; }

    void SetPausedRecursive(bool on);
    void SetReverseRecursive(bool on);
    void SetEffectsPausedRecursive(bool on);
    void HideEffects(const WString& prefix);

    // One update of the movie and its subtree (dt in seconds).
    void Update(float dt);

    // Timeline: the definition-driven part lives in Instance_MovieTimeline.cpp.
    void SetFrame(int32_t frame);
    bool SetFrameFromLabel(const WString& label);
    int32_t FindFrameFromLabel(const WString& label) const;
    int32_t GetNumFrames() const;
    // The label of the frame (empty when it has none); without frame, of the current one.
    WString GetFrameLabel(int32_t frame) const;
    WString GetFrameLabelAt(int32_t frame) const { return GetFrameLabel(frame); }
    WString GetFrameLabel() const { return GetFrameLabel(m_currentFrame); }
    int32_t GetLastAppliedFrame() const { return m_lastAppliedFrame; }
    float GetFrameAccumulator() const { return m_frameAccumulator; }
    void ApplyFrame();
    // Creates the timeline children entering their range; true when it made one.
    bool SyncChildrenToFrame();

    int32_t GetCurrentFrame() const { return m_currentFrame; }
    bool IsPlaying() const { return m_playing != 0; }
    void SetPlaying(bool on) { m_playing = on; }
    bool IsPaused() const { return m_paused != 0; }
    void SetPaused(bool on) { m_paused = on; }
    bool IsReverse() const { return m_reverse != 0; }
    void SetReverse(bool on) { m_reverse = on; }
    bool IsFrozen() const { return m_frozen != 0; }
    void SetFrozen(bool on) { m_frozen = on; }
    float GetFrameMultiplier() const { return m_frameMultiplier; }
    void SetFrameMultiplier(float m) { m_frameMultiplier = m; }
    void SetEatingMouse(bool on) { m_eatsMouse = on; }
    bool GetScriptUpdateEnabled() const { return m_scriptUpdate != 0; }
    void SetScriptUpdateEnabled(bool on) { m_scriptUpdate = on; }
    bool IsHandlerLoadPending() const { return m_handlerLoadPending != 0; }
    bool IsScriptLoadPending() const { return m_scriptLoadPending != 0; }
    const WString& GetUserData() const { return m_userData; }
    void SetUserData(const WString& data) { m_userData = data; }

    // Prints one console line per child; returns through counter how many.
    void ListChildren(const WString& prefix, int& counter, bool recursive);

    static void RegisterLuaMethods(std::vector<LuaMethod>& methods);

protected:
    InstanceHandle HitTestLocal(float x, float y, bool emptyMovie, bool inputOnly,
                                std::vector<InstanceHandle>* hits) override;
    void SetOwnHandle(const InstanceHandle& handle) override;
    // The timeline's frame advance; false when the movie was deleted by it.
    bool AdvanceTimeline(float dt);

private:
    friend class Instance_Base;
    void StartChild(Instance_Movie* movie);
    void StopCurveEffects();

    InstanceHandle m_movieHandle;
    WString m_userData;
    std::vector<Instance_Base*> m_children;
    std::vector<Instance_Base*> m_pendingDeletions;
    std::vector<Instance_Base*> m_drawList;
    int32_t m_lastAppliedFrame = -1;
    int32_t m_currentFrame = 0;
    float m_frameAccumulator = 0;
    float m_frameMultiplier = 1.0f;
    uint8_t m_playing = 0, m_paused = 0, m_reverse = 0, m_frozen = 0;
    IInstanceEventHandler* m_handler = nullptr;
    std::deque<QueuedEvent> m_events;
    uint8_t m_handlerLoadPending = 0;
    uint8_t m_scriptLoadPending = 0;
    uint8_t m_frameChangedNotification = 1;
    uint8_t m_scriptUpdate = 0;
    std::vector<InstanceHandle> m_curveEffects;
    uint8_t m_eatsMouse = 0;
    // Nesting of go-to frame events, bounded against cycles.
    uint8_t m_gotoDepth = 0;
};

} // namespace TolvEngine

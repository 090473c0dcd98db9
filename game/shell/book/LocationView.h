#pragma once
// One sign on a page of the book: a button over a location's picture showing
// which scene of the location is current, its state (open, in progress,
// locked, completed), its kind and the items left to find; a click starts
// the scene. The book binds it to a location and a scene at every layout.
#include "engine/ui/widgets/Button.h"

class Location;
class MapScreen;
class SceneInfo;
namespace TolvEngine {
class BitmapNumber;
}

class LocationView : public TolvEngine::Button {
    TOLV_DECLARE_RCLASS(LocationView)
    TOLV_DECLARE_LUA_CLASS(LocationView)

public:
    // Frames of the sign's parts (a contract with the game's sign movies).
    enum PlaySignFrame : int32_t { kPlayOpen = 0, kPlayHover = 1, kPlayCompleted = 2, kPlayLocked = 3 };
    enum StickerFrame : int32_t { kStickerFind = 0, kStickerMinigame = 1, kStickerPuzzle = 2, kStickerCrisis = 3,
                                  kStickerCompleted = 4 };
    enum EffectsFrame : int32_t { kEffectsNone = 0, kEffectsHover = 1, kEffectsCompleted = 3, kEffectsLocked = 4,
                                  kEffectsCrisis = 5, kEffectsCrisisHover = 6 };

    LocationView() = default;

    // The book's binding; then UpdateSign.
    void Bind(Location* location, MapScreen* book, const TolvEngine::WString& sceneName, SceneInfo* scene);

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseEnter(TolvEngine::InstanceHandle handle) override;
    void OnMouseLeave(TolvEngine::InstanceHandle handle) override;
    // The click.
    void OnMouseUp(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnClick(TolvEngine::InstanceHandle handle) { OnMouseUp(handle, 0); }

    void SetupItemsCounter();
    void UpdateSign();
    void UpdatePlaySign();
    void Refresh();
    void PlayCompleteEffect();

    Location* GetLocation() const { return m_location; }
    SceneInfo* GetScene() const { return m_scene; }
    const TolvEngine::WString& GetSceneName() const { return m_sceneName; }
    bool IsMarked() const { return m_marked; }
    void SetMarked(bool on) { m_marked = on; }
    bool IsSignLoaded() const { return m_loaded; }
    TolvEngine::BitmapNumber* GetItemsCounter() const;
    const TolvEngine::InstanceHandle& GetPlaySign() const { return m_playSign; }
    const TolvEngine::InstanceHandle& GetPreviewSticker() const { return m_previewSticker; }
    const TolvEngine::InstanceHandle& GetSignMovie() const { return m_signMovie; }
    const TolvEngine::InstanceHandle& GetEffectsMovie() const { return m_effectsMovie; }

    static void RegisterLuaMethods(std::vector<TolvEngine::LuaMethod>&) {}

private:
    bool CanTakeMouse() const;
    bool IsCompleted() const;
    bool IsLocked() const;
    // Effects movie to the completed frame (and its effect) unless it is there.
    void ShowCompletedEffects();

    Location* m_location = nullptr;
    MapScreen* m_book = nullptr;
    TolvEngine::InstanceHandle m_previewSticker;
    TolvEngine::InstanceHandle m_playSign;
    TolvEngine::InstanceHandle m_signMovie;
    TolvEngine::InstanceHandle m_effectsMovie;
    // A handle: the counter lives in the sticker's movie.
    TolvEngine::InstanceHandle m_itemsCounter;
    TolvEngine::WString m_sceneName;
    SceneInfo* m_scene = nullptr;
    bool m_marked = false;
    bool m_loaded = false;
};

#pragma once
// The book's panel with the player's standing in the current level: the
// level clock (or its untimed face in Carefree mode), the objects still to
// find in the level's hidden-object scenes, the bluebirds found, and the
// player's name with the difficulty. Everything comes from the current
// profile's records; without a progress record it shows nothing.
#include "engine/ui/widgets/Panel.h"

namespace TolvEngine {
class BitmapNumber;
}
class MapScreen;
class SceneInfo;

class Hud : public TolvEngine::Panel {
    TOLV_DECLARE_RCLASS(Hud)
    TOLV_DECLARE_LUA_CLASS(Hud)

public:
    // The text colour of the player's name (red 34, green 114, blue 1).
    static constexpr uint32_t kNameColor = 0x227201;

    Hud() = default;

    void Refresh();
    void UpdateName();
    void UpdateObjectsRemaining();
    void UpdateClock();
    void BindClockDigits();
    void SetClock(int32_t seconds);

    // The book that shows the HUD; it sets itself here.
    MapScreen* GetOwner() const { return m_owner; }
    void SetOwner(MapScreen* book) { m_owner = book; }

    const TolvEngine::InstanceHandle& GetClock() const { return m_clock; }
    // Null while the number is missing or has gone.
    TolvEngine::BitmapNumber* GetMinutes() const { return Number(m_minutes); }
    TolvEngine::BitmapNumber* GetSeconds() const { return Number(m_seconds); }
    TolvEngine::BitmapNumber* GetObjectsRemaining() const { return Number(m_objectsRemaining); }
    TolvEngine::BitmapNumber* GetBluebirdsFound() const { return Number(m_bluebirdsFound); }

    // IInstanceEventHandler.
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnFrameChanged(TolvEngine::InstanceHandle handle) override;

private:
    // The numbers are held by handle: the movie tree owns them.
    static TolvEngine::BitmapNumber* Number(const TolvEngine::InstanceHandle& handle);
    // The handle when it names a bitmap number, else the empty handle.
    static TolvEngine::InstanceHandle NumberHandle(const TolvEngine::InstanceHandle& handle);
    // The scenes of the current level's entries in the current profile's locations.
    static std::vector<SceneInfo*> CurrentLevelScenes();

    MapScreen* m_owner = nullptr;
    TolvEngine::InstanceHandle m_nameLabel;
    TolvEngine::InstanceHandle m_clock;
    TolvEngine::InstanceHandle m_minutes;
    TolvEngine::InstanceHandle m_seconds;
    TolvEngine::InstanceHandle m_objectsRemaining;
    TolvEngine::InstanceHandle m_bluebirdsFound;
};

/*
 * Creates boards and other children in the scene tree, finds scenes and children by name, and
 * supplies the step time and the UI root. CreateSceneBoard uses CreateInstanceOfClass when the
 * scene names a board class and casts the result, so a movie that is not a board comes back as
 * null. A missing parent, movie, set of locations or time manager gives an empty handle, null or
 * 0.
 */
#include "game/scenes/board/BoardHelpers.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/time/TimeManager.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/board/Board.h"
#include "game/shell/game/GameUiLink.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

InstanceHandle CreateInstanceOfClass(Instance_Movie* parent, const WString& definition, const WString& instanceName,
                                     const WString& className) {
    if (!parent) return {};
    RInstanceClass* instanceClass =
        className.empty() ? nullptr : RInstanceClass::Cast(RClass::FindClass(WideToUtf8(className).c_str()));
    return parent->CreateInstance(definition, instanceName, instanceClass);
}

Board* CastToBoard(Instance_Base* movie) { return dynamic_cast<Board*>(movie); }

InstanceHandle FindChildHandleByName(Instance_Movie* movie, const WString& text) {
    if (!movie) return {};
    // Compares the start of the name only: "door" also matches "door_2", and an empty text matches
    // the first child.
    for (Instance_Base* child : movie->Children())
        if (child->GetName().compare(0, text.size(), text) == 0) return child->GetHandle();
    return {};
}

WString LowerCaseCopy(const WString& text) { return ToLowerCopy(text); }

SceneInfo* FindSceneInfo(const WString& name, const Locations* locations, Location** location) {
    // Cleared first, so that a failed search leaves no old location behind.
    if (location) *location = nullptr;
    if (!locations) return nullptr;
    for (const auto& candidate : locations->m_Locations) {
        if (SceneInfo* scene = candidate->FindScene(name)) {
            if (location) *location = candidate.get();
            return scene;
        }
    }
    return nullptr;
}

Board* CreateSceneBoard(Instance_Movie* parent, const SceneInfo& scene, bool fromBoard) {
    if (!parent) return nullptr;
    // The longer name is used just with a board class; otherwise fromBoard makes no difference.
    const WString name = fromBoard ? scene.m_Package + u"_" + scene.m_Name : scene.m_Package;
    const InstanceHandle handle = scene.m_BoardClass.empty()
                                      ? parent->CreateInstance(scene.m_Package, scene.m_Package)
                                      : CreateInstanceOfClass(parent, scene.m_Package, name, scene.m_BoardClass);
    return CastToBoard(handle.GetMovie<Instance_Base>());
}

float BoardFrameSeconds() {
    const TimeManager* time = TimeManager::GetInstance();
    return time ? time->GetStepSeconds(kSystemTime) : 0.0f;
}

Instance_Movie* UiRoot() { return GetGameUiLink().GetRoot(); }

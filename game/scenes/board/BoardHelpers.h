#pragma once
// Scene-tree and record helpers kept with the board code.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

namespace TolvEngine {
class Instance_Base;
class Instance_Movie;
} // namespace TolvEngine

class Board;
class Location;
class Locations;
class SceneInfo;

// A child of parent made from the definition, of the named run-time class
// when that is an instance class (else the definition's own class).
TolvEngine::InstanceHandle CreateInstanceOfClass(TolvEngine::Instance_Movie* parent,
                                                 const TolvEngine::WString& definition,
                                                 const TolvEngine::WString& instanceName,
                                                 const TolvEngine::WString& className);
// The movie when it is a board, else null.
Board* CastToBoard(TolvEngine::Instance_Base* movie);
// The first child whose instance name starts with the text.
TolvEngine::InstanceHandle FindChildHandleByName(TolvEngine::Instance_Movie* movie, const TolvEngine::WString& text);
TolvEngine::WString LowerCaseCopy(const TolvEngine::WString& text);
// The first location's scene of that name; its location goes to *location.
SceneInfo* FindSceneInfo(const TolvEngine::WString& name, const Locations* locations, Location** location = nullptr);
// A scene's board in parent, named after its package: from the package's
// definition, or of the scene's board class. A board of a class reached from
// another board is named package + "_" + scene name. Null when none is made.
Board* CreateSceneBoard(TolvEngine::Instance_Movie* parent, const SceneInfo& scene, bool fromBoard);

// The elapsed time of the current update, in seconds.
float BoardFrameSeconds();
// The root of the user interface, or null.
TolvEngine::Instance_Movie* UiRoot();

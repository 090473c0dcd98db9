#pragma once
// What the engine's own start-up services (packages, widescreen bars, splash
// screens) and its frame step use of the user interface: the scene root and
// the definition library. The user interface hands itself over with
// EngineManager::SetUserInterfaceLink; without it those services do nothing.
namespace TolvEngine {

class DefinitionLibrary;
class Instance_Movie;

class IUserInterfaceLink {
public:
    virtual Instance_Movie* GetRootMovie() = 0;
    virtual DefinitionLibrary* GetDefinitionLibrary() = 0;

protected:
    ~IUserInterfaceLink() = default;
};

} // namespace TolvEngine

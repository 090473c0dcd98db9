#pragma once
// What every receiver of developer-console commands implements. The console
// checks the parameter count before it calls, so a handler only sorts by
// tokens[0], the command as typed; the instance handle names the scene
// instance for instance commands and is empty for namespace commands.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <vector>

namespace TolvEngine {

class IConsoleHandler {
public:
    virtual ~IConsoleHandler() = default;
    virtual void OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle& instance) = 0;
};

} // namespace TolvEngine

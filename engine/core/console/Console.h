#pragma once
// The developer console: dotted command names ("lua.dofile", "log.enable")
// registered by any subsystem, an executor for typed lines, and the output
// lines it prints. A line that begins with "/" runs as script text.
//
// The console belongs to the user interface, whose root movie instance
// commands ("path.function") start from. It is shown through a root movie of
// its own; while that is visible, mouse presses are offered to it first, and
// it can show one overlay (IConsoleOverlay) at a time over the game.
#include "engine/core/WString.h"
#include "engine/core/console/IConsoleHandler.h"
#include "engine/core/console/IConsoleOverlay.h"
#include "engine/scene/InstanceHandle.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace TolvEngine {

class UserInterface;

class Console : public IConsoleHandler {
public:
    struct Function {
        WString name;
        int parameterCount = 0;
        IConsoleHandler* handler = nullptr;
        uint8_t flags = 0;
    };
    // Names are compared exactly (case-sensitive); maps keep them in name order.
    struct Namespace {
        WString name;
        std::map<WString, std::unique_ptr<Namespace>> children;
        std::map<WString, Function> functions;
    };
    // A command addressed to a scene instance by its path.
    struct InstanceFunction {
        WString name;
        int parameterCount = 0;
        IConsoleHandler* handler = nullptr;
        bool moviesOnly = false;
    };

    // Registers the built-ins "exit", "echo" and "?".
    explicit Console(UserInterface* owner);
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // False for an empty name or segment, a null handler, or a name already
    // taken (the first registration stays). A negative count counts as 0.
    bool RegisterFunction(const WString& name, int parameterCount, IConsoleHandler* handler);
    // Namespaces stay, even when emptied.
    void UnregisterFunction(const WString& name);
    void Execute(const WString& line);
    // The namespace that holds the name's last segment, which goes to function;
    // null when the name has no segments or a namespace on the way is missing.
    Namespace* FindNamespace(const WString& name, WString& function);
    // The namespace for the parts but the last, made where missing.
    Namespace* MakeNamespacePath(const std::vector<WString>& parts);
    // One output line, whatever it contains.
    void Print(const WString& line);
    // One "ns.name ( n arg(s) )\n" entry per function of each first-level namespace.
    void PrintHelp(WString& out) const;
    // The built-ins.
    void OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle& instance) override;
    // True while its own root movie exists and is visible.
    bool IsVisible() const;
    void SetRootMovie(const InstanceHandle& movie) { m_rootMovie = movie; }
    const InstanceHandle& GetRootMovie() const { return m_rootMovie; }
    // A press while the console is visible: the regions drawn on its root
    // movie's canvas ids (1, 0) and (2, 0) choose the overlay; any other press
    // goes to the current overlay. True when the press was taken.
    bool HandleMouse(int button, uintptr_t flags, int32_t extra);

    struct Overlay {
        IConsoleOverlay* overlay = nullptr;
        InstanceHandle movie;
    };
    // Appended after the "Log" overlay the list starts with.
    void AddOverlay(IConsoleOverlay* overlay, const InstanceHandle& movie);
    const std::vector<Overlay>& GetOverlays() const { return m_overlays; }
    // 0: none, else the 1-based position in the overlay list.
    int GetCurrentOverlay() const { return m_currentOverlay; }

    UserInterface* GetUserInterface() const { return m_userInterface; }
    const std::vector<WString>& GetOutput() const { return m_output; }
    const Namespace& GetRootNamespace() const { return m_root; }

private:
    // Step 3 of Execute: true when an instance command took the line.
    bool ExecuteInstanceCommand(const WString& line, const WString& command);
    // The scene root that instance paths start from: the user interface's
    // root movie, empty without a user interface.
    InstanceHandle GetSceneRoot() const;
    void LeaveOverlay();
    void EnterOverlay();
    // Sets the render manager's change flags when there is one.
    static void RequestRedraw();

    std::vector<WString> m_output; // only grows
    std::vector<InstanceFunction> m_instanceFunctions;
    Namespace m_root;
    UserInterface* m_userInterface = nullptr;
    InstanceHandle m_rootMovie;
    std::vector<Overlay> m_overlays;
    int m_currentOverlay = 0;
};

// The overlay that draws the newest output lines ("Log").
IConsoleOverlay* GetLogOverlay();

} // namespace TolvEngine

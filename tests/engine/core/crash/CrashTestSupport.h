#pragma once
// Shared by the client-library and crash tests: a game that does nothing, the
// settings an engine start needs, and a view of the stand-in client library.
#include "engine/core/ITolvGame.h"
#include "engine/core/StartupConfig.h"
#include "platform/Clock.h"
#include "platform/DynamicLibrary.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace crashtest {

class FakeGame final : public TolvEngine::ITolvGame {
public:
    bool StartGame() override { return true; }
    bool QuitGame() override { return true; }
    void Resume() override {}
    void Pause() override {}
    void OnEvent(const std::vector<TolvEngine::WString>&, const std::vector<TolvEngine::WString>&) override {}
    void Shutdown() override {}
    void Update() override {}
};

// What an engine start needs in a test: a clock, a per-user folder, a config.
class EngineEnvironment {
public:
    EngineEnvironment() : m_workingDir(platform::GetWorkingDirectory()) {
        platform::SetClock(&clock);
        platform::ResetMessages();
        platform::ClearRecordedMessageBoxes();
        config.applicationName = u"Vowmere - Orvenna";
        config.workingFolder = TolvEngine::Utf8ToWide(m_workingDir);
        setenv("XDG_DATA_HOME", m_dataHome.Path().c_str(), 1);
    }
    ~EngineEnvironment() {
        platform::SetClock(nullptr);
        platform::ResetMessages();
        platform::SetLibraryFolder("");
        unsetenv("TOLV_FRAME_LIMIT");
        unsetenv("XDG_DATA_HOME");
        platform::SetWorkingDirectory(m_workingDir);
    }

    platform::ManualClock clock{1'000'000};
    TolvEngine::StartupConfig config;
    FakeGame game;

private:
    std::string m_workingDir;
    tolvtest::TempDir m_dataHome;
};

// The stand-in library's folders: "release" (libKespClient.so) and "both"
// (that and libKespClientD.so).
inline std::string StubFolder(const char* which) { return std::string(TOLV_CLIENT_STUB_DIR) + "/" + which; }

// Reads back what the stand-in library at that path was given. With
// alreadyLoaded, only a library the process has loaded already is opened.
class StubView {
public:
    explicit StubView(const std::string& path, bool alreadyLoaded = false)
        : m_handle(dlopen(path.c_str(), RTLD_NOW | (alreadyLoaded ? RTLD_NOLOAD : 0))) {}
    ~StubView() {
        if (m_handle) dlclose(m_handle);
    }
    StubView(const StubView&) = delete;
    StubView& operator=(const StubView&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    int Calls(int ordinal) const { return Get<int (*)(int)>("KespStub_Calls")(ordinal); }
    uint32_t Magic() const { return Get<uint32_t (*)()>("KespStub_Magic")(); }
    uint32_t Version() const { return Get<uint32_t (*)()>("KespStub_Version")(); }
    // 0: ordinal 4's text; 1, 2: ordinal 10's name and value; 3: ordinal 19's name.
    std::string Text(int slot) const { return Get<const char* (*)(int)>("KespStub_Text")(slot); }
    double Time() const { return Get<double (*)()>("KespStub_Time")(); }
    int32_t Extra() const { return Get<int32_t (*)()>("KespStub_Extra")(); }
    uint32_t Count() const { return Get<uint32_t (*)()>("KespStub_Count")(); }
    std::string Name(int i) const { return Get<const char* (*)(int)>("KespStub_Name")(i); }
    std::string Value(int i) const { return Get<const char* (*)(int)>("KespStub_Value")(i); }
    void Reset() const { Get<void (*)()>("KespStub_Reset")(); }

private:
    template <typename Fn>
    Fn Get(const char* name) const {
        return reinterpret_cast<Fn>(dlsym(m_handle, name));
    }
    void* m_handle;
};

inline std::string ReleaseStubPath() { return StubFolder("release") + "/libKespClient.so"; }

} // namespace crashtest

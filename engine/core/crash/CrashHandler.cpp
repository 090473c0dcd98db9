#include "engine/core/crash/CrashHandler.h"

#include "engine/core/EngineManager.h"
#include "platform/CrashSignals.h"
#include "platform/MessageBox.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

namespace TolvEngine {

namespace {

constexpr size_t kCaptionCapacity = 256;

// Set once at start-up and read on the crashing thread, so fixed buffers
// rather than strings that a crash might find half-built.
std::atomic<PreCrashHook> g_preCrashHook{nullptr};
char16_t g_format[kCrashMessageCapacity];
char16_t g_caption[kCaptionCapacity];

void CopyText(WStringView text, char16_t* out, size_t capacity) {
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    for (size_t i = 0; i < n; ++i) out[i] = text[i];
    out[n] = 0;
}

struct MessageThreadState {
    std::string text, caption;
    uint32_t style = 0;
    std::atomic<int> result{0};
    std::binary_semaphore done{0};
};

} // namespace

void SetPreCrashHook(PreCrashHook hook) { g_preCrashHook.store(hook); }

void SetCrashTexts(WStringView format, WStringView caption) {
    CopyText(format, g_format, kCrashMessageCapacity);
    CopyText(caption, g_caption, kCaptionCapacity);
}

void InstallUnhandledExceptionHandler() { platform::InstallCrashHandler(UnhandledExceptionHandler); }

size_t FormatCrashMessage(const char16_t* format, const char16_t* name, char16_t* out, size_t capacity) {
    if (capacity == 0) return 0;
    size_t n = 0;
    auto put = [&](char16_t c) {
        if (n + 1 < capacity) out[n++] = c;
    };
    for (const char16_t* p = format; p && *p; ++p) {
        if (p[0] == u'%' && p[1] == u's') {
            for (const char16_t* q = name; q && *q; ++q) put(*q);
            ++p;
        } else if (p[0] == u'%' && p[1] == u'%') {
            put(u'%');
            ++p;
        } else {
            put(*p);
        }
    }
    out[n] = 0;
    return n;
}

void UnhandledExceptionHandler() {
    if (PreCrashHook hook = g_preCrashHook.load()) {
        try {
            hook();
        } catch (...) {
            // The message matters more than whatever the hook ran into.
        }
    }
    const EngineManager* engine = EngineManager::GetInstance();
    const char16_t* name = engine ? engine->GetApplicationName().c_str() : u"";
    char16_t message[kCrashMessageCapacity];
    FormatCrashMessage(g_format, name, message, kCrashMessageCapacity);
    try {
        ShowMessageBoxOnThread(0, message, g_caption, platform::MB_OK);
    } catch (...) {
        // No thread or no memory left: the process ends without the message.
    }
}

int ShowMessageBoxOnThread(platform::WindowHandle, WStringView text, WStringView caption, uint32_t style,
                           unsigned waitMs) {
    // Shared with the thread, which may outlive this call when it does not end in time.
    auto state = std::make_shared<MessageThreadState>();
    state->text = WideToUtf8(text);
    state->caption = WideToUtf8(caption);
    state->style = style;
    std::thread thread([state] {
        state->result = platform::ShowMessageBox(state->text, state->caption, state->style);
        state->done.release();
    });
    if (state->done.try_acquire_for(std::chrono::milliseconds(waitMs))) {
        thread.join();
        return state->result;
    }
    thread.detach();
    return 0;
}

} // namespace TolvEngine

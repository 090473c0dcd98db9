/*
 * Forwards engine events to an optional client library through one process-wide table of function
 * pointers. The table starts out filled with do-nothing functions, so the Report functions call
 * through it without a check. StartClientLibrary restores those defaults, loads the library,
 * overwrites each entry the library exports and then calls the first one with the start record.
 * One macro list pairs ordinals with fields and drives both the filling and the binding.
 */
#include "engine/core/crash/ClientLibrary.h"

#include "engine/core/EngineManager.h"
#include "engine/core/FrameTimer.h"
#include "platform/DynamicLibrary.h"

#include <cstring>
#include <vector>

namespace TolvEngine {

namespace {

// The library's names, debug build first.
const char* const kClientLibraryNames[] = {"KespClientD.dll", "KespClient.dll"};

// A do-nothing function for each entry's type; those that answer say false.
template <typename Fn>
struct Default;
template <typename... Args>
struct Default<void (*)(Args...)> {
    static void Call(Args...) {}
};
template <typename... Args>
struct Default<bool (*)(Args...)> {
    static bool Call(Args...) { return false; }
};

// Every field with its ordinal, in ordinal order.
#define TOLV_CLIENT_ENTRIES(X)                                                                              \
    X(1, start) X(2, entry2) X(3, entry3) X(4, shutdown) X(5, entry5) X(6, entry6) X(7, entry7) X(8, entry8)  \
    X(9, screenOpened) X(10, event) X(11, entry11) X(12, entry12) X(13, entry13) X(14, entry14)               \
    X(15, entry15) X(16, entry16) X(17, entry17) X(18, entry18) X(19, report) X(20, entry20) X(21, entry21)   \
    X(22, entry22) X(23, entry23) X(24, entry24) X(25, entry25) X(26, entry26) X(27, framePresented)

ClientEntryTable DefaultEntries() {
    // The braces set the fields to null and the list then fills them; a field added to the struct
    // but not to the list would stay null and crash when called.
    ClientEntryTable table{};
#define TOLV_DEFAULT_ENTRY(ordinal, field) table.field = &Default<decltype(table.field)>::Call;
    TOLV_CLIENT_ENTRIES(TOLV_DEFAULT_ENTRY)
#undef TOLV_DEFAULT_ENTRY
    return table;
}

ClientEntryTable g_entries = DefaultEntries();

// A found export replaces the default; a missing one leaves it.
template <typename Fn>
void Bind(platform::LibraryHandle library, unsigned ordinal, Fn& field) {
    // The cast checks nothing, so the field's declared type has to match the exported function's
    // real arguments.
    if (void* symbol = platform::GetProcAddressByOrdinal(library, ordinal)) field = reinterpret_cast<Fn>(symbol);
}

double EngineSeconds() {
    const EngineManager* engine = EngineManager::GetInstance();
    const FrameTimer* timer = engine ? engine->GetFrameTimer() : nullptr;
    return timer ? timer->EngineSeconds() : 0.0;
}

} // namespace

static_assert(sizeof(ClientEntryTable) == kClientOrdinalCount * sizeof(void (*)()), "one field per ordinal");

ClientStartRecord MakeClientStartRecord(uint32_t versionWord) {
    ClientStartRecord record{};
    std::memcpy(record.data() + kClientStartMagicOffset, &kClientStartMagic, sizeof kClientStartMagic);
    // Keeps the low 16 bits: version parts 7 and 1234 make the word 71234, which is stored as
    // 5698.
    const uint32_t version = versionWord % 65536;
    std::memcpy(record.data() + kClientStartVersionOffset, &version, sizeof version);
    return record;
}

const ClientEntryTable& ClientEntries() { return g_entries; }

void ResetClientEntries() { g_entries = DefaultEntries(); }

bool StartClientLibrary(const ClientStartRecord& record) {
    // Drops pointers bound by an earlier call, so the table cannot mix entries from two loads.
    ResetClientEntries();
    platform::LibraryHandle library = nullptr;
    for (const char* name : kClientLibraryNames)
        if ((library = platform::LoadLibrary(name))) break;
    if (!library) return false;
#define TOLV_BIND_ENTRY(ordinal, field) Bind(library, ordinal, g_entries.field);
    // Without an export for ordinal 1 the default start answers false. The other entries stay
    // bound whatever the answer is.
    TOLV_CLIENT_ENTRIES(TOLV_BIND_ENTRY)
#undef TOLV_BIND_ENTRY
    return g_entries.start(record.data());
}

void ReportFullScreenToClient(const char16_t* text) { g_entries.event(EngineSeconds(), u"fullscreen", text, -1); }

void ReportOptionsToClient(const WString* names, const WString* values, uint32_t count, double engineTime) {
    // These lists point into the caller's strings and are freed on return, so the library can use
    // them only while report runs.
    std::vector<const char16_t*> nameList, valueList;
    for (uint32_t i = 0; i < count; ++i) {
        nameList.push_back(names[i].c_str());
        valueList.push_back(values[i].c_str());
    }
    g_entries.report(u"Options", engineTime, nameList.data(), valueList.data(), count, -1);
}

void ReportShutdownToClient(const char16_t* part) { g_entries.shutdown(part); }

void ReportScreenOpenedToClient(const WString& screen) { g_entries.screenOpened(EngineSeconds(), screen.c_str()); }

void ReportFramePresentedToClient() { g_entries.framePresented(); }

} // namespace TolvEngine

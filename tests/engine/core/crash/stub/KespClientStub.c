/* A stand-in for the optional client library: it exports a few of the
   ordinal entries and records what they were given, which the tests read
   back through the KespStub_ functions. Built twice: as the release library
   (ordinals 1, 4, 9, 10, 19, 27) and, with KESP_STUB_DEBUG, as the debug-named
   one (ordinal 1 only). */
#include <stdbool.h>
#include <stdint.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

enum { kMaxOrdinal = 27, kTextRoom = 64, kListRoom = 8 };

static int g_calls[kMaxOrdinal + 1];
static uint32_t g_magic, g_version;
static char g_texts[4][kTextRoom]; /* the last texts seen, narrowed to ASCII */
static double g_time;
static int32_t g_extra;
static uint32_t g_count;
static char g_names[kListRoom][kTextRoom], g_values[kListRoom][kTextRoom];

#ifndef KESP_STUB_DEBUG
static void Narrow(const uint16_t* wide, char* out) {
    size_t n = 0;
    for (; wide && wide[n] && n + 1 < kTextRoom; ++n) out[n] = (char)wide[n];
    out[n] = 0;
}
#endif

/* Accepts the start when the record carries the magic word. */
EXPORT bool ordinal_1(const void* record) {
    ++g_calls[1];
    memcpy(&g_magic, (const char*)record + 8, 4);
    memcpy(&g_version, (const char*)record + 32, 4);
    return g_magic == 0x1000B;
}

#ifndef KESP_STUB_DEBUG
EXPORT void ordinal_4(const uint16_t* part) {
    ++g_calls[4];
    Narrow(part, g_texts[0]);
}

EXPORT void ordinal_9(double time, const uint16_t* screen) {
    ++g_calls[9];
    g_time = time;
    Narrow(screen, g_texts[1]);
}

EXPORT void ordinal_10(double time, const uint16_t* name, const uint16_t* value, int32_t extra) {
    ++g_calls[10];
    g_time = time;
    Narrow(name, g_texts[1]);
    Narrow(value, g_texts[2]);
    g_extra = extra;
}

EXPORT void ordinal_19(const uint16_t* name, double time, const uint16_t* const* names,
                       const uint16_t* const* values, uint32_t count, int32_t extra) {
    ++g_calls[19];
    Narrow(name, g_texts[3]);
    g_time = time;
    g_count = count;
    g_extra = extra;
    for (uint32_t i = 0; i < count && i < kListRoom; ++i) {
        Narrow(names[i], g_names[i]);
        Narrow(values[i], g_values[i]);
    }
}

EXPORT void ordinal_27(void) { ++g_calls[27]; }
#endif

EXPORT int KespStub_Calls(int ordinal) { return ordinal >= 0 && ordinal <= kMaxOrdinal ? g_calls[ordinal] : -1; }
EXPORT uint32_t KespStub_Magic(void) { return g_magic; }
EXPORT uint32_t KespStub_Version(void) { return g_version; }
EXPORT const char* KespStub_Text(int slot) { return slot >= 0 && slot < 4 ? g_texts[slot] : ""; }
EXPORT double KespStub_Time(void) { return g_time; }
EXPORT int32_t KespStub_Extra(void) { return g_extra; }
EXPORT uint32_t KespStub_Count(void) { return g_count; }
EXPORT const char* KespStub_Name(int i) { return i >= 0 && i < kListRoom ? g_names[i] : ""; }
EXPORT const char* KespStub_Value(int i) { return i >= 0 && i < kListRoom ? g_values[i] : ""; }
EXPORT void KespStub_Reset(void) {
    memset(g_calls, 0, sizeof g_calls);
    memset(g_texts, 0, sizeof g_texts);
    g_magic = g_version = g_count = 0;
    g_time = 0;
    g_extra = 0;
}

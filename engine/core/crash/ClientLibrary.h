#pragma once
// The optional client library ("KespClient.dll", or its debug build
// "KespClientD.dll") that a host may install beside the program. Its 27
// entries are bound by ordinal; every entry starts as a do-nothing default of
// the same arguments, so each call works whether or not the library is there.
// Arguments are 32-bit words unless a text, a list or the engine time (seconds).
#include "engine/core/WString.h"

#include <array>
#include <cstdint>

namespace TolvEngine {

constexpr unsigned kClientOrdinalCount = 27;
constexpr size_t kClientStartRecordSize = 56;
constexpr uint32_t kClientStartMagic = 0x1000B;      // at offset 8
constexpr size_t kClientStartMagicOffset = 8;
constexpr size_t kClientStartVersionOffset = 32;     // the version word
// The display-options report always carries this many names and values.
constexpr uint32_t kClientOptionCount = 5;

using ClientStartRecord = std::array<uint8_t, kClientStartRecordSize>;
// Zeroed, with the magic word and the version word (third version part x 10000 + fourth, modulo 65536).
ClientStartRecord MakeClientStartRecord(uint32_t versionWord);

using ClientText = const char16_t*;
using ClientTextList = const char16_t* const*;

// One field per ordinal, in ordinal order.
struct ClientEntryTable {
    bool (*start)(const void* record);                                         // 1
    bool (*entry2)();                                                          // 2
    void (*entry3)(uint32_t, uint32_t);                                        // 3
    void (*shutdown)(ClientText part);                                         // 4
    void (*entry5)(uint32_t, uint32_t, uint32_t);                              // 5
    void (*entry6)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t); // 6
    void (*entry7)(uint32_t, uint32_t, uint32_t, uint32_t);                     // 7
    void (*entry8)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    // 9: the game's dialogs when they open: the engine time and one word,
    // the screen's name (a text pointer is the word on this platform).
    void (*screenOpened)(double time, ClientText screen);
    // 10: (time, "fullscreen", "on" or "off", -1).
    void (*event)(double time, ClientText name, ClientText value, int32_t extra);
    void (*entry11)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*entry12)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*entry13)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*entry14)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*entry15)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*entry16)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*entry17)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*entry18)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    // 19: ("Options", time, names, values, count, -1).
    void (*report)(ClientText name, double time, ClientTextList names, ClientTextList values, uint32_t count,
                   int32_t extra);
    void (*entry20)(uint32_t);
    void (*entry21)(uint32_t);
    void (*entry22)(uint32_t, uint32_t, uint32_t);
    void (*entry23)();
    bool (*entry24)();
    void (*entry25)();
    bool (*entry26)();
    // 27: after every present while the engine has its game.
    void (*framePresented)();
};

// The process-wide table; the defaults until StartClientLibrary binds it.
const ClientEntryTable& ClientEntries();

// Loads the library (debug name first), binds every ordinal it exports and
// returns ordinal 1's answer to the record; false without a library.
bool StartClientLibrary(const ClientStartRecord& record);
// Back to the do-nothing defaults (tests; the program never unloads).
void ResetClientEntries();

// Ordinal 10 with the engine time: "fullscreen" "on" or "off".
void ReportFullScreenToClient(const char16_t* text);
// Ordinal 19: the "Options" report of the display options.
void ReportOptionsToClient(const WString* names, const WString* values, uint32_t count, double engineTime);
// Ordinal 4.
void ReportShutdownToClient(const char16_t* part);
// Ordinal 9 with the engine time: a dialog of that name opened.
void ReportScreenOpenedToClient(const WString& screen);
// Ordinal 27.
void ReportFramePresentedToClient();

} // namespace TolvEngine

/*
 * Rebuilds the overlay from scratch on each Draw call: the movie's canvas is wiped, the band goes
 * down, then the tail of the console's output is written over it, so nothing is kept between calls
 * and a missing console leaves an empty band.
 */
#include "engine/ui/overlays/ConsoleOverlayPrintBuffer.h"

#include "engine/core/console/Console.h"
#include "engine/scene/instances/Instance_Base.h"
#include "engine/ui/input/UserInterface.h"

namespace TolvEngine {

namespace {
constexpr uint32_t kBandColor = 0x80000000;
constexpr uint32_t kTextColor = 0xFFFFFFFF;
constexpr float kTextSize = 10;
constexpr float kBottomMargin = 21;
constexpr float kLineStep = 11;

CConsoleOverlayPrintBuffer s_logOverlay;
} // namespace

IConsoleOverlay* GetLogOverlay() { return &s_logOverlay; }

void CConsoleOverlayPrintBuffer::Draw(UserInterface& ui, const InstanceHandle& movie, float left, float top,
                                      float right, float bottom) {
    Instance_Base* instance = movie.GetMovie<Instance_Base>();
    IInstanceCanvas* canvas = instance ? instance->GetCanvas(true) : nullptr;
    if (!canvas) return;
    canvas->Clear();
    canvas->DrawRect(left, top, right, bottom, kBandColor, true);
    const Console* console = ui.GetConsole();
    if (!console) return;
    const std::vector<WString>& lines = console->GetOutput();
    // The newest at the bottom; older lines stay in the list unseen.
    for (size_t i = 0; i < kShownLines && i < lines.size(); ++i) {
        // Since i stays below the list size, the index cannot wrap below zero. With 3 lines, i =
        // 0, 1, 2 reads entries 2, 1, 0 and places them 21, 32 and 43 units above the bottom.
        const WString& line = lines[lines.size() - 1 - i];
        canvas->DrawTextLine(left, bottom - kBottomMargin - kLineStep * float(i), kTextSize, kTextColor, line);
    }
}

} // namespace TolvEngine

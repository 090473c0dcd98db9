/*
 * Looks up fixed UTF-16 message texts by numeric id and shows a pair of them, converted to UTF-8,
 * in a message box with an OK button.
 */
#include "engine/core/ResourceStrings.h"

#include "platform/MessageBox.h"

namespace TolvEngine {

WString LoadResourceString(uint32_t id) {
    switch (id) {
    case IDS_CAPTION_CRITICAL: return u"Critical Error";
    case IDS_NO_DISPLAY:
        return u"We are unable to find a way to display the game adequately.\n\nThis may be due to other running "
               u"graphically intensive applications, or a computer that is below our minimum system requirements.";
    case IDS_TERMINAL_SESSION: return u"You are running in a terminal services session, which is not supported.";
    case IDS_NO_VIDEO_MEMORY:
        return u"Not enough available video memory. Please close any other graphically intensive applications that "
               u"are running to free up memory, and then try running this game again.";
    case IDS_CRASH:
        // The %s is still in the text when it is returned; the lookup substitutes nothing.
        return u"We're sorry, but %s has encountered a critical error and must be shut down. If this persists, please "
               u"contact technical support. We apologize for the inconvenience this has caused.";
    // An unknown id is not an error here: ShowResourceMessage would pass the resulting empty text
    // or caption on to the platform.
    default: return {};
    }
}

void ShowResourceMessage(uint32_t textId, uint32_t captionId) {
    platform::ShowMessageBox(WideToUtf8(LoadResourceString(textId)), WideToUtf8(LoadResourceString(captionId)),
                             platform::MB_OK);
}

} // namespace TolvEngine

#include "game/shell/game/GameScreens.h"

#include "engine/core/crash/ClientLibrary.h"
#include "game/shell/game/GameUiLink.h"
#include "platform/Clock.h"

using namespace TolvEngine;

void ReportScreenOpened(const WString& name) {
    platform::IClock& clock = platform::Clock();
    const int64_t frequency = clock.Frequency();
    const double seconds = frequency > 0 ? double(clock.Counter()) / double(frequency) : 0.0;
    ReportScreenOpenedToClient(seconds, name);
}

IImageSource* ReplaceMovieVideo(const InstanceHandle& image, const WString& colourFile, const WString& alphaFile) {
    return GetGameUiLink().ReplaceMovieVideo(image, colourFile, alphaFile);
}

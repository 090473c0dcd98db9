#pragma once
// Small services the game's screens share: the report of an opened screen to
// the optional client library, and the replacement of an image's video.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

namespace TolvEngine {
class IImageSource;
class Instance_Movie;
} // namespace TolvEngine

// The current time in seconds and the screen's name go to the client
// library; without it nothing happens.
void ReportScreenOpened(const TolvEngine::WString& name);

// The new video source of the image (owned by the image; an empty alpha
// name gives a plain colour video), or null when none could be attached.
TolvEngine::IImageSource* ReplaceMovieVideo(const TolvEngine::InstanceHandle& image,
                                            const TolvEngine::WString& colourFile,
                                            const TolvEngine::WString& alphaFile);

// The user-interface root's child of that name, made from the definition of
// the same name when there is none yet; null without root or definition.
TolvEngine::Instance_Movie* GetOrCreateRootMovie(const TolvEngine::WString& name);

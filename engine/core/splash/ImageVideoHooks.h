#pragma once
// The video operations of image instances that the splash screens use: those
// of Instance_Image, unless a test sets its own.
#include "engine/core/WString.h"

#include <functional>

namespace TolvEngine {

class IImageSource;
class Instance_Base;

struct ImageVideoHooks {
    // ReplaceMovieVideo: deletes the image's video source and attaches a new
    // one made from the alpha and colour files, not opened; null when none.
    static inline std::function<IImageSource*(Instance_Base& image, const WString& alphaFile,
                                              const WString& colourFile)>
        replaceMovieVideo;
    // The image's video source, or null.
    static inline std::function<IImageSource*(Instance_Base& image)> getVideoSource;

    // Through the hook when set, else the image instance's own; null for
    // instances that are no images.
    static IImageSource* ReplaceMovieVideo(Instance_Base& image, const WString& alphaFile, const WString& colourFile);
    static IImageSource* GetVideoSource(Instance_Base& image);
};

} // namespace TolvEngine

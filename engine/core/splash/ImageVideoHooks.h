#pragma once
// The video operations of image instances that the splash screens use. The
// image instance kind plugs them in; without them a video splash has no
// picture and counts as ended at once.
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
};

} // namespace TolvEngine

/*
 * Routes the splash screens' video calls to a replaceable function when one is set, and otherwise
 * to the image instance itself; an instance of another type gives null.
 */
#include "engine/core/splash/ImageVideoHooks.h"

#include "engine/scene/instances/Instance_Image.h"

namespace TolvEngine {

IImageSource* ImageVideoHooks::ReplaceMovieVideo(Instance_Base& image, const WString& alphaFile,
                                                 const WString& colourFile) {
    if (replaceMovieVideo) return replaceMovieVideo(image, alphaFile, colourFile);
    auto* picture = dynamic_cast<Instance_Image*>(&image);
    // The instance takes the colour file first, the reverse of this function's own order.
    return picture ? picture->ReplaceMovieVideo(colourFile, alphaFile) : nullptr;
}

IImageSource* ImageVideoHooks::GetVideoSource(Instance_Base& image) {
    if (getVideoSource) return getVideoSource(image);
    auto* picture = dynamic_cast<Instance_Image*>(&image);
    return picture ? picture->GetVideoSource() : nullptr;
}

} // namespace TolvEngine

// imagegen <folder>: writes the pictures the program reads from the run
// tree's root: the splash screens' fading overlay and video stand-in and the
// widescreen side bar.
#include "tools/imagegen/ImageGen.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: imagegen <folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    using namespace imagegen;
    // The overlay is tinted by the splash colour and faded by its alpha: white.
    const bool ok = WriteFile(folder + "for_fading.png", EncodePng(SolidPicture(1024, 768, 0xFFFFFFFFu), false)) &&
                    // Shown until the video's first frame replaces it.
                    WriteFile(folder + "for_video.png", EncodePng(SolidPicture(1024, 768, 0xFF000000u), false)) &&
                    // Scaled by the letterbox offset / 99 to cover a side of a wide screen.
                    WriteFile(folder + "for_widescreen.png", EncodePng(SolidPicture(99, 99, 0xFF000000u), false));
    if (!ok) {
        std::fprintf(stderr, "imagegen: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

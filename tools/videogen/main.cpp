// videogen <folder>: writes the sample game's intro video into the folder.
#include "tools/videogen/VideoGen.h"

#include <cstdio>
#include <string>

// Exits with 2 on a wrong argument count, 1 when encoding or writing fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: videogen <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    videogen::VideoSpec layout;
    // 8 x 16 by 6 x 16, so frame and picture sizes agree.
    layout.width = 128;
    layout.height = 96;
    std::vector<videogen::Frame> frames;
    // 50 frames at the default 25/1 rate last two seconds; the index serves as phase.
    for (uint32_t i = 0; i < 50; ++i) frames.push_back(videogen::PatternFrame(layout.width, layout.height, i));
    const std::string video = videogen::EncodeTheora(layout, frames);
    // The empty check comes first, so a refused encode never reaches WriteFile.
    if (video.empty() || !videogen::WriteFile(folder + "/intro.ogv", video)) {
        std::fprintf(stderr, "videogen: cannot write %s/intro.ogv\n", folder.c_str());
        return 1;
    }
    return 0;
}

// fontgen <folder>: writes the sample data's bitmap font, "tolv_small.fnt"
// with its page "tolv_small_0.png".
#include "tools/fontgen/FontGen.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fontgen <folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const fontgen::GeneratedFont font = fontgen::MakeFont("tolv_small");
    if (!imagegen::WriteFile(folder + "tolv_small.fnt", font.fnt) ||
        !imagegen::WriteFile(folder + font.pageFile, imagegen::EncodePng(font.page, true))) {
        std::fprintf(stderr, "fontgen: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

// imagegen <folder>: writes the pictures the program reads from the run
// tree's root: the splash screens' fading overlay and video stand-in and the
// widescreen side bar.
// imagegen --fuzz-seeds <folder>: small pictures of every kind the decoders
// read, one folder per fuzz target (scripts/fuzz-images).
#include "tools/imagegen/ImageGen.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool WriteSeeds(const std::string& root) {
    using namespace imagegen;
    const Picture alpha = PatternPicture(13, 7, true), colour = PatternPicture(9, 11, false);
    std::vector<uint8_t> mask(7 * 5);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(i * 7);
    struct Seed {
        const char* target;
        const char* name;
        std::string bytes;
    } seeds[] = {
        {"image_tga", "pattern.tga", EncodeTga(alpha)},
        {"image_png", "rgba.png", EncodePng(alpha, true)},
        {"image_png", "rgb.png", EncodePng(colour, false)},
        {"image_png", "interlaced.png", EncodePng(alpha, true, true)},
        {"image_jpeg", "colour.jpg", EncodeJpeg(GradientPicture(24, 16), 80)},
        {"image_jpeg2000", "colour.jp2", EncodeJp2(colour, false)},
        {"image_jpeg2000", "alpha.jp2", EncodeJp2(alpha, true)},
        // The mask target reads the picture's size from the first two bytes.
        {"image_mask", "mask.bin", std::string("\x07\x05") + EncodeBmp8(7, 5, mask)},
    };
    for (const Seed& seed : seeds) {
        const std::string folder = root + "/" + seed.target;
        std::filesystem::create_directories(folder);
        if (!WriteFile(folder + "/" + seed.name, seed.bytes)) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--fuzz-seeds") return WriteSeeds(argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: imagegen <folder> | imagegen --fuzz-seeds <folder>\n");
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

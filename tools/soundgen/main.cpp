// soundgen <folder>: writes the sample game's generated sounds into the folder.
#include "tools/soundgen/SoundGen.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    // A button click: a short bright noise tick over a quick high tone.
    soundgen::Pcm click = soundgen::NoiseBurst(44100, 1, 0.06, 0.5, 90.0, 7);
    soundgen::Pcm tick = soundgen::Sine(44100, 1, 0.06, 1800.0, 0.25);
    soundgen::MixInto(click, tick);
    const auto clickOgg = soundgen::EncodeOggVorbis(click);
    if (clickOgg.empty() || !soundgen::WriteFile((folder / "bttn_click.ogg").string(), clickOgg)) {
        std::fprintf(stderr, "soundgen: could not write %s\n", (folder / "bttn_click.ogg").string().c_str());
        return 1;
    }
    return 0;
}

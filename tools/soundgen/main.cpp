// soundgen <folder>: writes the sample game's generated sounds into the folder.
#include "tools/soundgen/SoundGen.h"

#include <cstdio>
#include <filesystem>

namespace {

bool WriteOgg(const std::filesystem::path& folder, const char* name, const soundgen::Pcm& pcm) {
    const auto bytes = soundgen::EncodeOggVorbis(pcm);
    if (bytes.empty() || !soundgen::WriteFile((folder / name).string(), bytes)) {
        std::fprintf(stderr, "soundgen: could not write %s\n", (folder / name).string().c_str());
        return false;
    }
    return true;
}

// A slow stereo tune of plain tones: one note a half second, looped by the game.
soundgen::Pcm MainTheme() {
    constexpr double kNotes[] = {261.63, 329.63, 392.00, 329.63, 293.66, 349.23, 440.00, 349.23,
                                 261.63, 329.63, 392.00, 523.25, 392.00, 329.63, 293.66, 261.63};
    constexpr double kNoteSeconds = 0.5;
    soundgen::Pcm theme;
    theme.rate = 44100;
    theme.channels = 2;
    for (double frequency : kNotes) {
        soundgen::Pcm note = soundgen::Sine(44100, 2, kNoteSeconds, frequency, 0.2);
        soundgen::MixInto(note, soundgen::Sine(44100, 2, kNoteSeconds, frequency / 2, 0.1));
        // A short ramp at both ends keeps the note changes from clicking.
        const size_t frames = note.Frames();
        const size_t ramp = 441;
        for (size_t f = 0; f < frames; ++f) {
            const size_t edge = f < frames - 1 - f ? f : frames - 1 - f;
            const double gain = edge < ramp ? double(edge) / double(ramp) : 1.0;
            for (int c = 0; c < 2; ++c) note.samples[f * 2 + size_t(c)] = int16_t(note.samples[f * 2 + size_t(c)] * gain);
        }
        theme.samples.insert(theme.samples.end(), note.samples.begin(), note.samples.end());
    }
    return theme;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    // The interface sounds come from the sound theme (data/assets/sounds.xml).
    // Wind for the ambient class: slowly fading noise, looped by the game.
    const soundgen::Pcm wind = soundgen::NoiseBurst(44100, 2, 3.0, 0.15, 0.3, 23);

    const bool ok = WriteOgg(folder, "ambient_wind.ogg", wind) && WriteOgg(folder, "main_theme.ogg", MainTheme());
    return ok ? 0 : 1;
}

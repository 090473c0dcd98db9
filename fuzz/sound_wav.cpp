// libFuzzer target: the RIFF/WAVE reader over any bytes. A success gives
// whole frames of the format it reports; a failure gives nothing usable.
#include "platform/sound/SoundDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::PcmFormat format;
    std::vector<int16_t> pcm;
    if (!platform::DecodeWav(data, size, format, pcm)) return 0;
    if (format.channels < 1 || format.channels > 2 || format.rate <= 0) __builtin_trap();
    if (pcm.size() != format.frames * size_t(format.channels)) __builtin_trap();
    return 0;
}

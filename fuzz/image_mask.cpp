// libFuzzer target: the BMP alpha mask over a decoded picture whose size the
// first two bytes give.
#include "fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    TolvEngine::ImageBuffer target(kFuzzMaxSide);
    if (!target.Begin(data[0] + 1u, data[1] + 1u)) return 0;
    std::string why;
    if (!TolvEngine::ApplyBmpMask({data + 2, size - 2}, target, why) && why.empty()) __builtin_trap();
    return 0;
}

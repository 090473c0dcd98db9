#pragma once
// Shared by the image decoders' fuzz targets: one decode into memory, and
// the promises every decoder keeps checked on the result.
#include "engine/render/textures/ImageDecoders.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Larger pictures are refused as a device would refuse them; keeps runs fast.
constexpr uint32_t kFuzzMaxSide = 2048;

using FuzzedDecoder = bool (*)(TolvEngine::ImageBytes, TolvEngine::ImageTarget&, std::string&);

inline int FuzzDecoder(FuzzedDecoder decode, const uint8_t* data, size_t size) {
    TolvEngine::ImageBuffer target(kFuzzMaxSide);
    std::string why;
    const bool ok = decode({data, size}, target, why);
    // A failure says why and leaves nothing; a success leaves a picture.
    if (!ok && (why.empty() || target.HasPicture())) __builtin_trap();
    if (ok && !target.HasPicture()) __builtin_trap();
    return 0;
}

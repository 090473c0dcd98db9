// libFuzzer target: the JPEG 2000 decoder on arbitrary bytes.
#include "fuzz/image_fuzz.h"

#include "engine/render/textures/Jpeg2000Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One thread: a finding then reproduces the same way.
    TolvEngine::Jpeg2000Startup(1);
    return FuzzDecoder(TolvEngine::DecodeJpeg2000, data, size);
}

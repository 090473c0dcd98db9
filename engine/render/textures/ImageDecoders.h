#pragma once
// The decoders over a whole image file in memory. Each one checks the
// sizes the file asks for before it allocates, writes the picture into the
// target and on failure leaves the target empty and the reason in `why`
// (the caller names the file in its one log line).
#include "engine/render/textures/ImageTarget.h"

#include <cstdint>
#include <span>
#include <string>

namespace TolvEngine {

using ImageBytes = std::span<const uint8_t>;

// Uncompressed 32-bit TGA, rows in file order from the top; the header's
// image type and descriptor are not read.
bool DecodeTga(ImageBytes file, ImageTarget& target, std::string& why);
// 8-bit RGB or RGBA PNG; RGB gets alpha 255.
bool DecodePng(ImageBytes file, ImageTarget& target, std::string& why);
// 8-bit three-component JPEG; alpha 255.
bool DecodeJpeg(ImageBytes file, ImageTarget& target, std::string& why);
// An 8-bit BMP whose bytes become the alpha of the top-left corner of a
// decoded target (the palette is not read). On failure the target is kept:
// the caller drops it.
bool ApplyBmpMask(ImageBytes file, ImageTarget& target, std::string& why);
// JPEG 2000 (JP2 file or bare codestream). A picture whose header reads but
// whose data does not decode ends transparent black: the decode succeeds
// and `why` says what went wrong.
bool DecodeJpeg2000(ImageBytes file, ImageTarget& target, std::string& why);

} // namespace TolvEngine

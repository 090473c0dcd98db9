#pragma once
// Decoding an image file named in game data: the decoder is chosen by the
// name and the files that exist. A failure leaves one log line naming the
// file and an empty target.
#include "engine/core/WString.h"
#include "engine/render/textures/ImageTarget.h"

namespace TolvEngine {

// ".tga" in the name: TGA; ".png": PNG; otherwise, and after those fail, JPEG.
bool DecodeTextureFile(const WString& fileName, ImageTarget& target);

// Each decoder adds its reason to `why` when it fails.
bool DecodeTgaTexture(const WString& fileName, ImageTarget& target, std::string& why);
bool DecodePngTexture(const WString& fileName, ImageTarget& target, std::string& why);
// The name's base + ".jp2", else + ".jpg", then the alpha mask base + ".bmp" when there is one.
bool DecodeJpegTexture(const WString& fileName, ImageTarget& target, std::string& why);
bool DecodeJpegFile(const WString& fileName, ImageTarget& target, std::string& why);
bool DecodeJpeg2000File(const WString& fileName, ImageTarget& target, std::string& why);

// The name without its extension (up to the last '.'; all of it when there is none).
WString RemoveExtension(const WString& fileName);

} // namespace TolvEngine

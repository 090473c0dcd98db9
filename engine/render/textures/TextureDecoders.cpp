/*
 * Turns an image name from game data into pixels in an ImageTarget. DecodeTextureFile tries TGA
 * and PNG when their extensions occur in the name, then falls back to the JPEG family, which
 * replaces the extension with .jp2 or .jpg and can add a .bmp alpha mask. Except for JPEG 2000,
 * which has its own reader, files come in whole through ReadImageFile. Failure reasons gather in
 * one string, which is logged once no decoder is left to try.
 */
#include "engine/render/textures/TextureDecoders.h"

#include "engine/core/Log.h"
#include "engine/core/files/FileManager.h"
#include "engine/render/textures/ImageDecoders.h"
#include "engine/render/textures/Jpeg2000Decoder.h"

#include <vector>

namespace TolvEngine {

namespace {

// A game file's bytes: the file manager's shared copy, or a copy of a disk file.
struct FileBytes {
    // `bytes` is a view into either `source` or `copy`, so the struct has to stay alive until
    // decoding is over.
    StreamRef source;
    std::vector<uint8_t> copy;
    ImageBytes bytes;
};

bool ReadImageFile(const WString& name, FileBytes& out) {
    FileManager* files = FileManager::GetInstance();
    StreamRef source = files ? files->OpenSource(name) : StreamRef();
    if (!source) return false;
    out.source = source;
    // Data the source already has in memory is viewed in place; otherwise the file is read into
    // `copy`.
    if (const uint8_t* data = source->GetData()) {
        out.bytes = {data, source->GetSize()};
        return true;
    }
    const uint32_t size = source->GetSize();
    if (size > FileManager::kMaxGameFileSize) return false;
    out.copy.resize(size);
    uint32_t got = 0;
    // A short read counts as failure. An empty file skips the read and succeeds with zero bytes,
    // leaving the refusal to the decoder.
    if (size > 0 && (!source->Read(0, out.copy.data(), size, &got) || got != size)) return false;
    out.bytes = out.copy;
    return true;
}

bool FileExists(const WString& name) {
    FileManager* files = FileManager::GetInstance();
    return files && files->FileExists(name);
}

void AddReason(std::string& why, const std::string& reason) {
    if (!why.empty()) why += "; ";
    why += reason;
}

using ByteDecoder = bool (*)(ImageBytes, ImageTarget&, std::string&);

bool DecodeNamedFile(const WString& name, ByteDecoder decode, ImageTarget& target, std::string& why) {
    FileBytes file;
    if (!ReadImageFile(name, file)) {
        AddReason(why, FormatA("\"%ls\" cannot be read", name.c_str()));
        return false;
    }
    // Decoders may assign their reason instead of appending, as DecodeTga does, so each gets a
    // fresh string and earlier reasons in `why` survive.
    std::string reason;
    if (decode(file.bytes, target, reason)) return true;
    AddReason(why, reason);
    return false;
}

} // namespace

WString RemoveExtension(const WString& fileName) {
    // The last dot counts: "wall.v2.tga" becomes "wall.v2".
    const size_t dot = fileName.rfind(u'.');
    return dot == WString::npos ? fileName : fileName.substr(0, dot);
}

bool DecodeTgaTexture(const WString& fileName, ImageTarget& target, std::string& why) {
    return DecodeNamedFile(fileName, DecodeTga, target, why);
}

bool DecodePngTexture(const WString& fileName, ImageTarget& target, std::string& why) {
    return DecodeNamedFile(fileName, DecodePng, target, why);
}

bool DecodeJpegFile(const WString& fileName, ImageTarget& target, std::string& why) {
    return DecodeNamedFile(fileName, DecodeJpeg, target, why);
}

bool DecodeJpeg2000File(const WString& fileName, ImageTarget& target, std::string& why) {
    Jp2MemoryReader reader;
    if (reader.Open(fileName) != 0) {
        AddReason(why, FormatA("\"%ls\" cannot be read", fileName.c_str()));
        return false;
    }
    std::string reason;
    if (!DecodeJpeg2000(reader.Bytes(), target, reason)) {
        AddReason(why, reason);
        return false;
    }
    // Decoded, but to transparent black.
    if (!reason.empty()) Log(kLogRendering, "image \"%ls\": %s", fileName.c_str(), reason.c_str());
    return true;
}

bool DecodeJpegTexture(const WString& fileName, ImageTarget& target, std::string& why) {
    const WString base = RemoveExtension(fileName);
    const WString jp2 = base + u".jp2", jpg = base + u".jpg";
    bool decoded;
    // The .jp2 wins when both files exist, and if it fails to decode the .jpg is not tried.
    if (FileExists(jp2))
        decoded = DecodeJpeg2000File(jp2, target, why);
    else if (FileExists(jpg))
        decoded = DecodeJpegFile(jpg, target, why);
    else {
        AddReason(why, FormatA("neither \"%ls\" nor \"%ls\" exists", jp2.c_str(), jpg.c_str()));
        return false;
    }
    if (!decoded) return false;
    const WString mask = base + u".bmp";
    if (!FileExists(mask)) return true;
    FileBytes file;
    std::string reason;
    if (!ReadImageFile(mask, file))
        reason = FormatA("\"%ls\" cannot be read", mask.c_str());
    else if (ApplyBmpMask(file.bytes, target, reason))
        return true;
    // The colour picture is already in the target here; a mask that exists but fails must not
    // leave it behind as an opaque image.
    target.Discard();
    AddReason(why, reason);
    return false;
}

bool DecodeTextureFile(const WString& fileName, ImageTarget& target) {
    std::string why;
    // The test matches anywhere in the name and is case-sensitive. A "wall.tga" that fails to
    // decode still gets a chance as "wall.jp2" or "wall.jpg".
    if (fileName.find(u".tga") != WString::npos && DecodeTgaTexture(fileName, target, why)) return true;
    if (fileName.find(u".png") != WString::npos && DecodePngTexture(fileName, target, why)) return true;
    if (DecodeJpegTexture(fileName, target, why)) return true;
    Log(kLogRendering, "image \"%ls\" not loaded: %s", fileName.c_str(), why.c_str());
    return false;
}

} // namespace TolvEngine

/*
 * Builds output files from parsed manifests: pictures are drawn step by step on a Canvas, encoded
 * in memory and then written, while copy entries pass through byte for byte. BuildAll first claims
 * the output paths across the manifests and then calls Build for each one; Build runs Render,
 * Encode and WriteFileAtomically per image, and Resolve with ReadWhole per copy. Source names go
 * through Resolve, which looks in m_roots, so a root has to be set before the render or build that
 * uses it. Decoded clips stay in m_clips between images, and the paths read collect in m_read.
 */
#include "tools/assetgen/AssetBuilder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace assetgen {

namespace fs = std::filesystem;

namespace {

std::string Extension(const std::string& path) {
    // Without a dot rfind gives npos, which min turns into the path's length, so substr returns an
    // empty string instead of throwing.
    std::string ext = path.substr(std::min(path.size(), path.rfind('.')));
    // Only ASCII letters are lowered, independent of the locale: "Logo.PNG" gives ".png".
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

std::string Where(const Manifest& manifest, int line) { return manifest.path + ":" + std::to_string(line) + ": "; }

bool ReadWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return bool(in) || in.eof();
}

} // namespace

AssetBuilder::AssetBuilder() {
    m_roots["openclipart:"] = {"/usr/share/openclipart/png/", "openclipart-png"};
    m_roots["sounds:"] = {"/usr/share/sounds/freedesktop/", "sound-theme-freedesktop"};
    m_roots["fonts:"] = {"/usr/share/fonts/", ""};
}

bool AssetBuilder::Resolve(const std::string& source, std::string& path, std::string& error) const {
    const size_t colon = source.find(':');
    // The key keeps its colon, as the keys of m_roots do: "sounds:a/b.oga" looks up "sounds:" and
    // leaves "a/b.oga" as the rest.
    const auto root = colon == std::string::npos ? m_roots.end() : m_roots.find(source.substr(0, colon + 1));
    if (root == m_roots.end()) {
        error = "\"" + source + "\" has no known source prefix (openclipart:, sounds:, fonts:)";
        return false;
    }
    const std::string rest = source.substr(colon + 1);
    // This has to come before the join with the root folder, since the joined path is not checked
    // again.
    if (!IsPlainOutputPath(rest)) {
        error = "\"" + source + "\" must name a file by a relative path of plain names";
        return false;
    }
    path = root->second.folder + rest;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        // An empty package marks a root shared by several packages, so the name for the message is
        // picked from the path instead.
        std::string package = root->second.package;
        // The font folder holds several packages' fonts.
        if (package.empty())
            package = rest.find("ebgaramond") != std::string::npos ? "fonts-ebgaramond"
                      : rest.find("dejavu") != std::string::npos   ? "fonts-dejavu-core"
                                                                   : "that brings " + rest;
        error = source + " is missing (" + path + "): install the package " + package + " (scripts/install-deps)";
        return false;
    }
    return true;
}

// Decodes and trims a clip on first use and hands out a pointer into m_clips. Inserting into a
// std::map does not move its other elements, so earlier pointers stay valid as more clips load. A
// failed read is not cached and leaves clip untouched.
bool AssetBuilder::LoadClip(const std::string& path, const Canvas*& clip, std::string& error) {
    auto found = m_clips.find(path);
    if (found == m_clips.end()) {
        Canvas picture;
        std::string reason;
        if (!ReadPng(path, picture, reason)) {
            error = path + " " + reason;
            return false;
        }
        // Recorded only on a first successful decode, so a clip used by ten steps is listed once.
        m_read.push_back(path);
        found = m_clips.emplace(path, TrimTransparentBorder(picture)).first;
    }
    clip = &found->second;
    return true;
}

// Starts from a transparent canvas of the image's size and applies the steps in manifest order,
// each over the result of the ones before, so reordering steps changes the picture. Only a Clip
// step can fail; its reason gets the line of the step, not of the image.
bool AssetBuilder::Render(const Manifest& manifest, const ImageAsset& image, Canvas& picture, std::string& error) {
    picture = Canvas(image.width, image.height);
    for (const DrawStep& step : image.steps) {
        switch (step.kind) {
        case DrawStep::Kind::Fill: picture.Fill(step.colour); break;
        case DrawStep::Kind::Gradient: picture.Gradient(step.colour, step.to, step.direction, step.box); break;
        case DrawStep::Kind::Rect: picture.Rect(step.box, step.colour, step.radius, step.outline); break;
        case DrawStep::Kind::Ellipse: picture.Ellipse(step.box, step.colour, step.outline); break;
        case DrawStep::Kind::Noise: picture.Noise(step.amount, step.seed); break;
        case DrawStep::Kind::Clip: {
            std::string path, reason;
            const Canvas* clip = nullptr;
            if (!Resolve(step.src, path, reason) || !LoadClip(path, clip, reason)) {
                error = Where(manifest, step.line) + reason;
                return false;
            }
            DrawClip(picture, *clip, step.box, step.clip);
            break;
        }
        }
    }
    return true;
}

// Adds the encoded picture, and the mask if one is named, to files without touching the disk. The
// error carries no manifest position; Build puts that in front.
bool AssetBuilder::Encode(const ImageAsset& image, const Canvas& picture, std::map<std::string, std::string>& files,
                          std::string& error) {
    const imagegen::Picture pixels = picture.ToPicture();
    const std::string ext = Extension(image.out);
    std::string bytes;
    if (ext == ".png") bytes = imagegen::EncodePng(pixels, !picture.Opaque());
    else if (ext == ".tga") bytes = imagegen::EncodeTga(pixels, 32);
    else if (ext == ".jp2") bytes = imagegen::EncodeJp2(pixels, !picture.Opaque());
    else if (ext == ".jpg") bytes = imagegen::EncodeJpeg(pixels, image.quality);
    // An extension outside the four above leaves bytes empty too, so it ends in the same error as
    // a failed encoder.
    if (bytes.empty()) {
        error = image.out + " could not be encoded";
        return false;
    }
    files[image.out] = std::move(bytes);
    if (!image.mask.empty()) {
        std::vector<uint8_t> alpha(pixels.argb.size());
        // The mask takes the top byte of each ARGB word: 0x80FF0000 gives 128. It comes from the
        // same rounded pixels as the picture, so the two agree.
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = uint8_t(pixels.argb[i] >> 24);
        files[image.mask] = imagegen::EncodeBmp8(pixels.width, pixels.height, alpha);
    }
    return true;
}

// Stops at the first failure, and files written before it stay in the game folder. Images come
// before copies.
bool AssetBuilder::Build(const Manifest& manifest, const std::string& gameFolder, std::string& error) {
    for (const ImageAsset& image : manifest.images) {
        Canvas picture;
        // Render has already put the manifest position into error, unlike Encode and the write
        // below.
        if (!Render(manifest, image, picture, error)) return false;
        std::map<std::string, std::string> files;
        std::string reason;
        // The picture and its mask are both encoded before either is written, so an encoding
        // failure writes neither.
        if (!Encode(image, picture, files, reason)) {
            error = Where(manifest, image.line) + reason;
            return false;
        }
        for (const auto& [out, bytes] : files)
            if (!WriteFileAtomically(gameFolder + "/" + out, bytes)) {
                error = Where(manifest, image.line) + gameFolder + "/" + out + " cannot be written";
                return false;
            }
    }
    for (const CopyAsset& copy : manifest.copies) {
        std::string path, reason, bytes;
        if (!Resolve(copy.src, path, reason)) {
            error = Where(manifest, copy.line) + reason;
            return false;
        }
        if (!ReadWhole(path, bytes)) {
            error = Where(manifest, copy.line) + path + " cannot be read";
            return false;
        }
        // Copies are recorded each time, so a source copied by two manifests appears twice in the
        // list.
        m_read.push_back(path);
        if (!WriteFileAtomically(gameFolder + "/" + copy.out, bytes)) {
            error = Where(manifest, copy.line) + gameFolder + "/" + copy.out + " cannot be written";
            return false;
        }
    }
    return true;
}

bool AssetBuilder::BuildAll(const std::vector<Manifest>& manifests, const std::string& gameFolder,
                            std::string& error) {
    // Two assets writing one file would make the result depend on their order;
    // only the same file copied from the same source (a shared font) may repeat.
    struct Writer {
        std::string where, copyOf;
    };
    std::map<std::string, Writer> writers;
    // Registers an output path, or reports the earlier writer. Images pass an empty copyOf and so
    // clash with an image or a copy on the same path; two copies agree only if their source
    // strings are equal.
    auto claim = [&](const Manifest& m, int line, const std::string& out, const std::string& copyOf) {
        const std::string here = m.path + ":" + std::to_string(line);
        // emplace leaves an existing entry alone, so the message names the first writer.
        const auto [it, fresh] = writers.emplace(out, Writer{here, copyOf});
        if (fresh || (!copyOf.empty() && it->second.copyOf == copyOf)) return true;
        error = here + ": \"" + out + "\" is also written at " + it->second.where;
        return false;
    };
    // The claims of the whole set are finished before the first write, so a clash leaves the game
    // folder unchanged.
    for (const Manifest& m : manifests) {
        for (const ImageAsset& image : m.images)
            if (!claim(m, image.line, image.out, {}) || (!image.mask.empty() && !claim(m, image.line, image.mask, {})))
                return false;
        for (const CopyAsset& copy : m.copies)
            if (!claim(m, copy.line, copy.out, copy.src)) return false;
    }
    for (const Manifest& m : manifests)
        if (!Build(m, gameFolder, error)) return false;
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // A failed open or write leaves the stream in a failed state, so this one test after the
        // flush covers them as well.
        if (!out.flush()) {
            fs::remove(temp, ec);
            return false;
        }
    }
    // The stream's scope has ended, so the file is closed before it is renamed. Until this point
    // an existing target keeps its old content.
    fs::rename(temp, target, ec);
    if (!ec) return true;
    fs::remove(temp, ec);
    return false;
}

} // namespace assetgen

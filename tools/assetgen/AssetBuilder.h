#pragma once
// Turns manifests into files under the run tree's game folder: draws each
// picture and encodes it by its extension, copies files as they are.
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Manifest.h"

#include <map>
#include <string>
#include <vector>

namespace assetgen {

// Where a source prefix ("openclipart:") lies on disk and which Debian package brings it.
struct SourceRoot {
    std::string folder;  // ends with '/'
    std::string package;
};

class AssetBuilder {
public:
    // The installed packages' folders.
    AssetBuilder();
    // Tests point a prefix at a folder of their own.
    void SetRoot(const std::string& prefix, SourceRoot root) { m_roots[prefix] = std::move(root); }

    // The disk path of "prefix:rest", or false with the reason (naming the
    // package to install when the file is missing).
    bool Resolve(const std::string& source, std::string& path, std::string& error) const;

    bool Render(const Manifest& manifest, const ImageAsset& image, Canvas& picture, std::string& error);
    // The files an image asset writes (the picture and its mask), by output path.
    static bool Encode(const ImageAsset& image, const Canvas& picture, std::map<std::string, std::string>& files,
                       std::string& error);

    // Writes every asset of the manifest below the game folder; false with
    // "manifest:line: reason" at the first fault.
    bool Build(const Manifest& manifest, const std::string& gameFolder, std::string& error);

    // Every manifest, after checking that no two assets write the same file.
    bool BuildAll(const std::vector<Manifest>& manifests, const std::string& gameFolder, std::string& error);

    // Every source file read so far (for the build's dependency file).
    const std::vector<std::string>& SourcesRead() const { return m_read; }

private:
    bool LoadClip(const std::string& path, const Canvas*& clip, std::string& error);

    std::map<std::string, SourceRoot> m_roots;
    std::map<std::string, Canvas> m_clips; // decoded clip art by path, reused within a run
    std::vector<std::string> m_read;
};

// Writes through name + ".tmp" and a rename, creating the folders.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

} // namespace assetgen

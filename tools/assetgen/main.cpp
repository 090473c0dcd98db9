// assetgen [--depfile FILE --stamp FILE] <game folder> <manifest.xml>...:
// draws and copies the sample game's pictures, sounds and fonts into the run
// tree's game folder. With --depfile it lists the manifests and every source
// file read for the build (Make syntax, target the stamp), and touches the
// stamp when everything was written.
#include "tools/assetgen/AssetBuilder.h"
#include "tools/assetgen/Manifest.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::string depfile, stamp, gameFolder;
    std::vector<std::string> manifestPaths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--depfile" && i + 1 < argc) depfile = argv[++i];
        else if (arg == "--stamp" && i + 1 < argc) stamp = argv[++i];
        else if (gameFolder.empty()) gameFolder = arg;
        else manifestPaths.push_back(arg);
    }
    if (gameFolder.empty() || (!depfile.empty() && stamp.empty())) {
        std::fprintf(stderr, "usage: assetgen [--depfile FILE --stamp FILE] <game folder> <manifest.xml>...\n");
        return 2;
    }
    std::vector<assetgen::Manifest> manifests(manifestPaths.size());
    std::string error;
    for (size_t i = 0; i < manifestPaths.size(); ++i)
        if (!assetgen::ReadManifest(manifestPaths[i], manifests[i], error)) {
            std::fprintf(stderr, "assetgen: %s\n", error.c_str());
            return 1;
        }
    assetgen::AssetBuilder builder;
    if (!builder.BuildAll(manifests, gameFolder, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::string deps = Escaped(stamp) + ":";
        for (const std::string& m : manifestPaths) deps += " \\\n  " + Escaped(m);
        for (const std::string& s : builder.SourcesRead()) deps += " \\\n  " + Escaped(s);
        deps += "\n";
        if (!assetgen::WriteFileAtomically(depfile, deps) || !assetgen::WriteFileAtomically(stamp, "")) {
            std::fprintf(stderr, "assetgen: cannot write %s or %s\n", depfile.c_str(), stamp.c_str());
            return 1;
        }
    }
    return 0;
}

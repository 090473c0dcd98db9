/*
 * Finds a font file by its bare name. The list of files known to fontconfig is built on the first
 * lookup and kept for the run, so fonts installed later are not in it; the fonts folder is asked
 * only when the list has no match.
 */
#include "engine/render/text/SystemFonts.h"

#include "engine/core/WString.h"
#include "platform/FileSystem.h"
#include "platform/UserFolders.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <vector>

namespace TolvEngine {

namespace {

// Every font file fontconfig knows, listed once per run.
const std::vector<std::string>& InstalledFontFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) return out;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
        // The empty pattern matches every font, and FC_FILE limits the result to the file paths.
        if (FcFontSet* fonts = pattern && objects ? FcFontList(config, pattern, objects) : nullptr) {
            for (int i = 0; i < fonts->nfont; ++i) {
                FcChar8* file = nullptr;
                // The string belongs to the pattern, so it is copied before the font set is
                // destroyed.
                if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
                    out.emplace_back(reinterpret_cast<const char*>(file));
            }
            FcFontSetDestroy(fonts);
        }
        if (objects) FcObjectSetDestroy(objects);
        if (pattern) FcPatternDestroy(pattern);
        FcConfigDestroy(config);
        std::sort(out.begin(), out.end()); // the same file for the same name on every run
        return out;
    }();
    return files;
}

} // namespace

std::string FindSystemFontFile(const std::string& fileName) {
    // Only bare names are accepted, because the name is appended to the fonts folder below.
    if (fileName.empty() || fileName.find('/') != std::string::npos) return {};
    const WString wanted = Utf8ToWide(fileName);
    // With several matches the first path in sort order wins.
    for (const std::string& path : InstalledFontFiles()) {
        const size_t slash = path.rfind('/');
        if (EqualsNoCase(Utf8ToWide(slash == std::string::npos ? path : path.substr(slash + 1)), wanted)) return path;
    }
    const std::string folder = platform::GetFontsFolder();
    if (!folder.empty() && platform::IsExistingFile(folder + "/" + fileName)) return folder + "/" + fileName;
    return {};
}

} // namespace TolvEngine

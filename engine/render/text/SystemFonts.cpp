#include "engine/render/text/SystemFonts.h"

#include "engine/core/WString.h"
#include "platform/FileSystem.h"
#include "platform/UserFolders.h"

#include <fontconfig/fontconfig.h>

namespace TolvEngine {

std::string FindSystemFontFile(const std::string& fileName) {
    if (fileName.empty() || fileName.find('/') != std::string::npos) return {};
    std::string found;
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
        if (FcFontSet* fonts = pattern && objects ? FcFontList(config, pattern, objects) : nullptr) {
            for (int i = 0; i < fonts->nfont && found.empty(); ++i) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
                const std::string path = reinterpret_cast<const char*>(file);
                const size_t slash = path.rfind('/');
                const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
                if (EqualsNoCase(Utf8ToWide(base), Utf8ToWide(fileName))) found = path;
            }
            FcFontSetDestroy(fonts);
        }
        if (objects) FcObjectSetDestroy(objects);
        if (pattern) FcPatternDestroy(pattern);
        FcConfigDestroy(config);
    }
    if (found.empty()) {
        const std::string folder = platform::GetFontsFolder();
        if (!folder.empty() && platform::IsExistingFile(folder + "/" + fileName)) found = folder + "/" + fileName;
    }
    return found;
}

} // namespace TolvEngine

#pragma once
// How FreeType renders and the paragraph places the text of one request.
#include <cstdint>

namespace TolvEngine {

struct FontOffset {
    int32_t x = 0;
    int32_t y = 0;
};

struct FontRenderOptions {
    uint32_t loadFlags = 0;      // FreeType load flags with the render target
    double gamma = 0;            // 0: the font manager's default gamma
    double heightMultiplier = 0; // line spacing; 0 counts as 1
    FontOffset leftOffset;
    FontOffset centerOffset;
    FontOffset rightOffset;

    static FontRenderOptions BuiltIn() {
        FontRenderOptions options;
        options.gamma = 1.1;
        options.heightMultiplier = 1.07;
        options.leftOffset = {2, -3};
        options.centerOffset = {0, -3};
        options.rightOffset = {-3, -3};
        return options;
    }
};

} // namespace TolvEngine

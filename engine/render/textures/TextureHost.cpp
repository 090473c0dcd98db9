/*
 * Keeps the one texture host as a plain pointer, null until set.
 */
#include "engine/render/textures/TextureHost.h"

namespace TolvEngine {

namespace {
ITextureHost* g_host = nullptr;
}

void SetTextureHost(ITextureHost* host) { g_host = host; }
ITextureHost* GetTextureHost() { return g_host; }

} // namespace TolvEngine

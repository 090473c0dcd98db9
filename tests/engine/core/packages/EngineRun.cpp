/*
 * Runs a real engine inside the test process and puts back the process-wide settings afterwards.
 * SetUp prepares the clock, data folder, configuration and image factory but starts nothing, which
 * leaves the test time to write its files before it calls Start. TearDown shuts the engine down
 * first and then undoes the rest. PlainImage takes the place of pictures, so what is drawn has a
 * known size and colour.
 */
#include "tests/engine/core/packages/EngineRun.h"

#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/definitions/Definition_Image.h"
#include "platform/Messages.h"
#include "platform/Process.h"

#include <cstdlib>

namespace enginerun {

void PlainImage::Init(const WString& name) {
    // The base runs first, so nothing it does can replace the type set below.
    Instance_Base::Init(name);
    m_type = kInstanceImage;
}

// The corners go column by column, not round the outline: (0, height) comes before (width, 0).
void PlainImage::ComputeLocalBounds(Point2 c[4]) {
    c[0] = {0, 0};
    c[1] = {0, height};
    c[2] = {width, 0};
    c[3] = {width, height};
}

void PlainImage::Render(const Matrix3& parent, float opacity) {
    RenderManager* manager = RenderManager::GetInstance();
    if (!m_visible || !manager || !manager->GetBatcher()) return;
    Matrix3 world, quad;
    Matrix3::Multiply(parent, GetLocalMatrix(), world);
    // The size is passed as whole numbers, so a fraction in width or height is cut off.
    Matrix3::Multiply(world, MakeRectTransform(uint32_t(width), 0, 0, uint32_t(height)), quad);
    // Scales the colour's own alpha and truncates: 255 * 0.5 * 1 gives 127. The product must not
    // exceed 255, or the shift below would drop its high bits.
    const uint32_t alpha = uint32_t(float(color >> 24) * opacity * m_opacity);
    manager->GetBatcher()->DrawImage(TexRect{}, quad, 0, (alpha << 24) | (color & 0xFFFFFF), eMaterialNoTexture,
                                     false, false);
}

void EngineRun::SetUp() {
    // Read before an engine can change it, so that TearDown can return to it.
    previousFolder = platform::GetWorkingDirectory();
    platform::SetClock(&clock);
    platform::ResetMessages();
    // Keeps data that would go to the user's own data folder in a temporary one; it has to be set
    // before Start.
    setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    config.applicationName = u"Vowmere - Orvenna";
    config.clientWidth = 1024;
    config.clientHeight = 768;
    config.backgroundColour = 0xFFFFFF;
    config.workingFolder = Utf8ToWide(folder.Path().string());
    Write("input/StringTable.xml", "<StringTable/>");
    // The definition is ignored: whatever picture it names, the instance is the same plain
    // rectangle.
    Definition_Image::SetInstanceFactory([](const Definition_Image&, const WString& name) -> Instance_Base* {
        auto* image = new PlainImage;
        image->Init(name);
        return image;
    });
}

void EngineRun::TearDown() {
    // Must come first, while the clock, the environment and the temporary folders still exist. The
    // engine is null if Start was not called or failed.
    if (engine) engine->SaveAndShutdown();
    engine.reset();
    // The clock is a member of the fixture, so the platform must not keep its address after the
    // test.
    platform::SetClock(nullptr);
    platform::ResetMessages();
    unsetenv("TOLV_FRAME_LIMIT");
    unsetenv("XDG_DATA_HOME");
    platform::SetWorkingDirectory(previousFolder);
}

void EngineRun::Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = folder.Path() / relative;
    std::filesystem::create_directories(path.parent_path());
    tolvtest::WriteFileBytes(path, text);
}

void EngineRun::WriteDisplaySettings(bool fullScreen) {
    Write("input/DefaultSystemPreferences.xml",
          std::string("<Settings><Version>2</Version><Fullscreen>") + (fullScreen ? "1" : "0") +
              "</Fullscreen><Widescreen>1</Widescreen><AudioEnabled>1</AudioEnabled>"
              "<SoftwareDevice>0</SoftwareDevice></Settings>");
}

bool EngineRun::Start(unsigned frameLimit) {
    setenv("TOLV_FRAME_LIMIT", std::to_string(frameLimit).c_str(), 1);
    engine = std::make_unique<EngineManager>();
    if (engine->Init(config, &game)) return true;
    // A half-started engine is dropped here, so TearDown does not try to save and shut it down.
    engine.reset();
    return false;
}

} // namespace enginerun

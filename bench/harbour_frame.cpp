// The harbour scene's frame on the 2D device: the pier's background, the
// posts in front of the sea (a JPEG with its alpha mask), the crate and the
// seventeen things to find, and the game panel's strip, each a texture of
// the run tree's pictures placed where the scene's library places it, drawn
// one quad per picture as the batcher draws them. One device thread, 1024x768.
// Run it beside the device's own benchmark frame:
//   scripts/bench --benchmark_filter='BM_DeviceFrame/1024/768/1$|BM_HarbourFrame'
#include "bench/BenchDevice.h"
#include "engine/render/textures/ImageDecoders.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

using namespace platform;
using namespace benchdevice;

namespace {

namespace fs = std::filesystem;

// A scene is built once from XML libraries and image files, and then only its drawing is timed.
// Collect walks a library from a named movie down to its images and sums the offsets on the way,
// and Decode turns each file into texels. The HarbourFrame constructor then stores one texture and
// four vertices per decoded picture, in the same order. Draw relies on that order: picture i uses
// texture i and the six indices from 6 * i.
const fs::path kGame = TOLV_BENCH_GAME_DIR;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Empty texels mark a picture that could not be decoded; the constructor tests for that.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> texels; // A8R8G8B8
};

// PNG, or JPEG with the ".bmp" mask beside it when there is one.
Picture Decode(const fs::path& file)
{
    const std::string bytes = ReadAll(file);
    TolvEngine::ImageBuffer buffer;
    std::string why;
    const TolvEngine::ImageBytes data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    Picture p;
    bool ok = file.extension() == ".png" ? TolvEngine::DecodePng(data, buffer, why)
                                         : TolvEngine::DecodeJpeg(data, buffer, why);
    fs::path mask = file;
    mask.replace_extension(".bmp");
    // The mask is looked for only beside ".jpg" files and only after a good decode. If it exists
    // but cannot be applied, the whole picture counts as failed.
    if (ok && file.extension() == ".jpg" && fs::exists(mask)) {
        const std::string maskBytes = ReadAll(mask);
        ok = TolvEngine::ApplyBmpMask({reinterpret_cast<const uint8_t*>(maskBytes.data()), maskBytes.size()}, buffer,
                                      why);
    }
    if (!ok) return p;
    p.width = buffer.Width();
    p.height = buffer.Height();
    for (uint32_t y = 0; y < p.height; ++y) {
        // The row pointer is fetched again for each y, so nothing here depends on rows lying back
        // to back. The four bytes of a pixel are packed lowest first: 10, 20, 30, FF in hex become
        // 0xFF302010.
        const uint8_t* row = buffer.Row(y);
        for (uint32_t x = 0; x < p.width; ++x)
            p.texels.push_back(uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 | uint32_t(row[4 * x + 2]) << 16 |
                               uint32_t(row[4 * x + 3]) << 24);
    }
    return p;
}

struct Placed {
    fs::path file;
    float x, y;
};

// The pictures a movie of the library shows, with where they lie in it.
void Collect(const std::string& library, const fs::path& folder, const std::string& movie, float x, float y,
             std::vector<Placed>& out)
{
    // Both patterns are static, so the recursion compiles them once. They expect the attributes in
    // exactly this order.
    static const std::regex image(R"re(<Definition type="image" name="([^"]+)" src="([^"]+)")re");
    static const std::regex child(
        R"re(<Instance instancename="[^"]*" type="library" definition="([^"]+)"[\s\S]*?transform="[^ ]+ [^ ]+ [^ ]+ [^ ]+ ([-0-9.]+) ([-0-9.]+)")re");
    std::map<std::string, std::string> images;
    for (auto it = std::sregex_iterator(library.begin(), library.end(), image); it != std::sregex_iterator(); ++it)
        images[(*it)[1]] = (*it)[2];
    // A name that belongs to an image ends the recursion, with x and y already holding the sum of
    // the offsets above it.
    if (auto found = images.find(movie); found != images.end()) {
        out.push_back({folder / found->second, x, y});
        return;
    }
    const std::string head = "<Definition type=\"movie\" name=\"" + movie + "\"";
    const size_t begin = library.find(head);
    if (begin == std::string::npos) return;
    // The body ends at the first closing tag after the head. If there is none, the length becomes
    // huge and substr stops at the end of the text.
    const std::string body = library.substr(begin, library.find("</Definition>", begin) - begin);
    // Children are visited in document order, which becomes the drawing order. The last two
    // transform numbers are added to the parent's place: a movie at 100, 50 with a child at 20, -5
    // puts the child at 120, 45.
    for (auto it = std::sregex_iterator(body.begin(), body.end(), child); it != std::sregex_iterator(); ++it)
        Collect(library, folder, (*it)[1], x + std::stof((*it)[2]), y + std::stof((*it)[3]), out);
}

class HarbourFrame {
public:
    HarbourFrame()
    {
        std::vector<Placed> placed;
        Collect(ReadAll(kGame / "harbour_pier/harbour_pier_library.xml"), kGame / "harbour_pier", "harbour_pier", 0,
                0, placed);
        const std::string panel = ReadAll(kGame / "ispypanel/ispypanel_library.xml");
        // The panel is collected after the pier into the same list, so it is drawn on top.
        Collect(panel, kGame / "ispypanel", "ip_panel_img", 0, 0, placed);
        m_device = CreateFrameDevice(m_factory, 1024, 768, 1);
        for (const Placed& p : placed) {
            const Picture picture = Decode(p.file);
            // The skip comes before anything is stored, which keeps textures and vertices in step.
            if (picture.texels.empty()) continue;
            m_textures.push_back(MakeTexture(m_device, picture.width, picture.height, picture.texels));
            // The quad is moved half a pixel left and up, the usual way to line up texels where
            // pixel centres lie on whole coordinates. A picture 64 wide at x = 100 spans 99.5 to
            // 163.5.
            const float x0 = p.x - 0.5f, y0 = p.y - 0.5f, x1 = x0 + picture.width, y1 = y0 + picture.height;
            m_vertices.push_back({x0, y0, 0.51f, 0.5f, 0xFFFFFFFF, 0, 0});
            m_vertices.push_back({x1, y0, 0.51f, 0.5f, 0xFFFFFFFF, 1, 0});
            m_vertices.push_back({x1, y1, 0.51f, 0.5f, 0xFFFFFFFF, 1, 1});
            m_vertices.push_back({x0, y1, 0.51f, 0.5f, 0xFFFFFFFF, 0, 1});
        }
        const uint32_t quads = static_cast<uint32_t>(m_textures.size());
        if (quads) {
            // A vertex takes 28 bytes: four floats, a 32-bit colour and two texture coordinates.
            // Three quads need 3 * 4 * 28 = 336 bytes. With no pictures both buffers stay null,
            // which the destructor checks for.
            m_device->CreateVertexBuffer(quads * 4 * 28, kUsageDynamic | kUsageWriteOnly, 0x144, MemoryPool::Default,
                                         &m_vb);
            m_ib = MakeQuadIndices(m_device, quads);
        }
        SetFrameStates(m_device);
    }
    ~HarbourFrame()
    {
        // The texture slot is cleared before the textures are released, and the device goes last
        // because the buffers and textures were made from it.
        m_device->SetTexture(0, nullptr);
        if (m_vb) m_vb->Release();
        if (m_ib) m_ib->Release();
        for (Texture* t : m_textures) t->Release();
        m_device->Release();
    }
    size_t Pictures() const { return m_textures.size(); }

    void Draw()
    {
        BeginQuadFrame(m_device, m_vb, m_ib, m_vertices);
        // The background is opaque; every picture after it is blended, one draw each.
        for (size_t i = 0; i < m_textures.size(); ++i) {
            SetMaterial(m_device, i != 0, kBlendInvSrcAlpha, false);
            m_device->SetTexture(0, m_textures[i]);
            // Each quad is two triangles, so picture 3 starts at index 18. The vertex count passed
            // covers the whole buffer, since the indices reach into it without a base offset.
            m_device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4 * uint32_t(m_textures.size()),
                                           6 * uint32_t(i), 2);
        }
        m_device->EndScene();
    }

private:
    SoftwareDeviceFactory m_factory;
    Device* m_device = nullptr;
    VertexBuffer* m_vb = nullptr;
    IndexBuffer* m_ib = nullptr;
    std::vector<Texture*> m_textures;
    std::vector<QuadVertex> m_vertices;
};

void BM_HarbourFrame(benchmark::State& state)
{
    HarbourFrame frame;
    if (frame.Pictures() < 2) {
        state.SkipWithError("the run tree holds no harbour pictures (build the assets first)");
        return;
    }
    for (auto _ : state)
        frame.Draw();
    state.counters["pictures"] = double(frame.Pictures());
}
BENCHMARK(BM_HarbourFrame)->Unit(benchmark::kMillisecond);

} // namespace

#pragma once
// A panel that shows a book spread and turns its page with a curl: the spread
// is rendered into the sheet images "page1" and "page2", whose grids two
// distortion handlers bend while the turn plays for 1.55 s of game time; then
// the live spread "pages" shows again. The book of locations derives from it.
#include "engine/scene/instances/Instance_ImageDistortionMesh.h"
#include "engine/ui/widgets/Panel.h"

#include <cstdint>
#include <vector>

class PhotoAlbum : public TolvEngine::Panel {
    TOLV_DECLARE_RCLASS(PhotoAlbum)
    TOLV_DECLARE_LUA_CLASS(PhotoAlbum)

public:
    // The turn time: idle at construction, requested, turning up to the
    // turn's length, then one update later the "just ended" mark.
    static constexpr double kTurnIdle = 101.55;
    static constexpr double kTurnRequested = -1.0;
    static constexpr double kTurnLength = 1.55;
    static constexpr double kTurnReported = 2.55;
    // Above this side a spread is not captured (the buffer is sized from the movies).
    static constexpr uint32_t kMaxCaptureSide = 4096;

    // The sheet with the old spread: it curls away.
    class MyHandler : public TolvEngine::Distortion_Mesh::IDistortionHandle {
    public:
        void Distort(TolvEngine::Distortion_Mesh& mesh) override;
        double t = 0;
        bool reversed = false;
    };
    // The sheet with the new spread: it unrolls behind the curl.
    class MyHandler2 : public TolvEngine::Distortion_Mesh::IDistortionHandle {
    public:
        void Distort(TolvEngine::Distortion_Mesh& mesh) override;
        double t = 0;
        bool reversed = false;
    };

    PhotoAlbum() = default;
    ~PhotoAlbum() override;

    // Runs once, on the album's own load.
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnUpdate(TolvEngine::InstanceHandle handle) override;

    // The old spread must already be captured into sheet A.
    void StartPageTurn(const TolvEngine::WString& label, bool reversed);
    // Renders the live spread into sheet A's image, with the background's outline.
    void CapturePages();

    double GetTurnTime() const { return m_turnTime; }
    bool IsAlbumLoaded() const { return m_loaded; }
    const TolvEngine::InstanceHandle& GetPages() const { return m_pages; }
    // Sheet A receives the next snapshot.
    const TolvEngine::InstanceHandle& GetSheetA() const { return m_sheetA; }
    const TolvEngine::InstanceHandle& GetSheetB() const { return m_sheetB; }
    const MyHandler& GetFrontHandler() const { return m_frontHandler; }
    const MyHandler2& GetBackHandler() const { return m_backHandler; }
    const std::vector<uint8_t>& GetSnapshot() const { return m_snapshot; }

    static void RegisterLuaMethods(std::vector<TolvEngine::LuaMethod>&) {}

protected:
    void SetTurnTime(double t) { m_turnTime = t; }

private:
    void AdvanceTurn();
    void EndTurn();

    MyHandler m_frontHandler;
    MyHandler2 m_backHandler;
    TolvEngine::InstanceHandle m_sheetA, m_sheetB;
    TolvEngine::InstanceHandle m_pages;
    // 4 bytes a pixel: blue, green, red, alpha.
    std::vector<uint8_t> m_snapshot;
    std::vector<uint32_t> m_background;
    double m_turnTime = kTurnIdle;
    bool m_loaded = false;
};

// Gives every snapshot pixel (rows of width, 4 bytes each) the alpha byte of
// the background pixel at the same place (rows of bgWidth 32-bit words, alpha
// on top); pixels the background does not cover become transparent.
void TakeBackgroundAlpha(std::vector<uint8_t>& snapshot, uint32_t width, uint32_t height,
                         const std::vector<uint32_t>& background, uint32_t bgWidth, uint32_t bgHeight);

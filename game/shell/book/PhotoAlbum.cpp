/*
 * Drives a page turn as a small state machine held in m_turnTime. StartPageTurn puts the curl
 * handlers on both sheets, moves the live spread to its new label, hides it and swaps the sheets.
 * OnUpdate then lets one update pass for layout, captures the new spread into the sheet that is
 * now A, advances both handlers by game time and finally shows the live spread again. Because of
 * the swap, the snapshot taken during one turn lies in sheet A as the old spread of the next.
 * OnLoad must have found the movies and made the sheets' meshes first.
 */
#include "game/shell/book/PhotoAlbum.h"

#include "engine/core/Log.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/time/TimeManager.h"
#include "engine/scene/instances/Instance_Image.h"
#include "engine/scene/instances/RenderInstanceToPixels.h"
#include "game/shell/book/BookLookup.h"
#include "game/shell/game/GameUiLink.h"

#include <algorithm>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(PhotoAlbum, "PhotoAlbum", Panel, &CreateNew<PhotoAlbum>, u"PhotoAlbum")

const LuaClassSpec& PhotoAlbum::GetLuaClassSpec() {
    static const LuaClassSpec desc{"PhotoAlbum", {&Panel::GetLuaClassName}, {},
                                   &LuaClass<PhotoAlbum>::ConstructFromLua};
    return desc;
}

namespace {

constexpr const char16_t* kPageTurnSound = u"ui_12_book_page_turns";
constexpr const char16_t* kPageTurnEffect = u"zpk6_bb_page_turn";
// A mirrored turn's effect stands at the spread's middle.
constexpr float kMirroredEffectX = 512.0f;

void PurgeUnused() {
    if (ResourceManager* resources = ResourceManager::GetInstance()) resources->PurgeUnused();
}

// The picture of a sheet is its movie's first child, so another child placed before it would hide
// it from this lookup. Callers test the result for null.
Instance_Image* SheetImage(const InstanceHandle& sheet) { return AsInstanceImage(FirstChild(sheet.GetMovie<Instance_Base>())); }

Distortion_Mesh* SheetMesh(const InstanceHandle& sheet) {
    Instance_Image* image = SheetImage(sheet);
    return image ? image->GetDistortionMesh() : nullptr;
}

// Only movies have children to descend into; any other instance ends the recursion after its own
// transform is marked.
void InvalidateSubtree(Instance_Base& instance) {
    Instance_Base::InvalidateTransform(&instance, true);
    if (auto* movie = dynamic_cast<Instance_Movie*>(&instance))
        for (Instance_Base* child : movie->Children()) InvalidateSubtree(*child);
}

void ShowHandle(const InstanceHandle& handle, bool on) {
    if (Instance_Base* instance = handle.GetMovie<Instance_Base>()) instance->SetVisible(on);
}

} // namespace

PhotoAlbum::~PhotoAlbum() = default;

void PhotoAlbum::OnLoad(InstanceHandle handle) {
    // A second load would create the meshes again and hide sheets that may be in mid-turn, so it
    // is ignored.
    if (m_loaded || !IsOwnLoad(handle)) return;
    Panel::OnLoad(handle);
    m_pages = GetChildByName(u"pages").AsMovie();
    if (auto* pages = m_pages.GetMovie<Instance_Movie>()) pages->SetEventHandler(this);
    m_sheetA = GetChildByName(u"page1").AsMovie();
    m_sheetB = GetChildByName(u"page2").AsMovie();
    for (const InstanceHandle& sheet : {m_sheetA, m_sheetB}) {
        if (Instance_Image* image = SheetImage(sheet)) {
            image->CreateDistortionMesh();
            // Its pixels are written at run time: a purge must never drop them.
            if (ResourceManager* resources = ResourceManager::GetInstance())
                if (resources->GetResource(image->GetTextureId(), true)) resources->SetPersistent(image->GetTextureId());
        }
        ShowHandle(sheet, false);
    }
    m_loaded = true;
}

void TakeBackgroundAlpha(std::vector<uint8_t>& snapshot, uint32_t width, uint32_t height,
                         const std::vector<uint32_t>& background, uint32_t bgWidth, uint32_t bgHeight) {
    // A snapshot smaller than its stated size is left untouched. The size_t cast keeps the product
    // from wrapping in 32 bits.
    if (snapshot.size() < size_t(width) * height * 4) return;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The test on x is needed besides the size test: an x past bgWidth would otherwise
            // read a pixel of the next background row.
            const bool covered = x < bgWidth && y < bgHeight && size_t(y) * bgWidth + x < background.size();
            // Alpha is the fourth byte of a pixel: at width 10, pixel (3, 2) has it at (2 * 10 +
            // 3) * 4 + 3 = 95. A background word 0x80FF0000 gives 0x80.
            snapshot[(size_t(y) * width + x) * 4 + 3] =
                covered ? uint8_t(background[size_t(y) * bgWidth + x] >> 24) : uint8_t(0);
        }
    }
}

void PhotoAlbum::CapturePages() {
    auto* pages = m_pages.GetMovie<Instance_Movie>();
    if (!pages) return;
    // Done before the sizes are read and the spread is rendered, so that neither relies on
    // transforms kept from the earlier layout.
    InvalidateSubtree(*pages);
    Instance_Base* background = FirstChild(FindNamed(pages, u"pagesBg").GetMovie<Instance_Base>());
    float w = pages->GetWidth(false), h = pages->GetHeight(false);
    // Limits the capture to the background's size, so content that sticks out beyond it does not
    // enlarge the snapshot.
    if (background) {
        w = std::min(w, background->GetWidth(false));
        h = std::min(h, background->GetHeight(false));
    }
    // Written as a negated test so that a NaN size is rejected too, along with empty and negative
    // ones.
    if (!(w >= 1.0f && h >= 1.0f)) return;
    // At the limit the buffer takes 4096 * 4096 * 4 bytes, which is 64 MiB.
    if (w > float(kMaxCaptureSide) || h > float(kMaxCaptureSide)) {
        Log(kLogGame, "album \"%ls\": a spread of %.0f x %.0f is too large to capture", GetName().c_str(), w, h);
        return;
    }
    const uint32_t width = uint32_t(w), height = uint32_t(h);
    // One buffer for every capture; a spread of another size gets it resized.
    m_snapshot.assign(size_t(width) * height * 4, 0);

    // During a turn the live spread is hidden, so it is shown at the origin just for the
    // rendering. Position and visibility are put back before the result is tested, so a failed
    // rendering leaves them unchanged as well.
    const float x = pages->GetLocalX(), y = pages->GetLocalY();
    const bool visible = pages->IsVisible();
    pages->SetPosition(0, 0);
    pages->SetVisible(true);
    const bool rendered = RenderInstanceToPixels(width, *pages, height, float(width), float(height), m_snapshot);
    pages->SetPosition(x, y);
    pages->SetVisible(visible);
    if (!rendered) return;

    uint32_t bgWidth = 0, bgHeight = 0;
    Instance_Image* bgImage = AsInstanceImage(background);
    if (bgImage && bgImage->ReadPixels(bgWidth, bgHeight, m_background))
        TakeBackgroundAlpha(m_snapshot, width, height, m_background, bgWidth, bgHeight);
    // The blue, green, red, alpha bytes read as one little-endian word with alpha on top, the
    // layout that the background's words have.
    if (Instance_Image* sheet = SheetImage(m_sheetA))
        sheet->WritePixels(reinterpret_cast<const uint32_t*>(m_snapshot.data()), width, height);
    PurgeUnused();
}

void PhotoAlbum::StartPageTurn(const WString& label, bool reversed) {
    PlayBookSound(kPageTurnSound);
    // Both handlers restart at 0 together; a time left from the last turn would show the sheets in
    // their final shape at once.
    m_frontHandler.t = m_backHandler.t = 0;
    if (Distortion_Mesh* mesh = SheetMesh(m_sheetA)) mesh->SetDistortionHandle(&m_frontHandler);
    m_frontHandler.reversed = reversed;
    if (auto* locations = m_pages.GetChildByName(u"locations").GetMovie<Instance_Movie>())
        locations->SetFrameFromLabel(label);
    if (Distortion_Mesh* mesh = SheetMesh(m_sheetB)) mesh->SetDistortionHandle(&m_backHandler);
    // The sheet of the new spread must lie over the old one. Its image still holds an earlier
    // picture here and is rewritten when the capture runs.
    if (Instance_Base* sheet = m_sheetB.GetMovie<Instance_Base>()) {
        sheet->SetVisible(true);
        sheet->MoveToFront();
    }
    ShowHandle(m_sheetA, true);
    if (Instance_Base* pages = m_pages.GetMovie<Instance_Base>()) {
        pages->SetVisible(false);
        pages->SetInputEnabled(false);
    }
    m_turnTime = kTurnRequested;
    m_backHandler.reversed = reversed;
    // CapturePages writes to sheet A, so after the swap the new spread goes to the sheet with the
    // back handler, and the curling sheet keeps the old picture.
    std::swap(m_sheetA, m_sheetB);
}

void PhotoAlbum::OnUpdate(InstanceHandle handle) {
    // The album is also the event handler of "pages"; updates with a foreign handle are dropped so
    // that they cannot advance the turn a second time.
    if (handle != GetMovieHandle() && handle != GetHandle()) return;
    if (m_turnTime == kTurnRequested) {
        // The new spread is laid out during this update; it is captured on the next.
        m_turnTime = 0.0;
        return;
    }
    if (m_turnTime == 0.0) {
        CapturePages();
        // Paused only after the capture and until EndTurn, so the live spread does not run on
        // while its still picture is shown.
        if (auto* pages = m_pages.GetMovie<Instance_Movie>()) pages->SetPausedRecursive(true);
        if (Instance_Movie* root = GetGameUiLink().GetRoot()) {
            const bool mirrored = m_frontHandler.reversed;
            const InstanceHandle effect =
                root->CreateParticleEffect(kPageTurnEffect, WString(), mirrored ? kMirroredEffectX : 0.0f, 0.0f);
            if (Instance_Base* instance = effect.GetMovie<Instance_Base>(); instance && mirrored)
                instance->SetLocalScaleX(-1.0f);
        }
    }
    // An update that has just captured comes through here too and takes its first step at once.
    // The idle and reported marks, 101.55 and 2.55, match neither branch.
    if (m_turnTime >= 0.0 && m_turnTime < kTurnLength) {
        AdvanceTurn();
    } else if (m_turnTime == kTurnLength) {
        EndTurn();
    }
}

void PhotoAlbum::AdvanceTurn() {
    // Without a time manager the step is 0 and the turn does not progress.
    const TimeManager* time = TimeManager::GetInstance();
    m_turnTime += time ? double(time->GetStepSeconds(kGameTime)) : 0.0;
    // Capped exactly, so that the end is seen on the next update.
    m_turnTime = std::min(m_turnTime, kTurnLength);
    m_frontHandler.t = m_backHandler.t = m_turnTime;
}

void PhotoAlbum::EndTurn() {
    ShowHandle(m_sheetA, false);
    ShowHandle(m_sheetB, false);
    if (auto* pages = m_pages.GetMovie<Instance_Movie>()) {
        pages->SetVisible(true);
        pages->SetInputEnabled(true);
        pages->SetPausedRecursive(false);
    }
    PurgeUnused();
    // Lies past the turn's length, so later updates do nothing until the turn time is set anew.
    m_turnTime = kTurnReported;
}

/*
 * Gives tests a canvas that records instead of painting, so a test can ask afterwards what was
 * drawn. Drawing code appends to separate lists of regions, texts and textures, while lines,
 * shapes, visibility and render passes are dropped. QueryRegions then does the hit test on the
 * recorded regions, and tests read the lists directly or through the counting methods. The lists
 * grow until Clear is called, so a drawing that does not clear first adds to the one before.
 */
#pragma once
// Helpers of the user-interface tests: a drawing canvas that keeps the
// clickable regions and counts what is drawn.
#include "engine/scene/instances/IInstanceCanvas.h"

#include <vector>

namespace uitest {

using TolvEngine::IInstanceCanvas;
using TolvEngine::Matrix3;
using TolvEngine::WString;

// A canvas that keeps its rectangular regions and its texts.
class RegionCanvas : public IInstanceCanvas {
public:
    void Clear() override {
        regions.clear();
        texts.clear();
        textures.clear();
        ++clears;
    }
    // Looks at the regions only, so a canvas that holds just texts or textures still counts as
    // clear.
    bool IsClear() const override { return regions.empty(); }
    void SetClearOnRender(bool) override {}
    bool GetClearOnRender() const override { return false; }
    void SetVisible(bool) override {}
    bool IsVisible() const override { return true; }
    void SetRenderPass(int32_t) override {}
    bool HasContentInPass(int32_t) const override { return false; }
    void Render(int32_t, const Matrix3&) override {}
    void DrawLine(float, float, float, float, uint32_t) override {}
    void DrawTriangle(float, float, float, float, float, float, uint32_t, bool) override {}
    void DrawRect(float, float, float, float, uint32_t, bool) override {}
    void DrawCircle(float, float, float, uint32_t, int32_t, bool) override {}
    void DrawTextLine(float, float, float, uint32_t, const WString& text) override { texts.push_back(text); }
    void DrawTexture(float l, float t, float r, float b, uint32_t id, float, float, float, float) override {
        textures.push_back({l, t, r, b, {int32_t(id), 0, 0, 0}});
    }
    void AddRectRegion(float l, float t, float r, float b, const int32_t v[4]) override {
        regions.push_back({l, t, r, b, {v[0], v[1], v[2], v[3]}});
    }
    // Where regions overlap, the one added first wins. The left and top edges belong to a region,
    // the right and bottom ones do not. On a miss ids and data stay untouched.
    bool QueryRegions(float x, float y, int32_t ids[2], int32_t data[2]) const override {
        for (const Region& r : regions) {
            if (x >= r.l && x < r.r && y >= r.t && y < r.b) {
                ids[0] = r.v[0], ids[1] = r.v[1], data[0] = r.v[2], data[1] = r.v[3];
                return true;
            }
        }
        return false;
    }
    struct Region {
        float l, t, r, b;
        int32_t v[4];
    };
    std::vector<Region> regions;
    std::vector<WString> texts;
    std::vector<Region> textures; // the texture id in v[0]
    int clears = 0;

    // How many regions carry the group and id.
    int Count(int32_t group, int32_t id) const {
        int n = 0;
        for (const Region& r : regions) n += r.v[0] == group && r.v[1] == id;
        return n;
    }
    int CountGroup(int32_t group) const {
        int n = 0;
        for (const Region& r : regions) n += r.v[0] == group;
        return n;
    }
};


} // namespace uitest

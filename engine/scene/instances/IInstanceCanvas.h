#pragma once
// What an instance asks of its drawing canvas: the canvas kind itself is the
// render layer's, made through the instance registry's canvas factory.
#include "engine/core/WString.h"
#include "engine/render/Matrix3.h"

#include <cstdint>

namespace TolvEngine {

class IInstanceCanvas {
public:
    virtual ~IInstanceCanvas() = default;

    virtual void Clear() = 0;
    virtual bool IsClear() const = 0;
    virtual void SetClearOnRender(bool on) = 0;
    virtual bool GetClearOnRender() const = 0;
    virtual void SetVisible(bool on) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetRenderPass(int32_t pass) = 0;
    // Whether anything is to be drawn in pass 0 (before the children) or 1 (after).
    virtual bool HasContentInPass(int32_t pass) const = 0;
    virtual void Render(int32_t pass, const Matrix3& world) = 0;

    virtual void DrawLine(float x1, float y1, float x2, float y2, uint32_t color) = 0;
    virtual void DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t color,
                              bool filled) = 0;
    virtual void DrawRect(float x1, float y1, float x2, float y2, uint32_t color, bool filled) = 0;
    virtual void DrawCircle(float x, float y, float radius, uint32_t color, int32_t segments, bool filled) = 0;
    // Drawn literally: the text is never a format.
    virtual void DrawTextLine(float x, float y, float size, uint32_t color, const WString& text) = 0;
    // A texture's rectangle (u, v from 0 to 1) over the box; kinds without textures draw nothing.
    virtual void DrawTexture(float left, float top, float right, float bottom, uint32_t textureId, float uMin,
                             float vMin, float uMax, float vMax) {
        (void)left, (void)top, (void)right, (void)bottom, (void)textureId, (void)uMin, (void)vMin, (void)uMax,
            (void)vMax;
    }

    // Clickable regions with four caller values (an id pair and a data pair);
    // the first region recorded that holds the point answers. Kinds without
    // regions hold none.
    virtual void AddRectRegion(float left, float top, float right, float bottom, const int32_t values[4]) {
        (void)left, (void)top, (void)right, (void)bottom, (void)values;
    }
    virtual bool QueryRegions(float x, float y, int32_t idPair[2], int32_t dataPair[2]) const {
        (void)x, (void)y, (void)idPair, (void)dataPair;
        return false;
    }
};

} // namespace TolvEngine

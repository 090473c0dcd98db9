#pragma once
// A board's links to the boards that play as parts of its scene: zoom
// close-ups and the escape scene. Boards are held by handle so that one
// deleted elsewhere is simply gone.
#include "engine/scene/InstanceHandle.h"

#include <vector>

class IZoomZone;

struct SubBoardLinks {
    std::vector<TolvEngine::InstanceHandle> zoomBoards;
    // On the owner: the close-up being opened; on a close-up: its owner while zooming out.
    TolvEngine::InstanceHandle currentZoomBoard;
    TolvEngine::InstanceHandle parentBoard;
    IZoomZone* zoomZone = nullptr;
    IZoomZone* openingZone = nullptr;
    float zoomProgress = 0;
    float zoomScaleX = 0, zoomScaleY = 0;
    float zoomX = 0, zoomY = 0;
    TolvEngine::InstanceHandle escapeBoard;
    TolvEngine::InstanceHandle escapeParent;
    bool ownsEscapeBoard = false, ownsEscapeParent = false;
};

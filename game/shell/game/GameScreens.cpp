/*
 * Gives the screens short ways to the client library and the user-interface link, and makes movies
 * in the root on demand.
 */
#include "game/shell/game/GameScreens.h"

#include "engine/core/crash/ClientLibrary.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/shell/game/GameUiLink.h"

using namespace TolvEngine;

void ReportScreenOpened(const WString& name) { ReportScreenOpenedToClient(name); }

IImageSource* ReplaceMovieVideo(const InstanceHandle& image, const WString& colourFile, const WString& alphaFile) {
    return GetGameUiLink().ReplaceMovieVideo(image, colourFile, alphaFile);
}

Instance_Movie* GetOrCreateRootMovie(const WString& name) {
    Instance_Movie* root = GetGameUiLink().GetRoot();
    if (!root) return nullptr;
    // An existing child is returned first, so repeated calls share one movie instead of stacking
    // copies.
    if (auto* existing = root->GetChildByName(name).GetMovie<Instance_Movie>()) return existing;
    return root->CreateInstance(name, name).GetMovie<Instance_Movie>();
}

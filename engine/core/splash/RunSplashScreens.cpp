// The splash screens of "..\SplashScreens.xml", one after another, each in
// its own message loop on top of the frame step (rendering of the game off).
#include "engine/core/EngineManager.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/packages/UserInterfaceLink.h"
#include "engine/core/splash/ImageVideoHooks.h"
#include "engine/core/splash/SplashHandler.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/RenderManager.h"
#include "engine/render/audio/Audio.h"
#include "engine/render/video/IImageSource.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "platform/Messages.h"

#include <memory>

namespace TolvEngine {

namespace {
const WString kSplashFile = u"..\\SplashScreens.xml";
const WString kFadingPicture = u"..\\for_fading.png";
const WString kVideoPicture = u"..\\for_video.png";
// A video's last rows are not part of the picture.
constexpr float kVideoHiddenRows = 8.0f;

// The initial values stand for attributes that are missing or empty. Both times are in seconds.
struct SplashEntry {
    WString src;
    float fadeTime = 0.5f;
    float waitTime = 2.0f;
    uint32_t color = 0xFFFFFF;
    WString sound;
    bool isVideo = false;
    bool skippable = true;
};

// An empty attribute counts as missing.
bool NonEmpty(const XmlNode& node, const char16_t* name, WString& out) {
    const WString* value = node.FindAttribute(name);
    // On false, out is left untouched, which is what keeps the defaults of ReadEntry in force.
    if (!value || value->empty()) return false;
    out = *value;
    return true;
}

SplashEntry ReadEntry(const XmlNode& node) {
    SplashEntry e;
    WString text;
    if (const WString* src = node.FindAttribute(u"src")) e.src = *src;
    if (NonEmpty(node, u"fadetime", text)) e.fadeTime = float(ParseDouble(text));
    if (NonEmpty(node, u"waittime", text)) e.waitTime = float(ParseDouble(text));
    if (NonEmpty(node, u"color", text)) e.color = ParseUInt(text);
    NonEmpty(node, u"sound", e.sound);
    const WString* video = node.FindAttribute(u"isVideo");
    // Exact comparison: only "true" makes a video, and below only "false" turns skipping off.
    // Spellings such as "True" or "0" leave the default.
    e.isVideo = video && *video == u"true";
    const WString* skip = node.FindAttribute(u"isSkipable");
    e.skippable = !(skip && *skip == u"false");
    return e;
}

void Centre(Instance_Base& instance, float width, float height) {
    // Half of the space left over on each side: a picture 800 wide on a screen 1024 wide goes to x
    // = 112. A picture larger than the screen gets a negative position.
    instance.SetPosition((width - instance.GetWidth(false)) * 0.5f, (height - instance.GetHeight(false)) * 0.5f);
}

Instance_Base* ChildOf(Instance_Movie& parent, const WString& name) {
    return dynamic_cast<Instance_Base*>(parent.GetChildByName(name).GetTarget());
}
} // namespace

// True means that the message loop was told to end during a screen, so the remaining ones are not
// shown. False covers both "all done" and "nothing could be shown".
bool EngineManager::RunSplashScreens() {
    XmlNode* list = m_xmlCache ? m_xmlCache->Get(kSplashFile) : nullptr;
    if (!list) return false;
    Instance_Movie* root = m_uiLink ? m_uiLink->GetRootMovie() : nullptr;
    DefinitionLibrary* library = m_uiLink ? m_uiLink->GetDefinitionLibrary() : nullptr;
    InstanceRegistry* registry = InstanceRegistry::GetInstance();
    if (!root || !library || !registry) return false;
    const float width = float(GetLogicalScreenWidth());
    const float height = float(GetLogicalScreenHeight());

    // A copy: a script run by a frame step could drop the cached document.
    std::vector<SplashEntry> entries;
    for (const XmlNode* child : list->GetChildren())
        if (child->GetName() == u"Splash") entries.push_back(ReadEntry(*child));

    for (const SplashEntry& e : entries) {
        // An unusable entry costs only its own screen; the loop goes on with the next.
        if (e.src.empty() || !m_fileManager || !m_fileManager->FileExists(e.src)) {
            Log(kLogFs, "%ls: splash screen \"%ls\" not found, skipped", kSplashFile.c_str(), e.src.c_str());
            continue;
        }
        if (m_renderManager) {
            m_renderManager->SetBackgroundColor(0);
            m_renderManager->SetClearFlag(true);
        }
        // A video starts from a placeholder picture, whose source is replaced further down. Every
        // screen uses the same two definition names, so each round has to remove them before the
        // next one adds its own.
        library->AddImageDefinition(SplashHandler::kScreen, e.isVideo ? kVideoPicture : e.src);
        library->AddImageDefinition(SplashHandler::kOverlay, kFadingPicture);
        // Kept as a handle, not only as a pointer, because a script may remove the container
        // during a frame step; the handle can then be asked whether it is still valid.
        const InstanceHandle containerHandle = root->CreateEmptyInstance(SplashHandler::kContainer);
        Instance_Movie* container = containerHandle.GetMovie();
        if (!container) {
            Log(kLogUi, "%ls: the splash screen's container cannot be made", kSplashFile.c_str());
            // The clean-up at the end of the round is not reached from here, so the definitions go
            // now.
            library->Remove(SplashHandler::kScreen);
            library->Remove(SplashHandler::kOverlay);
            continue;
        }
        container->CreateInstance(SplashHandler::kScreen, SplashHandler::kScreen);
        container->CreateInstance(SplashHandler::kOverlay, SplashHandler::kOverlay);
        Instance_Base* screen = ChildOf(*container, SplashHandler::kScreen);
        if (Instance_Base* overlay = ChildOf(*container, SplashHandler::kOverlay)) {
            overlay->SetColor(e.color);
            Centre(*overlay, width, height);
        }
        // A video is not centred, since it is scaled to fill the screen instead.
        if (screen && !e.isVideo) Centre(*screen, width, height);
        if (screen && e.isVideo) {
            if (IImageSource* video = ImageVideoHooks::ReplaceMovieVideo(*screen, WString(), e.src)) {
                // The new source comes back unopened, so its size is read only after this call.
                video->Open(false);
                // The check keeps both divisors above zero. For a 1280 x 720 screen and a 640 x
                // 368 video the scales are 1280 / 640 = 2 and 720 / (368 - 8) = 2; the picture is
                // then 736 high, and its last 16 screen rows, the 8 hidden ones, exceed the screen
                // height.
                if (video->GetWidth() > 0 && float(video->GetHeight()) > kVideoHiddenRows)
                    screen->SetScaleXY(width / float(video->GetWidth()),
                                       height / (float(video->GetHeight()) - kVideoHiddenRows));
            }
        }
        SoundHandle sound;
        // Without a sound the handle stays empty; the handler tests it before each use.
        if (!e.sound.empty() && m_audio) sound = m_audio->PlaySoundFile(e.sound);

        bool done = false;
        // The handler writes through the pointer to done, a local of this round, so it must not
        // live longer than the round.
        auto handler = std::make_unique<SplashHandler>(e.fadeTime, e.waitTime, e.isVideo, e.skippable, sound, &done);
        // Two registrations with separate jobs: the container's updates drive the timing, the
        // registry's events bring the input that skips. Both are given a plain pointer, so both
        // have to be undone before the handler is deleted.
        container->SetEventHandler(handler.get());
        registry->AddEventListener(handler.get());

        bool closed = false;
        platform::Message msg;
        // A container that a script removed gets no more updates: the screen ends.
        while (!done && containerHandle.IsValid()) {
            // Waiting messages go first, one per pass; a frame step runs only when none is left.
            // The steps bring the container's updates, through which the handler sets done.
            if (platform::PeekMessage(msg, false)) {
                if (!platform::GetMessage(msg)) {
                    closed = true;
                    break;
                }
                platform::TranslateMessage(msg);
                platform::DispatchMessage(msg);
            } else {
                Step(false);
            }
        }

        // The container may be gone already (a script removed it).
        if (Instance_Movie* still = containerHandle.GetMovie()) {
            // The handler is detached before the container is removed, so that the removal cannot
            // call into it.
            still->ClearEventHandlersRecursive();
            root->RemoveChildObject(still);
        }
        registry->RemoveEventListener(handler.get());
        library->Remove(SplashHandler::kScreen);
        library->Remove(SplashHandler::kOverlay);
        // Only now is nothing registered that still points to the handler.
        handler.reset();
        // Tested after the clean-up, so that an early end also leaves no listener or definition
        // behind.
        if (closed) return true;
    }
    return false;
}

} // namespace TolvEngine

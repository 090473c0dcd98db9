/*
 * Keeps locations with their scenes, saves and loads them as XML, answers lookups by title, number
 * or scene name, and carries a sign click through to a running board. The click works on two
 * copies: the location that receives it belongs to the book, while the scene it starts is looked
 * up in the current profile's copy. OnSignClicked remembers that scene and starts an effect; when
 * the host reports the effect's death, OnEffectDeath passes the scene to StartScene, which has the
 * board created and set up. Calls to the game go through GetLocationHost.
 */
#include "game/shell/locations/Locations.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "game/shell/locations/LocationHost.h"
#include "game/shell/locations/LocationLimits.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/RecordLimits.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(Locations, "Locations", ::TolvEngine::RObject, &::TolvEngine::CreateNew<Locations>,
                              nullptr, nullptr)

namespace {

// The numbers that LocationsFile.cpp gives the words "crisis" and "minigame"; a change there must
// be made here too.
constexpr int32_t kIconCrisis = 3;
constexpr int32_t kSceneTypeMinigame = 1;

// The scene whose sign animates and which counts as begun once started.
const WString kOldPhotoScene = u"old_photo_scene_1";
const WString kCrisisEffect = u"zpk6_crisis_enter_2";
const WString kLeafEffect = u"zpk6_enter_lvl_leaf_1";
const WString kStarsEffect = u"zpk6_bonus_stars_blow";
constexpr float kOldPhotoSignSpeed = 0.4f;
// Where the entering effect starts, from the centre of the sign.
constexpr float kEffectOffsetX = 20.0f;
constexpr float kEffectOffsetY = -10.0f;

const XmlNode* Child(const XmlNode* node, const char16_t* name) {
    return node ? node->FindChildByName(name) : nullptr;
}

} // namespace

Location::Location() = default;

Location::Location(MapScreen* book) : m_book(book) {}

Location::~Location() = default;

bool Location::SaveXML(XmlNode* node) const {
    if (!node) return false;
    // LoadXML looks the members up by these same names, so a rename on one side alone loses the
    // saved value.
    WriteStringMember(m_Title, u"m_Title", node);
    WriteUIntMember(m_Number, u"m_Number", node);
    WriteStringMember(m_ViewName, u"m_ViewName", node);
    WriteObjectList(m_Scenes, u"m_Scenes", node);
    return true;
}

bool Location::LoadXML(const XmlNode* node) {
    ReadStringMember(m_Title, u"m_Title", Child(node, u"m_Title"));
    ReadUIntMember(m_Number, u"m_Number", Child(node, u"m_Number"));
    ReadStringMember(m_ViewName, u"m_ViewName", Child(node, u"m_ViewName"));
    if (const XmlNode* scenes = Child(node, u"m_Scenes")) {
        const auto& children = scenes->GetChildren();
        const size_t count = CapSavedCount(children.size(), kMaxScenesPerLocation, u"m_Scenes");
        for (size_t i = 0; i < count; ++i) {
            auto scene = std::make_unique<SceneInfo>();
            scene->LoadXML(children[i]);
            // Handed over only after loading; AddScene sets the scene's back pointer and appends,
            // so scenes already held stay in front.
            AddScene(scene.release());
        }
    }
    return true;
}

SceneInfo* Location::FindScene(const WString& name) const {
    for (const auto& scene : m_Scenes)
        if (scene->m_Name == name) return scene.get();
    return nullptr;
}

bool Location::IsSceneCompleted(const WString& name) const {
    const SceneInfo* scene = FindScene(name);
    if (!scene) return false;
    // A completed scene whose escape sub-scene is still in progress counts as not completed;
    // without m_HasEscape the sub-scene is not looked at.
    if (scene->m_HasEscape && scene->GetEscapeInfo() && scene->GetEscapeInfo()->m_Status != kSceneCompleted)
        return false;
    return scene->m_Status == kSceneCompleted;
}

bool Location::IsCrisisScene(const WString& name) const {
    const SceneInfo* scene = FindScene(name);
    return scene && scene->GetActiveIcon() == kIconCrisis;
}

SceneInfo* Location::FindSceneInProfile(const WString& name) const {
    // The number is the link between a template and its profile copy, so it must be the same in
    // both.
    const Locations* profile = GetProfileLocations();
    const Location* copy = profile ? profile->FindLocationByNumber(m_Number) : nullptr;
    return copy ? copy->FindScene(name) : nullptr;
}

void Location::CompleteScene(const WString& name) {
    for (const auto& scene : m_Scenes) {
        // Goes on past the first match, so scenes sharing a name are all completed, though
        // FindScene returns just the first.
        if (scene->m_Name != name) continue;
        scene->m_Status = kSceneCompleted;
        if (SceneInfo* escape = scene->GetEscapeInfo()) escape->m_Status = kSceneCompleted;
    }
}

SceneInfo* Location::FindSceneByEscape(const WString& escapeName) const {
    for (const auto& scene : m_Scenes)
        if (scene->m_HasEscape && scene->GetEscapeInfo() && scene->GetEscapeInfo()->m_Name == escapeName)
            return scene.get();
    return nullptr;
}

void Location::AddScene(SceneInfo* scene) {
    if (!scene) return;
    scene->SetLocation(this);
    m_Scenes.emplace_back(scene);
}

bool Location::OnSignClicked(const InstanceHandle& sign, const WString& sceneName) {
    LocationHost& host = GetLocationHost();
    // The click that gets through moves the book to kBookStateEnteringScene below, so a second
    // click during the effect stops here.
    if (host.GetBookState(m_book) != kBookStateIdle || host.IsLoadingShown()) return false;
    SceneInfo* scene = FindSceneInProfile(sceneName);
    if (!scene) return false;
    if (scene->m_NeedToShowLetter) {
        host.OpenLetter(m_book, scene->m_Letter);
        return true;
    }
    // Set before PlaySceneStartSound and the effect's death need it. The profile's copy owns the
    // scene, so that copy must outlive the effect.
    m_pendingScene = scene;
    host.FadeOutMusic(u"Main_Theme");

    SignBounds bounds;
    host.GetSignBounds(sign, bounds);
    const bool crisis = IsCrisisScene(sceneName);
    WString effect = crisis ? kCrisisEffect : kLeafEffect;
    if (!crisis && sceneName == kOldPhotoScene) {
        effect = kStarsEffect;
        host.StartOldPhotoSign(sign, kOldPhotoSignSpeed);
    }
    // A sign from 100 to 140 across and 50 to 90 down has its centre at 120, 70, which puts the
    // effect at 140, 60.
    const float x = (bounds.minX + bounds.maxX) / 2 + kEffectOffsetX;
    const float y = (bounds.minY + bounds.maxY) / 2 + kEffectOffsetY;
    // This location is the receiver, so it must stay alive until the host reports the effect's
    // death.
    host.CreateEnteringEffect(m_book, effect, x, y, this);

    PlaySceneStartSound();
    host.SetCursorKind(kCursorEnteringScene);
    host.SetBookState(m_book, kBookStateEnteringScene);
    return true;
}

void Location::OnEffectDeath(const WString& effectName) {
    // Compared by prefix, so a name with something added after the effect's own still starts the
    // scene; effects with other names are ignored.
    for (const WString& prefix : {kLeafEffect, kCrisisEffect, kStarsEffect})
        if (StartsWith(effectName, prefix)) {
            StartScene(m_pendingScene);
            return;
        }
}

void Location::StartScene(SceneInfo* scene) {
    if (!scene) return;
    LocationHost& host = GetLocationHost();
    host.SetLoading(true, true);
    host.SetGameState(kGameStateBoard);
    host.HideBook(m_book);
    // An escape already in progress replaces its parent before the package is loaded, so the
    // package, board class and setup below all come from the escape.
    if (scene->m_HasEscape && scene->GetEscapeInfo() && scene->GetEscapeInfo()->m_Status == kSceneInProgress)
        scene = scene->GetEscapeInfo();
    host.LoadResourceGroupOnce(scene->m_Package);
    Board* board = host.CreateBoard(*scene);
    if (!board) {
        Log(kLogGame, "scene \"%ls\": no board can be made from \"%ls\" (class \"%ls\"); back to the book",
            scene->m_Name.c_str(), scene->m_Package.c_str(), scene->m_BoardClass.c_str());
        // Loading is already on and the book hidden by now, so the host has to undo both.
        host.AbandonSceneStart(m_book);
        return;
    }
    host.SetupBoard(board, m_book, scene, kBoardModeFromBook);
    if (scene->m_Name == kOldPhotoScene) scene->m_Status = kSceneInProgress;
    host.SetCurrentBoard(board);
}

void Location::PlaySceneStartSound() const {
    if (!m_pendingScene) return;
    // The crisis icon wins over the type: a minigame with that icon plays crisis_on_load.
    const WString sound = m_pendingScene->GetActiveIcon() == kIconCrisis ? u"crisis_on_load"
                          : m_pendingScene->m_Type == kSceneTypeMinigame ? u"mg_01_minigame_start"
                                                                         : u"ui_48_round_finished";
    GetLocationHost().PlaySound(sound);
}

Locations::Locations(MapScreen* book) : m_book(book) {}

Locations::~Locations() = default;

bool Locations::SaveXML(XmlNode* node) const {
    if (!node) return false;
    WriteObjectList(m_Locations, u"m_Locations", node);
    return true;
}

bool Locations::LoadXML(const XmlNode* node) {
    const XmlNode* element = Child(node, u"m_Locations");
    // A record without the list is accepted and leaves the locations as they were.
    if (!element) return true;
    const auto& children = element->GetChildren();
    const size_t count = CapSavedCount(children.size(), kMaxLocations, u"m_Locations");
    for (size_t i = 0; i < count; ++i) {
        auto location = std::make_unique<Location>();
        location->LoadXML(children[i]);
        m_Locations.push_back(std::move(location));
    }
    return true;
}

Location* Locations::FindLocationByTitle(const WString& title) const {
    for (const auto& location : m_Locations)
        if (location->m_Title == title) return location.get();
    return nullptr;
}

Location* Locations::FindLocationByNumber(uint32_t number) const {
    for (const auto& location : m_Locations)
        if (location->m_Number == number) return location.get();
    return nullptr;
}

Location* Locations::FindLocationOfScene(const WString& sceneName) const {
    for (const auto& location : m_Locations)
        if (location->FindScene(sceneName)) return location.get();
    return nullptr;
}

bool Locations::AddLocation(Location* location) {
    std::unique_ptr<Location> owned(location);
    // On refusal owned deletes the location as it goes out of scope, so the caller must not use
    // its pointer after false.
    if (!owned || FindLocationByNumber(owned->m_Number)) return false;
    m_Locations.push_back(std::move(owned));
    return true;
}

SceneInfo* Locations::FindScene(const WString& locationTitle, const WString& sceneName) const {
    const Location* location = FindLocationByTitle(locationTitle);
    return location ? location->FindScene(sceneName) : nullptr;
}

bool Locations::IsSceneCompleted(const WString& locationTitle, const WString& sceneName) const {
    const Location* location = FindLocationByTitle(locationTitle);
    return location && location->IsSceneCompleted(sceneName);
}

void Locations::CompleteScene(const WString& locationTitle, const WString& sceneName) {
    if (Location* location = FindLocationByTitle(locationTitle)) location->CompleteScene(sceneName);
}

/*
 * Wraps engine and game singletons for the dialogs. Each singleton is fetched anew on every call
 * and tested for null, so without it an action is skipped and a query returns null or an empty
 * handle.
 */
#include "game/shell/dialogs/DialogSupport.h"

#include "engine/core/strings/StringTable.h"
#include "engine/render/audio/Audio.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Component.h"
#include "engine/ui/widgets/TextField.h"
#include "game/shell/game/Game.h"

using namespace TolvEngine;

WString Translate(const WString& key) { return StringTable::GetString(key); }

Instance_Text* AsText(const InstanceHandle& handle) { return handle.AsText().GetMovie<Instance_Text>(); }

// A missing movie, a wrong path or a child that is no text leaves everything as it was, without a
// message.
void SetChildText(const Instance_Movie* movie, const WString& path, const WString& text) {
    if (!movie) return;
    if (Instance_Text* instance = AsText(movie->GetChildByName(path))) instance->SetText(text);
}

InstanceHandle GetFieldTextInstance(const Component* field) {
    // A real TextField knows its text instance; any other component is searched for a child named
    // "text", and a null field gives an empty handle.
    if (const auto* entry = dynamic_cast<const TextField*>(field)) return entry->GetTextInstance();
    return field ? field->GetChildByName(WString(u"text")).AsText() : InstanceHandle();
}

void SetFieldText(Component* field, const WString& text) {
    // A TextField sets its text through its own method rather than by writing to the text instance
    // directly.
    if (auto* entry = dynamic_cast<TextField*>(field)) return entry->SetText(text);
    if (Instance_Text* instance = AsText(GetFieldTextInstance(field))) instance->SetText(text);
}

void PlayInterfaceSound(const WString& name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

void AddGlobalInputHandler(const InstanceHandle& handle) {
    if (InstanceRegistry* registry = InstanceRegistry::GetInstance()) registry->AddGlobalHandler(handle);
}

InstanceHandle FindChildHandleByName(const Instance_Movie* movie, const WString& prefix) {
    if (!movie) return InstanceHandle();
    // Removed children are passed over, so a stale one cannot hide its replacement. The prefix
    // "bottom" also matches "bottom2", so the child order decides between the two.
    for (Instance_Base* child : movie->Children())
        if (!child->IsRemoved() && child->GetName().starts_with(prefix)) return child->GetHandle();
    return InstanceHandle();
}

InstanceHandle OpenModalScreen(const WString& name) {
    _ScreenMgr* manager = _ScreenMgr::GetInstance();
    return manager ? manager->GetOrCreateScreen(name, WString(), true, true) : InstanceHandle();
}

Board* CurrentBoard() {
    const Game* game = Game::GetInstance();
    return game ? game->GetCurrentBoard() : nullptr;
}

MapScreen* CurrentBook() {
    const Game* game = Game::GetInstance();
    return game ? game->GetBook() : nullptr;
}

#pragma once
// Small services the menu dialogs share: translations, texts and text
// fields by name, interface sounds, the screen manager's modal screens and
// the game's book and board.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

namespace TolvEngine {
class Component;
class Instance_Movie;
class Instance_Text;
class Screen;
} // namespace TolvEngine

class Board;
class MapScreen;

// The string table's text of the key, or the key itself.
TolvEngine::WString Translate(const TolvEngine::WString& key);

// The text instance behind the handle, or null.
TolvEngine::Instance_Text* AsText(const TolvEngine::InstanceHandle& handle);
// Sets the text of the movie's child at that path when it is a text instance.
void SetChildText(const TolvEngine::Instance_Movie* movie, const TolvEngine::WString& path,
                  const TolvEngine::WString& text);

// A text field's text lives in its text child "text".
TolvEngine::InstanceHandle GetFieldTextInstance(const TolvEngine::Component* field);
void SetFieldText(TolvEngine::Component* field, const TolvEngine::WString& text);

// Plays a sound of the sound list once, without keeping it.
void PlayInterfaceSound(const TolvEngine::WString& name);
// The instance receives every key press.
void AddGlobalInputHandler(const TolvEngine::InstanceHandle& handle);

// The first direct child (in child order) whose name begins with the prefix.
TolvEngine::InstanceHandle FindChildHandleByName(const TolvEngine::Instance_Movie* movie,
                                                 const TolvEngine::WString& prefix);

// Through the screen manager: the screen of that name, opened modal when new.
TolvEngine::InstanceHandle OpenModalScreen(const TolvEngine::WString& name);

// The game's current board and book; null without them or without a game.
Board* CurrentBoard();
MapScreen* CurrentBook();

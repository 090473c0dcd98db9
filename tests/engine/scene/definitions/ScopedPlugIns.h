/*
 * Each guard copies process-wide function pointers into its members when constructed and writes
 * them back when destroyed, so it must be created before the test installs its own.
 */
#pragma once
// Lets a test replace the engine's nugget kinds or image kind behind the
// definitions and puts the program's own back afterwards.
#include "engine/scene/definitions/Definition_Image.h"
#include "engine/scene/definitions/NuggetList.h"

namespace scenetest {

struct ScopedNuggetHooks {
    ScopedNuggetHooks() = default;
    // Runs on an early return from a failed assertion as well, so later tests find the usual
    // hooks.
    ~ScopedNuggetHooks() {
        TolvEngine::NuggetHooks::read = read;
        TolvEngine::NuggetHooks::applyToInstance = applyToInstance;
        TolvEngine::NuggetHooks::applyAfterCreate = applyAfterCreate;
        TolvEngine::NuggetHooks::playSound = playSound;
    }
    // A copy would write the saved hooks back a second time, perhaps over newer ones.
    ScopedNuggetHooks(const ScopedNuggetHooks&) = delete;
    ScopedNuggetHooks& operator=(const ScopedNuggetHooks&) = delete;

    TolvEngine::NuggetHooks::Reader read = TolvEngine::NuggetHooks::read;
    TolvEngine::NuggetHooks::Applier applyToInstance = TolvEngine::NuggetHooks::applyToInstance;
    TolvEngine::NuggetHooks::Applier applyAfterCreate = TolvEngine::NuggetHooks::applyAfterCreate;
    TolvEngine::NuggetHooks::SoundPlayer playSound = TolvEngine::NuggetHooks::playSound;
};

struct ScopedImageFactory {
    ScopedImageFactory() = default;
    ~ScopedImageFactory() { TolvEngine::Definition_Image::SetInstanceFactory(saved); }
    ScopedImageFactory(const ScopedImageFactory&) = delete;
    ScopedImageFactory& operator=(const ScopedImageFactory&) = delete;

    // The initializer takes the snapshot, which is why the constructor can be defaulted.
    TolvEngine::Definition_Image::InstanceFactory saved = TolvEngine::Definition_Image::GetInstanceFactory();
};

} // namespace scenetest

#pragma once
// Background sounds of the book or of a scene, built from one ambient ini
// file: one entry per section, named by its sound. Each entry plays at random
// times with a random volume and pan, or loops with a fade in, a random hold
// and a fade out, then waits a random pause. The owner starts, stops and
// updates it once per frame with the frame step.
#include "engine/core/WString.h"
#include "engine/render/audio/SoundHandle.h"
#include "game/shell/ambient/AmbientRandomValue.h"

#include <string>
#include <vector>

struct AmbientSoundEntry {
    TolvEngine::WString soundName;
    TolvEngine::SoundHandle sound; // the current or last play
    bool loop = false;
    AmbientRandomValue playtime;   // seconds at full volume; negative: endless
    AmbientRandomValue volume;
    AmbientRandomValue pan;
    AmbientRandomValue pause;      // silence after a play
    AmbientRandomValue delay;      // silence after Start
    float fade = 0.1f;             // seconds of each fade of a looped play
    bool playing = false;
    float target = 0.0f;           // length of the current wait or hold
    float elapsed = 0.0f;          // since the current phase began
    float chosenVolume = 0.0f;
};

class aAmbientSoundSystem {
public:
    // iniFileName names a game file; the system starts stopped.
    explicit aAmbientSoundSystem(const std::string& iniFileName);
    virtual ~aAmbientSoundSystem();
    aAmbientSoundSystem(const aAmbientSoundSystem&) = delete;
    aAmbientSoundSystem& operator=(const aAmbientSoundSystem&) = delete;

    void Start();
    void Stop();
    // step: seconds since the last update.
    void Update(float step);

    bool IsRunning() const { return m_running; }
    const std::vector<AmbientSoundEntry>& GetEntries() const { return m_entries; }

private:
    void LoadEntries(const std::string& iniFileName);

    std::vector<AmbientSoundEntry> m_entries;
    bool m_running = false;
};

/*
 * Loads one entry per ini section and runs each as a small cycle of waiting and playing. Start
 * puts every entry into its delay; Update counts elapsed up to target, starts the sound, shapes
 * the volume of loops, and on the sound's end begins a pause drawn afresh. The fields target and
 * elapsed are shared by all phases, so every change of phase has to set them anew. Entries advance
 * independently, and Update does nothing until Start has been called.
 */
#include "game/shell/ambient/aAmbientSoundSystem.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/render/audio/Audio.h"
#include "game/shell/ambient/GameRandom.h"
#include "game/shell/records/aOptionsFile.h"

#include <cmath>

using namespace TolvEngine;

namespace {

constexpr float kDefaultVolume = 1.0f;
constexpr float kDefaultPan = 0.0f;
constexpr float kDefaultPause = 0.0f;
constexpr float kDefaultDelay = 0.0f;
constexpr float kDefaultPlaytime = -1.0f;
constexpr float kDefaultFade = 0.1f;

// One of the "|"-separated alternatives of a section name, or the whole name.
WString ChooseSoundName(const WString& sectionName) {
    std::vector<WString> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = sectionName.find(u'|', start);
        const WString part = sectionName.substr(start, bar == WString::npos ? WString::npos : bar - start);
        // Empty parts count only once a non-empty one has been seen.
        if (!part.empty() || !parts.empty()) parts.push_back(part);
        if (bar == WString::npos) break;
        start = bar + 1;
    }
    // With fewer than two parts there is nothing to choose between, so the name is used as
    // written.
    if (parts.size() < 2) return sectionName;
    return parts[size_t(RandomInt(int(parts.size()) - 1))];
}

void ReadValue(const std::string& fileName, const aOptionsFile& options, const std::string& section, const char* key,
               float fallback, AmbientRandomValue& value) {
    std::vector<std::string> tokens;
    // HasKey is given no section, so this has to be called while the options cursor stands on the
    // section being read.
    if (options.HasKey(key)) options.GetValueList(section, key, tokens);
    value.Parse(tokens, fallback);
    // Parse adds one range for each token it accepts, so a smaller count means that some were
    // skipped.
    if (value.ranges.size() != tokens.size())
        Log(kLogGame, "%s: [%s] %s: tokens that are not numbers are ignored", fileName.c_str(), section.c_str(), key);
}

} // namespace

aAmbientSoundSystem::aAmbientSoundSystem(const std::string& iniFileName) { LoadEntries(iniFileName); }

aAmbientSoundSystem::~aAmbientSoundSystem() { Stop(); }

void aAmbientSoundSystem::LoadEntries(const std::string& iniFileName) {
    aOptionsFile options;
    options.Parse(iniFileName, true);
    for (options.SetCursorToFirst(); !options.IsCursorAtEnd(); options.MoveCursorNext()) {
        const std::string section = options.GetCurrentSectionName();
        AmbientSoundEntry& entry = m_entries.emplace_back();
        // The alternative is drawn once, at loading; every later play of this entry uses the same
        // sound.
        entry.soundName = ChooseSoundName(Utf8ToWide(section));
        ReadValue(iniFileName, options, section, "volume", kDefaultVolume, entry.volume);
        ReadValue(iniFileName, options, section, "pan", kDefaultPan, entry.pan);
        ReadValue(iniFileName, options, section, "pause", kDefaultPause, entry.pause);
        ReadValue(iniFileName, options, section, "delay", kDefaultDelay, entry.delay);
        entry.loop = options.HasKey("loop") && ParseInt(Utf8ToWide(options.GetCurrentValue("loop")), 10) != 0;
        if (!entry.loop) {
            // A play that does not loop lasts as long as its sound, so neither a playtime nor a
            // fade is read for it.
            entry.playtime.Parse({}, kDefaultPlaytime);
            continue;
        }
        ReadValue(iniFileName, options, section, "playtime", kDefaultPlaytime, entry.playtime);
        entry.fade = kDefaultFade;
        if (options.HasKey("fade")) {
            const float fade = ParseFloat(Utf8ToWide(options.GetCurrentValue("fade")));
            // A fade of 0 is fine for Update: the stop test comes before the fade out and elapsed
            // is not below 0, so neither division by the fade is reached.
            entry.fade = std::isfinite(fade) ? fade : 0.0f;
        }
    }
}

void aAmbientSoundSystem::Start() {
    if (m_running) return;
    m_running = true;
    for (AmbientSoundEntry& entry : m_entries) {
        if (entry.sound.IsValid()) entry.sound.Stop();
        entry.playing = false;
        // The first wait comes from delay; later ones come from pause.
        entry.target = entry.delay.Pick();
        entry.elapsed = 0.0f;
    }
}

void aAmbientSoundSystem::Stop() {
    if (!m_running) return;
    m_running = false;
    for (AmbientSoundEntry& entry : m_entries) {
        if (entry.sound.IsValid()) entry.sound.Stop();
        entry.playing = false;
    }
}

void aAmbientSoundSystem::Update(float step) {
    if (!m_running) return;
    for (AmbientSoundEntry& entry : m_entries) {
        entry.elapsed += step;
        if (entry.playing) {
            if (entry.loop) {
                // The hold lies between two fades. With a fade of 0.1 and a target of 5, the
                // volume rises until 0.1, stays full until 5.1 and falls to nothing at 5.2, where
                // the sound is stopped.
                const float end = entry.target + 2.0f * entry.fade;
                // SetVolume and Stop do nothing on a handle that is not valid.
                if (entry.target >= 0.0f && entry.elapsed >= end)
                    entry.sound.Stop();
                else if (entry.elapsed < entry.fade)
                    entry.sound.SetVolume(entry.chosenVolume * entry.elapsed / entry.fade);
                else if (entry.target >= 0.0f && entry.elapsed >= entry.target + entry.fade)
                    entry.sound.SetVolume(entry.chosenVolume * (end - entry.elapsed) / entry.fade);
                else
                    entry.sound.SetVolume(entry.chosenVolume);
            }
            // Tested after the volume step, so a loop stopped just above can go into its pause in
            // the same update. A single play gets here when its sound runs out.
            if (!entry.sound.IsPlaying()) {
                entry.playing = false;
                entry.target = entry.pause.Pick();
                entry.elapsed = 0.0f;
            }
            continue;
        }
        // With a wait of 0, the default, the sound starts on the first update.
        if (entry.elapsed < entry.target) continue;
        entry.playing = true;
        entry.chosenVolume = entry.volume.Pick();
        const float pan = entry.pan.Pick();
        Audio* audio = Audio::GetInstance();
        entry.sound = audio ? audio->PlaySound(entry.soundName, entry.loop) : SoundHandle();
        if (entry.loop) {
            entry.sound.SetVolume(0.0f);
            entry.sound.SetPan(pan);
            entry.target = entry.playtime.Pick();
            // The fades of a loop are timed from the start of the play. A single play needs no
            // clock, and elapsed is reset when it ends.
            entry.elapsed = 0.0f;
        } else {
            entry.sound.SetVolume(entry.chosenVolume);
            entry.sound.SetPan(pan);
        }
    }
}

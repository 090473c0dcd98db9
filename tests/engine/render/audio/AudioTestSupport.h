/*
 * Runs the sound service without an audio device and with time under the test's control. The
 * fixture fills a map of named byte arrays, which the file manager reads through a source that
 * points at that same map, so a test can change files at any point. Sound moves on only when the
 * clock is advanced and the service updated; the helpers do both, and the peak of the captured
 * output shows what would be heard. Finished sounds and console lines are collected for tests to
 * check. The sound list is not loaded by the set-up, so tests change it first and then call
 * LoadConfig.
 */
#pragma once
// A headless sound service over game files in memory, on a manual clock
// that moves 1/60 s per update.
#include "engine/core/WString.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/render/audio/Audio.h"
#include "engine/render/audio/IAudioCallbackHandler.h"
#include "engine/render/audio/SoundFadeMgr.h"
#include "engine/render/audio/SoundHandle.h"
#include "platform/Clock.h"
#include "platform/sound/SoundSystem.h"
#include "tools/soundgen/SoundGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace audiotest {

using namespace TolvEngine;

// Divisible by both 60 and 44100: one update is 44100 ticks and one sample is 60, so an update
// covers exactly 735 samples with no rounding.
constexpr int64_t kTicksPerSecond = 60 * 44100;

// Serves files straight from the test's map, which it does not own. Names must match exactly,
// including case and backslashes.
class MemorySource : public FileManager::IFSSource {
public:
    explicit MemorySource(std::map<WString, std::vector<uint8_t>>* files) : m_files(files) {}
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool IsOpen() override { return true; }
    bool ReadFile(const WString& name, std::vector<uint8_t>& data) override {
        const auto it = m_files->find(name);
        if (it == m_files->end()) return false;
        data = it->second;
        return true;
    }
    bool FileExists(const WString& name) override { return m_files->count(name) != 0; }
    const WString& GetGroupName() const override { return m_group; }
    uint32_t EnumerateFiles(const WString&, std::vector<WString>*, std::vector<WString>*) override { return 0; }

private:
    std::map<WString, std::vector<uint8_t>>* m_files;
    WString m_group = u"System";
};

// The three values that identify a channel entry, kept as plain data because the entry itself is
// gone by the time a test looks.
struct Finished {
    int32_t id;
    uint32_t index;
    HandleTable* table;
};

class RecordingHandler : public IAudioCallbackHandler {
public:
    void OnSoundFinished(int32_t id, uint32_t index, HandleTable* table) override {
        finished.push_back({id, index, table});
    }
    // Compares identities only, so it also works for handles that are no longer valid.
    bool Heard(const SoundHandle& h) const {
        return std::any_of(finished.begin(), finished.end(), [&](const Finished& f) {
            return f.id == h.GetId() && f.index == h.GetIndex() && f.table == h.GetTable();
        });
    }
    std::vector<Finished> finished;
};

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline std::vector<uint8_t> SineWav(double seconds) {
    return soundgen::EncodeWav(soundgen::Sine(44100, 1, seconds, 441.0, 0.5));
}

// The standard sample list: classes first, then sounds of every kind.
inline const char* kStandardConfig = R"(<Audio>
    <ClassDef name="Music"/>
    <ClassDef name="Effects"/>
    <Sound name="short" source="Audio\short.wav" class="Effects"/>
    <Sound name="long" source="Audio\long.wav" class="Effects"/>
    <Sound name="quiet" source="Audio\long2.wav" defaultvolume="0.8" class="Effects"/>
    <Sound name="loose" source="Audio\long3.wav" class="NoSuchClass"/>
    <Sound name="theme" source="Audio\theme.ogg" streaming="0x1" class="Music" priority="0"/>
    <Sound name="broken" source="Audio\broken.wav"/>
    <Sound name="absent" source="Audio\absent.wav"/>
</Audio>)";

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before Init creates the sound system; the assertion at the end of SetUp
        // confirms that the output is the null one.
        setenv("TOLV_HEADLESS", "1", 1);
        platform::SetClock(&m_clock);
        // Static, so the samples are encoded once per process and not again for every test.
        static const std::vector<uint8_t> shortWav = SineWav(0.1);
        static const std::vector<uint8_t> longWav = SineWav(10.0);
        m_files[u"Audio\\short.wav"] = shortWav;
        m_files[u"Audio\\long.wav"] = longWav;
        m_files[u"Audio\\long2.wav"] = longWav;
        m_files[u"Audio\\long3.wav"] = longWav;
        static const std::vector<uint8_t> theme =
            soundgen::EncodeOggVorbis(soundgen::Sine(44100, 2, 2.0, 330.0, 0.4));
        m_files[u"Audio\\theme.ogg"] = theme;
        m_files[u"Audio\\broken.wav"] = Bytes("RIFF not really a sound");
        m_files[u"Audio\\Audio.xml"] = Bytes(kStandardConfig);
        m_fileManager.AddSource(std::make_unique<MemorySource>(&m_files));
        m_audio = std::make_unique<Audio>(&m_resources);
        m_audio->SetCallbackHandler(&m_handler);
        m_audio->SetConsoleOutput([this](const WString& line) { m_output.push_back(line); });
        ASSERT_TRUE(m_audio->Init(16));
        ASSERT_TRUE(m_audio->GetSystem()->IsNullOutput());
    }
    void TearDown() override {
        // Audio holds references to sound resources, so it has to go before the resource manager
        // is shut down, and the clock is taken away last.
        m_audio.reset();
        m_resources.Shutdown();
        platform::SetClock(nullptr);
    }

    void SetConfig(const std::string& xml) {
        m_files[u"Audio\\Audio.xml"] = Bytes(xml);
        // Without this, a list parsed earlier could be served from the cache in place of the new
        // text.
        m_cache.Remove(u"Audio\\Audio.xml");
    }

    void Step(int updates = 1) {
        for (int i = 0; i < updates; ++i) {
            // The clock moves first, so each update sees a full 1/60 s to mix.
            m_clock.Advance(kTicksPerSecond / 60);
            m_audio->Update();
        }
    }

    // The loudest sample mixed over the next updates.
    int Loudness(int updates = 2) {
        platform::SoundSystem* system = m_audio->GetSystem();
        system->SetCaptureOutput(true);
        // Discards whatever was captured earlier, so that only the updates below are measured.
        system->TakeCapturedOutput();
        Step(updates);
        const std::vector<int16_t> samples = system->TakeCapturedOutput();
        system->SetCaptureOutput(false);
        int loudest = 0;
        // Widened to int before abs, so that -32768 gives 32768, which an int16_t cannot hold.
        for (int16_t s : samples) loudest = std::max(loudest, std::abs(int(s)));
        return loudest;
    }

    platform::ManualClock m_clock{kTicksPerSecond};
    // Declared before the file manager, whose source points into this map, so the map is destroyed
    // after it.
    std::map<WString, std::vector<uint8_t>> m_files;
    FileManager m_fileManager;
    XmlDocumentCache m_cache;
    ResourceManager m_resources;
    RecordingHandler m_handler;
    std::vector<WString> m_output;
    std::unique_ptr<Audio> m_audio;
};

} // namespace audiotest

// Nuggets read from "Nuggets" elements and applied to the instances of
// their definitions.
#include "tests/engine/scene/instances/InstanceTestSupport.h"

#include "engine/core/FrameTimer.h"
#include "engine/core/Log.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/time/FrameTimers.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/audio/Audio.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/effects/Instance_Effect.h"
#include "engine/scene/instances/Instance_Image.h"
#include "engine/scene/nuggets/RNuggets.h"
#include "engine/scene/particles/ParticleEffect.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "platform/Clock.h"
#include "tests/support/MemorySource.h"
#include "tools/soundgen/SoundGen.h"

#include <map>

using namespace scenetest;

namespace {

// A captureless log writer can't hold a reference to a test's own list, so the lines go to this
// function-local static. It outlives each test, so a test clears it before it starts to record.
std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

// Joins the scene tree of the base with a definition library, a document cache fed from memory, a
// manual clock and the timers. Tests put definitions in through Load, create instances under root,
// then look at what the nuggets did to them. Tests that only check reading go through Only or Read
// and need no instance.
class NuggetTest : public SceneTest {
protected:
    // The loader captures this and looks in xmlFiles at each call, not at construction, so a test
    // may still add files in its body, before the first request for them. The sound test does this
    // with its audio configuration.
    NuggetTest()
        : cache([this](const WString& name, std::vector<uint8_t>& content) {
              auto it = xmlFiles.find(name);
              // An unknown name is reported as a failed load, with content left untouched.
              if (it == xmlFiles.end()) return false;
              content.assign(it->second.begin(), it->second.end());
              return true;
          }) {
        // The one template emits by itself and lives for 100, so a started effect has a long-lived
        // root particle whose age RootAge can read.
        xmlFiles[u"effects\\spark.xml"] =
            R"(<Effect><ParticleEffect><Template name="F" lifetime="100" autoemit="true"/></ParticleEffect></Effect>)";
        platform::SetClock(&clock);
        frameTimer.Init();
        registry->SetDefinitions(&library);
    }
    // Members of this class are destroyed before those of the base, so without the reset here root
    // and its instances would outlive the library, the timers and the effects. The registry and
    // the platform let go of the library and the clock for the same reason: both are members that
    // die right after this body.
    ~NuggetTest() override {
        root.reset();
        registry->SetDefinitions(nullptr);
        platform::SetClock(nullptr);
    }

    // The nuggets of one "Nuggets" element.
    void Read(NuggetList& list, const std::string& body) {
        // The element lives only for this call. The lists are examined after it is gone, so what a
        // test checks must be held by the nuggets themselves.
        XmlNode element;
        // ASSERT_TRUE leaves only this helper, not the calling test, so after a parse failure the
        // test goes on with the list as it was.
        ASSERT_TRUE(element.Parse(("<Nuggets>" + body + "</Nuggets>").c_str(), false)) << body;
        EXPECT_TRUE(ReadNuggets(list, &element));
    }
    template <class T>
    T* Only(const std::string& body) {
        // The fixture owns the list, so the returned nugget stays valid to the end of the test,
        // even when Only is called again: growth of the vector moves the unique_ptrs, not the
        // lists they own.
        lists.push_back(std::make_unique<NuggetList>());
        Read(*lists.back(), body);
        EXPECT_EQ(lists.back()->GetNuggets().size(), 1u) << body;
        // Null means either that no nugget was read or that it is of another class than T, so
        // callers assert on the result before using it.
        return lists.back()->GetNuggets().empty() ? nullptr : dynamic_cast<T*>(lists.back()->GetNuggets()[0]);
    }
    // Library definitions, then a meta file's nuggets.
    void Load(const std::string& definitions, const std::string& meta) {
        // The definitions are loaded first, then the meta elements that name them again to attach
        // nuggets. Instances must be created after both steps to show the effect of the nuggets.
        XmlNode file, metaRoot;
        ASSERT_TRUE(file.Parse(("<lib>" + definitions + "</lib>").c_str(), false));
        ASSERT_TRUE(library.LoadLibraryFile(file));
        ASSERT_TRUE(metaRoot.Parse(("<meta>" + meta + "</meta>").c_str(), false));
        ASSERT_TRUE(library.LoadLibraries(nullptr, &metaRoot, false));
    }
    static Instance_Effect* Effect(Instance_Movie* movie, const char16_t* name) {
        // Accepts a null movie, so a creation can be passed in directly; the test then fails on
        // the null effect instead of crashing.
        return movie ? movie->GetChildByName(name).GetMovie<Instance_Effect>() : nullptr;
    }
    // The age of the effect's first autoemit root particle.
    static float RootAge(const Instance_Effect& effect) {
        // The result is -1 when there is no runtime, no autoemit family or no root particle.
        // Expected ages are positive, so a missing particle can't pass for one of the right age.
        const ParticleFamily* family = effect.GetRuntime() ? effect.GetRuntime()->FindAutoEmitFamily() : nullptr;
        return family && family->GetRootParticle().particle ? family->GetRootParticle().particle->age : -1.0f;
    }
    // A start timer's delay in seconds; -1 for none.
    double TimerDelay(const Instance_Effect& effect) {
        // The record keeps its delay in clock ticks, so a delay equal to Frequency() comes out as
        // 1.0 second. A handle that resolves to no record gives -1, which fails the check for a
        // delay above 0.
        const FrameTimers::Record* record = timers.Resolve(effect.GetStartTimer());
        return record ? double(record->delay) / double(clock.Frequency()) : -1.0;
    }

    // Declared before the cache, so the map exists before the loader that reads it and is
    // destroyed after it.
    std::map<WString, std::string> xmlFiles;
    XmlDocumentCache cache;
    platform::ManualClock clock{600'000};
    FrameTimer frameTimer;
    FrameTimers timers;
    ParticleEffectLibrary effects;
    DefinitionLibrary library;
    std::vector<std::unique_ptr<NuggetList>> lists;
};

} // namespace

TEST_F(NuggetTest, MaterialSettingsGiveTheirFlagsAndAreNeverInherited) {
    // Each row gives the whole flag word. An unknown word such as Sparkle falls back to the value
    // of an empty nugget, and mask bits are added on top: maskedout with a clear gives 0x80001 +
    // 0x40000 + 0x20000 = 0xE0001. MaskClear takes TRUE in capitals but not yes, so the MaskedIn
    // row lacks 0x20000.
    const std::pair<std::string, uint32_t> cases[] = {
        {"", 0x80001},
        {"<Material>additive</Material>", 0x80002},
        {"<Material>NoBlend</Material>", 0x80000},
        {"<Material>Debug</Material>", 0x80005},
        {"<Material>Sparkle</Material>", 0x80001},
        {"<Masking>maskedout</Masking><MaskClear>TRUE</MaskClear>", 0x80001 | 0x40000 | 0x20000},
        {"<Masking>MaskedIn</Masking><MaskClear>yes</MaskClear>", 0x80001 | 0x10000},
        {"<material>Additive</material>", 0x80001}, // setting tags are exact
    };
    for (const auto& [settings, flags] : cases) {
        auto* nugget = Only<RMaterialNugget>("<MaterialNugget>" + settings + "</MaterialNugget>");
        ASSERT_NE(nugget, nullptr);
        EXPECT_EQ(nugget->materialFlags, flags) << settings;
    }

    Load(R"(<Definition type="image" name="glow" src="g.png"/>)",
         R"(<Definition name="glow"><Nuggets><MaterialNugget><Material>Additive</Material></MaterialNugget></Nuggets></Definition>)");
    // The parent gets its masked material before the child is created, so an inherited value would
    // show in the child as something other than the 0x80002 of its own nugget.
    root->SetMaterial(eMaterialMaskedIn | eMaterialAlpha);
    Instance_Base* glow = root->CreateInstance(u"glow", u"g").GetMovie<Instance_Base>();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->GetMaterial(), 0x80002u) << "the parent's material does not replace it";
}

TEST_F(NuggetTest, HitTestSettingsReachImagesOnly) {
    struct Case {
        const char* type;
        const char* threshold;
        int32_t wantType, wantThreshold;
    };
    // The threshold follows C number prefixes: 0x20 is hexadecimal 32, 010 is octal 8, and an
    // empty text is 0. Type words ignore case, and the unknown word Opaque ends as kHitTestAll.
    const Case cases[] = {
        {"nonalpha", "0x20", kHitTestNonAlpha, 32}, {"None", "010", kHitTestNone, 8},
        {"ALL", "7", kHitTestAll, 7},              {"Opaque", "", kHitTestAll, 0},
    };
    for (const Case& c : cases) {
        auto* nugget = Only<RHitTestTypeNugget>(std::string("<HitTestTypeNugget><HitTest>") + c.type +
                                                "</HitTest><Threshold>" + c.threshold + "</Threshold></HitTestTypeNugget>");
        ASSERT_NE(nugget, nullptr);
        EXPECT_EQ(nugget->hitTestType, c.wantType) << c.type;
        EXPECT_EQ(nugget->threshold, c.wantThreshold) << c.threshold;
    }

    // The same nugget goes to an image and to a movie. On the image both values must arrive; for
    // the movie the check is only that its creation still succeeds.
    const char* nugget = "<Nuggets><HitTestTypeNugget><HitTest>NonAlpha</HitTest><Threshold>9</Threshold>"
                         "</HitTestTypeNugget></Nuggets>";
    Load(R"(<Definition type="image" name="pic" src="p.png"/><Definition type="movie" name="mov" length="1" fps="1"/>)",
         std::string(R"(<Definition name="pic">)") + nugget + R"(</Definition><Definition name="mov">)" + nugget +
             "</Definition>");
    auto* image = AsInstanceImage(root->CreateInstance(u"pic", u"p").GetMovie<Instance_Base>());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetHitTestType(), kHitTestNonAlpha);
    EXPECT_EQ(image->GetHitTestThreshold(), 9);
    EXPECT_TRUE(root->CreateInstance(u"mov", u"m").IsValid()) << "a movie is left alone";
}

TEST_F(NuggetTest, KeywordsAreExactOrCaseFreeAsEachSettingSays) {
    auto* video = Only<RVideoNugget>("<VideoNugget><FileName>a.ogv</FileName><FileNameAlpha>b.ogv</FileNameAlpha>"
                                     "<AutoPlay>True</AutoPlay><Loop>true</Loop></VideoNugget>");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->fileName, u"a.ogv");
    EXPECT_EQ(video->fileNameAlpha, u"b.ogv");
    // AutoPlay is on only for the exact word true, so True reads as off here and in the effect
    // nugget below. UseCacheTga further down does accept capitals, so the settings can't share one
    // way of reading a flag.
    EXPECT_FALSE(video->autoPlay);
    EXPECT_TRUE(video->loop);
    auto* effect = Only<REffectNugget>("<EffectNugget><EffectName>spark</EffectName><AutoPlay>True</AutoPlay></EffectNugget>");
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->autoPlay);
    EXPECT_EQ(effect->instanceName, u"spark") << "the effect's name names its child";
    auto* caching = Only<RImageCachingNugget>("<ImageCachingNugget><UseCacheTga>TRUE</UseCacheTga></ImageCachingNugget>");
    ASSERT_NE(caching, nullptr);
    EXPECT_EQ(caching->useCacheTga, 1u);
    auto* sound = Only<RSoundEffectNugget>("<SoundEffectNugget><EventName>bttn_click</EventName>"
                                           "<SoundName>click</SoundName></SoundEffectNugget>");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->eventName, u"bttn_click");
    EXPECT_EQ(sound->soundName, u"click");
}

// The list keeps one instance class beside its nuggets. An unknown class and a class that is no
// instance kind are passed over, TestBox is the first that counts, and the later Instance_Movie
// can't replace it.
TEST_F(NuggetTest, TheFirstNuggetThatNamesAnInstanceClassImposesIt) {
    NuggetList list;
    Read(list, "<MovieClassNugget><MovieClassName>NoSuchClass</MovieClassName></MovieClassNugget>"
               "<MovieClassNugget><MovieClassName>RMaterialNugget</MovieClassName></MovieClassNugget>"
               "<MovieClassNugget><MovieClassName>TestBox</MovieClassName></MovieClassNugget>"
               "<MovieClassNugget><MovieClassName>Instance_Movie</MovieClassName></MovieClassNugget>");
    EXPECT_EQ(list.GetNuggets().size(), 4u) << "kept whatever their reading gave";
    EXPECT_EQ(list.GetInstanceClass(), BoxClass());
    Read(list, "<MaterialNugget/>");
    EXPECT_EQ(list.GetInstanceClass(), BoxClass()) << "nuggets without a class leave it";

    // A class set by hand before reading survives too: neither a class nugget without a name nor a
    // nugget of another kind resets it.
    NuggetList plain;
    plain.SetInstanceClass(BoxClass());
    Read(plain, "<MovieClassNugget/><MaterialNugget/>");
    EXPECT_EQ(plain.GetInstanceClass(), BoxClass());
}

// Five elements give one nugget and four log lines. Bogus is unknown, NuggetBase and Object are
// refused although one is the nuggets' base name, and materialnugget fails because element names
// are matched with their case.
TEST_F(NuggetTest, ElementsThatNameNoNuggetKindAreLoggedAndSkipped) {
    LogLines().clear();
    SetLogWriter([](uint32_t, const std::string& line) { LogLines().push_back(line); });
    NuggetList list;
    Read(list, "<Bogus/><NuggetBase/><MaterialNugget/><Object/><materialnugget/>");
    // The writer is taken out before the first assertion that can leave the test, so a failure
    // doesn't leave later tests logging into LogLines.
    SetLogWriter(nullptr);
    ASSERT_EQ(list.GetNuggets().size(), 1u);
    EXPECT_NE(dynamic_cast<RMaterialNugget*>(list.GetNuggets()[0]), nullptr);
    ASSERT_EQ(LogLines().size(), 4u);
    EXPECT_NE(LogLines()[0].find("Bogus"), std::string::npos) << LogLines()[0];
    // A null element is no crash but a plain false.
    EXPECT_FALSE(ReadNuggets(list, nullptr));
}

TEST_F(NuggetTest, ScriptClassNuggetsBindTheClassAndHandOverTheirParameters) {
    // The script type is built before any instance asks for it. Its OnLuaNuggetApply counts the
    // calls in the global applied and copies the parameters to globals, where Eval can read them.
    Run("local t = {_type = 'Knob', _parents = {'Instance_Image'}, _fields = {}} "
        "function t._fields:OnLuaNuggetApply(p) applied = (applied or 0) + 1 size = p.size label = p.name end "
        "BuildType(t)");
    Load(R"(<Definition type="image" name="knob" src="k.png"/><Definition type="image" name="bare" src="k.png"/>)",
         R"(<Definition name="knob"><Nuggets><LuaClassNugget><LuaClassName>Knob</LuaClassName>
            <LuaClassParams>size = 3, name = 'x'</LuaClassParams></LuaClassNugget></Nuggets></Definition>
            <Definition name="bare"><Nuggets><LuaClassNugget><LuaClassName>Knob</LuaClassName>
            </LuaClassNugget></Nuggets></Definition>)");
    Instance_Base* knob = root->CreateInstance(u"knob", u"k").GetMovie<Instance_Base>();
    ASSERT_NE(knob, nullptr);
    // PushTable leaves the instance's table on the Lua stack; lua_setglobal pops it again and
    // gives the script the name k for it.
    ASSERT_TRUE(knob->PushTable());
    lua_setglobal(L, "k");
    // A type's metatable is kept in the Lua registry under the type's name, so this comparison
    // shows that the instance is bound to Knob itself and not merely to its parent.
    EXPECT_EQ(Eval("getmetatable(k) == debug.getregistry().Knob"), "true");
    EXPECT_EQ(Eval("applied .. ',' .. size .. ',' .. label"), "1,3,x");

    Instance_Base* bare = root->CreateInstance(u"bare", u"b").GetMovie<Instance_Base>();
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->IsConnected());
    EXPECT_EQ(Eval("applied"), "1") << "no parameters: no call";
    // The globals go at the end, above all k, which would otherwise keep the knob's table
    // reachable from the script.
    Run("k = nil applied = nil size = nil label = nil");
}

// Four definitions cover the cases: host starts at once with an offset and skipped frames, held
// names its child and stays paused, late waits for a random time, and pic is an image that must
// get no effect.
TEST_F(NuggetTest, EffectNuggetsPlaceTheirEffectInEachMovieOnce) {
    Load(R"(<Definition type="movie" name="host" length="2" fps="1"/>
            <Definition type="movie" name="held" length="1" fps="1"/>
            <Definition type="movie" name="late" length="1" fps="1"/>
            <Definition type="image" name="pic" src="p.png"/>)",
         R"(<Definition name="host"><Nuggets><EffectNugget><EffectName>spark</EffectName><AutoPlay>true</AutoPlay>
              <EffectX>3.5</EffectX><EffectY>-2</EffectY><SkipFrames>0x3</SkipFrames><RandomStart>-1</RandomStart>
            </EffectNugget></Nuggets></Definition>
            <Definition name="held"><Nuggets><EffectNugget><EffectName>spark</EffectName><InstanceName>fx</InstanceName>
              <AutoPlay>false</AutoPlay></EffectNugget></Nuggets></Definition>
            <Definition name="late"><Nuggets><EffectNugget><EffectName>spark</EffectName><AutoPlay>true</AutoPlay>
              <RandomStart>2</RandomStart></EffectNugget></Nuggets></Definition>
            <Definition name="pic"><Nuggets><EffectNugget><EffectName>spark</EffectName></EffectNugget></Nuggets>
            </Definition>)");
    auto* host = root->CreateInstance(u"host", u"h").GetMovie<Instance_Movie>();
    Instance_Effect* spark = Effect(host, u"spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->GetLocalX(), 3.5f);
    EXPECT_EQ(spark->GetLocalY(), -2.0f);
    EXPECT_FALSE(spark->IsPaused());
    EXPECT_FALSE(spark->IsWaiting()) << "no delay asked for";
    // The 0x3 of SkipFrames is read as 3, and each skipped frame adds about 1/60 second, so the
    // root particle is about 0.05 old before any frame has run.
    EXPECT_FLOAT_EQ(RootAge(*spark), 3 * 0.016666668f) << "three frames skipped";
    // Each frame change asks again; the child of that name stays the only one.
    host->SetFrame(1);
    // One child shows that no second effect was added, and the unchanged age below shows that the
    // frames weren't skipped a second time.
    EXPECT_EQ(host->Children().size(), 1u);
    EXPECT_FLOAT_EQ(RootAge(*spark), 3 * 0.016666668f);

    Instance_Effect* fx = Effect(root->CreateInstance(u"held", u"held").GetMovie<Instance_Movie>(), u"fx");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->IsPaused());

    // The delay is drawn once per definition: every movie of it waits alike.
    Instance_Effect* first = Effect(root->CreateInstance(u"late", u"l1").GetMovie<Instance_Movie>(), u"spark");
    Instance_Effect* second = Effect(root->CreateInstance(u"late", u"l2").GetMovie<Instance_Movie>(), u"spark");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->IsWaiting());
    // The delay lies between 0 and the RandomStart of 2 seconds.
    EXPECT_GT(TimerDelay(*first), 0.0);
    EXPECT_LT(TimerDelay(*first), 2.0);
    EXPECT_EQ(TimerDelay(*second), TimerDelay(*first));
    // The two late movies account for both pending timers; the -1 of host and the paused effect of
    // held add none.
    EXPECT_EQ(timers.PendingCount(), 2u);

    // Only movies get effects.
    auto* image = root->CreateInstance(u"pic", u"p").GetMovie<Instance_Base>();
    ASSERT_NE(image, nullptr);
    // The nugget is taken from the library and applied by hand, first to the image and then to
    // null. Neither call may crash or leave an effect under root.
    auto* nugget = dynamic_cast<REffectNugget*>(library.Find(u"pic", -1)->GetNuggets().GetNuggets()[0]);
    ASSERT_NE(nugget, nullptr);
    nugget->ApplyAfterCreate(image);
    nugget->ApplyAfterCreate(nullptr);
    EXPECT_EQ(root->GetChildByName(u"spark").GetMovie<Instance_Base>(), nullptr);
}

TEST_F(NuggetTest, RecordNuggetsApplyAfterTheTimelineMadeTheChild) {
    // The meta entry says kid while the timeline names its instance Kid, so the match must ignore
    // case. The nugget belongs to that one instance record, not to the definition inner.
    Load(R"(<Definition type="movie" name="inner" length="1" fps="1"/>
            <Definition type="movie" name="outer" length="1" fps="1">
              <Instance type="library" instancename="Kid" definition="inner" depth="1" create="0" death="1" regx="0"
                regy="0"><Frame/></Instance></Definition>)",
         R"(<Definition name="outer"><Instance name="kid"><Nuggets><EffectNugget><EffectName>spark</EffectName>
              <AutoPlay>true</AutoPlay></EffectNugget></Nuggets></Instance></Definition>)");
    auto* outer = root->CreateInstance(u"outer", u"o").GetMovie<Instance_Movie>();
    ASSERT_NE(outer, nullptr);
    auto* kid = outer->GetChildByName(u"Kid").GetMovie<Instance_Movie>();
    ASSERT_NE(kid, nullptr);
    EXPECT_NE(Effect(kid, u"spark"), nullptr);
    EXPECT_EQ(Effect(outer, u"spark"), nullptr) << "the record's nuggets are the child's";
}

TEST_F(NuggetTest, InterfaceSoundsAreFoundByEventNameIgnoringCase) {
    // Set before Audio is built and not unset here, so it also holds for later tests in the same
    // process.
    setenv("TOLV_HEADLESS", "1", 1);
    std::map<WString, std::string> files;
    const std::vector<uint8_t> wav = soundgen::EncodeWav(soundgen::Sine(44100, 1, 0.5, 441.0, 0.5));
    files[u"Audio\\click.wav"].assign(wav.begin(), wav.end());
    xmlFiles[u"Audio\\Audio.xml"] = R"(<Audio><ClassDef name="Effects"/>
        <Sound name="click" source="Audio\click.wav" class="Effects"/></Audio>)";
    FileManager fileManager;
    fileManager.AddSource(std::make_unique<tolvtest::MemorySource>(files));
    ResourceManager resources;
    {
        // Audio keeps a pointer to resources, so it lives in an inner scope and is gone before
        // resources is shut down.
        Audio audio(&resources);
        ASSERT_TRUE(audio.Init(4));
        ASSERT_TRUE(audio.LoadConfig());
        // The first nugget has another event and a sound the configuration lacks. The lookup has
        // to pass over it to reach the one for bttn_click.
        Load(R"(<Definition type="movie" name="button" length="1" fps="1"/>)",
             R"(<Definition name="button"><Nuggets><SoundEffectNugget><EventName>cb_click</EventName>
                  <SoundName>absent</SoundName></SoundEffectNugget><SoundEffectNugget><EventName>bttn_click</EventName>
                  <SoundName>click</SoundName></SoundEffectNugget></Nuggets></Definition>)");
        Instance_Base* button = root->CreateInstance(u"button", u"b").GetMovie<Instance_Base>();
        ASSERT_NE(button, nullptr);
        const SoundHandle played = button->PlayNuggetSound(u"BTTN_CLICK");
        EXPECT_TRUE(played.IsValid());
        EXPECT_TRUE(audio.IsSoundPlaying(u"click"));
        // An event that no nugget names gives an empty handle, not a failure.
        EXPECT_TRUE(button->PlayNuggetSound(u"bttn_mouseover").IsEmpty());
        EXPECT_TRUE(root->PlayNuggetSound(u"bttn_click").IsEmpty()) << "no definition";
        // The instances go while Audio is still running. The fixture's destructor resets root
        // again, which does nothing on an empty pointer.
        root.reset();
        audio.Shutdown();
    }
    resources.Shutdown();
}

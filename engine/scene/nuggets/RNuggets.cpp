/*
 * Turns the child elements of a nugget into typed settings once, then puts those settings on
 * instances. One nugget object serves all instances of its definition, so the apply methods only
 * read its fields. Material, script, hit test and video settings act through ApplyToInstance,
 * while the particle effect waits for ApplyAfterCreate because it adds a child to a movie. The
 * movie class and the sound have no apply step: the nugget list asks for them.
 */
#include "engine/scene/nuggets/RNuggets.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/random/Random.h"
#include "engine/core/script/LuaTable.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/Materials.h"
#include "engine/scene/instances/Instance_Image.h"
#include "engine/scene/instances/Instance_Movie.h"

namespace TolvEngine {

// The quoted names are what the list reader looks up after putting "R" before the tag, so changing
// one makes existing elements count as unknown. The last argument is the factory that creates the
// nugget.
TOLV_IMPLEMENT_RCLASS(RMaterialNugget, "RMaterialNugget", RNuggetBase, &CreateNew<RMaterialNugget>)
TOLV_IMPLEMENT_RCLASS(RMovieClassNugget, "RMovieClassNugget", RNuggetBase, &CreateNew<RMovieClassNugget>)
TOLV_IMPLEMENT_RCLASS(RLuaClassNugget, "RLuaClassNugget", RNuggetBase, &CreateNew<RLuaClassNugget>)
TOLV_IMPLEMENT_RCLASS(RHitTestTypeNugget, "RHitTestTypeNugget", RNuggetBase, &CreateNew<RHitTestTypeNugget>)
TOLV_IMPLEMENT_RCLASS(RVideoNugget, "RVideoNugget", RNuggetBase, &CreateNew<RVideoNugget>)
TOLV_IMPLEMENT_RCLASS(RImageCachingNugget, "RImageCachingNugget", RNuggetBase, &CreateNew<RImageCachingNugget>)
TOLV_IMPLEMENT_RCLASS(RSoundEffectNugget, "RSoundEffectNugget", RNuggetBase, &CreateNew<RSoundEffectNugget>)
TOLV_IMPLEMENT_RCLASS(REffectNugget, "REffectNugget", RNuggetBase, &CreateNew<REffectNugget>)

namespace {

// Keywords that count only in exactly this spelling.
bool IsExactlyTrue(const WString& text) { return text == u"true"; }

} // namespace

// --- Material --------------------------------------------------------------

bool RMaterialNugget::Read(const XmlNode& element) {
    // The position in this table is the flag value itself, so the order must not change:
    // "additive" in any case matches index 2 and stores 2. A missing or unknown name keeps the
    // alpha mode set below.
    static const char16_t* const kBlendModes[] = {u"NoBlend", u"Alpha", u"Additive", u"NoTexture", u"MaskLayer", u"Debug"};
    materialFlags = eMaterialAlpha;
    const WString material = Setting(element, u"Material");
    if (!material.empty()) {
        for (uint32_t i = 0; i < std::size(kBlendModes); ++i) {
            if (EqualsNoCase(material, kBlendModes[i])) {
                materialFlags = i;
                break;
            }
        }
    }
    const WString masking = Setting(element, u"Masking");
    // Mask bits are added on top of the blend mode. MaskedIn and MaskedOut exclude each other,
    // while MaskClear can join either.
    if (EqualsNoCase(masking, u"MaskedIn")) materialFlags |= eMaterialMaskedIn;
    else if (EqualsNoCase(masking, u"MaskedOut")) materialFlags |= eMaterialMaskedOut;
    if (EqualsNoCase(Setting(element, u"MaskClear"), u"true")) materialFlags |= eMaterialMaskClear;
    // The nugget's material is never replaced by a parent's.
    materialFlags |= eMaterialNoAutoInherit;
    return true;
}

void RMaterialNugget::ApplyToInstance(Instance_Base* instance) {
    if (instance) instance->SetMaterial(materialFlags);
}

// --- Movie class -----------------------------------------------------------

bool RMovieClassNugget::Read(const XmlNode& element) {
    const std::string name = WideToUtf8(Setting(element, u"MovieClassName"));
    // Stays null for an empty or unsuitable name. The list reader keeps the nugget even then, but
    // passes over its null class and lets a later nugget decide.
    instanceClass = name.empty() ? nullptr : RInstanceClass::Cast(RClass::FindClass(name.c_str()));
    return instanceClass != nullptr;
}

// --- Script class ----------------------------------------------------------

bool RLuaClassNugget::Read(const XmlNode& element) {
    luaClassName = WideToUtf8(Setting(element, u"LuaClassName"));
    luaClassParams = WideToUtf8(Setting(element, u"LuaClassParams"));
    return true;
}

// The script table has to be bound first, since the parameters are handed over through a call on
// that table. Without parameters the method ends after the binding and OnLuaNuggetApply is not
// called.
void RLuaClassNugget::ApplyToInstance(Instance_Base* instance) {
    if (!instance) return;
    // An instance that already has its table keeps it.
    instance->PushToLua(luaClassName.empty() ? nullptr : luaClassName.c_str());
    if (luaClassParams.empty()) return;
    lua_State* L = GetEngineLuaState();
    if (!L) return;
    const lua::LuaTable params(L, luaClassParams.c_str());
    // A body that does not build a table is only logged; the call below is still made, with params
    // holding no reference.
    if (!params.HasRef())
        Log(kLogLua, "LuaClassNugget of '%ls': LuaClassParams \"%s\" is not the body of a table", instance->GetName().c_str(),
            luaClassParams.c_str());
    instance->GetTable().CallOnLuaNuggetApply(params);
}

// --- Hit test --------------------------------------------------------------

bool RHitTestTypeNugget::Read(const XmlNode& element) {
    const WString type = Setting(element, u"HitTest");
    // Missing or unknown types fall back to testing the whole image.
    hitTestType = kHitTestAll;
    if (EqualsNoCase(type, u"NonAlpha")) hitTestType = kHitTestNonAlpha;
    else if (EqualsNoCase(type, u"None")) hitTestType = kHitTestNone;
    threshold = ParseInt(Setting(element, u"Threshold"), 0);
    return true;
}

void RHitTestTypeNugget::ApplyToInstance(Instance_Base* instance) {
    // Instances that are not images are left as they are.
    if (Instance_Image* image = AsInstanceImage(instance)) image->SetHitTest(hitTestType, threshold);
}

// --- Video -----------------------------------------------------------------

bool RVideoNugget::Read(const XmlNode& element) {
    fileName = Setting(element, u"FileName");
    fileNameAlpha = Setting(element, u"FileNameAlpha");
    // Unlike the mask and cache switches, this one is case-sensitive: "True" counts as false.
    autoPlay = IsExactlyTrue(Setting(element, u"AutoPlay"));
    loop = IsExactlyTrue(Setting(element, u"Loop"));
    return true;
}

void RVideoNugget::ApplyToInstance(Instance_Base* instance) {
    Instance_Image* image = AsInstanceImage(instance);
    if (!image) return;
    IImageSource* video = image->ReplaceMovieVideo(fileName, fileNameAlpha);
    // Without AutoPlay the video is still put into the image, but is not opened here.
    if (video && autoPlay) video->Open(loop);
}

// --- Image caching and interface sounds ------------------------------------

bool RImageCachingNugget::Read(const XmlNode& element) {
    useCacheTga = EqualsNoCase(Setting(element, u"UseCacheTga"), u"true") ? 1 : 0;
    return true;
}

// The sound lookup compares eventName without regard to case and stops at the first match in the
// list, so a second nugget for the same event is not reached.
bool RSoundEffectNugget::Read(const XmlNode& element) {
    eventName = Setting(element, u"EventName");
    soundName = Setting(element, u"SoundName");
    return true;
}

// --- Particle effect -------------------------------------------------------

bool REffectNugget::Read(const XmlNode& element) {
    effectName = Setting(element, u"EffectName");
    instanceName = Setting(element, u"InstanceName");
    // The name decides whether an effect already exists, so two nuggets with the same EffectName
    // need different InstanceName values to place two effects in one movie.
    if (instanceName.empty()) instanceName = effectName;
    autoPlay = IsExactlyTrue(Setting(element, u"AutoPlay"));
    effectX = float(ParseDouble(Setting(element, u"EffectX")));
    effectY = float(ParseDouble(Setting(element, u"EffectY")));
    skipFrames = ParseInt(Setting(element, u"SkipFrames"), 0);
    // The pre-run loop costs one update per frame for each effect made, hence the cap: 40000 is
    // logged and becomes 36000. A negative count is kept and runs no steps.
    if (skipFrames > kMaxSkipFrames) {
        Log(kLogXml, "EffectNugget '%ls': SkipFrames %d is more than %d; %d are run", effectName.c_str(), skipFrames,
            kMaxSkipFrames, kMaxSkipFrames);
        skipFrames = kMaxSkipFrames;
    }
    // Drawn once here, so every instance of the definition waits alike.
    const double randomStart = ParseDouble(Setting(element, u"RandomStart"));
    startDelay = 0;
    if (randomStart > 0) {
        // Scales the draw to a fraction of one: a draw of 2147483648 gives 0.5, so a RandomStart
        // of 3 becomes a delay of 1.5 seconds.
        const double unit = double(Random::Next(Random::GetThreadGenerator())) / 4294967296.0;
        startDelay = float(unit * randomStart);
    }
    return true;
}

// Runs again whenever the timeline has made children, so it must bear repeating: with the named
// child still there, no effect comes back and the method returns before touching its delay or
// pause.
void REffectNugget::ApplyAfterCreate(Instance_Base* instance) {
    auto* movie = dynamic_cast<Instance_Movie*>(instance);
    if (!movie) return;
    // While a child of that name exists this makes nothing.
    Instance_Base* effect = movie->CreateParticleEffect(effectName, instanceName, effectX, effectY).GetMovie<Instance_Base>();
    if (!effect) return;
    // The delay matters only with AutoPlay; otherwise the effect is paused at once and the drawn
    // delay goes unused.
    if (autoPlay && startDelay > 0) effect->DelayEffectStart(startDelay);
    if (!autoPlay) effect->SetEffectPaused(true);
    // A paused or waiting effect ignores these: only one that plays at once is pre-run.
    for (int32_t i = 0; i < skipFrames; ++i) effect->UpdateEffect(kSkipStep);
}

} // namespace TolvEngine

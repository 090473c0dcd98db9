#pragma once
// The nugget kinds, one per "Nuggets" child tag: "MaterialNugget" makes an
// RMaterialNugget, and so on.
#include "engine/scene/nuggets/RNuggetBase.h"

#include <cstdint>
#include <string>

namespace TolvEngine {

// Sets the instance's material; never replaced by a parent's.
class RMaterialNugget : public RNuggetBase {
    TOLV_DECLARE_RCLASS(RMaterialNugget)

public:
    bool Read(const XmlNode& element) override;
    void ApplyToInstance(Instance_Base* instance) override;

    uint32_t materialFlags = 1;
};

// Imposes a run-time instance class on the definition's instances.
class RMovieClassNugget : public RNuggetBase {
    TOLV_DECLARE_RCLASS(RMovieClassNugget)

public:
    // False for a name that is not a registered instance class.
    bool Read(const XmlNode& element) override;
    RInstanceClass* GetInstanceClass() const override { return instanceClass; }

    RInstanceClass* instanceClass = nullptr;
};

// Binds the instance to a script class and hands it its parameters.
class RLuaClassNugget : public RNuggetBase {
    TOLV_DECLARE_RCLASS(RLuaClassNugget)

public:
    bool Read(const XmlNode& element) override;
    void ApplyToInstance(Instance_Base* instance) override;
    virtual std::string GetLuaClassName() const { return luaClassName; }

    std::string luaClassName;
    // The body of a Lua table constructor ("key = value, ...").
    std::string luaClassParams;
};

// The pixel hit test of an image.
class RHitTestTypeNugget : public RNuggetBase {
    TOLV_DECLARE_RCLASS(RHitTestTypeNugget)

public:
    bool Read(const XmlNode& element) override;
    void ApplyToInstance(Instance_Base* instance) override;

    int32_t hitTestType = 0;
    int32_t threshold = 0;
};

// A video played into an image.
class RVideoNugget : public RNuggetBase {
    TOLV_DECLARE_RCLASS(RVideoNugget)

public:
    bool Read(const XmlNode& element) override;
    void ApplyToInstance(Instance_Base* instance) override;

    WString fileName;
    WString fileNameAlpha;
    bool autoPlay = false;
    bool loop = false;
};

// Read and kept; nothing consults it.
class RImageCachingNugget : public RNuggetBase {
    TOLV_DECLARE_RCLASS(RImageCachingNugget)

public:
    bool Read(const XmlNode& element) override;

    uint32_t useCacheTga = 0;
};

// The sound an interface event of the definition's instances plays.
class RSoundEffectNugget : public RNuggetBase {
    TOLV_DECLARE_RCLASS(RSoundEffectNugget)

public:
    bool Read(const XmlNode& element) override;

    WString eventName;
    WString soundName;
};

// A particle effect placed in each movie made from the definition.
class REffectNugget : public RNuggetBase {
    TOLV_DECLARE_RCLASS(REffectNugget)

public:
    // Longest pre-run a file may ask for, in frames (ten minutes at 60 a second).
    static constexpr int32_t kMaxSkipFrames = 36000;
    // One pre-run step: 1/60 s.
    static constexpr float kSkipStep = 0.016666668f;

    bool Read(const XmlNode& element) override;
    void ApplyAfterCreate(Instance_Base* instance) override;

    WString effectName;
    WString instanceName;
    bool autoPlay = false;
    float effectX = 0, effectY = 0;
    // Seconds, drawn once when the nugget is read.
    float startDelay = 0;
    int32_t skipFrames = 0;
};

} // namespace TolvEngine

// A running particle effect of about 300 additive particles on the software
// device: one update (emission, stages, actions, motion, deaths) and one
// drawn frame per iteration, after the effect has reached its steady count.
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/Matrix3.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/particles/ParticleEffect.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "engine/scene/particles/ParticleFamily.h"
#include "platform/device/SoftwareDevice.h"

#include "bench/BenchTexture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace TolvEngine;

namespace {

using Texture = benchsupport::BenchTexture;

// An effect described as XML text is parsed, cloned, warmed up and then timed, each iteration
// being one update followed by one frame. Constant writes the curve strings that EffectText places
// in its templates; Constant(300) yields "1;linear;0;1;0,1;299.000000,301.000000;0,300.000000,0".
// The render manager supplies the device for the texture, the image resolver hands out that
// texture, and the renderScene hook draws the effect whenever RenderFrame runs.
std::string Constant(float v) {
    return "1;linear;0;1;0,1;" + std::to_string(v - 1) + "," + std::to_string(v + 1) + ";0," + std::to_string(v) +
           ",0";
}

// A root that streams 300 sparks a second; each lives 1 s, is thrown at a
// random angle, falls and fades.
std::string EffectText() {
    auto item = [](const std::string& event, int layer, const std::string& action) {
        return "<BehaviorItem event=\"" + event + "\" layer=\"" + std::to_string(layer) + "\"><Action>" + action +
               "</Action></BehaviorItem>";
    };
    // Sparks arrive at 300 a second and live for 1 s, so about 300 are alive at once. The root's
    // lifetime of 1000 is there to outlast the warm-up.
    return "<E><ParticleEffect><Template name=\"Root\" lifetime=\"1000\" autoemit=\"true\">" +
           item("0", 0,
                "<StreamEmitterAction><ParticleType>Spark</ParticleType><Rate>" + Constant(300) +
                    "</Rate></StreamEmitterAction>") +
           "</Template><Template name=\"Spark\" lifetime=\"1\" image=\"dot\" regx=\"8\" regy=\"8\">" +
           item("creation", 0,
                "<SetVelocityAction><Angle>" + Constant(0) + "</Angle><AngleRand>" + Constant(180) +
                    "</AngleRand><Magnitude>" + Constant(200) + "</Magnitude></SetVelocityAction>") +
           item("0", 0,
                "<GravityAction><Angle>" + Constant(180) + "</Angle><Magnitude>" + Constant(300) +
                    "</Magnitude></GravityAction>") +
           item("0", 1, "<SetOpacityAction><Opacity>1;linear;0;2;0,1;0,1;0,1,0;1,0,0</Opacity></SetOpacityAction>") +
           item("0.5", 2, "<SpinRotationAction><Spin>" + Constant(90) + "</Spin></SpinRotationAction>") +
           "</Template></ParticleEffect></E>";
}

void ParticleUpdateAndDraw(benchmark::State& state) {
    ResourceManager resources;
    RenderManager manager;
    // The provider has to be in place before Init, and the texture below is created after Init
    // because it takes the manager's device.
    manager.SetFactoryProvider([] { return std::make_unique<platform::SoftwareDeviceFactory>(); });
    manager.Init(0, false);
    const uint32_t texture = resources.Register(std::make_unique<Texture>(manager.GetDevice()));
    ParticleEffectLibrary library;
    library.SetImageResolver([&](const WString&, ParticleImage& out) {
        // The image name is ignored, so "dot" needs no file. The matrix describes a 16 by 16
        // rectangle, and its nine floats are copied out.
        out.texture = resources.GetResource(texture);
        const Matrix3 rect = MakeRectTransform(16, 0, 0, 16);
        std::copy(rect.m, rect.m + 9, out.matrix);
        return true;
    });
    XmlNode root;
    root.Parse(EffectText().c_str(), false, nullptr);
    ParticleEffect source;
    source.ReadTemplates(*root.FindChild(u"ParticleEffect"));
    std::unique_ptr<ParticleEffect> effect = source.Clone();
    constexpr float kStep = 1.0f / 60.0f;
    // 120 steps of 1/60 s make 2 s, twice a spark's life, so births and deaths balance before
    // timing begins.
    for (int i = 0; i < 120; ++i) effect->Update(kStep);

    Matrix3 centre;
    centre.m[6] = 512;
    centre.m[7] = 384;
    // The hook captures centre and effect by reference; both must outlive the frames rendered
    // below.
    manager.Hooks().renderScene = [&](RenderManager&) { effect->Render(centre, 1.0f, 0); };
    for (auto _ : state) {
        effect->Update(kStep);
        manager.RenderFrame();
    }
    state.counters["particles"] = double(effect->GetLiveCount());
    // The final live count stands for every iteration, which relies on the count being steady.
    state.SetItemsProcessed(int64_t(state.iterations()) * effect->GetLiveCount());
}
BENCHMARK(ParticleUpdateAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace

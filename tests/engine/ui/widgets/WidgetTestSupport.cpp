/*
 * Sets up and takes down a small scene tree in which widget code runs against a hand-moved clock
 * and sounds are kept as text. The WidgetTest constructor connects clock, script state, time
 * manager, registry and definitions before it registers the root. Tests then hang children below
 * the root, call Step or AdvanceTime and read results back through TakeSounds or Eval. The
 * destructor undoes the wiring, root first.
 */
#include "tests/engine/ui/widgets/WidgetTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "tests/support/LuaEval.h"

namespace uitest {

TOLV_IMPLEMENT_RINSTANCECLASS(UiTestBox, "UiTestBox", Instance_Base, &CreateNew<UiTestBox>, u"UiTestBox", nullptr)

namespace {

// A movie of fixed size: the backdrop artwork.
class SizedMovie : public Instance_Movie {
public:
    void ComputeLocalBounds(Point2 c[4]) override {
        c[0] = {0, 0};
        c[1] = {0, 50};
        c[2] = {100, 0};
        c[3] = {100, 50};
    }
};

} // namespace

// The class passed in wins, then the one listed in classes, and last the plain movie. For
// "blackback" the class is ignored.
Instance_Base* TestDefinitions::CreateInstance(const WString& definition, const WString& name, RInstanceClass* c) {
    Instance_Base* instance = nullptr;
    if (definition == u"blackback") {
        if (!hasBlackback) return nullptr;
        instance = new SizedMovie();
    } else {
        auto it = classes.find(definition);
        RInstanceClass* record = c;
        if (!record && it != classes.end()) record = RInstanceClass::Cast(RClass::FindClass(it->second.c_str()));
        if (!record) record = RInstanceClass::Cast(Instance_Movie::GetStaticClass());
        RObject* object = record->CreateObject();
        instance = dynamic_cast<Instance_Base*>(object);
        if (!instance) {
            // Returning null drops the last pointer held here, so the object is deleted first.
            RObject::Delete(object);
            return nullptr;
        }
    }
    instance->Init(name);
    instance->SetDefinitionName(definition);
    return instance;
}

SoundHandle TestDefinitions::PlayNuggetSound(const WString& definition, int32_t, const WString& event) {
    sounds.push_back(WideToUtf8(definition) + ":" + WideToUtf8(event));
    return SoundHandle();
}

WidgetTest::WidgetTest() {
    platform::SetClock(&clock);
    lua = std::make_unique<LuaMgr2>();
    EXPECT_TRUE(lua->Init());
    L = lua->GetState();
    time = std::make_unique<TimeManager>();
    registry = std::make_unique<InstanceRegistry>();
    registry->SetDefinitions(&definitions);
    SetMovieTimelineSource(&timelines);
    root = std::make_unique<Instance_Movie>();
    root->Init(u"root");
    // The root is not made by CreateChildInstance, so it is registered by hand.
    registry->RegisterInstance(root.get());
}

WidgetTest::~WidgetTest() {
    EXPECT_EQ(lua_gettop(L), 0) << "the stack is balanced";
    // The root goes while the registry still exists, so the count below can reveal an instance
    // that stayed registered.
    root.reset();
    EXPECT_EQ(registry->GetRegisteredCount(), 0u) << "every instance left the table";
    // The timelines member dies after this body, so the source must let go of it first.
    SetMovieTimelineSource(nullptr);
    registry.reset();
    time.reset();
    lua.reset();
    platform::SetClock(nullptr);
}

UiTestBox* WidgetTest::AddBox(Instance_Movie& parent, const char16_t* name, float x, float y, float w, float h) {
    Instance_Base* child = nullptr;
    parent.CreateChildInstance(WString(), name, true, RInstanceClass::Cast(UiTestBox::GetStaticClass()), &child);
    auto* box = dynamic_cast<UiTestBox*>(child);
    if (!box) return nullptr;
    box->SetSize(w, h);
    box->SetPosition(x, y);
    return box;
}

Instance_Movie* WidgetTest::AddMovie(Instance_Movie& parent, const char16_t* name) {
    return parent.CreateEmptyInstance(name).GetMovie<Instance_Movie>();
}

void WidgetTest::Step() { root->Update(1.0f / 60); }

void WidgetTest::AdvanceTime(uint32_t ms) {
    // The clock counts microseconds. Widening before the multiplication keeps long spans from
    // wrapping: 5,000,000 ms gives 5,000,000,000, too much for 32 bits.
    clock.Advance(int64_t(ms) * 1000);
    time->UpdateRealTime();
    time->AdvanceClock(kSystemTime);
}

std::string WidgetTest::TakeSounds() {
    std::string joined;
    for (const std::string& s : definitions.sounds) joined += (joined.empty() ? "" : " ") + s;
    definitions.sounds.clear();
    return joined;
}

void WidgetTest::Run(const std::string& code) { tolvtest::LuaRun(L, code); }

std::string WidgetTest::Eval(const std::string& expression) { return tolvtest::LuaEval(L, expression, "%.6g"); }

} // namespace uitest

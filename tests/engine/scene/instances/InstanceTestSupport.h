#pragma once
// A scene tree with the script manager and the instance registry, and a leaf
// instance kind ("TestBox") with a size, a pixel rule and a render log.
#include "engine/core/lua/LuaMgr2.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace scenetest {

using namespace TolvEngine;

struct RenderRecord {
    std::u16string name;
    Matrix3 world;
    float opacity;
};

// A box of width x height from the local origin; images by default.
class TestBox : public Instance_Base {
    TOLV_DECLARE_RCLASS(TestBox)

public:
    void Init(const WString& name) override {
        Instance_Base::Init(name);
        m_type = kInstanceImage;
    }
    void SetKind(int32_t type) { m_type = type; }
    void SetSize(float w, float h) {
        width = w;
        height = h;
        InvalidateTransform(this, false);
    }
    void ComputeLocalBounds(Point2 c[4]) override {
        c[0] = {0, 0};
        c[1] = {0, height};
        c[2] = {width, 0};
        c[3] = {width, height};
    }
    bool AcceptsLocalPoint(float x, float y) override { return x >= 0 && y >= 0 && !transparent; }
    void Render(const Matrix3& parent, float opacity) override;
    ~TestBox() override { ++destroyed; }

    float width = 10, height = 10;
    bool transparent = false;
    uint32_t quadColor = 0; // not 0: also drawn as an untextured quad through the batcher
    static inline std::vector<RenderRecord>* renderLog = nullptr;
    static inline int destroyed = 0;
};

class SceneTest : public ::testing::Test {
protected:
    SceneTest();
    ~SceneTest() override;

    // A child box of the movie at (x, y).
    TestBox* AddBox(Instance_Movie& parent, const char16_t* name, float x, float y, float w = 10, float h = 10);
    Instance_Movie* AddMovie(Instance_Movie& parent, const char16_t* name);
    static RInstanceClass* BoxClass();

    void Run(const std::string& code);
    std::string Eval(const std::string& expression);
    int Count(const std::string& expressions);

    std::unique_ptr<LuaMgr2> lua;
    std::unique_ptr<InstanceRegistry> registry;
    std::unique_ptr<Instance_Movie> root;
    lua_State* L = nullptr;
    std::vector<RenderRecord> renders;
};

} // namespace scenetest

/*
 * Implements the fixture and the box instance that the scene tests share. The constructor brings
 * up Lua, then the registry, then a registered root, and the destructor takes them down in
 * reverse. Boxes report their renders through a static log pointer that the fixture aims at its
 * own vector.
 */
#include "tests/engine/scene/instances/InstanceTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderManager.h"
#include "tests/support/LuaEval.h"

namespace scenetest {

TOLV_IMPLEMENT_RINSTANCECLASS(TestBox, "TestBox", Instance_Base, &CreateNew<TestBox>, u"Box", nullptr)

void TestBox::Render(const Matrix3& parent, float opacity) {
    if (!m_visible) return;
    Matrix3 world;
    Matrix3::Multiply(parent, GetLocalMatrix(), world);
    // Logged before the renderer is looked up, so tests without one still see what would be drawn
    // and in which order.
    if (renderLog) renderLog->push_back({m_name, world, opacity * m_opacity});
    RenderManager* manager = RenderManager::GetInstance();
    // A zero quadColor makes the box log only.
    if (!quadColor || !manager || !manager->GetBatcher()) return;
    Matrix3 quad;
    Matrix3::Multiply(world, MakeRectTransform(uint32_t(width), 0, 0, uint32_t(height)), quad);
    manager->GetBatcher()->DrawImage(TexRect{}, quad, 0, quadColor, eMaterialNoTexture, false, false);
}

SceneTest::SceneTest() {
    lua = std::make_unique<LuaMgr2>();
    EXPECT_TRUE(lua->Init());
    L = lua->GetState();
    registry = std::make_unique<InstanceRegistry>();
    root = std::make_unique<Instance_Movie>();
    root->Init(u"root");
    registry->RegisterInstance(root.get());
    TestBox::renderLog = &renders;
}

SceneTest::~SceneTest() {
    // The pointer is static and would outlive the vector it refers to.
    TestBox::renderLog = nullptr;
    EXPECT_EQ(lua_gettop(L), 0) << "the stack is balanced";
    // Root goes while the registry still exists, so its whole subtree can unregister before the
    // count is checked.
    root.reset();
    EXPECT_EQ(registry->GetRegisteredCount(), 0u) << "every instance left the table";
    registry.reset();
    lua.reset();
}

RInstanceClass* SceneTest::BoxClass() { return RInstanceClass::Cast(TestBox::GetStaticClass()); }

TestBox* SceneTest::AddBox(Instance_Movie& parent, const char16_t* name, float x, float y, float w, float h) {
    Instance_Base* child = nullptr;
    parent.CreateChildInstance(WString(), name, true, BoxClass(), &child);
    auto* box = dynamic_cast<TestBox*>(child);
    // Reached when the name is taken, since a refused creation leaves child null.
    if (!box) return nullptr;
    box->SetSize(w, h);
    box->SetPosition(x, y);
    return box;
}

Instance_Movie* SceneTest::AddMovie(Instance_Movie& parent, const char16_t* name) {
    return parent.CreateEmptyInstance(name).GetMovie<Instance_Movie>();
}

void SceneTest::Run(const std::string& code) { tolvtest::LuaRun(L, code); }

std::string SceneTest::Eval(const std::string& expression) { return tolvtest::LuaEval(L, expression, "%.6g"); }

int SceneTest::Count(const std::string& expressions) { return tolvtest::LuaCount(L, expressions); }

} // namespace scenetest

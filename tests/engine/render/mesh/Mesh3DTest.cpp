// Skinned meshes: the skinning rule, refused models, drawing into a render
// target, the ray hit test agreeing with the picture, lighting from the front,
// and the buffers across a device reset.
#include "tests/engine/render/RenderTestSupport.h"

#include "engine/render/DynamicBuffers.h"
#include "engine/render/mesh/Mesh3D.h"
#include "engine/render/targets/RenderTarget.h"

#include <cmath>
#include <functional>

namespace rendertest {
namespace {

constexpr float kPi = 3.14159265358979f;

// A flat square from (x0, y0) to (x1, y1) in the z = 0 plane, one joint at
// the origin; its triangles turn clockwise seen from the default eye.
std::unique_ptr<MeshModel> Square(float x0, float y0, float x1, float y1, uint32_t textureId) {
    auto model = std::make_unique<MeshModel>();
    model->joints.push_back({});
    MeshPart part;
    const Vec3 corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (uint32_t i = 0; i < 4; ++i) {
        // The fields are u, v, the first weight and the weight count. Vertex i points at weight i,
        // so both lists have to be filled in step.
        part.vertices.push_back({i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f, i, 1});
        // One weight of 1 on a joint at the origin makes the skinned position the corner itself,
        // apart from the negated y.
        part.weights.push_back({0, 1.0f, corners[i]});
    }
    part.triangles = {{0, 3, 2}, {0, 2, 1}};
    part.textureId = textureId;
    model->parts.push_back(std::move(part));
    return model;
}

TEST(Mesh3DSkin, WeightsRotateOffsetsByTheirJointsAndYIsStoredNegated) {
    MeshPart part;
    part.vertices = {{0.25f, 0.75f, 0, 2}};
    // Joint 0 adds 0.5 * ((1, 0, 0) + (0, 1, 0)) = (0.5, 0.5, 0). Joint 1 turns its offset (1, 0,
    // 0) into (0, 1, 0) and adds (0, 0.5, 0). The sum (0.5, 1, 0) is stored with y = -1.
    part.weights = {{0, 0.5f, {0, 1, 0}}, {1, 0.5f, {1, 0, 0}}};
    part.triangles = {{0, 0, 0}};
    std::vector<MeshJoint> joints(2);
    joints[0].position = {1, 0, 0};
    joints[1].orientation = QuaternionFromAxisAngle({0, 0, 1}, kPi / 2);
    MeshVertex v{};
    uint16_t indices[3];
    Mesh3D::SkinPart(part, joints, false, &v, indices);
    EXPECT_NEAR(v.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v.y, -1.0f, 1e-5f);
    EXPECT_NEAR(v.z, 0.0f, 1e-5f);
    // With the flag false no normal is worked out from the triangles and nz is set to 1. The
    // vertex started zeroed, so the 1 was written by SkinPart.
    EXPECT_EQ(v.nz, 1.0f);
    EXPECT_FLOAT_EQ(v.u, 0.25f);
    // v is flipped as y is, 1 - 0.75, while u is kept.
    EXPECT_FLOAT_EQ(v.v, 0.25f);
}

TEST(Mesh3DSkin, TrianglesAreWrittenBackwardsAndNormalsFaceTheEye) {
    const auto model = Square(-1, -1, 1, 1, 0);
    MeshVertex v[4];
    uint16_t indices[6];
    Mesh3D::SkinPart(model->parts[0], model->joints, true, v, indices);
    // Triangle {0, 3, 2} becomes 2, 3, 0 and {0, 2, 1} becomes 1, 2, 0. Negating y mirrors the
    // winding, and the reversed order turns it back.
    const uint16_t expected[6] = {2, 3, 0, 1, 2, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[i], expected[i]) << i;
    for (const MeshVertex& vertex : v) {
        EXPECT_NEAR(vertex.nx, 0.0f, 1e-6f);
        EXPECT_NEAR(vertex.ny, 0.0f, 1e-6f);
        EXPECT_NEAR(vertex.nz, -1.0f, 1e-6f); // towards the eye at negative z
    }
}

TEST(Mesh3DModel, AModelThatDoesNotFitIsRefused) {
    // Each case goes just past one limit: index 4 with four vertices, joint 1 with one joint, and
    // one vertex too many. A first weight of 0xFFFFFFFF plus a count of 1 wraps to 0 in 32 bits,
    // so a plain check of the sum against the list size would let it through.
    const std::function<void(MeshModel&)> faults[] = {
        [](MeshModel& m) { m.parts[0].triangles[0][1] = 4; },
        [](MeshModel& m) { m.parts[0].weights[2].joint = 1; },
        [](MeshModel& m) { m.parts[0].vertices[3].firstWeight = 0xFFFFFFFFu; },
        [](MeshModel& m) { m.parts[0].vertices.resize(kMaxMeshPartVertices + 1); },
    };
    for (const auto& fault : faults) {
        auto model = Square(-1, -1, 1, 1, 0);
        fault(*model);
        Mesh3D mesh;
        EXPECT_FALSE(mesh.SetModel(std::move(model)));
        // A refused model leaves the mesh empty, and the calls below must cope with that state.
        EXPECT_EQ(mesh.GetModel(), nullptr);
        EXPECT_FALSE(mesh.HitTest(1, 0.5f, 0.5f));
        mesh.Render(1); // nothing to draw, nothing breaks
    }
}

// Lets a mesh be the content of a render target: RenderToTexture calls DrawContent, which passes
// the aspect on. It holds a plain reference, so the mesh must live at least as long as it is
// drawn.
class MeshTarget final : public R2Texture {
public:
    explicit MeshTarget(Mesh3D& mesh) : m_mesh(mesh) {}
    float aspect = 1;

protected:
    void DrawContent() override { m_mesh.Render(aspect); }

private:
    Mesh3D& m_mesh;
};

class MeshTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        MakeReady();
        // Black, so pixels that nothing has drawn on read as 0 in the tests.
        manager->SetBackgroundColor(0xFF000000);
    }
    void TearDown() override {
        // The manager may already be gone, as one test destroys it. Otherwise the hook is dropped
        // before the base class tears down, since it may refer to a test's locals.
        if (manager) manager->Hooks().renderScene = nullptr;
        RenderFixture::TearDown();
    }
    uint32_t AddTexture(uint32_t color) {
        return resources->Register(std::make_unique<TestTexture>(manager->GetDevice(), 4, 4, color));
    }
    // Draws the mesh as an image over (100, 100)-(300, 300) at double resolution.
    void DrawAsImage(Mesh3D& mesh) {
        MeshTarget target(mesh);
        // The hook captures the local target by reference, so it is removed again before this
        // function returns. The rectangle's order is left, right, bottom, top.
        manager->Hooks().renderScene = [&](RenderManager&) {
            EXPECT_TRUE(target.RenderToTexture({100, 300, 300, 100}, 400, 400));
        };
        manager->RenderFrame();
        manager->Hooks().renderScene = nullptr;
    }
};

TEST_F(MeshTest, TheMeshIsDrawnIntoTheImageAndTheHitTestAgrees) {
    Mesh3D mesh;
    mesh.eye = {0, 0, -10};
    // The model's upper-right quarter; the y flip puts it at the lower right.
    ASSERT_TRUE(mesh.SetModel(Square(0, 0, 1, 1, AddTexture(0xFFFF0000))));
    DrawAsImage(mesh);
    // The view is 45 degrees high, so at distance 10 it spans 2 * 10 * tan(22.5°), about 8.28
    // units over 200 pixels. One unit is about 24 pixels and the square covers roughly 200 to 224
    // on both axes; 188 lies on the other side of the centre.
    EXPECT_EQ(Pixel(212, 212), 0xFF0000u);
    EXPECT_EQ(Pixel(212, 188), 0u);
    EXPECT_EQ(Pixel(188, 212), 0u);
    EXPECT_EQ(Pixel(120, 120), 0u);
    // The hit test takes the aspect and then fractions of the image from its top left: 0.56 * 200
    // + 100 = 212, the pixel checked above.
    EXPECT_TRUE(mesh.HitTest(1, 0.56f, 0.56f));
    EXPECT_FALSE(mesh.HitTest(1, 0.56f, 0.44f));
    EXPECT_FALSE(mesh.HitTest(1, 0.44f, 0.56f));
    EXPECT_FALSE(mesh.HitTest(1, 0.1f, 0.1f));
}

TEST_F(MeshTest, PositionRotationAndAspectMoveTheHitArea) {
    Mesh3D mesh;
    mesh.eye = {0, 0, -10};
    ASSERT_TRUE(mesh.SetModel(Square(-1, -1, 1, 1, 0)));
    EXPECT_TRUE(mesh.HitTest(1, 0.5f, 0.5f));
    // Position, rotation and aspect take effect in the hit test at once, with no UpdateVertices in
    // between.
    mesh.position = {3, 0, 0};
    EXPECT_FALSE(mesh.HitTest(1, 0.5f, 0.5f));
    // Turns 3 units into a fraction of the image: 3 / 8.28 is about 0.36, so the square's centre
    // is now near 0.86.
    EXPECT_TRUE(mesh.HitTest(1, 0.5f + 3 / (2 * 10 * std::tan(kPi / 8)), 0.5f));
    mesh.position = {};
    mesh.rotation[1] = kPi / 2; // edge on
    EXPECT_FALSE(mesh.HitTest(1, 0.55f, 0.5f));
    mesh.rotation[1] = 0;
    // A wide image sees more across, so the square takes less of its width.
    EXPECT_TRUE(mesh.HitTest(1, 0.6f, 0.5f));
    // At aspect 1 the square reaches 1 / 8.28 = 0.12 from the centre, so 0.6 hits. At aspect 2 it
    // reaches half that, 0.06, so 0.6 misses and 0.55 still hits.
    EXPECT_FALSE(mesh.HitTest(2, 0.6f, 0.5f));
    EXPECT_TRUE(mesh.HitTest(2, 0.55f, 0.5f));
}

TEST_F(MeshTest, ALightInFrontLightsTheFrontFaces) {
    Mesh3D mesh;
    ASSERT_TRUE(mesh.SetModel(Square(-1, -1, 1, 1, AddTexture(0xFFFFFFFF))));
    MeshLight light;
    light.z = -1;
    light.diffuse = 0xFFFF0000;
    mesh.lights.push_back(light);
    DrawAsImage(mesh);
    const uint32_t lit = Pixel(200, 200);
    // Per vertex: the corners are sqrt(3) from the light, at 1/sqrt(3) to their normals, attenuated.
    EXPECT_GT(lit >> 16, 40u);
    // Without attenuation the corners would give 255 / sqrt(3), about 147, so this bound shows
    // that the falloff is applied.
    EXPECT_LT(lit >> 16, 70u);
    // The texture is white and the light pure red, so green or blue here would mean that some
    // other light got in.
    EXPECT_EQ(lit & 0xFFFF, 0u);
    // Lighting is off again for what follows.
    uint32_t lighting = 1;
    // The value starts at 1, so a query that wrote nothing would fail the check as well.
    manager->GetDevice()->GetRenderState(platform::RenderState::Lighting, &lighting);
    EXPECT_EQ(lighting, 0u);
}

TEST_F(MeshTest, AnAttachedActivePoseMovesTheVertices) {
    // Moves joint 0 while active. It is declared before the mesh, which is given its address, and
    // so is destroyed after it.
    struct Shift final : IMeshAnimation {
        bool active = true;
        bool IsActive() const override { return active; }
        void Pose(std::vector<MeshJoint>& joints) override { joints[0].position = {5, 0, 0}; }
    } shift;
    Mesh3D mesh;
    ASSERT_TRUE(mesh.SetModel(Square(-1, -1, 1, 1, 0)));
    mesh.AttachAnimation(&shift);
    ASSERT_TRUE(mesh.UpdateVertices());
    EXPECT_FALSE(mesh.HitTest(1, 0.5f, 0.5f));
    shift.active = false;
    // With the pose inactive the square is back in the middle, so the shift written by Pose must
    // not stay behind in the joints used for the rest pose.
    ASSERT_TRUE(mesh.UpdateVertices());
    EXPECT_TRUE(mesh.HitTest(1, 0.5f, 0.5f));
}

TEST_F(MeshTest, BuffersAreRebuiltAfterADeviceLoss) {
    Mesh3D mesh;
    ASSERT_TRUE(mesh.SetModel(Square(-1, -1, 1, 1, AddTexture(0xFF00FF00))));
    host->software.Faults().losePresent = true;
    manager->RenderFrame();
    ASSERT_EQ(manager->GetDeviceState(), kDeviceStateLost);
    // Recovery may take several frames. The bound keeps a device that does not come back from
    // hanging the test, and the assertion after the loop reports it.
    for (int i = 0; i < 5 && !manager->IsReady(); ++i) manager->RenderFrame();
    ASSERT_TRUE(manager->IsReady());
    ASSERT_TRUE(mesh.HasBuffers());
    // Sized from the model: four vertices, and two triangles of three indices.
    EXPECT_EQ(mesh.GetVertexBuffer()->GetCapacity(), 4u);
    EXPECT_EQ(mesh.GetIndexBuffer()->GetCapacity(), 6u);
    EXPECT_TRUE(mesh.HitTest(1, 0.5f, 0.5f)); // filled again, not just made
    DrawAsImage(mesh);
    EXPECT_EQ(Pixel(200, 200), 0x00FF00u);
}

TEST_F(MeshTest, DestroyGivesBackTheTexturesAndLeavesTheDeviceEvents) {
    const uint32_t part = AddTexture(0xFFFF0000), own = AddTexture(0xFF00FF00);
    // The test takes its own reference to each texture, so both are still there to be counted once
    // the mesh has given its share back. The count of 1 checked below is that reference.
    resources->GetResource(part, true)->AddRef();
    resources->GetResource(own, true)->AddRef();
    {
        Mesh3D mesh;
        ASSERT_TRUE(mesh.SetModel(Square(-1, -1, 1, 1, part)));
        mesh.SetTextureId(own);
        mesh.Destroy();
        EXPECT_EQ(mesh.GetModel(), nullptr);
        EXPECT_FALSE(mesh.HasBuffers());
        EXPECT_EQ(resources->GetResource(part, true)->GetRefCount(), 1);
        EXPECT_EQ(resources->GetResource(own, true)->GetRefCount(), 1);
        // Runs a whole device reset by hand while the destroyed mesh object still exists. A mesh
        // still listening would make its buffers again here.
        manager->ReleaseResources();
        EXPECT_TRUE(manager->ResetDevice());
        EXPECT_TRUE(manager->RestoreResources());
        EXPECT_FALSE(mesh.HasBuffers());
    }
    EXPECT_EQ(resources->GetResource(part, true)->GetRefCount(), 1); // the destructor did not release twice
}

TEST_F(MeshTest, AMeshAndATargetMayOutliveTheRenderManager) {
    auto mesh = std::make_unique<Mesh3D>();
    ASSERT_TRUE(mesh->SetModel(Square(-1, -1, 1, 1, AddTexture(0xFFFF0000))));
    auto target = std::make_unique<MeshTarget>(*mesh);
    ASSERT_TRUE(target->Create(64, 64));
    // Mesh and target still hold what they made on the device when the manager goes. Later calls
    // must do nothing, and both destructors must run without it.
    manager.reset();
    EXPECT_FALSE(target->RenderToTexture({0, 10, 10, 0}, 64, 64));
    mesh->Render(1);
    // The target goes first because it refers to the mesh.
    target.reset();
    mesh.reset();
}

} // namespace
} // namespace rendertest

/*
 * Skins a joint-weighted model into one vertex and one index buffer shared by its parts, draws it
 * part by part and tests rays against the same buffers. SetModel checks the model and passes on to
 * CreateBuffers, which sizes the buffers and fills them with the model's own pose through Skin.
 * Render refills them through UpdateVertices before drawing, while HitTest reads whatever pose was
 * skinned last. A device-event listener drops the buffers on device loss and rebuilds them on
 * restore, so they can be absent while a model is set.
 */
#include "engine/render/mesh/Mesh3D.h"

#include "engine/core/Log.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/render/DynamicBuffers.h"
#include "engine/render/IDeviceTexture.h"
#include "engine/render/Materials.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderEventSubscriber.h"
#include "engine/render/RenderManager.h"
#include "engine/render/RenderManagerContext.h"
#include "engine/render/targets/DeviceStateBackup.h"

namespace TolvEngine {

using namespace platform;

namespace {

// One range serves all lights, since MeshLight carries none of its own.
constexpr float kLightRange = 1000.0f;

// Drops the mesh's buffers before a device reset and rebuilds them after it.
class MeshDeviceLink final : public RenderEventSubscriber {
public:
    explicit MeshDeviceLink(Mesh3D& mesh) : m_mesh(mesh) {}
    void OnDeviceLost() override { m_mesh.ReleaseBuffers(); }
    void OnDeviceRestore() override {
        if (m_mesh.GetModel()) m_mesh.CreateBuffers();
    }

private:
    // Not owned: the mesh owns this link and drops it in Destroy, so the reference does not
    // outlive the mesh.
    Mesh3D& m_mesh;
};

// Checks once what SkinPart and the 16-bit indices later take for granted, as the ranges are not
// looked at again. Triangle indices count within their own part, so a part may have 65536
// vertices, the highest index being 65535.
bool ModelFits(const MeshModel& model) {
    uint64_t vertices = 0, triangles = 0;
    for (const MeshPart& part : model.parts) {
        if (part.vertices.size() > kMaxMeshPartVertices) return false;
        vertices += part.vertices.size();
        triangles += part.triangles.size();
        for (const auto& t : part.triangles)
            for (uint16_t i : t)
                if (i >= part.vertices.size()) return false;
        // The sum is taken in 64 bits so that it cannot wrap: firstWeight 4294967295 with
        // weightCount 1 gives 4294967296 and is refused, where 32 bits would give 0 and pass.
        for (const MeshPartVertex& v : part.vertices)
            if (uint64_t(v.firstWeight) + v.weightCount > part.weights.size()) return false;
        for (const MeshWeight& w : part.weights)
            if (w.joint >= model.joints.size()) return false;
    }
    return vertices <= kMaxMeshVertices && triangles <= kMaxMeshTriangles;
}

// Gives back one reference per part, so a texture used by two parts is released twice. Id 0 means
// no texture.
void ReleaseTextures(const MeshModel& model) {
    ResourceManager* resources = ResourceManager::GetInstance();
    if (!resources) return;
    for (const MeshPart& part : model.parts)
        if (part.textureId) resources->Release(part.textureId);
}

} // namespace

Mesh3D::Mesh3D() : m_deviceLink(std::make_unique<MeshDeviceLink>(*this)) {}

Mesh3D::~Mesh3D() { Destroy(); }

// The old model goes before the new one is looked at, so a null or refused model leaves the mesh
// empty.
bool Mesh3D::SetModel(std::unique_ptr<MeshModel> model) {
    ReleaseBuffers();
    if (m_model) ReleaseTextures(*m_model);
    m_model.reset();
    m_currentJoints.clear();
    if (!model) return false;
    if (!ModelFits(*model)) {
        Log(kLogRendering, "mesh model refused: an index, weight or joint is out of range, or it is too large");
        // The texture references came with the model, so they are given back on refusal too; the
        // model itself dies with the argument.
        ReleaseTextures(*model);
        return false;
    }
    m_model = std::move(model);
    // Destroy drops the listener, so a mesh given a model again afterwards needs a new one to
    // follow device resets.
    if (!m_deviceLink) m_deviceLink = std::make_unique<MeshDeviceLink>(*this);
    return CreateBuffers();
}

void Mesh3D::SkinPart(const MeshPart& part, const std::vector<MeshJoint>& joints, bool normals,
                      MeshVertex* vertices, uint16_t* indices) {
    for (size_t i = 0; i < part.vertices.size(); ++i) {
        const MeshPartVertex& source = part.vertices[i];
        Vec3 p;
        // Each weight has its own offset in its joint's space. Biases are not normalised here, so
        // they must sum to 1 in the model: joints at x 0 and x 10 with bias 0.5 each and zero
        // offsets give x 5. A vertex without weights lands on the origin.
        for (uint32_t w = 0; w < source.weightCount; ++w) {
            const MeshWeight& weight = part.weights[source.firstWeight + w];
            const MeshJoint& joint = joints[weight.joint];
            Vec3 rotated;
            QuaternionRotateVector(joint.orientation, weight.offset, rotated);
            p = p + (joint.position + rotated) * weight.bias;
        }
        // When normals are asked for they start at zero, because the triangle loop below adds to
        // them.
        vertices[i] = MeshVertex{p.x, -p.y, p.z, 0, 0, normals ? 0.0f : 1.0f, source.u, 1.0f - source.v};
    }
    if (normals) {
        for (const auto& t : part.triangles) {
            auto at = [&](uint16_t i) { return Vec3{vertices[i].x, vertices[i].y, vertices[i].z}; };
            const Vec3 p0 = at(t[0]);
            Vec3 n;
            // With the second argument first this is (p2 - p0) x (p1 - p0), the normal of the
            // reversed triangle order written below. It is left unscaled: its length is twice the
            // triangle's area, so larger triangles count for more in a shared vertex.
            Vec3Cross(at(t[1]) - p0, at(t[2]) - p0, n);
            for (uint16_t i : t) {
                vertices[i].nx += n.x;
                vertices[i].ny += n.y;
                vertices[i].nz += n.z;
            }
        }
        for (size_t i = 0; i < part.vertices.size(); ++i) {
            Vec3 n{vertices[i].nx, vertices[i].ny, vertices[i].nz};
            // A vertex no triangle uses, or whose sum cancels out, keeps a zero normal instead of
            // dividing by zero.
            Vec3Normalize(n);
            vertices[i].nx = n.x;
            vertices[i].ny = n.y;
            vertices[i].nz = n.z;
        }
    }
    // The y flip turns the winding over.
    for (size_t t = 0; t < part.triangles.size(); ++t) {
        indices[3 * t] = part.triangles[t][2];
        indices[3 * t + 1] = part.triangles[t][1];
        indices[3 * t + 2] = part.triangles[t][0];
    }
}

// Writes all parts back to back into the two buffers. The joints must cover every joint index in
// the weights; false means nothing was written.
bool Mesh3D::Skin(const std::vector<MeshJoint>& joints, bool normals) {
    if (!m_model || !HasBuffers() || !m_vertexBuffer->GetDeviceBuffer() || !m_indexBuffer->GetDeviceBuffer())
        return false;
    void* vertexData = nullptr;
    void* indexData = nullptr;
    if (!m_vertexBuffer->Lock(&vertexData, false)) return false;
    if (!m_indexBuffer->Lock(&indexData, false)) {
        // Either both buffers stay locked or neither does.
        m_vertexBuffer->Unlock();
        return false;
    }
    auto* vertices = static_cast<MeshVertex*>(vertexData);
    auto* indices = static_cast<uint16_t*>(indexData);
    for (const MeshPart& part : m_model->parts) {
        SkinPart(part, joints, normals, vertices, indices);
        // Indices stay relative to their part's first vertex; Render supplies the base vertex when
        // it draws.
        vertices += part.vertices.size();
        indices += part.triangles.size() * 3;
    }
    m_indexBuffer->Unlock();
    m_vertexBuffer->Unlock();
    return true;
}

bool Mesh3D::CreateBuffers() {
    ReleaseBuffers();
    RenderManager* manager = RenderManager::GetInstance();
    if (!m_model || !manager || !manager->GetDevice()) return false;
    m_vertexCapacity = m_indexCapacity = 0;
    for (const MeshPart& part : m_model->parts) {
        m_vertexCapacity += uint32_t(part.vertices.size());
        m_indexCapacity += uint32_t(part.triangles.size() * 3);
    }
    // A model without vertices or triangles gets no buffers. The counts fit 32 bits because
    // ModelFits capped the totals: 1048576 triangles make 3145728 indices.
    if (m_vertexCapacity == 0 || m_indexCapacity == 0) return false;
    m_vertexBuffer = manager->CreateVertexBuffer(m_vertexCapacity, sizeof(MeshVertex), kMeshVertexFvf);
    m_indexBuffer = manager->CreateIndexBuffer(m_indexCapacity);
    if (!m_vertexBuffer->GetDeviceBuffer() || !m_indexBuffer->GetDeviceBuffer()) {
        ReleaseBuffers();
        return false;
    }
    // Filling the buffers now gives HitTest geometry even before the first Render.
    return Skin(m_model->joints, true);
}

void Mesh3D::ReleaseBuffers() {
    m_vertexBuffer.reset();
    m_indexBuffer.reset();
}

bool Mesh3D::UpdateVertices() {
    if (!m_model) return false;
    const bool animated = m_animation && m_animation->IsActive();
    if (animated) {
        // The animation starts from the model's own joints, so a joint it leaves alone keeps that
        // pose.
        m_currentJoints = m_model->joints;
        m_animation->Pose(m_currentJoints);
        // Pose gets the vector itself and could change its length; SkinPart indexes it unchecked,
        // so the size is put back.
        m_currentJoints.resize(m_model->joints.size());
    }
    // Normals are worked out only when there are lights to use them.
    return Skin(animated ? m_currentJoints : m_model->joints, !lights.empty());
}

Matrix4 Mesh3D::WorldMatrix() const {
    // About z first, then y, then x.
    Quaternion q = QuaternionFromAxisAngle({1, 0, 0}, rotation[2]);
    QuaternionMultiplyTo(q, QuaternionFromAxisAngle({0, 1, 0}, rotation[1]));
    QuaternionMultiplyTo(q, QuaternionFromAxisAngle({0, 0, 1}, rotation[0]));
    // The translation goes in first: Matrix4FromQuaternion then writes only the rotation part and
    // leaves the last row as set here.
    Matrix4 world = Matrix4Translation(position.x, position.y, position.z);
    Matrix4FromQuaternion(q, world);
    return world;
}

Matrix4 Mesh3D::ViewMatrix() const {
    Matrix4 view;
    Matrix4LookAt(eye, view, target, up);
    return view;
}

Matrix4 Mesh3D::ProjectionMatrix(float fov, float aspect) {
    Matrix4 projection;
    Matrix4Perspective(projection, fov, aspect, kNear, kFar);
    return projection;
}

void Mesh3D::Render(float aspect) {
    RenderManager* manager = RenderManager::GetInstance();
    if (!m_model || !manager || !manager->GetDevice() || !manager->GetContext()) return;
    Device& device = *manager->GetDevice();
    CRenderManagerContext& context = *manager->GetContext();
    // Quads still waiting in the batcher are drawn before the state changes under them.
    if (manager->GetBatcher()) manager->GetBatcher()->SetBatch(nullptr);
    ApplyMaterial(context, eMaterialAlpha, true, true);
    // Also the check that the buffers exist, since Skin fails without them. It comes before the
    // save, so this return has nothing to restore.
    if (!UpdateVertices()) return;
    const Matrix4 world = WorldMatrix(), view = ViewMatrix(), projection = ProjectionMatrix(fieldOfView, aspect);
    device.SetTransform(TransformType::World, &world);
    device.SetTransform(TransformType::View, &view);
    device.SetTransform(TransformType::Projection, &projection);

    // Holds a reference to the texture it read until the end of this function, past the restore
    // below.
    DeviceStateBackup saved;
    DeviceStateBackup::Save(saved, kBackupTexture | kBackupDepthStates);
    m_vertexBuffer->Bind(context, 0);
    m_indexBuffer->Bind(context);
    SetDepthStates(context, true, true, kCmpLess);
    DeviceMaterial previous;
    const bool lit = !lights.empty();
    if (lit) {
        context.SetRenderState(RenderState::Lighting, 1);
        for (size_t i = 0; i < lights.size(); ++i) {
            const MeshLight& source = lights[i];
            DeviceLight light;
            light.type = LightType::Point;
            light.position = {source.x, source.y, source.z};
            light.diffuse = ColorToFloat4(source.diffuse);
            light.specular = ColorToFloat4(source.specular);
            light.ambient = ColorToFloat4(source.ambient);
            light.range = kLightRange;
            light.attenuation0 = 1;
            light.attenuation1 = 1;
            device.SetLight(uint32_t(i), &light);
            device.LightEnable(uint32_t(i), true);
        }
        device.GetMaterial(&previous);
        // White diffuse and ambient let the light colours through unscaled.
        DeviceMaterial white;
        white.diffuse = white.ambient = ColorValue{1, 1, 1, 1};
        device.SetMaterial(&white);
    }
    ResourceManager* resources = ResourceManager::GetInstance();
    IndexBuffer* indices = m_indexBuffer->GetDeviceBuffer();
    // Running starts of each part, advanced in the same order Skin wrote them. After a part of 4
    // vertices and 2 triangles, the next begins at vertex 4 and index 6.
    uint32_t firstVertex = 0, firstIndex = 0;
    for (const MeshPart& part : m_model->parts) {
        Texture* texture = resources ? DeviceTextureOf(resources->GetResource(part.textureId)) : nullptr;
        context.SetTexture(0, texture);
        // The cache knows the buffer; the part's base vertex goes to the device itself.
        context.SetIndices(indices);
        device.SetIndices(indices, firstVertex);
        const uint32_t vertexCount = uint32_t(part.vertices.size());
        const uint32_t triangleCount = uint32_t(part.triangles.size());
        if (triangleCount)
            context.DrawIndexedPrimitive(PrimitiveType::TriangleList, firstVertex, 0, vertexCount, firstIndex,
                                         triangleCount);
        firstVertex += vertexCount;
        firstIndex += triangleCount * 3;
    }
    if (lit) {
        // Lighting and material are outside the backup's flags, so they are handled here. Lighting
        // is switched off, not returned to a saved value.
        context.SetRenderState(RenderState::Lighting, 0);
        device.SetMaterial(&previous);
    }
    DeviceStateBackup::Restore(saved, kBackupTexture | kBackupDepthStates);
}

bool Mesh3D::HitTest(float aspect, float x, float y) {
    if (!m_model || !HasBuffers() || !m_vertexBuffer->GetDeviceBuffer() || !m_indexBuffer->GetDeviceBuffer())
        return false;
    const Matrix4 projection = ProjectionMatrix(fieldOfView, aspect);
    Matrix4 worldView, inverse;
    // The ray is taken back into model space, where the buffer's vertices are, so no vertex needs
    // transforming.
    Matrix4Multiply(worldView, WorldMatrix(), ViewMatrix());
    Matrix4Inverse(inverse, worldView);
    // Undoes the projection for a view-space point at depth 1. The centre (0.5, 0.5) gives (0, 0,
    // 1); the top right corner (1, 0) gives (1 / m[0][0], 1 / m[1][1], 1).
    const Vec3 d{(2 * x - 1) / projection.m[0][0], -(2 * y - 1) / projection.m[1][1], 1};
    const auto& m = inverse.m;
    // The eye is the origin of view space, so its model-space place is the inverse's translation
    // row.
    const Vec3 origin{m[3][0], m[3][1], m[3][2]};
    // A direction takes only the 3x3 part; adding the translation row would shift it.
    const Vec3 direction{d.x * m[0][0] + d.y * m[1][0] + d.z * m[2][0], d.x * m[0][1] + d.y * m[1][1] + d.z * m[2][1],
                         d.x * m[0][2] + d.y * m[1][2] + d.z * m[2][2]};

    void* vertexData = nullptr;
    void* indexData = nullptr;
    if (!m_vertexBuffer->Lock(&vertexData, true)) return false;
    if (!m_indexBuffer->Lock(&indexData, true)) {
        m_vertexBuffer->Unlock();
        return false;
    }
    const auto* vertices = static_cast<const MeshVertex*>(vertexData);
    const auto* indices = static_cast<const uint16_t*>(indexData);
    bool hit = false;
    for (const MeshPart& part : m_model->parts) {
        for (size_t t = 0; t < part.triangles.size() && !hit; ++t) {
            auto at = [&](size_t k) {
                const MeshVertex& v = vertices[indices[3 * t + k]];
                return Vec3{v.x, v.y, v.z};
            };
            hit = RayHitsTriangle(origin, direction, at(0), at(1), at(2));
        }
        // Leaves the loop instead of returning, so that both buffers are unlocked below.
        if (hit) break;
        vertices += part.vertices.size();
        indices += part.triangles.size() * 3;
    }
    m_indexBuffer->Unlock();
    m_vertexBuffer->Unlock();
    return hit;
}

// Can run twice, as an explicit call and again from the destructor: the ids and pointers are
// cleared once their references are given back. The textures go before the model, which holds
// their ids.
void Mesh3D::Destroy() {
    m_currentJoints.clear();
    ReleaseBuffers();
    if (m_model) ReleaseTextures(*m_model);
    if (ResourceManager* resources = ResourceManager::GetInstance(); resources && m_textureId)
        resources->Release(m_textureId);
    m_textureId = 0;
    m_model.reset();
    m_deviceLink.reset();
    lights.clear();
}

} // namespace TolvEngine

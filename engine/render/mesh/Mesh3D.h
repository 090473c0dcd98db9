#pragma once
// A lit, textured, skinned 3D mesh: every vertex is the weighted sum of
// offsets carried by joints, each with a position and an orientation. It is
// drawn into an image's render target and answers ray hit tests for the
// image's pixel test. Its vertex and index buffers die with a device reset
// and are rebuilt after it.
#include "engine/render/mesh/Math3D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace TolvEngine {

class CDynamicVertexBuffer;
class CDynamicIndexBuffer;
class RenderEventSubscriber;

struct MeshJoint {
    Vec3 position;
    Quaternion orientation;
};

struct MeshWeight {
    uint32_t joint = 0;
    float bias = 0;
    Vec3 offset;
};

struct MeshPartVertex {
    float u = 0, v = 0;
    uint32_t firstWeight = 0, weightCount = 0;
};

struct MeshPart {
    std::vector<MeshPartVertex> vertices;
    std::vector<std::array<uint16_t, 3>> triangles;
    std::vector<MeshWeight> weights;
    uint32_t textureId = 0; // a texture resource the mesh holds a reference to
};

struct MeshModel {
    std::vector<MeshJoint> joints;
    std::vector<MeshPart> parts;
};

// 28 bytes as stored: 4 bytes not read, position, three ARGB colours.
struct MeshLight {
    uint32_t reserved = 0;
    float x = 0, y = 0, z = 0;
    uint32_t diffuse = 0, specular = 0, ambient = 0;
};
static_assert(sizeof(MeshLight) == 28);

// Device vertex: position, normal, texture coordinates (FVF 0x112).
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(MeshVertex) == 32);
constexpr uint32_t kMeshVertexFvf = 0x112;

// The pose of an attached animation.
class IMeshAnimation {
public:
    virtual bool IsActive() const = 0;
    // Fills joints (sized to the model's joints) with the current pose.
    virtual void Pose(std::vector<MeshJoint>& joints) = 0;

protected:
    ~IMeshAnimation() = default;
};

// Largest vertex and triangle totals a model may have (16-bit indices per part).
constexpr uint32_t kMaxMeshPartVertices = 65536;
constexpr uint32_t kMaxMeshVertices = 1u << 20;
constexpr uint32_t kMaxMeshTriangles = 1u << 20;

class Mesh3D {
public:
    static constexpr float kNear = 1.0f;
    static constexpr float kFar = 1500.0f;

    Mesh3D();
    ~Mesh3D();
    Mesh3D(const Mesh3D&) = delete;
    Mesh3D& operator=(const Mesh3D&) = delete;

    Vec3 target;
    Vec3 up{0, 1, 0};
    Vec3 eye{0, 0, -100};
    float fieldOfView = 45; // degrees
    Vec3 position;
    float rotation[3] = {0, 0, 0}; // radians about z, y and x
    std::vector<MeshLight> lights;

    // Takes the model and its texture references and builds the buffers
    // (false when they cannot be made: the model stays and is drawn after the
    // next device restore). A model whose indices, weights or sizes do not
    // fit is refused (logged) and its texture references given back.
    bool SetModel(std::unique_ptr<MeshModel> model);
    const MeshModel* GetModel() const { return m_model.get(); }
    // Not owned; null detaches.
    void AttachAnimation(IMeshAnimation* animation) { m_animation = animation; }
    void SetTextureId(uint32_t id) { m_textureId = id; }

    bool CreateBuffers();
    void ReleaseBuffers();
    bool UpdateVertices();
    void Render(float aspect);
    // point in 0..1 image coordinates, y downwards.
    bool HitTest(float aspect, float x, float y);
    void Destroy();

    // The transforms render and hit test use.
    Matrix4 WorldMatrix() const;
    Matrix4 ViewMatrix() const;
    static Matrix4 ProjectionMatrix(float fieldOfView, float aspect);

    // Positions (y negated), normals when asked (else (0, 0, 1)), texture
    // coordinates (u, 1 - v) and the triangles in reverse order. The part
    // must fit the joints (SetModel checks this).
    static void SkinPart(const MeshPart& part, const std::vector<MeshJoint>& joints, bool normals,
                         MeshVertex* vertices, uint16_t* indices);

    bool HasBuffers() const { return m_vertexBuffer && m_indexBuffer; }
    CDynamicVertexBuffer* GetVertexBuffer() const { return m_vertexBuffer.get(); }
    CDynamicIndexBuffer* GetIndexBuffer() const { return m_indexBuffer.get(); }

private:
    bool Skin(const std::vector<MeshJoint>& joints, bool normals);

    std::unique_ptr<MeshModel> m_model;
    std::vector<MeshJoint> m_currentJoints;
    IMeshAnimation* m_animation = nullptr;
    std::unique_ptr<CDynamicVertexBuffer> m_vertexBuffer;
    uint32_t m_vertexCapacity = 0;
    std::unique_ptr<CDynamicIndexBuffer> m_indexBuffer;
    uint32_t m_indexCapacity = 0;
    uint32_t m_textureId = 0;
    // Our place in the render manager's list of device-event listeners.
    std::unique_ptr<RenderEventSubscriber> m_deviceLink;
};

} // namespace TolvEngine

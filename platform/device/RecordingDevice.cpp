/*
 * Turns device calls into text lines and passes them on to a wrapped device. Apart from the
 * reference counting, each method formats its name and arguments with Line, which converts the
 * arguments through Arg, appends the text with Record, then returns whatever the inner device
 * returns. Recording comes first, so a call the inner device rejects still leaves a line, and the
 * result itself is not logged. AddRef and Release work on this object's own count and leave no
 * line; the inner device sees one AddRef at construction and one Release at the end.
 */
#include "platform/device/RecordingDevice.h"

#include <type_traits>

namespace platform {

namespace {

// Picks the text form from the static type of the argument. Pointer values are reduced to null or
// set because addresses change from run to run and would make logs impossible to compare.
template <typename T>
std::string Arg(const T& value)
{
    // The if constexpr chain discards the branches that do not match, so std::to_string is not
    // instantiated for pointers. Enums are cast to their underlying type first, since a scoped
    // enum has no implicit conversion to a number. Floating-point values get six decimals, so 1.0f
    // becomes 1.000000 and values that differ only beyond the sixth decimal read the same.
    if constexpr (std::is_pointer_v<T>)
        return value ? "set" : "null";
    else if constexpr (std::is_enum_v<T>)
        return std::to_string(static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (std::is_same_v<T, bool>)
        return value ? "1" : "0";
    else if constexpr (std::is_floating_point_v<T>)
        return std::to_string(value);
    else
        return std::to_string(value);
}

// Builds one log line such as Clear(1, set, 3, 4278190080, 1.000000, 0), where the colour
// 0xFF000000 shows up in decimal. Expected strings must match this spacing and number format
// exactly.
template <typename... T>
std::string Line(const char* name, const T&... args)
{
    std::string s = name;
    s += "(";
    // The comma fold runs left to right, and first is cleared only after the first argument has
    // been appended, so the separator lands between arguments. For LightEnable with 2 and true the
    // text grows from "LightEnable(" to "LightEnable(2" to "LightEnable(2, 1" and is then closed.
    // With no arguments the fold does nothing and the result is, for example, "Present()".
    bool first = true;
    ((s += (first ? "" : ", ") + Arg(args), first = false), ...);
    s += ")";
    return s;
}

} // namespace

// Requires a non-null inner device, because it is dereferenced at once. The caller keeps its own
// reference and still has to release it.
RecordingDevice::RecordingDevice(Device* inner) : m_inner(inner)
{
    m_inner->AddRef();
}

uint32_t RecordingDevice::AddRef()
{
    return ++m_refs;
}

// Drops one reference to the recorder. The inner device is released only with the last one, so it
// outlives every forwarded call.
uint32_t RecordingDevice::Release()
{
    uint32_t left = --m_refs;
    if (left == 0) {
        // Must come before the delete, because m_inner is a member of the object being destroyed.
        m_inner->Release();
        delete this;
    }
    // Returns the local copy, since m_refs no longer exists once the object has been deleted.
    return left;
}

DeviceResult RecordingDevice::TestCooperativeLevel()
{
    Record(Line("TestCooperativeLevel"));
    return m_inner->TestCooperativeLevel();
}

// Logs only whether parameters was given, as Reset(set) or Reset(null); the fields of the
// structure do not appear in the line.
DeviceResult RecordingDevice::Reset(PresentParameters* parameters)
{
    Record(Line("Reset", parameters));
    return m_inner->Reset(parameters);
}

DeviceResult RecordingDevice::Present()
{
    Record(Line("Present"));
    return m_inner->Present();
}

DeviceResult RecordingDevice::GetDeviceCaps(DeviceCaps* caps)
{
    Record(Line("GetDeviceCaps", caps));
    return m_inner->GetDeviceCaps(caps);
}

DeviceResult RecordingDevice::GetDisplayMode(DisplayMode* mode)
{
    Record(Line("GetDisplayMode", mode));
    return m_inner->GetDisplayMode(mode);
}

DeviceResult RecordingDevice::BeginScene()
{
    Record(Line("BeginScene"));
    return m_inner->BeginScene();
}

DeviceResult RecordingDevice::EndScene()
{
    Record(Line("EndScene"));
    return m_inner->EndScene();
}

// The number of rectangles is logged but not their coordinates, so clears of different areas can
// give identical lines.
DeviceResult RecordingDevice::Clear(uint32_t count, const DeviceRect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    Record(Line("Clear", count, rects, flags, color, z, stencil));
    return m_inner->Clear(count, rects, flags, color, z, stencil);
}

// The texture argument is the address that receives the result, so "set" says that the caller
// passed one, not that a texture was created. The new object comes straight from the inner device
// without a wrapper, so calls made on it directly are not recorded here. The other Create methods
// work the same way.
DeviceResult RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, PixelFormat format, MemoryPool pool, Texture** texture)
{
    Record(Line("CreateTexture", width, height, levels, usage, format, pool, texture));
    return m_inner->CreateTexture(width, height, levels, usage, format, pool, texture);
}

DeviceResult RecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool, VertexBuffer** buffer)
{
    Record(Line("CreateVertexBuffer", length, usage, fvf, pool, buffer));
    return m_inner->CreateVertexBuffer(length, usage, fvf, pool, buffer);
}

DeviceResult RecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, PixelFormat format, MemoryPool pool, IndexBuffer** buffer)
{
    Record(Line("CreateIndexBuffer", length, usage, format, pool, buffer));
    return m_inner->CreateIndexBuffer(length, usage, format, pool, buffer);
}

DeviceResult RecordingDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, PixelFormat format, uint32_t multiSample, Surface** surface)
{
    Record(Line("CreateDepthStencilSurface", width, height, format, multiSample, surface));
    return m_inner->CreateDepthStencilSurface(width, height, format, multiSample, surface);
}

DeviceResult RecordingDevice::CreateImageSurface(uint32_t width, uint32_t height, PixelFormat format, Surface** surface)
{
    Record(Line("CreateImageSurface", width, height, format, surface));
    return m_inner->CreateImageSurface(width, height, format, surface);
}

// Both surfaces are logged only as set or null, so the line does not tell which surface was copied
// to which.
DeviceResult RecordingDevice::CopyRects(Surface* source, const DeviceRect* rects, uint32_t count, Surface* dest, const DevicePoint* points)
{
    Record(Line("CopyRects", source, rects, count, dest, points));
    return m_inner->CopyRects(source, rects, count, dest, points);
}

DeviceResult RecordingDevice::GetBackBuffer(uint32_t index, Surface** surface)
{
    Record(Line("GetBackBuffer", index, surface));
    return m_inner->GetBackBuffer(index, surface);
}

DeviceResult RecordingDevice::SetRenderTarget(Surface* target, Surface* depth)
{
    Record(Line("SetRenderTarget", target, depth));
    return m_inner->SetRenderTarget(target, depth);
}

DeviceResult RecordingDevice::GetRenderTarget(Surface** target)
{
    Record(Line("GetRenderTarget", target));
    return m_inner->GetRenderTarget(target);
}

DeviceResult RecordingDevice::GetDepthStencilSurface(Surface** depth)
{
    Record(Line("GetDepthStencilSurface", depth));
    return m_inner->GetDepthStencilSurface(depth);
}

// State and value are both written as decimal numbers, so expected lines need the numeric value of
// the enumerator, not its name. Setting a state to the value it already has is still recorded and
// forwarded; nothing is filtered.
DeviceResult RecordingDevice::SetRenderState(RenderState state, uint32_t value)
{
    Record(Line("SetRenderState", state, value));
    return m_inner->SetRenderState(state, value);
}

// The line is built before the inner device answers, so it shows the state asked for and not the
// value that was read.
DeviceResult RecordingDevice::GetRenderState(RenderState state, uint32_t* value)
{
    Record(Line("GetRenderState", state, value));
    return m_inner->GetRenderState(state, value);
}

DeviceResult RecordingDevice::SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value)
{
    Record(Line("SetTextureStageState", stage, type, value));
    return m_inner->SetTextureStageState(stage, type, value);
}

DeviceResult RecordingDevice::GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value)
{
    Record(Line("GetTextureStageState", stage, type, value));
    return m_inner->GetTextureStageState(stage, type, value);
}

// Separates a null texture from a non-null one, but two different textures on the same stage give
// the same line.
DeviceResult RecordingDevice::SetTexture(uint32_t stage, Texture* texture)
{
    Record(Line("SetTexture", stage, texture));
    return m_inner->SetTexture(stage, texture);
}

DeviceResult RecordingDevice::GetTexture(uint32_t stage, Texture** texture)
{
    Record(Line("GetTexture", stage, texture));
    return m_inner->GetTexture(stage, texture);
}

DeviceResult RecordingDevice::SetVertexShader(uint32_t fvf)
{
    Record(Line("SetVertexShader", fvf));
    return m_inner->SetVertexShader(fvf);
}

DeviceResult RecordingDevice::GetVertexShader(uint32_t* fvf)
{
    Record(Line("GetVertexShader", fvf));
    return m_inner->GetVertexShader(fvf);
}

DeviceResult RecordingDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride)
{
    Record(Line("SetStreamSource", stream, buffer, stride));
    return m_inner->SetStreamSource(stream, buffer, stride);
}

DeviceResult RecordingDevice::GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* stride)
{
    Record(Line("GetStreamSource", stream, buffer, stride));
    return m_inner->GetStreamSource(stream, buffer, stride);
}

DeviceResult RecordingDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex)
{
    Record(Line("SetIndices", buffer, baseVertexIndex));
    return m_inner->SetIndices(buffer, baseVertexIndex);
}

DeviceResult RecordingDevice::GetIndices(IndexBuffer** buffer, uint32_t* baseVertexIndex)
{
    Record(Line("GetIndices", buffer, baseVertexIndex));
    return m_inner->GetIndices(buffer, baseVertexIndex);
}

// The matrix contents are not logged. A check on the actual numbers has to read them from the
// inner device, for example through GetTransform.
DeviceResult RecordingDevice::SetTransform(TransformType type, const Matrix4* matrix)
{
    Record(Line("SetTransform", type, matrix));
    return m_inner->SetTransform(type, matrix);
}

DeviceResult RecordingDevice::GetTransform(TransformType type, Matrix4* matrix)
{
    Record(Line("GetTransform", type, matrix));
    return m_inner->GetTransform(type, matrix);
}

DeviceResult RecordingDevice::SetLight(uint32_t index, const DeviceLight* light)
{
    Record(Line("SetLight", index, light));
    return m_inner->SetLight(index, light);
}

DeviceResult RecordingDevice::LightEnable(uint32_t index, bool enable)
{
    Record(Line("LightEnable", index, enable));
    return m_inner->LightEnable(index, enable);
}

DeviceResult RecordingDevice::SetMaterial(const DeviceMaterial* material)
{
    Record(Line("SetMaterial", material));
    return m_inner->SetMaterial(material);
}

DeviceResult RecordingDevice::GetMaterial(DeviceMaterial* material)
{
    Record(Line("GetMaterial", material));
    return m_inner->GetMaterial(material);
}

// The line holds just the draw arguments. Buffers, textures and states in effect have to be worked
// out from the Set lines recorded earlier.
DeviceResult RecordingDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    Record(Line("DrawPrimitive", type, startVertex, primitiveCount));
    return m_inner->DrawPrimitive(type, startVertex, primitiveCount);
}

// The base vertex index is not part of this line; it appears in the SetIndices line that came
// before.
DeviceResult RecordingDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    Record(Line("DrawIndexedPrimitive", type, minIndex, vertexCount, startIndex, primitiveCount));
    return m_inner->DrawIndexedPrimitive(type, minIndex, vertexCount, startIndex, primitiveCount);
}

} // namespace platform

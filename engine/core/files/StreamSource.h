#pragma once
// Byte sources read and written by position: game files in memory, disk
// files and growable buffers. Sources are shared through an intrusive count.
#include "engine/core/Referenced.h"

#include <cstdint>
#include <utility>

namespace TolvEngine {

class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual bool Read(uint32_t position, void* buffer, uint32_t count, uint32_t* countRead = nullptr) = 0;
    virtual bool Write(uint32_t position, const void* data, uint32_t count, uint32_t* countWritten = nullptr) = 0;
    // The whole content when it is held in memory, else null.
    virtual const uint8_t* GetData() = 0;
    virtual uint32_t GetSize() = 0;
    virtual bool IsOpen() = 0;
};

// The count comes first so the self-delete sees the object at its own address.
class StreamSourceCounted : public Referenced, public StreamSource {};

// Holds one reference to a counted object.
template <typename T>
class CountedRef {
public:
    CountedRef() = default;
    CountedRef(T* object) : m_object(object) { // NOLINT: a new source is handed over as a pointer
        if (m_object) m_object->AddRef();
    }
    CountedRef(const CountedRef& other) : CountedRef(other.m_object) {}
    CountedRef(CountedRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <typename U>
    CountedRef(const CountedRef<U>& other) : CountedRef(other.Get()) {}
    ~CountedRef() { Reset(); }
    CountedRef& operator=(CountedRef other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    // Releases the held object and holds the new one.
    void Assign(T* object) { *this = CountedRef(object); }
    void Reset() {
        if (m_object) std::exchange(m_object, nullptr)->Release();
    }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

using StreamRef = CountedRef<StreamSourceCounted>;

} // namespace TolvEngine

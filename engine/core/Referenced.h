#pragma once
// The intrusive strong count shared by Lua-bound objects, Lua reference
// holders, streams and resources, and the weak-reference block that lets a
// script table outlive its native object safely.
#include <utility>

namespace TolvEngine {

class Referenced;

// One per object, shared by every weak holder; object is null once the
// object is deleted. Freed when the object is gone and no holder remains.
struct WeakRefBlock {
    Referenced* object = nullptr;
    int holders = 0;
};

class Referenced {
public:
    // Deletes the object when no strong holder remains; true when it did.
    virtual bool DeleteIfUnreferenced();

    void AddRef() { ++m_refCount; }
    // Lets go of one strong hold; the last one deletes the object.
    void Release() {
        --m_refCount;
        DeleteIfUnreferenced();
    }
    int GetRefCount() const { return m_refCount; }

    // Stores object's block in out (creating it on first use) and counts one
    // more holder; stores null for a null object.
    static void GetWeakRef(Referenced* object, WeakRefBlock** out);
    // Counts one holder less and clears the holder's pointer.
    static void ReleaseWeakRef(WeakRefBlock** block);

protected:
    Referenced() = default;
    virtual ~Referenced();
    Referenced(const Referenced&) = delete;
    Referenced& operator=(const Referenced&) = delete;

private:
    WeakRefBlock* m_weak = nullptr;
    int m_refCount = 0;
};

// One counted weak holder, released when it goes.
class WeakRef {
public:
    WeakRef() = default;
    explicit WeakRef(Referenced* object) { Referenced::GetWeakRef(object, &m_block); }
    WeakRef(WeakRef&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    WeakRef& operator=(WeakRef&& other) noexcept {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~WeakRef() { Referenced::ReleaseWeakRef(&m_block); }

    // Takes over a holder counted elsewhere (the block of an object userdata).
    static WeakRef Adopt(WeakRefBlock* block) {
        WeakRef ref;
        ref.m_block = block;
        return ref;
    }
    // A second counted holder of the same block.
    WeakRef Share() const { return WeakRef(Get()); }

    // The object, or null when it is deleted or nothing was referenced.
    Referenced* Get() const { return m_block ? m_block->object : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

private:
    WeakRefBlock* m_block = nullptr;
};

} // namespace TolvEngine

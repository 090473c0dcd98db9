#pragma once
// One global instance per engine service: the constructor publishes it, the
// destructor withdraws it.
#include <cassert>

namespace TolvEngine {

template <typename T>
class Singleton {
public:
    static T* GetInstance() { return s_instance; }

protected:
    // The cast runs before T is constructed; it only adjusts the address,
    // which the vptr check cannot know.
    __attribute__((no_sanitize("vptr"))) Singleton() {
        assert(!s_instance && "a second instance of an engine service");
        s_instance = static_cast<T*>(this);
    }
    __attribute__((no_sanitize("vptr"))) ~Singleton() {
        if (s_instance == static_cast<T*>(this)) s_instance = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline T* s_instance = nullptr;
};

} // namespace TolvEngine

#pragma once
// What a handle asks of the scene instance it names. Every object entered in
// the instance table (kind 1) is entered as this interface; the scene
// instances implement it, so handles need not know the instance classes.
#include <cstdint>

namespace TolvEngine {

class InstanceHandle;

// The type numbers of scene instances (scripts: "INSTANCE_MOVIE" ...).
enum InstanceType : int32_t {
    kInstanceMovie = 0,
    kInstanceImage = 1,
    kInstanceText = 2,
    kInstanceEffect = 3,
};

class IHandleTarget {
public:
    virtual int32_t GetInstanceType() const = 0;
    // The movie's own eating-mouse flag (off until a script sets it).
    virtual bool GetEatingMouseFlag() const = 0;
    // The descendant at a dotted path; asked of movies only.
    virtual InstanceHandle FindChildByName(const char16_t* path) = 0;

protected:
    ~IHandleTarget() = default; // the owning movie deletes instances
};

} // namespace TolvEngine

#pragma once
// The particle record and its per-action state. Records are pooled by their
// effect and reused; a remembered particle is alive only while its serial is
// the one remembered.
#include <cstdint>

namespace TolvEngine {

namespace Effects {
class RPfxActionBase;
}

struct ParticleActionState {
    ParticleActionState* next = nullptr;
    const Effects::RPfxActionBase* action = nullptr;
    int32_t key = 0;
    float value = 0.0f;
};

class ParticleList;

struct Particle {
    Particle* prev = nullptr;
    Particle* next = nullptr;
    ParticleList* list = nullptr; // the stage list or pool it sits in
    uint32_t serial = 0;
    Particle* emitter = nullptr;
    uint32_t emitterSerial = 0;
    float lifetime = 0.0f;
    float age = 0.0f;
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float ax = 0.0f, ay = 0.0f;
    float tx = 0.0f, ty = 0.0f;
    float rotation = 0.0f; // radians, clockwise
    float sx = 1.0f, sy = 1.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
    int32_t imageIndex = 0;
    ParticleActionState* states = nullptr;

    bool IsEmitterAlive() const { return emitter && emitter->serial == emitterSerial; }
};

// A remembered particle: alive while the record still has the same serial.
struct ParticleRef {
    Particle* particle = nullptr;
    uint32_t serial = 0;

    bool IsAlive() const { return particle && particle->serial == serial; }
};

// Intrusive doubly linked list of particle records (a stage's particles, or
// the effect's pool).
class ParticleList {
public:
    Particle* GetFirst() const { return m_first; }
    bool IsEmpty() const { return m_first == nullptr; }
    uint32_t GetCount() const { return m_count; }

    void PushBack(Particle* p);
    void PushFront(Particle* p);
    void Remove(Particle* p);

private:
    Particle* m_first = nullptr;
    Particle* m_last = nullptr;
    uint32_t m_count = 0;
};

} // namespace TolvEngine

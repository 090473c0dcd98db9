#pragma once
// The raw input records that event listeners see before any instance does.
// Built on the stack for each event.
#include <cstdint>

namespace TolvEngine {

enum EventType : int32_t {
    kEventMouseDown = 0,
    kEventMouseUp = 1,
    kEventKeyDown = 2,
    kEventKeyUp = 3,
};

enum MouseButton : int32_t {
    kMouseLeft = 0,
    kMouseRight = 1,
    kMouseMiddle = 2,
};

class Event_Base {
public:
    explicit Event_Base(int32_t type) : type(type) {}
    virtual ~Event_Base() = default;

    int32_t type;
};

class Event_Key : public Event_Base {
public:
    Event_Key(int32_t type, uint16_t keyCode) : Event_Base(type), keyCode(keyCode) {}

    uint16_t keyCode; // virtual-key code
};

class Event_Mouse : public Event_Base {
public:
    explicit Event_Mouse(int32_t type) : Event_Base(type) {}

    // Button states after the change that raised the event.
    bool leftDown = false;
    bool rightDown = false;
    bool middleDown = false;
    int32_t x = 0; // UI coordinates
    int32_t y = 0;
    bool control = false;
    bool shift = false;
    int32_t button = kMouseLeft; // the button that changed
};

} // namespace TolvEngine

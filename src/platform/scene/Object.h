#pragma once

#include <cstdint>

namespace aloft {

// Base of everything a Handle can point at (scene nodes and components). Each object takes a
// slot in a process-wide table with a generation count, so a handle to a destroyed object
// reads as none even after its memory is reused, and even across a scene reload.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t objectSlot() const { return slot_; }
    uint32_t objectGeneration() const { return generation_; }

    // The live object in a slot, or null when the generation no longer matches.
    static Object* Lookup(uint32_t slot, uint32_t generation);

private:
    uint32_t slot_;
    uint32_t generation_;
};

}  // namespace aloft

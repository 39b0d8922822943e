/*
 * Gives each live object a slot and a generation number, and answers whether such a pair still
 * names a living object. The constructor takes a slot, the destructor hands it back for reuse, and
 * Lookup compares generations.
 */
#include "platform/scene/Object.h"

#include <cassert>
#include <vector>

namespace aloft {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};

// Single-threaded like the rest of the simulation.
struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used: a zero handle is none
    std::vector<uint32_t> freeSlots;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

Object::Object() {
    SlotTable& t = Table();
    if (!t.freeSlots.empty()) {
        slot_ = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    Slot& s = t.slots[slot_];
    // Raised on every reuse: if slot 1 was held at generation 1 and then freed, its next owner
    // gets 2, and looking up (1, 1) returns null.
    generation_ = ++s.generation;
    s.object = this;
}

Object::~Object() {
    SlotTable& t = Table();
    assert(t.slots[slot_].object == this);
    t.slots[slot_].object = nullptr;
    t.freeSlots.push_back(slot_);
}

Object* Object::Lookup(uint32_t slot, uint32_t generation) {
    SlotTable& t = Table();
    if (slot == 0 || slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

}  // namespace aloft

#pragma once

#include "platform/core/Vec3.h"

namespace aloft {

// What a component keeps in world coordinates of its own (rectangles, columns, points) and must
// move with the world when the floating origin shifts it. Told after the scene's roots moved.
class WorldShiftListener {
public:
    // `shift` was subtracted from every root's position.
    virtual void OnWorldShift(Vec3 shift) = 0;

protected:
    ~WorldShiftListener() = default;
};

}  // namespace aloft

/*
 * Compares two vectors axis by axis, so a failure shows which component is beyond the tolerance.
 */
#pragma once

#include <gtest/gtest.h>

#include "platform/core/Vec3.h"

namespace aloft::test {

inline void ExpectNear(Vec3 expected, Vec3 actual, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

}  // namespace aloft::test

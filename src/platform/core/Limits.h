#pragma once

namespace aloft {

// The largest position, size or scale a file may give (metres, or times for a scale). Worlds
// here span kilometres (1e4); products and squares of two such values (1e12) stay far from the
// float limit (3.4e38), so no authored extreme turns into infinity or NaN downstream.
constexpr float kMaxCoordinate = 1e6f;

}  // namespace aloft

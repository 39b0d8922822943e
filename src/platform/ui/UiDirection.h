#pragma once

#include <utility>
#include <vector>

#include "platform/core/Vec2.h"

namespace aloft {

// The way a slider or scrollbar grows, shared by both controls.
enum class UiDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// 0 for a horizontal control, 1 for a vertical one.
inline int AxisOf(UiDirection d) {
    return d == UiDirection::LeftToRight || d == UiDirection::RightToLeft ? 0 : 1;
}
// True when the value grows leftwards or downwards.
inline bool IsReversed(UiDirection d) {
    return d == UiDirection::RightToLeft || d == UiDirection::TopToBottom;
}
// The component of v along axis 0 (x) or 1 (y).
inline float& Along(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

template <typename E>
struct EnumNames;
template <>
struct EnumNames<UiDirection> {
    static const std::vector<std::pair<const char*, UiDirection>>& Get();
};

}  // namespace aloft

/*
 * Supplies the name of each direction from a table built on the first call and returned by
 * reference from then on.
 */
#include "platform/ui/UiDirection.h"

namespace aloft {

const std::vector<std::pair<const char*, UiDirection>>& EnumNames<UiDirection>::Get() {
    static const std::vector<std::pair<const char*, UiDirection>> names{
        {"LeftToRight", UiDirection::LeftToRight},
        {"RightToLeft", UiDirection::RightToLeft},
        {"BottomToTop", UiDirection::BottomToTop},
        {"TopToBottom", UiDirection::TopToBottom}};
    return names;
}

}  // namespace aloft

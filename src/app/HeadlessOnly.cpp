// The window driver of a build that has none (the Node runner of the web build): every run
// without --headless flies headless, as `aloft` does where no window can be opened.

#include <ostream>
#include <string>

#include "platform/sdl/WindowedDriver.h"

namespace aloft {

int RunWindowed(const WindowedOptions&, std::ostream&, std::ostream&, std::string* noWindowReason) {
    if (noWindowReason != nullptr) *noWindowReason = "this build has no window";
    return kNoWindow;
}

}  // namespace aloft

#pragma once

namespace aloft {

// The program's version as recordings name it. Raise it with any change that makes the same
// inputs fly differently, so that an older recording replays with a warning.
constexpr const char* kProgramVersion = "Aloft 0.26";

}  // namespace aloft

#pragma once

namespace aloft {

// Declared with the flight code and deliberately empty: nothing uses it, and the named
// constants live with the classes that use them.
class Constants {};

}  // namespace aloft

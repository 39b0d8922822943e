// Bullet's float transcendentals, from the project's own maths. Bullet calls sinf, cosf, asinf,
// acosf and atan2f from the C library: on the desktop the system's libbullet takes glibc's, the
// web build's Bullet takes Emscripten's, and the two round differently in the last bit now and
// then (sinf in about 1 % of arguments, acosf in 2 %), which grows into another flight in a
// minute of contacts and joints. Defined in the program, these take the place of the C
// library's for every caller in the process, the shared libbullet included (the dynamic linker
// looks in the executable first; a static link takes them before the C library's archive), so
// both builds run Bullet on the same bits. No C library header here: glibc declares these
// noexcept and Emscripten's library does not, so either header would clash with one build.
#include "platform/core/DetMath.h"

extern "C" {
float sinf(float x) {
    return aloft::dm::Sin(x);
}
float cosf(float x) {
    return aloft::dm::Cos(x);
}
float asinf(float x) {
    return aloft::dm::Asin(x);
}
float acosf(float x) {
    return aloft::dm::Acos(x);
}
float atan2f(float y, float x) {
    return aloft::dm::Atan2(y, x);
}
}

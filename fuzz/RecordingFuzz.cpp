// libFuzzer target: `make fuzz` runs it; see fuzz/README.md.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzEntries.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    aloft::Log::SetMinLevel(aloft::Log::Level::Error);  // warnings are expected, by the million
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    aloft::fuzz::ReadRecording(bytes);
    return 0;
}

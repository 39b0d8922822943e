#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace aloft::test {

// The whole of a file the run under test wrote ("" when there is none).
inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace aloft::test

#pragma once

#include <stdexcept>
#include <string>

namespace aloft {

// Bad authored data: a scene, template, timeline, bindings or settings file that cannot be
// used. Names the file, the JSON path inside it ("/objects/2/components/0/mass") and what
// was expected; printed at the top as one line.
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::string jsonPath, std::string message);

    const std::string& file() const { return file_; }
    const std::string& jsonPath() const { return jsonPath_; }
    const std::string& message() const { return message_; }

private:
    std::string file_;
    std::string jsonPath_;
    std::string message_;
};

}  // namespace aloft

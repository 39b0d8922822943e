#pragma once

#include <string>

#include "platform/devices/Input.h"
#include "platform/devices/InputBackend.h"

namespace aloft::test {

// An input backend that presses a key in the next frame's events and lets it go in the one
// after, as a quick tap does (GetKeyDown sees it once).
struct TapKey : InputBackend {
    void Tap(std::string key) { next_ = std::move(key); }
    void Poll(Input& input, double) override {
        if (!held_.empty()) input.KeyUp(held_);
        held_ = std::move(next_);
        next_.clear();
        if (!held_.empty()) input.KeyDown(held_);
    }

private:
    std::string next_, held_;
};

}  // namespace aloft::test

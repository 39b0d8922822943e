#pragma once

namespace aloft {

class Input;

// A source of raw input events: the SDL devices or a scripted timeline. The engine calls Poll
// once per frame, between Input::BeginFrame and Input::EndEvents.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    // timeSeconds: the unscaled time since the run started.
    virtual void Poll(Input& input, double timeSeconds) = 0;
};

}  // namespace aloft

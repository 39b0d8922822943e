#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace aloft {

// A stand-in transmitter for trying the joystick path without one (scripts/try-joystick.sh):
// SDL's virtual joystick of the plain type, eight axes, no game-controller mapping, driven by
// the lines a script appends to a text file. Each Poll reads the lines added since the last:
//   axis I V        axis I (0..7) to V (-1..1)
//   axes V0 .. V7   all eight at once
//   unplug | plug   the device goes or comes back (same GUID, a new instance)
// Anything else is reported once on standard error and skipped. A hidden test hook of the
// windowed program (--virtual-joystick FILE), not a feature.
class VirtualJoystickFeed {
public:
    static constexpr int kAxes = 8;

    explicit VirtualJoystickFeed(std::string path);
    ~VirtualJoystickFeed();
    VirtualJoystickFeed(const VirtualJoystickFeed&) = delete;
    VirtualJoystickFeed& operator=(const VirtualJoystickFeed&) = delete;

    // Before the frame's input is polled: the events it makes arrive in that frame.
    void Poll();

private:
    void Plug();
    void Unplug();
    void Apply(const std::string& line);

    std::string path_;
    std::uintmax_t offset_ = 0;  // bytes of the file already read
    std::string partial_;        // a line not yet ended
    int index_ = -1;
    SDL_Joystick* handle_ = nullptr;
    float axes_[kAxes] = {};
};

}  // namespace aloft

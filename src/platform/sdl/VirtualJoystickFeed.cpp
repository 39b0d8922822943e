/*
 * Plays a text file into an SDL virtual joystick, so that its movement reaches the program as a
 * real device's would. Poll collects the bytes added to the file and cuts them into lines, and
 * Apply changes the wanted axis values or plugs the device in and out. The values live in axes_,
 * apart from the device, so they outlast an unplug.
 */
#include "platform/sdl/VirtualJoystickFeed.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace aloft {

namespace {

// Clamped first, so the result fits 16 bits. It mirrors the scaling in SdlInput's RawAxis: 1 gives
// 32767, -1 gives -32768 and 0.5 rounds to 16384.
Sint16 ToRaw(float v) {
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<Sint16>(std::lround(v >= 0.0f ? v * 32767.0f : v * 32768.0f));
}

}  // namespace

VirtualJoystickFeed::VirtualJoystickFeed(std::string path) : path_(std::move(path)) {
    Plug();
}

VirtualJoystickFeed::~VirtualJoystickFeed() {
    Unplug();
}

void VirtualJoystickFeed::Plug() {
    if (handle_) return;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = kAxes;
    desc.vendor_id = 0x1209;
    desc.product_id = 0x0001;
    desc.name = "Virtual transmitter";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    handle_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
    if (!handle_) {
        std::cerr << "aloft: no virtual joystick: " << SDL_GetError() << "\n";
        return;
    }
    // The device comes back with the values last asked for, including those set while it was
    // unplugged.
    for (int a = 0; a < kAxes; ++a) SDL_JoystickSetVirtualAxis(handle_, a, ToRaw(axes_[a]));
}

void VirtualJoystickFeed::Unplug() {
    if (!handle_) return;
    // The handle is closed before the device behind it is detached.
    SDL_JoystickClose(handle_);
    SDL_JoystickDetachVirtual(index_);
    handle_ = nullptr;
    index_ = -1;
}

void VirtualJoystickFeed::Poll() {
    // Opened afresh each time; a file that does not exist yet is simply tried again at the next
    // Poll. Binary mode keeps offset_ equal to bytes in the file.
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    in.seekg(static_cast<std::streamoff>(offset_));
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    offset_ += chunk.size();
    partial_ += chunk;
    // After "axis 0 0.5\nax" the first line is applied and "ax" waits in partial_ for its ending.
    for (size_t end; (end = partial_.find('\n')) != std::string::npos;) {
        Apply(partial_.substr(0, end));
        partial_.erase(0, end + 1);
    }
}

void VirtualJoystickFeed::Apply(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    // Blank lines are skipped without a message.
    if (!(words >> verb)) return;
    bool ok = true;
    if (verb == "axis") {
        int i = -1;
        float v = 0.0f;
        ok = static_cast<bool>(words >> i >> v) && i >= 0 && i < kAxes && std::isfinite(v);
        if (ok) axes_[i] = v;
    } else if (verb == "axes") {
        for (float& a : axes_) ok = ok && static_cast<bool>(words >> a) && std::isfinite(a);
    } else if (verb == "unplug") {
        Unplug();
    } else if (verb == "plug") {
        Plug();
    } else {
        ok = false;
    }
    if (!ok) {
        std::cerr << "aloft: virtual joystick: cannot read '" << line << "'\n";
        return;
    }
    if (handle_)
        for (int a = 0; a < kAxes; ++a) SDL_JoystickSetVirtualAxis(handle_, a, ToRaw(axes_[a]));
}

}  // namespace aloft

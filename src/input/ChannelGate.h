#pragma once

#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Graphic;
class Slider;
class Text;

// Shows a HUD control as inactive while nothing reads its channel: the throttle slider of a
// glider, whose aircraft has no engine to read channel 3. While the channel is unread the
// control on this node stops taking input (keys included) and its graphics, children included,
// fade to `inactiveAlpha` of their own alpha; `label` reads `inactiveText`. As soon as some
// component reads the channel (InputManager::ReadChannel) the control comes alive again.
class ChannelGate : public Component {
public:
    int channel = 3;
    float inactiveAlpha = 0.35f;  // share of each graphic's alpha kept while inactive
    Handle<Text> label;           // none: no caption change
    std::string activeText = "Throttle";
    std::string inactiveText = "No engine";

    bool active() const { return active_; }

    void onStart() override;
    void onLateFrame() override;

    static void Reflect(Reflection<ChannelGate>& r);

private:
    void Apply(bool active);

    struct Faded {
        Handle<Graphic> graphic;
        float alpha = 1.0f;  // its own, when active
    };
    std::vector<Faded> graphics_;
    bool active_ = true;
    bool applied_ = false;
};

}  // namespace aloft

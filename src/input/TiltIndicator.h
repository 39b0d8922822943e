#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class RectTransform;
class Text;

// Shows how the phone is tilted, so a tilt left by a right-drag of the desktop stand-in (or a
// phone held askew) is never invisible: `dot` moves inside this node's rectangle as a stick
// would, right for channel 1 (roll) and up for a negative channel 2 (the top tipped away: nose
// down), a full channel reaching the edge of the dot's parent rectangle; `readout` gives the
// phone's roll and pitch in degrees. `Calibrated`, bound to the Calibrate button next to the
// pilot's own operation, says for `ackSeconds` in `ack` that the present tilt is now level.
class TiltIndicator : public Component {
public:
    Handle<RectTransform> dot;
    Handle<Text> readout;  // "roll 12°  pitch -5°"
    Handle<Text> ack;      // shows `ackText` for a while after a calibration, then its own text
    std::string ackText = "Level set";
    float ackSeconds = 2.0f;

    void Calibrated();

    void onStart() override;
    void onLateFrame() override;

    static void Reflect(Reflection<TiltIndicator>& r);

private:
    std::string ackRestText_;  // what `ack` said before
    float ackLeft_ = 0.0f;     // seconds of the acknowledgement still to show
};

}  // namespace aloft

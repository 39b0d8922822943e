#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Text;

// What a scene asks of the pilot and which keys fly it: the goal is written across the screen at
// the start and fades out after a few seconds; the key line stays. Each scene names its own
// keys, so a pilot never needs the source to find the winch or the trigger.
class SceneHelp : public Component {
public:
    std::string goal;          // one line; empty leaves `goalText` as authored
    std::string keys;          // one line; empty leaves `keysText` as authored
    Handle<Text> goalText;     // none: no goal shown
    Handle<Text> keysText;     // none: no key line
    float goalSeconds = 6.0f;  // shown in full this long after the start
    float fadeSeconds = 2.0f;  // then faded out over this long, and hidden

    void onStart() override;
    void onFrame() override;
    // Seconds of (scaled) game time since the start: a paused game holds the goal on screen.
    float shownFor() const;

    static void Reflect(Reflection<SceneHelp>& r);

private:
    double startTime_ = 0.0;
    Color goalColor_;
    bool goalHidden_ = false;
};

}  // namespace aloft

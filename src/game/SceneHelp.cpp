/*
 * Writes the goal and key texts at start, then fades the goal by game time and hides its node.
 * onStart records the start time and authored colour that onFrame works from.
 */
#include "game/SceneHelp.h"

#include <algorithm>

#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/ui/Text.h"

namespace aloft {

void SceneHelp::onStart() {
    startTime_ = scene().time().time;
    // Negative durations count as 0.
    goalSeconds = std::max(goalSeconds, 0.0f);
    fadeSeconds = std::max(fadeSeconds, 0.0f);
    if (Text* k = keysText.get(); k && !keys.empty()) k->text = keys;
    if (Text* g = goalText.get()) {
        if (!goal.empty()) g->text = goal;
        goalColor_ = g->color;
    }
}

float SceneHelp::shownFor() const {
    return static_cast<float>(scene().time().time - startTime_);
}

void SceneHelp::onFrame() {
    Text* g = goalText.get();
    if (!g || goalHidden_) return;
    const float t = shownFor();
    if (t >= goalSeconds + fadeSeconds) {
        // Hidden rather than left at alpha 0, so that it costs nothing to draw from then on.
        g->node().SetActive(false);
        goalHidden_ = true;
        return;
    }
    // With 6 s shown and 2 s of fade, t = 7 gives 0.5; t = 3 gives 2.5, clamped to 1. Without a
    // fade the test above has already hidden the goal on time.
    const float left = fadeSeconds > 0.0f ? (goalSeconds + fadeSeconds - t) / fadeSeconds : 1.0f;
    // Starts from the authored colour each frame, so the fade does not compound.
    Color c = goalColor_;
    c.a *= std::clamp(left, 0.0f, 1.0f);
    g->color = c;
}

void SceneHelp::Reflect(Reflection<SceneHelp>& r) {
    ALOFT_FIELD(r, goal);
    ALOFT_FIELD(r, keys);
    ALOFT_FIELD(r, goalText);
    ALOFT_FIELD(r, keysText);
    ALOFT_FIELD(r, goalSeconds);
    ALOFT_FIELD(r, fadeSeconds);
}

ALOFT_COMPONENT(SceneHelp)

}  // namespace aloft

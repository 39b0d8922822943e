#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/core/Vec2.h"
#include "platform/devices/Input.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"

namespace aloft {

class Image;
class RectTransform;
class ReplaySession;
class Text;

// The strip along the bottom of the screen while a replay plays: how far it is (a filled bar),
// the time and the length ("0:42 / 2:10"), the speed and "Paused". It lives in a scene of its
// own, drawn over the replayed picture, so the replayed flight never sees it; once the pilot
// takes over it is hidden.
class ReplayBar {
public:
    ReplayBar();
    ~ReplayBar();
    ReplayBar(const ReplayBar&) = delete;
    ReplayBar& operator=(const ReplayBar&) = delete;

    // Brings it up to date with the session; `view` names the camera (empty: none shown).
    void Show(const ReplaySession& session, float speed, bool paused, const std::string& view);
    bool visible() const { return visible_; }
    const std::string& text() const;
    float progress() const;  // 0..1 of the recording played
    // The scene to draw over the replay (nothing in it while hidden).
    Scene& scene() { return *scene_; }
    // The share of the recording (0..1) at a screen point (pixels, origin bottom-left) on the
    // bar, or a negative number off it or while hidden: a tap there seeks.
    float ShareAt(Vec2 pointer);
    // What this frame's pointer or touches ask of the bar: the share to seek to (a press or
    // touch on it, or letting go of a drag begun on it), else a negative number.
    float SeekAsked(const Input& viewer);

    // "0:42 / 2:10  1x  Paused": whole seconds (down), hours shown past an hour.
    static std::string Label(double seconds, double length, float speed, bool paused, bool atEnd,
                             const std::string& view);

private:
    Time time_;
    Input input_;
    SettingsStore settings_;
    std::unique_ptr<Scene> scene_;
    SceneNode* root_ = nullptr;
    RectTransform* track_ = nullptr;
    Image* fill_ = nullptr;
    Text* label_ = nullptr;
    bool visible_ = false;
    std::vector<int> live_;   // the fingers down at the end of the last frame
    float pressed_ = -1.0f;   // the share it pressed on
    int dragging_ = kNoDrag;  // the finger, or kPointer, that pressed on the bar
    static constexpr int kNoDrag = -1000000, kPointer = -1000001;
};

}  // namespace aloft

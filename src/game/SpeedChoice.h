#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Image;
class Text;

// The menu's game-speed row as a state display: the button of the speed in force (Pause, 1x,
// 2x, 4x) shows in `chosenColor`, the others in `otherColor` (none lit at a speed without a
// button), and `title` reads `pausedText` while the game is paused, `runningText` otherwise.
// It reads the game clock every frame, so a speed set anywhere (a button, a timeline, a restart)
// shows.
class SpeedChoice : public Component {
public:
    Handle<Image> pauseButton;
    Handle<Image> speed1Button;
    Handle<Image> speed2Button;
    Handle<Image> speed4Button;
    Handle<Text> title;
    std::string pausedText = "Paused";
    std::string runningText = "Menu";
    Color chosenColor{0.35f, 0.7f, 0.35f, 0.95f};
    Color otherColor{0.2f, 0.45f, 0.7f, 0.95f};

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<SpeedChoice>& r);

private:
    void Show();
};

}  // namespace aloft

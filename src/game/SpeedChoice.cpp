/*
 * Mirrors the game clock in the menu's speed buttons and title. Show runs at start and every frame
 * and keeps no state of its own, so it needs no notice of a speed change.
 */
#include "game/SpeedChoice.h"

#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace aloft {

void SpeedChoice::onStart() {
    Show();
}

void SpeedChoice::onFrame() {
    Show();
}

void SpeedChoice::Show() {
    const float scale = scene().time().timeScale;
    auto paint = [&](const Handle<Image>& button, float its) {
        if (Image* image = button.get()) {
            // Exact comparison works because 0, 1, 2 and 4 are exact as floats; a scale of 3
            // lights no button.
            const Color& c = scale == its ? chosenColor : otherColor;
            // Written only on a difference, so an unchanged frame leaves the image untouched.
            if (image->color != c) image->color = c;
        }
    };
    paint(pauseButton, 0.0f);
    paint(speed1Button, 1.0f);
    paint(speed2Button, 2.0f);
    paint(speed4Button, 4.0f);
    if (Text* t = title.get()) {
        const std::string& text = scale <= 0.0f ? pausedText : runningText;
        if (t->text != text) t->text = text;
    }
}

void SpeedChoice::Reflect(Reflection<SpeedChoice>& r) {
    ALOFT_FIELD(r, pauseButton);
    ALOFT_FIELD(r, speed1Button);
    ALOFT_FIELD(r, speed2Button);
    ALOFT_FIELD(r, speed4Button);
    ALOFT_FIELD(r, title);
    ALOFT_FIELD(r, pausedText);
    ALOFT_FIELD(r, runningText);
    ALOFT_FIELD(r, chosenColor);
    ALOFT_FIELD(r, otherColor);
}

ALOFT_COMPONENT(SpeedChoice)

}  // namespace aloft

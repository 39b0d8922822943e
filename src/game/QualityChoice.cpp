/*
 * Stores the picture quality picked in the menu and colours the three buttons to match. The
 * settings store holds the only copy of the choice: SetQuality writes it and ShowChosen reads it
 * back, at start and after each change.
 */
#include "game/QualityChoice.h"

#include "platform/render/RenderScale.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Image.h"

namespace aloft {

void QualityChoice::onStart() {
    ShowChosen();
}

void QualityChoice::SetQuality(int quality) {
    const RenderScale::Quality q = quality == 1   ? RenderScale::Quality::Low
                                   : quality == 2 ? RenderScale::Quality::High
                                                  : RenderScale::Quality::Auto;
    scene().settings().SetString(RenderScale::kSettingKey, RenderScale::Name(q));
    // Must follow the write, or the buttons would show the previous choice.
    ShowChosen();
}

void QualityChoice::ShowChosen() {
    // Parsed from the stored text rather than passed in, so a choice kept from an earlier run
    // lights its button too.
    const RenderScale::Quality q =
        RenderScale::Parse(scene().settings().GetString(RenderScale::kSettingKey));
    auto paint = [&](const Handle<Image>& button, RenderScale::Quality its) {
        if (Image* image = button.get()) image->color = q == its ? chosenColor : otherColor;
    };
    paint(autoButton, RenderScale::Quality::Auto);
    paint(lowButton, RenderScale::Quality::Low);
    paint(highButton, RenderScale::Quality::High);
}

void QualityChoice::Reflect(Reflection<QualityChoice>& r) {
    ALOFT_FIELD(r, autoButton);
    ALOFT_FIELD(r, lowButton);
    ALOFT_FIELD(r, highButton);
    ALOFT_FIELD(r, chosenColor);
    ALOFT_FIELD(r, otherColor);
    ALOFT_OPERATION(r, SetQuality);
}

ALOFT_COMPONENT(QualityChoice)

}  // namespace aloft

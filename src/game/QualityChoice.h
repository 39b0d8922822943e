#pragma once

#include "platform/core/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class Image;

// The menu's picture quality: Auto (the 3D view's resolution follows the frame's cost), Low
// (a quarter of the screen's pixels) or High (all of them), stored as the "Quality" setting,
// which the window reads every frame. The chosen button shows in `chosenColor`, the others in
// `otherColor`.
class QualityChoice : public Component {
public:
    Handle<Image> autoButton;
    Handle<Image> lowButton;
    Handle<Image> highButton;
    Color chosenColor{0.35f, 0.7f, 0.35f, 0.95f};
    Color otherColor{0.2f, 0.45f, 0.7f, 0.95f};

    void onStart() override;

    // 0 Auto, 1 Low, 2 High; anything else is Auto.
    void SetQuality(int quality);

    static void Reflect(Reflection<QualityChoice>& r);

private:
    void ShowChosen();
};

}  // namespace aloft

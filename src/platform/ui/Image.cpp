#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Reflection.h"

ALOFT_ENUM_NAMES(aloft::Image::Type, {"Simple", aloft::Image::Type::Simple},
                 {"Filled", aloft::Image::Type::Filled});
ALOFT_ENUM_NAMES(aloft::Image::FillMethod, {"Horizontal", aloft::Image::FillMethod::Horizontal},
                 {"Vertical", aloft::Image::FillMethod::Vertical},
                 {"Radial360", aloft::Image::FillMethod::Radial360});

namespace aloft {

void Image::SetFillAmount(float amount) {
    if (std::isnan(amount)) return;
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::Reflect(Reflection<Image>& r) {
    r.Inherit<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
}

ALOFT_COMPONENT(Image)

}  // namespace aloft

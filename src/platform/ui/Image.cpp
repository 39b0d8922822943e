/*
 * Limits the fill share to 0..1 and registers the image's fields, with names for its enum values,
 * for reflection. The share is registered with its setter, not as a plain field.
 */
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
    // std::clamp would return NaN unchanged, since both of its comparisons are false for it.
    if (std::isnan(amount)) return;
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::Reflect(Reflection<Image>& r) {
    r.Inherit<Graphic>();
    ALOFT_FIELD(r, sprite);
    r.Field("imageType", &Image::type);
    ALOFT_FIELD(r, fillMethod);
    ALOFT_FIELD(r, fillOrigin);
    ALOFT_FIELD(r, fillClockwise);
    ALOFT_PROPERTY(r, fillAmount, SetFillAmount);
}

ALOFT_COMPONENT(Image)

}  // namespace aloft

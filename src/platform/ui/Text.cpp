#include "platform/ui/Text.h"

#include "platform/scene/Reflection.h"

ALOFT_ENUM_NAMES(aloft::Text::Alignment, {"UpperLeft", aloft::Text::Alignment::UpperLeft},
                 {"UpperCenter", aloft::Text::Alignment::UpperCenter},
                 {"UpperRight", aloft::Text::Alignment::UpperRight},
                 {"MiddleLeft", aloft::Text::Alignment::MiddleLeft},
                 {"MiddleCenter", aloft::Text::Alignment::MiddleCenter},
                 {"MiddleRight", aloft::Text::Alignment::MiddleRight},
                 {"LowerLeft", aloft::Text::Alignment::LowerLeft},
                 {"LowerCenter", aloft::Text::Alignment::LowerCenter},
                 {"LowerRight", aloft::Text::Alignment::LowerRight});

namespace aloft {

void Text::Reflect(Reflection<Text>& r) {
    r.Inherit<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment);
}

ALOFT_COMPONENT(Text)

}  // namespace aloft

/*
 * Registers the text label as a component, with the names of its alignments and the fields it adds
 * to those of Graphic.
 */
#include "platform/ui/Text.h"

#include "platform/scene/Reflection.h"

// The enum's order carries meaning: horizontalAlignment and verticalAlignment split the value by
// 3, so MiddleRight, which is 5, gives column 2 and row 1.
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
    r.Inherit<Graphic>();
    ALOFT_FIELD(r, text);
    ALOFT_FIELD(r, font);
    ALOFT_FIELD(r, fontSize);
    ALOFT_FIELD(r, alignment);
}

ALOFT_COMPONENT(Text)

}  // namespace aloft

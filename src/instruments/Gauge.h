#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/core/Vec2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class RectTransform;
class SceneNode;
class Text;

// A round dial. At start it builds its face under `markParent`: a ring of tick marks "mark_0",
// "mark_1", ... from the needle's start angle to its end angle, one every `unitsPerMark`, every
// `marksPerBigMark`-th big and labelled by a number "valueNum_0", ... Each frame it smooths
// `value` (11 % of the gap closed per frame), turns `needle` and, at most ten times a second,
// rewrites the readout. Angles are UI rotations: degrees counter-clockwise, 0 straight up.
//
// `value` is in the dial's own display units (those of minValue, maxValue and the readout);
// FlightInfo feeds the panel's dials in their units every frame.
class Gauge : public Component {
public:
    // The speed unit a dial is authored in; FlightInfo converts the speeds it feeds into it.
    enum class Units { ms = 0, kph = 1, knots = 2, mph = 3 };

    static constexpr float numTxtUpdateInterval = 0.1f;  // s between readout refreshes
    static constexpr float lp_a = 0.89f;                 // weight of the old smoothed value
    static constexpr float lp_b = 0.11f;                 // weight of the new value

    float value = 0.0f;               // input, display units before msConversion
    Handle<RectTransform> gaugeBase;  // the face; its width sets the radius
    Handle<SceneNode> markParent;     // marks and labels are made under it
    Handle<SceneNode> needle;         // turned about its z axis
    Handle<Text> gaugeTitleText;
    Handle<Text> valueText;  // the readout
    Handle<Text> valueUnitText;
    bool clampNeedle = true;  // keep the needle between its start and end angles
    std::string gaugeTitle = "gauge";
    Units spdunits = Units::kph;         // unit of a speed dial (read by FlightInfo)
    std::string units = "km/h";          // caption shown at start
    std::string unitsModifier = "0";     // number pattern of the readout
    std::string numUnitsModifier = "0";  // number pattern of the labels
    float numDivisor = 1.0f;             // labels show value / numDivisor; title gets "x<divisor> "
    float maxValue = 200.0f;             // at needleEndDeg
    float minValue = 0.0f;               // at needleStartDeg
    float unitsPerMark = 5.0f;           // value step between marks
    int marksPerBigMark = 4;             // every n-th mark from the first is big and labelled
    float valueNumbersRadCoeff = 0.75f;  // label radius, share of the marks' outer radius
    int valueNumbersFontSize = 12;
    std::string valueNumbersFont;   // font name; "" for the UI's default
    float markRadiusCoeff = 0.9f;   // marks' outer radius, share of half the face's width
    Vec2 markSize_Big{0.0f, 0.0f};  // width, height in UI units
    Vec2 markSize_Small{0.0f, 0.0f};
    Color markColor_Big = Color::White();
    Color markColor_Small = Color::White();
    Color spdNumColor = Color::White();  // labels
    float prevTime = 0.0f;               // s, last readout refresh
    float valueRange = 0.0f;             // maxValue - minValue, set at start
    float msConversion = 1.0f;           // display factor applied to the smoothed value
    float spdPerDeg = 0.0f;              // needle degrees per display unit, set at start
    float needleStartDeg = 120.0f;       // needle at minValue
    float needleEndDeg = -120.0f;        // needle at maxValue
    float range = 0.0f;                  // needleStartDeg - needleEndDeg, set at start
    float value_LP = 0.0f;               // smoothed value

    void onStart() override;
    void onFrame() override;

    static void Reflect(Reflection<Gauge>& r);

private:
    void BuildFace();
};

}  // namespace aloft

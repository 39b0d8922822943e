#include "instruments/Gauge.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Angles.h"
#include "platform/core/DetMath.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneNode.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

ALOFT_ENUM_NAMES(aloft::Gauge::Units, {"ms", aloft::Gauge::Units::ms},
                 {"kph", aloft::Gauge::Units::kph}, {"knots", aloft::Gauge::Units::knots},
                 {"mph", aloft::Gauge::Units::mph});

namespace aloft {

namespace {

// A face of more marks than this is an authoring slip (a step far too small for the range),
// not a dial: it is refused rather than built mark by mark.
constexpr int kMaxMarks = 1000;
// Display units either side of 0 that a dial reads: far beyond any speed or height it shows.
constexpr float kMaxValue = 1e6f;
// The smallest divisor and value span a dial takes: below them the labels and the needle's
// degrees per unit would overflow (a denormal divides to infinity).
constexpr float kMinDivisor = 1e-3f;
constexpr float kMinValueRange = 1e-6f;

}  // namespace

void Gauge::onStart() {
    BuildFace();
}

void Gauge::BuildFace() {
    const bool divided = numDivisor != 1.0f;
    if (!(std::fabs(numDivisor) >= kMinDivisor) || !std::isfinite(numDivisor)) {
        Log::Warning(Str() << "Gauge on '" << node().Path() << "': numDivisor " << numDivisor
                           << " cannot divide the labels; they show the values undivided");
        numDivisor = 1.0f;
    }
    if (Text* t = gaugeTitleText.get())
        t->text = divided && numDivisor != 1.0f
                      ? "x" + FormatNumber(numDivisor, "0") + " " + gaugeTitle
                      : gaugeTitle;
    if (Text* t = valueUnitText.get()) t->text = units;

    range = needleStartDeg - needleEndDeg;
    valueRange = maxValue - minValue;
    // A dial without a span keeps its needle at the start instead of turning it by infinity.
    const bool spans = std::fabs(valueRange) >= kMinValueRange && std::isfinite(range);
    spdPerDeg = spans ? range / valueRange : 0.0f;

    const float count = valueRange / unitsPerMark;
    if (!spans || !(unitsPerMark > 0.0f) || !std::isfinite(count) ||
        std::nearbyint(count) + 1.0f > static_cast<float>(kMaxMarks)) {
        Log::Warning(Str() << "Gauge on '" << node().Path() << "': " << valueRange
                           << " units at one mark per " << unitsPerMark
                           << " is no dial face; no marks are made");
        return;
    }
    if (marksPerBigMark < 1) {
        Log::Warning(Str() << "Gauge on '" << node().Path() << "': marksPerBigMark "
                           << marksPerBigMark << " taken as 1 (every mark big)");
        marksPerBigMark = 1;
    }
    // Halves to even, as the count has always been rounded.
    const int marks = static_cast<int>(std::nearbyint(count)) + 1;
    SceneNode* parent = markParent.get();
    if (marks < 1 || !parent) return;

    RectTransform* base = gaugeBase.get();
    const float radius = (base ? base->rectSize().x : 0.0f) * 0.5f * markRadiusCoeff;

    float theta = -needleStartDeg;  // clockwise from straight up
    int label = 0;
    for (int j = 0; j < marks; ++j) {
        SceneNode& mark = scene().CreateNode("mark_" + std::to_string(j), parent);
        RectTransform& rect = mark.AddComponent<RectTransform>();
        Image& image = mark.AddComponent<Image>();
        image.raycastTarget = false;
        const float rad = theta * kRadPerDeg;
        const Vec2 u{dm::Sin(rad), dm::Cos(rad)};
        const bool big = j % marksPerBigMark == 0;
        image.color = big ? markColor_Big : markColor_Small;
        rect.SetSizeDelta(big ? markSize_Big : markSize_Small);
        if (big) {
            SceneNode& num = scene().CreateNode("valueNum_" + std::to_string(label), parent);
            RectTransform& numRect = num.AddComponent<RectTransform>();
            numRect.SetAnchoredPosition(u * (radius * valueNumbersRadCoeff));
            // Room for a few digits at the label's size; the text is centred on its point.
            numRect.SetSizeDelta({static_cast<float>(valueNumbersFontSize) * 4.0f,
                                  static_cast<float>(valueNumbersFontSize) * 1.5f});
            Text& text = num.AddComponent<Text>();
            text.raycastTarget = false;
            const float shown =
                (minValue + unitsPerMark * static_cast<float>(label * marksPerBigMark)) /
                numDivisor;
            text.text = FormatNumber(shown, numUnitsModifier);
            text.alignment = Text::Alignment::MiddleCenter;
            text.color = spdNumColor;
            if (!valueNumbersFont.empty()) text.font = valueNumbersFont;
            text.fontSize = valueNumbersFontSize;
            ++label;
        }
        // The mark's outer end touches the radius; its long axis points at the centre.
        rect.SetAnchoredPosition(u * (radius - 0.5f * rect.sizeDelta().y));
        mark.SetLocalEulerAngles({0.0f, 0.0f, -theta});
        theta += spdPerDeg * unitsPerMark;
    }
}

// Values that arrive every frame (a flight's speeds, a timeline's set) are held to ±kMaxValue,
// so the smoothed value, the readout and the needle stay finite whatever comes in.
void Gauge::onFrame() {
    const float in = std::isnan(value) ? value_LP : std::clamp(value, -kMaxValue, kMaxValue);
    value_LP = in * lp_b + value_LP * lp_a;
    const float shown = value_LP * msConversion;
    float angle = needleStartDeg - (shown - minValue) * spdPerDeg;
    if (clampNeedle)
        angle = std::clamp(angle, std::min(needleEndDeg, needleStartDeg),
                           std::max(needleEndDeg, needleStartDeg));
    if (SceneNode* n = needle.get()) n->SetLocalEulerAngles({0.0f, 0.0f, angle});

    const float now = static_cast<float>(scene().time().time);
    if (now - prevTime > numTxtUpdateInterval) {
        prevTime = now;
        if (Text* t = valueText.get()) t->text = FormatNumber(shown, unitsModifier);
    }
}

void Gauge::Reflect(Reflection<Gauge>& r) {
    ALOFT_FIELD(r, value).Range(-kMaxValue, kMaxValue);
    ALOFT_FIELD(r, gaugeBase);
    ALOFT_FIELD(r, markParent);
    ALOFT_FIELD(r, needle);
    ALOFT_FIELD(r, gaugeTitleText);
    ALOFT_FIELD(r, valueText);
    ALOFT_FIELD(r, valueUnitText);
    ALOFT_FIELD(r, clampNeedle);
    ALOFT_FIELD(r, gaugeTitle);
    ALOFT_FIELD(r, spdunits);
    ALOFT_FIELD(r, units);
    ALOFT_FIELD(r, unitsModifier);
    ALOFT_FIELD(r, numUnitsModifier);
    ALOFT_FIELD(r, numDivisor).Range(0.001, 1e6);  // kMinDivisor up
    ALOFT_FIELD(r, maxValue).Range(-kMaxValue, kMaxValue);
    ALOFT_FIELD(r, minValue).Range(-kMaxValue, kMaxValue);
    ALOFT_FIELD(r, unitsPerMark);     // any: a face it cannot make is warned of
    ALOFT_FIELD(r, marksPerBigMark);  // below 1 taken as 1, with a warning
    ALOFT_FIELD(r, valueNumbersRadCoeff).Range(-10.0, 10.0);
    ALOFT_FIELD(r, valueNumbersFontSize).Range(1, 512);
    ALOFT_FIELD(r, valueNumbersFont);
    ALOFT_FIELD(r, markRadiusCoeff).Range(-10.0, 10.0);
    ALOFT_FIELD(r, markSize_Big).Range(-10000.0, 10000.0);
    ALOFT_FIELD(r, markSize_Small).Range(-10000.0, 10000.0);
    ALOFT_FIELD(r, markColor_Big);
    ALOFT_FIELD(r, markColor_Small);
    ALOFT_FIELD(r, spdNumColor);
    ALOFT_COMPUTED(r, prevTime);
    ALOFT_COMPUTED(r, valueRange);
    ALOFT_FIELD(r, msConversion).Range(-1000.0, 1000.0);
    ALOFT_COMPUTED(r, spdPerDeg);
    ALOFT_FIELD(r, needleStartDeg).Range(-3600.0, 3600.0);
    ALOFT_FIELD(r, needleEndDeg).Range(-3600.0, 3600.0);
    ALOFT_COMPUTED(r, range);
    ALOFT_COMPUTED(r, value_LP);
}

ALOFT_COMPONENT(Gauge)

}  // namespace aloft

#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class SceneNode;
class Slider;
class Text;
class Toggle;
class Wind;

// The player's atmosphere settings: wind speed and direction, thermals, thermal markers and
// wind streams. They are kept in the settings store (each change written at once), shown in
// the atmosphere panel's sliders and toggles, and handed to the scene's Wind. Its start is
// what starts the Wind: the thermals setting goes in last but one, and the Wind's one-time
// start-up runs when it gets it. Thermals therefore change only at the next scene load; the
// other settings take effect at once.
//
// A store without "ShowThermals" is a first run: all five keys are written as 0. A stored
// value outside a slider's range (a hand-edited file) is taken as the slider shows it, clamped,
// so the label, the wind and the next write agree. Missing controls only skip their part.
class SettingsManager : public Component {
public:
    static constexpr const char* prefKey_ShowThermals = "ShowThermals";
    static constexpr const char* prefKey_Thermals = "Thermals";
    static constexpr const char* prefKey_WindSpd = "WindSpd";  // knots, as the slider shows it
    static constexpr const char* prefKey_WindDir = "WindDir";  // degrees the wind comes from
    static constexpr const char* prefKey_ShowWind = "ShowWind";

    Handle<Wind> wind;
    Handle<Toggle> tgl_ShowThermals;
    Handle<Toggle> tgl_Thermals;
    Handle<Toggle> tgl_ShowWind;
    Handle<Slider> sldr_WindSpd;  // knots
    Handle<Text> txt_WindSpd;
    Handle<Slider> sldr_WindDir;  // degrees
    Handle<Text> txt_WindDir;
    Handle<SceneNode> calibrateBtn;  // shown at start

    // Bound to the controls' value changes: store, then pass on.
    void ChangeWindSpd(float f);
    void ChangeWindDir(float f);
    void TglShowThermals(bool b);
    void TglThermals(bool b);
    void TglShowWind(bool b);

    void onStart() override;

    static void Reflect(Reflection<SettingsManager>& r);

private:
    void SetWindSpd(float f);
    void SetWindDir(float f);
    void SetThermals(bool b);
    void SetDefualtPrefs();
    // The value a slider settles on for f (clamped to its range), or f without a slider.
    static float Restore(Slider* slider, float f);
    static bool Restore(Toggle* toggle, bool b);
};

}  // namespace aloft

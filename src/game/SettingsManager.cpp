#include "game/SettingsManager.h"

#include <cmath>

#include "atmosphere/Wind.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace aloft {

namespace {

constexpr const char* kSpeedPattern = "0.0 kn";
constexpr const char* kDirectionPattern = "0\u00b0";

// A speed the wind can take: 0 up to the strongest wind in the wind's unit. NaN passes (the
// Wind refuses it with its own warning).
float FitSpeed(float f, const Wind* wind) {
    const float top = Wind::MaxSpeedIn(wind ? wind->speedUnits : Wind::SpdUnit::knots);
    return f < 0.0f ? 0.0f : f > top ? top : f;
}

// The same direction within one turn (a hand-edited 3e38 would read as 39 digits).
float FitDirection(float f) {
    return std::fabs(f) > 360.0f ? std::fmod(f, 360.0f) : f;
}

// Warns once when a value had to be fitted; the caller stores what it returns.
float Fitted(const char* key, float given, float fitted, const char* why) {
    if (fitted != given)
        Log::Warning(Str() << "settings: " << key << " " << given << " " << why << "; using "
                           << fitted);
    return fitted;
}

constexpr const char* kNotASpeed = "is not a wind speed of 0 up to the strongest wind";
constexpr const char* kMoreThanATurn = "is more than a turn";

}  // namespace

void SettingsManager::ChangeWindSpd(float f) {
    const float v = Fitted(prefKey_WindSpd, f, FitSpeed(f, wind.get()), kNotASpeed);
    scene().settings().SetFloat(prefKey_WindSpd, v);
    SetWindSpd(v);
}

void SettingsManager::ChangeWindDir(float f) {
    const float v = Fitted(prefKey_WindDir, f, FitDirection(f), kMoreThanATurn);
    scene().settings().SetFloat(prefKey_WindDir, v);
    SetWindDir(v);
}

void SettingsManager::TglShowThermals(bool b) {
    // Toggles are stored as 1 or 0, but onStart takes any nonzero number as on.
    scene().settings().SetInt(prefKey_ShowThermals, b ? 1 : 0);
    if (Wind* w = wind.get()) w->SetShowThermals(b);
}

void SettingsManager::TglThermals(bool b) {
    scene().settings().SetInt(prefKey_Thermals, b ? 1 : 0);
    SetThermals(b);
}

void SettingsManager::TglShowWind(bool b) {
    scene().settings().SetInt(prefKey_ShowWind, b ? 1 : 0);
    if (Wind* w = wind.get()) w->SetShowWind(b);
}

// Does not touch the store, so onStart can use it for a value that is already there. The label and
// the Wind are served independently: a missing one does not hold back the other.
void SettingsManager::SetWindSpd(float f) {
    if (Text* t = txt_WindSpd.get()) t->text = FormatNumber(f, kSpeedPattern);
    if (Wind* w = wind.get()) w->SetWindSpd(f);
}

void SettingsManager::SetWindDir(float f) {
    if (Text* t = txt_WindDir.get()) t->text = FormatNumber(f, kDirectionPattern);
    if (Wind* w = wind.get()) w->SetWindDir(f);
}

// Once the Wind has started this changes nothing: thermals follow at the next load.
void SettingsManager::SetThermals(bool b) {
    if (Wind* w = wind.get()) w->SetThermals(b);
}

// Only the keys missing: a file written by hand (a scene's wind) keeps what it holds.
void SettingsManager::SetDefualtPrefs() {
    SettingsStore& s = scene().settings();
    for (const char* key : {prefKey_ShowThermals, prefKey_Thermals, prefKey_ShowWind})
        if (!s.HasKey(key)) s.SetInt(key, 0);
    for (const char* key : {prefKey_WindSpd, prefKey_WindDir})
        if (!s.HasKey(key)) s.SetFloat(key, 0.0f);
}

float SettingsManager::Restore(Slider* slider, float f) {
    if (!slider) return f;
    // Raises the bound Change operation when the value moves; the same value is passed on below.
    slider->SetValue(f);
    // Read back rather than returning f, so the caller learns what the slider made of it: with a
    // range of 0 to 30, a stored 45 comes back as 30.
    return slider->value();
}

// A toggle can show either value, so there is nothing to read back and b is returned even without
// a control.
bool SettingsManager::Restore(Toggle* toggle, bool b) {
    if (toggle) toggle->SetIsOn(b);
    return b;
}

// The controls' notifications may run the bound operations on the way (a value that differs
// from the authored one); they store the same values and pass on the same settings, and
// SetThermals starts the Wind only once.
void SettingsManager::onStart() {
    SettingsStore& s = scene().settings();
    if (!wind.get())
        Log::Warning(Str() << "SettingsManager on '" << node().Path()
                           << "': no Wind to hand the settings to");
    if (!s.HasKey(prefKey_ShowThermals)) SetDefualtPrefs();
    if (SceneNode* button = calibrateBtn.get()) button->SetActive(true);

    const float stored = s.GetFloat(prefKey_WindSpd);
    const float k = Restore(sldr_WindSpd.get(), stored);
    Fitted(prefKey_WindSpd, stored, k, "does not fit the slider");
    const float v = Fitted(prefKey_WindSpd, k, FitSpeed(k, wind.get()), kNotASpeed);
    if (v != stored) s.SetFloat(prefKey_WindSpd, v);
    SetWindSpd(v);

    const float storedDir = s.GetFloat(prefKey_WindDir);
    const float d = Restore(sldr_WindDir.get(), storedDir);
    Fitted(prefKey_WindDir, storedDir, d, "does not fit the slider");
    const float dir = Fitted(prefKey_WindDir, d, FitDirection(d), kMoreThanATurn);
    if (dir != storedDir) s.SetFloat(prefKey_WindDir, dir);
    SetWindDir(dir);

    const bool showThermals = Restore(tgl_ShowThermals.get(), s.GetInt(prefKey_ShowThermals) != 0);
    if (Wind* w = wind.get()) w->SetShowThermals(showThermals);
    SetThermals(Restore(tgl_Thermals.get(), s.GetInt(prefKey_Thermals) != 0));
    const bool showWind = Restore(tgl_ShowWind.get(), s.GetInt(prefKey_ShowWind) != 0);
    if (Wind* w = wind.get()) w->SetShowWind(showWind);
}

void SettingsManager::Reflect(Reflection<SettingsManager>& r) {
    ALOFT_FIELD(r, wind);
    ALOFT_FIELD(r, tgl_ShowThermals);
    ALOFT_FIELD(r, tgl_Thermals);
    ALOFT_FIELD(r, tgl_ShowWind);
    ALOFT_FIELD(r, sldr_WindSpd);
    ALOFT_FIELD(r, txt_WindSpd);
    ALOFT_FIELD(r, sldr_WindDir);
    ALOFT_FIELD(r, txt_WindDir);
    ALOFT_FIELD(r, calibrateBtn);
    // The operations offered for binding are the ones that store. The Set methods are left out,
    // since a control bound to one would change the Wind without writing its key.
    ALOFT_OPERATION(r, ChangeWindSpd);
    ALOFT_OPERATION(r, ChangeWindDir);
    ALOFT_OPERATION(r, TglShowThermals);
    ALOFT_OPERATION(r, TglThermals);
    ALOFT_OPERATION(r, TglShowWind);
}

ALOFT_COMPONENT(SettingsManager)

}  // namespace aloft

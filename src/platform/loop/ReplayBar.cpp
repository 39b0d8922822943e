/*
 * Lays out a strip along the bottom of the screen with a replay's time, speed and progress, and
 * turns presses on it into places to seek to. The bar lives in a small scene of its own, built
 * once by the constructor and hidden until Show is given a session that has not been taken over.
 * Show refreshes the text and progress; SeekAsked reads the viewer's input and uses ShareAt to map
 * a pointer or finger to a share of the flight. Both go by the same visible flag, so a hidden bar
 * takes no presses.
 */
#include "platform/loop/ReplayBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/loop/ReplaySession.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace aloft {

namespace {

constexpr float kHeight = 34.0f;  // canvas units; the track is the strip's lower part

std::string Clock(double seconds) {
    // Whole seconds, rounded down; negative, infinite and NaN times read as 0. So 65.9 gives 1:05
    // and 3725 gives 1:02:05.
    const long long s = std::isfinite(seconds) ? static_cast<long long>(std::max(seconds, 0.0)) : 0;
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

RectTransform& Place(SceneNode& node, Vec2 min, Vec2 max, Vec2 delta, Vec2 at) {
    RectTransform& r = node.AddComponent<RectTransform>();
    r.SetAnchorMin(min);
    r.SetAnchorMax(max);
    r.SetSizeDelta(delta);
    r.SetAnchoredPosition(at);
    return r;
}

}  // namespace

ReplayBar::ReplayBar() : settings_(SettingsStore::InMemory()) {
    scene_ = std::make_unique<Scene>(time_, input_, settings_);
    SceneNode& root = scene_->CreateNode("ReplayBar");
    root.AddComponent<Canvas>().sortingOrder = 1000;
    root_ = &root;
    // The strip: the whole width along the bottom, a dark band under the text and track.
    SceneNode& strip = scene_->CreateNode("Strip", &root);
    RectTransform& sr = Place(strip, {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, kHeight}, {0.0f, 0.0f});
    sr.SetPivot({0.5f, 0.0f});
    Image& band = strip.AddComponent<Image>();
    band.color = Color{0.04f, 0.05f, 0.06f, 1.0f};  // hides the scene's help line under it
    band.raycastTarget = false;
    SceneNode& track = scene_->CreateNode("Track", &strip);
    // As wide as the strip less 24 units, so 12 stay free at each end; it fills the heights 6 to
    // 12 of the strip, below the label.
    track_ = &Place(track, {0.0f, 0.0f}, {1.0f, 0.0f}, {-24.0f, 6.0f}, {0.0f, 6.0f});
    track_->SetPivot({0.5f, 0.0f});
    Image& groove = track.AddComponent<Image>();
    groove.color = Color{1.0f, 1.0f, 1.0f, 0.25f};
    groove.raycastTarget = false;
    SceneNode& fill = scene_->CreateNode("Fill", &track);
    Place(fill, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f});
    fill_ = &fill.AddComponent<Image>();
    fill_->color = Color{1.0f, 0.78f, 0.2f, 0.95f};
    fill_->type = Image::Type::Filled;
    fill_->fillMethod = Image::FillMethod::Horizontal;
    fill_->raycastTarget = false;
    fill_->SetFillAmount(0.0f);
    SceneNode& label = scene_->CreateNode("Label", &strip);
    Place(label, {0.0f, 0.0f}, {1.0f, 1.0f}, {-24.0f, -14.0f}, {0.0f, 6.0f});
    label_ = &label.AddComponent<Text>();
    label_->fontSize = 15;
    label_->alignment = Text::Alignment::MiddleLeft;
    label_->raycastTarget = false;
    root.SetActive(false);
}

ReplayBar::~ReplayBar() = default;

const std::string& ReplayBar::text() const {
    // Static, because the function returns a reference and a local string would be gone by then.
    static const std::string none;
    return visible_ ? label_->text : none;
}

float ReplayBar::progress() const {
    return fill_->fillAmount();
}

std::string ReplayBar::Label(double seconds, double length, float speed, bool paused, bool atEnd,
                             const std::string& view) {
    char speedText[16];
    // The escaped bytes are the multiplication sign in UTF-8; %g drops trailing zeros, so the
    // speeds 2 and 0.5 show as "2" and "0.5" before it.
    std::snprintf(speedText, sizeof speedText, "%g\xC3\x97", static_cast<double>(speed));
    std::string s = Clock(seconds) + " / " + Clock(length) + "   " + speedText;
    if (!view.empty()) s += "   " + view;
    // Paused wins over End when both hold.
    if (paused)
        s += "   Paused";
    else if (atEnd)
        s += "   End";
    return s;
}

void ReplayBar::Show(const ReplaySession& session, float speed, bool paused,
                     const std::string& view) {
    visible_ = !session.takenOver();
    root_->SetActive(visible_);
    // The label keeps its last text, which text() withholds while the bar is hidden.
    if (!visible_) return;
    const double length = session.original().Seconds();
    label_->text = Label(session.seconds(), length, speed, paused, session.atEnd(), view);
    // A recording of length 0 leaves the fill empty rather than dividing by it.
    fill_->SetFillAmount(length > 0.0 ? static_cast<float>(session.seconds() / length) : 0.0f);
    Canvas::LayoutAll(*scene_);
}

// Returns 0 to 1 along the track, or -1 when the point is off the bar or the bar is hidden.
float ReplayBar::ShareAt(Vec2 pointer) {
    if (!visible_) return -1.0f;
    // Laid out anew so that the corners read below are current.
    Canvas::LayoutAll(*scene_);
    const std::array<Vec2, 4> c = track_->worldCorners();
    const float left = c[0].x, right = c[2].x;
    // The whole strip's height takes a tap: the track alone is too thin for a finger.
    const float top = c[0].y + kHeight * track_->worldScale().y;
    // A track without width is refused here, before its width becomes the divisor.
    if (right <= left || pointer.y < 0.0f || pointer.y > top) return -1.0f;
    if (pointer.x < left - 12.0f || pointer.x > right + 12.0f) return -1.0f;
    // With the track from 12 to 212, a pointer at 62 gives 0.25; one at 5 is within the slack of
    // 12 and is clamped to 0.
    return std::clamp((pointer.x - left) / (right - left), 0.0f, 1.0f);
}

// Returns the share to seek to, or -1 for none. A press seeks at once and a release seeks again if
// it ends elsewhere on the bar; moves between them seek nothing.
float ReplayBar::SeekAsked(const Input& viewer) {
    float share = -1.0f;
    // A new press takes the drag over, so the release of an earlier finger is then ignored.
    auto press = [&](int who, Vec2 at) {
        const float s = ShareAt(at);
        if (s < 0.0f) return;
        share = pressed_ = s;
        dragging_ = who;
    };
    auto release = [&](int who, Vec2 at) {
        if (dragging_ != who) return;
        dragging_ = kNoDrag;
        // A click lets go where it pressed: the press has sought there already.
        if (const float s = ShareAt(at); s >= 0.0f && s != pressed_) share = s;
    };
    // Press comes before release, so a click that fits in one frame is handled whole.
    if (viewer.pointerPressedThisFrame()) press(kPointer, viewer.pointerPosition());
    if (viewer.pointerReleasedThisFrame()) release(kPointer, viewer.pointerPosition());
    std::vector<int> live;
    for (const Input::Touch& t : viewer.touches()) {
        using P = Input::TouchPhase;
        // A tap within one frame lists only its end: it began where it moved from.
        const bool lastFrame = std::find(live_.begin(), live_.end(), t.fingerId) != live_.end();
        if (t.phase == P::Began || (t.phase == P::Ended && !lastFrame))
            press(t.fingerId, t.position - t.deltaPosition);
        if (t.phase == P::Ended) release(t.fingerId, t.position);
        // A canceled touch ends its drag without a seek.
        if (t.phase == P::Canceled && dragging_ == t.fingerId) dragging_ = kNoDrag;
        if (t.phase == P::Began || t.phase == P::Moved || t.phase == P::Stationary)
            live.push_back(t.fingerId);
    }
    // Replaced after the loop, which still needs the fingers of the previous call.
    live_ = std::move(live);
    return share;
}

}  // namespace aloft

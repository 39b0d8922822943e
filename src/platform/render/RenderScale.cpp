#include "platform/render/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace aloft {

namespace {

constexpr size_t kWindowFrames = 15;
constexpr float kWindowWorkSeconds = 0.25f;
constexpr float kTargetShare = 0.6f;    // of the budget: more work than this is slow
constexpr float kHeadroomShare = 0.5f;  // of the budget, at the next level's pixels
// Vsync's signature: frames whose work fills their interval, and an interval of one period.
constexpr float kBusyShare = 0.97f;    // of the interval
constexpr float kOnTimeShare = 1.03f;  // of the budget
constexpr int kHeadroomWindows = 2;
constexpr float kFirstProbeSeconds = 8.0f;
constexpr float kLastProbeSeconds = 64.0f;
constexpr int kProbeWindows = 2;  // a try undone within these many windows failed

float Median(std::vector<float>& v) {
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

}  // namespace

RenderScale::Quality RenderScale::Parse(const std::string& text, bool* known) {
    if (known) *known = true;
    if (text == "Auto") return Quality::Auto;
    if (text == "Low") return Quality::Low;
    if (text == "High") return Quality::High;
    if (known) *known = false;
    return Quality::Auto;
}

const char* RenderScale::Name(Quality quality) {
    switch (quality) {
        case Quality::Low:
            return "Low";
        case Quality::High:
            return "High";
        case Quality::Auto:
            break;
    }
    return "Auto";
}

RenderScale::RenderScale(float budgetSeconds) : budget_(budgetSeconds) {
    work_.reserve(kWindowFrames);
    interval_.reserve(kWindowFrames);
}

void RenderScale::SetQuality(Quality quality) {
    if (quality == quality_) return;
    quality_ = quality;
    work_.clear();
    interval_.clear();
    windowWork_ = 0.0f;
    headroomWindows_ = 0;
    onTimeSeconds_ = 0.0f;
    sinceProbe_ = -1;
}

void RenderScale::SetBudget(float seconds) {
    if (seconds > 0.0f && std::isfinite(seconds)) budget_ = seconds;
}

float RenderScale::scale() const {
    switch (quality_) {
        case Quality::High:
            return 1.0f;
        case Quality::Low:
            return kLow;
        case Quality::Auto:
            break;
    }
    return kLevels[static_cast<size_t>(level_)];
}

void RenderScale::AddFrame(float workSeconds, float intervalSeconds) {
    if (quality_ != Quality::Auto) return;
    if (!std::isfinite(workSeconds) || !std::isfinite(intervalSeconds) || workSeconds < 0.0f)
        return;
    work_.push_back(workSeconds);
    interval_.push_back(std::max(intervalSeconds, workSeconds));
    windowWork_ += workSeconds;
    if (work_.size() >= kWindowFrames || windowWork_ >= kWindowWorkSeconds) Decide();
}

void RenderScale::Decide() {
    float onTime = 0.0f;
    for (float s : interval_) onTime += s;
    const float work = Median(work_);
    const float interval = Median(interval_);
    work_.clear();
    interval_.clear();
    windowWork_ = 0.0f;
    if (sinceProbe_ >= 0) ++sinceProbe_;

    const int top = 0, floor = static_cast<int>(kLevels.size()) - 1;
    const bool blind = work >= interval * kBusyShare && interval <= budget_ * kOnTimeShare;
    if (!blind && work > budget_ * kTargetShare) {
        if (sinceProbe_ >= 0 && sinceProbe_ <= kProbeWindows)
            probeWait_ = std::min(probeWait_ * 2.0f, kLastProbeSeconds);
        sinceProbe_ = -1;
        calibrateFrom_ = -1;
        // A start that is slow goes straight to the floor, and the next window there tells
        // where it can climb back to: the first frames cannot tell how much of their work
        // would shrink with the pixels, and each level passed on the way down costs its
        // target and the programs first drawn into it (the software renderer's peak memory).
        if (!decided_ && level_ < floor) {
            calibrateFrom_ = level_;
            startWork_ = work;
            Step(floor - level_);
        } else if (level_ < floor) {
            Step(+1);
        }
        decided_ = true;
        return;
    }
    decided_ = true;
    if (calibrateFrom_ >= 0) {
        // The work as a part that stays and one that grows with the pixels, from the two
        // windows: the highest level at which it would not be slow.
        const float s0 = kLevels[static_cast<size_t>(calibrateFrom_)], s1 = kLevels.back();
        const float grows = (startWork_ - work) / (s0 * s0 - s1 * s1);
        const float stays = work - grows * s1 * s1;
        int to = level_;
        if (grows > 0.0f)
            for (int l = calibrateFrom_; l < level_; ++l) {
                const float s = kLevels[static_cast<size_t>(l)];
                if (stays + grows * s * s <= budget_ * kTargetShare) {
                    to = l;
                    break;
                }
            }
        calibrateFrom_ = -1;
        if (to != level_) {
            Step(to - level_);
            return;
        }
    }
    if (sinceProbe_ > kProbeWindows) {
        probeWait_ = kFirstProbeSeconds;  // the try held
        sinceProbe_ = -1;
    }
    if (level_ == top) return;
    const float grow =
        kLevels[static_cast<size_t>(level_ - 1)] / kLevels[static_cast<size_t>(level_)];
    if (work * grow * grow < budget_ * kHeadroomShare) {
        if (++headroomWindows_ >= kHeadroomWindows) Step(-1);
        return;
    }
    headroomWindows_ = 0;
    if (blind) {
        onTimeSeconds_ += onTime;
        if (onTimeSeconds_ >= probeWait_) {
            Step(-1);
            sinceProbe_ = 0;
        }
    } else {
        onTimeSeconds_ = 0.0f;
    }
}

void RenderScale::Step(int by) {
    level_ = std::clamp(level_ + by, 0, static_cast<int>(kLevels.size()) - 1);
    headroomWindows_ = 0;
    onTimeSeconds_ = 0.0f;
}

void RenderScale::ScaledSize(int w, int h, float scale, int& sw, int& sh) {
    sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
    sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
}

}  // namespace aloft

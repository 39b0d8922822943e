/*
 * Writes two HUD lines for a course, the way to the goal and the clock, and judges when a round is
 * over. onStart takes a snapshot of the task's goal index and counts. onFrame compares the task
 * with that snapshot, calls FinishRound once the last goal is left behind, and only then refreshes
 * the snapshot and writes the texts. FinishRound settles the stored best time and restarts the
 * clock, so that same frame already shows the outcome.
 */
#include "game/CourseHud.h"

#include <cmath>
#include <cstdio>

#include "game/TaskManager.h"
#include "platform/core/NumberText.h"
#include "platform/scene/AircraftTags.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Text.h"

namespace aloft {

namespace {

constexpr float kLevelMetres = 10.0f;   // a goal within this height reads as level
constexpr float kAheadDegrees = 10.0f;  // and within this angle of the nose as ahead
constexpr double kResultSeconds = 8.0;  // how long a finished round's line stays up
constexpr float kRadToDeg = 57.2957795f;

}  // namespace

// Rounds to tenths before splitting, so that a carry reaches the minutes: 59.96 s becomes 600
// tenths and prints 1:00.0, not 0:60.0. Negative or non-finite times print as dashes.
std::string CourseHud::FormatTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) return "--";
    const long tenths = std::lround(seconds * 10.0);
    const long h = tenths / 36000, m = tenths / 600 % 60, s = tenths / 10 % 60, t = tenths % 10;
    char buf[48];
    if (h > 0)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld.%ld", h, m, s, t);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld.%ld", m, s, t);
    return buf;
}

std::string CourseHud::Direction(float forwardX, float forwardZ, float toX, float toZ, float dy) {
    std::string way;
    // A nose pointing straight up or down, or a goal within a centimetre horizontally, gives no
    // usable heading, so no turn is named.
    if (forwardX * forwardX + forwardZ * forwardZ < 1e-8f || toX * toX + toZ * toZ < 1e-4f) {
        way = "overhead";
    } else {
        // Headings clockwise from +z, as the compass turns: right is positive.
        float a = (std::atan2(toX, toZ) - std::atan2(forwardX, forwardZ)) * kRadToDeg;
        // Wraps the difference into -180 to 180 so that the shorter turn is named: a nose at 170°
        // and a goal at -170° differ by -340°, which becomes 20° right.
        a = std::remainder(a, 360.0f);
        const float off = std::fabs(a);
        if (off < kAheadDegrees)
            way = "ahead";
        else if (off > 180.0f - kAheadDegrees)
            way = "behind";
        else
            way = FormatNumber(off, "0") + "° " + (a > 0.0f ? "right" : "left");
    }
    if (std::fabs(dy) < kLevelMetres) return way + ", level";
    return way + ", " + FormatNumber(std::fabs(dy), "0") + (dy > 0.0f ? " m above" : " m below");
}

float CourseHud::bestTime() const {
    const float best = scene().settings().GetFloat(settingKey, 0.0f);
    return std::isfinite(best) && best > 0.0f ? best : 0.0f;
}

void CourseHud::onStart() {
    if (!task)
        if (SceneNode* holder = scene().FindWithTag(TaskManager::kTag))
            task = holder->GetComponent<TaskManager>();
    roundStart_ = scene().time().time;
    // Starting from the task's present counts keeps goals already counted from looking new in the
    // first frame.
    if (const TaskManager* tm = task.get()) {
        shown_ = tm->nextPoint;
        reached_ = tm->goalsReached();
        skipped_ = tm->goalsSkipped();
    }
}

void CourseHud::FinishRound(double now, bool timed) {
    const double took = now - roundStart_;
    if (timed) {
        const float best = bestTime();
        // With nothing stored best is 0, so the first timed round is a record; merely equalling
        // the best is not.
        const bool record = best <= 0.0f || took < best;
        if (record) scene().settings().SetFloat(settingKey, static_cast<float>(took));
        result_ = "Course flown in " + FormatTime(took) +
                  (record ? ": a new best!" : " (best " + FormatTime(best) + ")");
        scene().Announce("course: flown in " + FormatNumber(took, "0.0") + " s" +
                         (record ? ", a new best" : ", best " + FormatNumber(best, "0.0") + " s"));
    } else {
        result_ = "Course done with a goal skipped: not timed";
        scene().Announce("course: done with a goal skipped, not timed");
    }
    resultUntil_ = now + kResultSeconds;
    roundStart_ = now;
    skippedInRound_ = false;
}

void CourseHud::onFrame() {
    const TaskManager* tm = task.get();
    if (!tm) return;
    const double now = scene().time().time;
    const int count = static_cast<int>(tm->points.size());
    const bool rounds = tm->taskType == TaskManager::TaskType::pointArray && count > 0;
    // shown_ must still hold the previous frame's index until the test below: in a course of 5 the
    // round ends when a count rises while shown_ is 4, wherever nextPoint has gone since. Skipping
    // that last goal leaves this round untimed without marking the next.
    const int newlyReached = tm->goalsReached() - reached_;
    const int newlySkipped = tm->goalsSkipped() - skipped_;
    // The last goal left behind, flown or skipped: a round is done (a course of one goal too).
    if (rounds && newlyReached + newlySkipped > 0 && shown_ == count - 1)
        FinishRound(now, !skippedInRound_ && newlySkipped == 0);
    else if (newlySkipped > 0)
        skippedInRound_ = true;
    shown_ = tm->nextPoint;
    reached_ = tm->goalsReached();
    skipped_ = tm->goalsSkipped();

    if (Text* text = goalText.get()) {
        const SceneNode* marker = tm->marker.get();
        const SceneNode* player = FindPlayerAircraft(scene());
        std::string line =
            rounds ? "Goal " + std::to_string(shown_ + 1) + " of " + std::to_string(count)
                   : "Goal " + std::to_string(reached_ + 1);
        // The distance is horizontal only, as Direction words the height separately. Without a
        // marker or a player the line stops at the goal number.
        if (marker && player) {
            const Vec3 p = player->position(), g = marker->position(), f = player->forward();
            const float dx = g.x - p.x, dz = g.z - p.z;
            line += ": " + FormatNumber(std::sqrt(dx * dx + dz * dz), "0") + " m, " +
                    Direction(f.x, f.z, dx, dz, g.y - p.y);
        }
        text->text = line;
    }
    if (Text* text = timeText.get()) {
        // The new round's clock runs behind the result, so when the result gives way the time
        // appears at about 8 s.
        if (now < resultUntil_) {
            text->text = result_;
        } else {
            const float best = bestTime();
            std::string line = "Time " + FormatTime(now - roundStart_);
            if (rounds) line += best > 0.0f ? "   Best " + FormatTime(best) : "   Best: none yet";
            if (skippedInRound_) line += "  (skipped: not timed)";
            text->text = line;
        }
    }
}

void CourseHud::Reflect(Reflection<CourseHud>& r) {
    ALOFT_FIELD(r, task);
    ALOFT_FIELD(r, goalText);
    ALOFT_FIELD(r, timeText);
    ALOFT_FIELD(r, settingKey);
    ALOFT_STATE(r, roundStart);
    ALOFT_STATE(r, shown);
    ALOFT_STATE(r, skippedInRound);
}

ALOFT_COMPONENT(CourseHud)

}  // namespace aloft

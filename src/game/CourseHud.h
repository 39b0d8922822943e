#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class TaskManager;
class Text;

// What a pilot flying a course needs on the HUD: the next goal's number, how far it is, which way
// to turn and how much higher or lower it sits; a clock from the start to the last goal; and the
// best time, kept in the settings store under `settingKey`. A round flown with a goal skipped
// (the task's key) is not timed. A finished round is told to the run's record too, and the
// clock starts again for the next round.
class CourseHud : public Component {
public:
    Handle<TaskManager> task;                   // none: the scene's object tagged "TaskManager"
    Handle<Text> goalText;                      // "Goal 2 of 5: 340 m, 30° right, 40 m below"
    Handle<Text> timeText;                      // "Time 1:23.4   Best 3:05.0"
    std::string settingKey = "CourseBestTime";  // seconds; absent: no best time yet

    void onStart() override;
    void onFrame() override;

    // The best time stored, seconds; 0 when there is none.
    float bestTime() const;
    // m:ss.s, h:mm:ss.s from an hour.
    static std::string FormatTime(double seconds);
    // Where a goal lies from an aircraft pointing `forward` (world), in words: "ahead", "30°
    // right", "behind", then "40 m below" (within 10 m: "level").
    static std::string Direction(float forwardX, float forwardZ, float toX, float toZ, float dy);

    static void Reflect(Reflection<CourseHud>& r);

private:
    void FinishRound(double now, bool timed);

    double roundStart_ = 0.0;
    int shown_ = -1;   // the task's nextPoint when last looked at
    int reached_ = 0;  // the task's counts then
    int skipped_ = 0;
    bool skippedInRound_ = false;
    std::string result_;  // the last round's outcome, shown until the next goal is reached
    double resultUntil_ = -1.0;
};

}  // namespace aloft

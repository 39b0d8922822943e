#pragma once

#include <array>
#include <string>
#include <vector>

namespace aloft {

// How large the 3D view is drawn, per axis, against the screen (the UI is always drawn at the
// screen's own size): the player's quality choice and, on Auto, a level that follows the cost
// of the frames to hold the frame budget. Knows nothing of OpenGL: the window driver feeds it
// each frame's times and draws at scale().
//
// Auto looks at windows of frames (a quarter of a second of work, or 15 frames) and their median,
// so one slow frame (a shader built, a scene loaded) moves nothing. It aims to keep a frame's work
// within 60 % of the budget: the rest is the machine's to idle (a phone's battery and heat) and
// room for a busier moment.
// - slow: the work takes more than 60 % of the budget: one level down. If the first window
//   judged is slow, down to the floor at once; the next window, if not slow, splits the work
//   into a part that grows with the pixels and one that stays (the two windows' levels and
//   medians) and climbs to the highest level at which it would not be slow;
// - headroom: the work, grown by the next level's pixels (as if all of it grew with them), would
//   take less than half the budget, two windows running: one level up. Part of every frame
//   does not grow with the pixels, so a level stepped up to is not slow on the same load, and a
//   load between the two bounds stays where it is;
// - no measure: where the display's vsync holds the pace, a frame's work includes the wait for
//   the display and reads as the whole period. Such frames (work and interval alike, on time)
//   count as holding the budget, not as slow; frames that miss it are slow. After 8 s of them it
//   tries a level up; a try undone within two windows makes the next one wait twice as long (up
//   to 64 s).
class RenderScale {
public:
    enum class Quality { Auto, Low, High };
    static constexpr const char* kSettingKey = "Quality";  // "Auto", "Low" or "High"

    // Scale per axis, from the top; the last is the floor: half the screen's pixels each way (a
    // quarter of them), where the aircraft and the ground's texture still read. Half is spread
    // by the nearest pixel, the others bilinearly, which costs a software renderer as much as
    // the pixels a level between 0.71 and 0.5 would save.
    static constexpr std::array<float, 4> kLevels{1.0f, 0.85f, 0.71f, 0.5f};
    static constexpr float kFloor = kLevels.back();
    static constexpr float kLow = kFloor;  // the Low setting: the floor, always

    // The setting's text to a quality; anything else is Auto, with *known false.
    static Quality Parse(const std::string& text, bool* known = nullptr);
    static const char* Name(Quality quality);

    explicit RenderScale(float budgetSeconds = 1.0f / 60.0f);

    // High and Low fix the scale; Auto starts from the level it held last (the top at first).
    void SetQuality(Quality quality);
    Quality quality() const { return quality_; }
    // The frame's budget, the display's period: 1 / its refresh rate.
    void SetBudget(float seconds);

    // One frame drawn: `workSeconds` from its start to the end of its swap, the frame limiter's
    // sleep left out; `intervalSeconds` from the previous frame's start to its own.
    void AddFrame(float workSeconds, float intervalSeconds);

    float scale() const;
    int level() const { return level_; }

    // The pixel size of a w x h screen drawn at `scale`: at least one pixel each way.
    static void ScaledSize(int w, int h, float scale, int& sw, int& sh);

private:
    void Decide();
    void Step(int by);

    Quality quality_ = Quality::Auto;
    float budget_;
    int level_ = 0;  // the Auto level, kept while High or Low is chosen
    std::vector<float> work_;
    std::vector<float> interval_;
    float windowWork_ = 0.0f;
    int headroomWindows_ = 0;
    float onTimeSeconds_ = 0.0f;  // on time without a measure of headroom, since the last step
    float probeWait_ = 8.0f;      // seconds of that before trying a level up
    int sinceProbe_ = -1;         // windows since a level tried up blind; -1: none pending
    bool decided_ = false;        // a window of Auto's has been judged
    int calibrateFrom_ = -1;      // the level a slow start left for the floor, until it climbs
    float startWork_ = 0.0f;      // the median work of that first window
};

}  // namespace aloft

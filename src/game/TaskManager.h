#pragma once

#include <string>
#include <vector>

#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class SceneNode;

// Gives the pilot a goal to fly to: a marker (a body with a trigger volume and a GoalTrigger)
// that moves on to the next goal when the player's aircraft flies into it or the pilot presses
// `key_NextPoint`. The next goal is a random point over the terrain square (0..terrainSize in
// x and z, at a world height of markerAGL_Max or below, 1000 m at least, with a random diameter)
// or the next entry of `points`, round and round. Values that would leave no reachable goal
// fail the load, naming the field. Its object carries the tag "TaskManager".
class TaskManager : public Component {
public:
    enum class TaskType : int { randomPoint = 0, pointArray = 1 };
    static constexpr int spawnEdgeBuffer = 5;  // metres from the terrain's edges
    static constexpr const char* kTag = "TaskManager";

    bool disableMarkerMesh = false;  // the marker still triggers, unseen
    Handle<SceneNode> goalMarkerTemplate;
    int markerAGL_Max = 1000;  // exclusive bound of the random height; heights start at 1000
    int markerDia_Min = 15;    // metres, inclusive
    int markerDia_Max = 100;   // metres, exclusive
    Handle<SceneNode> marker;  // none: a copy of the template is made at start
    int terrainSize = 0;       // metres
    TaskType taskType = TaskType::randomPoint;
    std::vector<Vec3> points;
    int pointLength = 0;
    int nextPoint = -1;  // the entry of `points` shown; -1 before the first
    std::string key_NextPoint = "Tab";
    // Once the aircraft has flown into every entry of `points` with none skipped, the course is
    // done: announced as "course: N goals in T s" (T the game time since the start) and kept
    // here; 0 until then.
    double courseSeconds = 0.0;

    void onLoad() override;
    void onStart() override;
    void onFrame() override;

    // Moves the marker to the next goal.
    void GeneratePoint();
    // The player flew through the goal shown: counted, then the next goal.
    void GoalReached();
    // Goals flown through and goals skipped with the key since the start, for the course's clock.
    int goalsReached() const { return reached_; }
    int goalsSkipped() const { return skipped_; }
    void RandomPoint();
    void CyclePoint();

    static void Reflect(Reflection<TaskManager>& r);

private:
    int reached_ = 0;
    int skipped_ = 0;
    double startTime_ = 0.0;
};

// On the goal marker: the player's aircraft flying into the marker's trigger moves the goal on.
// AI aircraft, projectiles and anything else pass through.
class GoalTrigger : public Component {
public:
    static constexpr const char* tag_Player = "Aircraft_Player";

    void onLoad() override;
    void onZoneEntered(SceneNode& other) override;

    static void Reflect(Reflection<GoalTrigger>& r);

private:
    Handle<TaskManager> tm_;
};

}  // namespace aloft

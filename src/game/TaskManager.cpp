/*
 * Runs a flying task by moving one marker from goal to goal, either at random or through a list of
 * points. TaskManager checks its bounds at load, places the first goal at start, and moves on when
 * a key is pressed or a goal is reached. GoalTrigger reports the player's arrival to GoalReached,
 * which counts it, may time the course, and asks GeneratePoint for the next goal.
 */
#include "game/TaskManager.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Limits.h"
#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/devices/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

ALOFT_ENUM_NAMES(aloft::TaskManager::TaskType,
                 {"randomPoint", aloft::TaskManager::TaskType::randomPoint},
                 {"pointArray", aloft::TaskManager::TaskType::pointArray});

namespace aloft {

namespace {

// Shared by the check in onLoad and the draw in RandomPoint, so the accepted bounds and the drawn
// range agree.
constexpr int kLowestRandomHeight = 1000;
// As many goals as a scene could hold objects: any larger index can only be a slip.
constexpr double kMaxPointIndex = 100000;

const SceneNode& RootOf(const SceneNode& n) {
    const SceneNode* at = &n;
    while (at->parent()) at = at->parent();
    return *at;
}

}  // namespace

// The goal must stay where a pilot can reach it: bounds that would draw from an empty range or
// put the marker nowhere are the author's mistake, told at load.
void TaskManager::onLoad() {
    if (taskType == TaskType::randomPoint) {
        // RandomPoint keeps the buffer clear at both edges: with a buffer of 100, a size of 200
        // would leave only 100 to 100 to draw from.
        if (terrainSize <= 2 * spawnEdgeBuffer)
            FailLoad("terrainSize", "must be more than " + std::to_string(2 * spawnEdgeBuffer) +
                                        " m for random goals, not " + std::to_string(terrainSize));
        if (markerAGL_Max < kLowestRandomHeight)
            FailLoad("markerAGL_Max", "random goals sit at " + std::to_string(kLowestRandomHeight) +
                                          " m or higher: must be at least that, not " +
                                          std::to_string(markerAGL_Max));
        if (markerDia_Min < 1)
            FailLoad("markerDia_Min", "must be at least 1 m, not " + std::to_string(markerDia_Min));
        if (markerDia_Max <= markerDia_Min)
            FailLoad("markerDia_Max", "must be more than markerDia_Min (" +
                                          std::to_string(markerDia_Min) + "), not " +
                                          std::to_string(markerDia_Max));
    } else if (points.empty()) {
        FailLoad("points", "needs at least one point for taskType pointArray");
    }
    // World positions, as an object's: a goal 1e30 m away is no goal, and its distances overflow.
    for (const Vec3& p : points)
        if (!(std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate &&
              std::fabs(p.z) <= kMaxCoordinate))
            FailLoad("points", (Str() << "positions lie within ±1e6 m, not (" << p.x << ", " << p.y
                                      << ", " << p.z << ")")
                                   .str());
}

void TaskManager::onStart() {
    pointLength = static_cast<int>(points.size());
    startTime_ = scene().time().time;
    // A marker already set is used as it is; the template is copied only when there is none.
    if (!marker) {
        if (const SceneNode* original = goalMarkerTemplate.get()) {
            SceneNode& copy = scene().Instantiate(*original);
            // The template may be inactive in the scene, and its copy has to show.
            copy.SetActive(true);
            marker = &copy;
        }
    }
    // Only the mesh is switched; the marker node stays active and can still be moved.
    if (SceneNode* m = marker.get())
        if (auto* mesh = m->GetComponent<MeshRenderer>()) mesh->SetEnabled(!disableMarkerMesh);
    GeneratePoint();
}

void TaskManager::onFrame() {
    for (int n = scene().input().GetKeyPresses(key_NextPoint); n > 0; --n) {
        // A skip counts for the rest of this load: GoalReached then gives no course time.
        ++skipped_;
        GeneratePoint();
    }
}

void TaskManager::GeneratePoint() {
    switch (taskType) {
        case TaskType::pointArray:
            CyclePoint();
            break;
        case TaskType::randomPoint:
            RandomPoint();
            break;
    }
}

void TaskManager::RandomPoint() {
    SceneNode* m = marker.get();
    if (!m) return;
    Random& random = scene().random();
    // The draws come from the scene's shared random source in the order x, z, height, diameter;
    // reordering them changes which goals a given sequence produces.
    const int x = random.Range(spawnEdgeBuffer, terrainSize - spawnEdgeBuffer);
    const int z = random.Range(spawnEdgeBuffer, terrainSize - spawnEdgeBuffer);
    const int y = random.Range(kLowestRandomHeight, markerAGL_Max);
    // The height is used as drawn, with no ground height added.
    m->SetPosition(Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    const float d = static_cast<float>(random.Range(markerDia_Min, markerDia_Max));
    m->SetLocalScale({d, d, d});
}

// Whatever index it holds (a file's, a timeline's, a list shortened mid-flight): the entry after
// it when there is one, else the round starts again at entry 0. Never an increment past the end.
void TaskManager::CyclePoint() {
    SceneNode* m = marker.get();
    // Counted again on every call, since the list can change after onStart; an empty list leaves
    // the marker where it is.
    pointLength = static_cast<int>(points.size());
    if (!m || pointLength <= 0) return;
    // With three points, -1 goes to 0, 0 to 1, and 2 back to 0; a stray 7 or -5 also goes to 0.
    nextPoint = nextPoint >= -1 && nextPoint < pointLength - 1 ? nextPoint + 1 : 0;
    m->SetPosition(points[static_cast<size_t>(nextPoint)]);
}

// Looked up once per load. Without a tagged node holding a TaskManager, tm_ stays empty and
// entering the zone does nothing.
void GoalTrigger::onLoad() {
    if (SceneNode* holder = scene().FindWithTag(TaskManager::kTag))
        tm_ = holder->GetComponent<TaskManager>();
}

void GoalTrigger::onZoneEntered(SceneNode& other) {
    TaskManager* tm = tm_.get();
    const SceneNode* player = scene().FindWithTag(tag_Player);
    // Compares the topmost nodes, so any part of the player's aircraft counts, whichever node
    // entered the zone.
    if (!tm || !player || &RootOf(other) != &RootOf(*player)) return;
    tm->GoalReached();
}

void TaskManager::GoalReached() {
    ++reached_;
    // The course is timed once, on the goal that makes the count equal the list's length: with
    // five points, the fifth reached in a row without a skip. Later rounds go past that count and
    // leave the time alone.
    if (taskType == TaskType::pointArray && pointLength > 0 && reached_ == pointLength &&
        skipped_ == 0 && courseSeconds == 0.0) {
        // Game time since onStart, so a pause does not add to it.
        courseSeconds = scene().time().time - startTime_;
        char text[80];
        std::snprintf(text, sizeof text, "course: %d goals in %.2f s", pointLength, courseSeconds);
        scene().Announce(text);
    }
    // Runs after the timing, and also when the course is done: the point list then starts another
    // round.
    GeneratePoint();
}

void TaskManager::Reflect(Reflection<TaskManager>& r) {
    ALOFT_FIELD(r, disableMarkerMesh);
    ALOFT_FIELD(r, goalMarkerTemplate);
    ALOFT_FIELD(r, markerAGL_Max).Range(-1e6, 1e6);
    ALOFT_FIELD(r, markerDia_Min).Range(-1e6, 1e6);
    ALOFT_FIELD(r, markerDia_Max).Range(-1e6, 1e6);
    ALOFT_FIELD(r, marker);
    ALOFT_FIELD(r, terrainSize).Range(-1e6, 1e6);
    ALOFT_FIELD(r, taskType);
    ALOFT_FIELD(r, points);
    // Computed, not authored: onStart and CyclePoint overwrite it from the list.
    ALOFT_COMPUTED(r, pointLength);
    // The list's length is not checked here; CyclePoint turns an index beyond it into entry 0.
    ALOFT_FIELD(r, nextPoint).Range(-1, kMaxPointIndex);
    ALOFT_COMPUTED(r, courseSeconds);
    ALOFT_FIELD(r, key_NextPoint);
    ALOFT_STATE(r, reached);
    ALOFT_STATE(r, skipped);
}

void GoalTrigger::Reflect(Reflection<GoalTrigger>& r) {
    ALOFT_STATE(r, tm);
}

ALOFT_COMPONENT(TaskManager)
ALOFT_COMPONENT(GoalTrigger)

}  // namespace aloft

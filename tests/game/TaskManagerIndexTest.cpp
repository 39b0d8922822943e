// The goal index a TaskManager holds: refused at load outside -1..100000, and whatever it holds
// at run time (a timeline's set, a list shortened mid-flight) the next goal is a real entry.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game/TaskManager.h"
#include "platform/core/LoadError.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

std::string Course(const std::string& nextPoint) {
    return R"({"objects": [{"name": "Goal"},
        {"name": "Tasks", "tag": "TaskManager", "components": [{"type": "TaskManager",
          "taskType": "pointArray", "marker": "Goal",
          "points": [[0, 500, 0], [20, 500, 0], [40, 500, 0]], "nextPoint": )" +
           nextPoint + "}]}]}";
}

TEST(TaskManagerIndexTest, AnIndexOutsideTheListsRangeIsRefusedAtLoadByName) {
    for (const char* bad : {"-2", "2147483647", "-2147483648", "100001"}) {
        SCOPED_TRACE(bad);
        test::SceneFixture f;
        try {
            f.LoadText(Course(bad), "goals.json");
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_EQ("/objects/1/components/0/nextPoint", e.jsonPath());
            EXPECT_NE(std::string(e.what()).find("nextPoint"), std::string::npos) << e.what();
        }
    }
}

// Goals are world positions: one beyond ±1e6 m (which no pilot reaches and whose distances
// overflow) fails the start naming the field.
TEST(TaskManagerIndexTest, AGoalBeyondTheWorldIsRefusedByName) {
    for (const char* bad : {"[0, 3e8, 0]", "[-1000001, 0, 0]"}) {
        SCOPED_TRACE(bad);
        test::SceneFixture f;
        std::string text = Course("-1");
        text.replace(text.find("[40, 500, 0]"), 12, bad);
        f.LoadText(text);
        try {
            f.Start();
            ADD_FAILURE() << "started";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find("points"), std::string::npos) << e.what();
        }
    }
}

// Past the end (or before -1) the round starts again at entry 0, as it does after the last one.
TEST(TaskManagerIndexTest, WhateverIndexItHoldsTheNextGoalIsAnEntryOfTheList) {
    struct Case {
        int held;
        int points;  // the list cut to this many entries before the goal moves on
        int next;
    };
    const Case cases[] = {
        {0, 3, 1},  {1, 3, 2},  {2, 3, 0},  // the ordinary round
        {-1, 3, 0}, {-5, 3, 0}, {INT_MIN, 3, 0}, {INT_MAX, 3, 0},
        {3, 3, 0},  {2, 2, 0},  {1, 1, 0},  // a shortened list: the held entry is gone
    };
    const float xs[] = {0.0f, 20.0f, 40.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held << " of " << c.points);
        test::SceneFixture f;
        Scene& s = f.LoadText(Course("-1"));
        f.Start();
        auto* tm = s.Find("Tasks")->GetComponent<TaskManager>();
        tm->points.resize(static_cast<size_t>(c.points));
        tm->nextPoint = c.held;
        tm->GeneratePoint();
        EXPECT_EQ(c.next, tm->nextPoint);
        EXPECT_EQ(c.points, tm->pointLength);
        EXPECT_FLOAT_EQ(xs[c.next], s.Find("Goal")->position().x);
    }
}

}  // namespace
}  // namespace aloft

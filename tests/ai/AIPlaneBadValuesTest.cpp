// Controller coefficients past any tuning: refused at load by name; set in code they still give
// the servos finite commands and the controllers finite state.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ai/AIPlane.h"
#include "platform/core/LoadError.h"
#include "platform/scene/Scene.h"
#include "systems/SimpleServo2.h"
#include "tests/support/AutopilotRig.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

TEST(AIPlaneBadValuesTest, CoefficientsAndTargetsBeyondAnyTuningAreRefusedAtLoadByName) {
    struct Case {
        const char* fields;
        const char* path;  // below the component
    };
    const Case cases[] = {
        {R"("pitch": {"p": 3e38})", "/pitch/p"},
        {R"("roll": {"d": 3e38})", "/roll/d"},
        {R"("yaw": {"gain": 3e38})", "/yaw/gain"},
        {R"("yaw": {"i": -3e38})", "/yaw/i"},
        {R"("pitch": {"integralClamp": 1e30})", "/pitch/integralClamp"},
        {R"("maxRoll": 3e38)", "/maxRoll"},
        {R"("rollGain": -3e38)", "/rollGain"},
        {R"("maxPitchAngle": 2147483647)", "/maxPitchAngle"},
        {R"("targetRot": [0, 3e38, 0])", "/targetRot/1"},
        {R"("targetPos": [0, 0, -3e38])", "/targetPos/2"},
        {R"("independentAlt": -2147483648)", "/independentAlt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        test::SceneFixture f;
        try {
            f.LoadText(
                std::string(
                    R"({"objects": [{"name": "Pilot", "components": [{"type": "AIPlane", )") +
                c.fields + "}]}]}");
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_EQ(std::string("/objects/0/components/0") + c.path, e.jsonPath());
        }
    }
}

// A second of flight at 50 Hz with one controller's coefficients pushed past their ranges in
// code (as nothing but code can), and one step of a NaN target: every command stays finite and
// within ±1e6, the servos' surfaces keep finite poses, and the controllers' state (dumped) holds
// no infinity or NaN.
TEST(AIPlaneBadValuesTest, CoefficientsSetPastTheirRangesStillGiveFiniteCommands) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        pidCfs cfs;
    };
    const Case cases[] = {
        {"p 3e38", {false, 1.0f, 3e38f, 0.0f, 0.0f, 1.0f}},
        {"d 3e38", {false, 1.0f, 0.0f, 0.0f, 3e38f, 1.0f}},
        {"gain 3e38", {false, 3e38f, 1.0f, 0.0f, 1.0f, 1.0f}},
        {"p and d infinite", {false, 1.0f, inf, 0.0f, inf, 1.0f}},
        {"i infinite, clamp infinite", {false, 1.0f, 0.0f, inf, 0.0f, inf}},
        {"the largest legal", {false, 1000.0f, 1000.0f, 1000.0f, 1000.0f, 1000.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::SceneFixture f;
        Scene& s = f.NewScene();
        auto [body, servos, ai] = test::MakeAutopilotRig(s);
        body.SetEulerAngles({10, 170, -20});
        ai.targetRot = {-5, -170, 10};
        ai.pitch = ai.roll = ai.yaw = c.cfs;
        f.Start();
        for (int frame = 0; frame < 50; ++frame) {
            body.SetEulerAngles({10.0f - 0.3f * frame, 170.0f + frame, -20.0f + frame});
            // One step with a NaN target (as a broken follow target would give): no error then.
            const float nan = std::numeric_limits<float>::quiet_NaN();
            ai.targetRot = frame == 20 ? Vec3{nan, nan, nan} : Vec3{-5, -170, 10};
            f.Frames(1, 0.02f);
            for (const SimpleServo2* servo : servos) {
                ASSERT_TRUE(std::isfinite(servo->inputAI)) << frame;
                ASSERT_LE(std::fabs(servo->inputAI), 1e6f) << frame;
                ASSERT_TRUE(servo->node().localEulerAngles().IsFinite());
            }
            for (const PID* pid : {&ai.pidPitch(), &ai.pidRoll(), &ai.pidYaw()}) {
                ASSERT_TRUE(std::isfinite(pid->derivative)) << frame;
                ASSERT_TRUE(std::isfinite(pid->integral)) << frame;
                ASSERT_TRUE(std::isfinite(pid->prevErr)) << frame;
            }
        }
    }
}

}  // namespace
}  // namespace aloft

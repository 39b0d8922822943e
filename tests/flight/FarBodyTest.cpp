#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/loop/Telemetry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// A fast aerodynamic body 5 km away (what it is: the fixture's own comment).
constexpr const char* kFastBoxFile = ALOFT_SOURCE_DIR "/tests/fixtures/physics/fast-box.json";

struct Flight {
    std::vector<std::vector<Telemetry::Sample>> rows;  // per watched node, one a frame
    int mostSubsteps = 0;
    float boxSpeed = 0.0f;
};

// A crate riding a kinematic turntable (30°/s), on level ground.
constexpr const char* kTurntable = R"({
  "settings": { "fixedStep": 0.02, "gravity": [0, -9.81, 0] },
  "objects": [
    { "name": "Ground", "components": [ { "type": "PlaneCollider" } ] },
    { "name": "Table", "position": [0, 0.25, 0],
      "components": [ { "type": "RigidBody", "isKinematic": true },
                      { "type": "BoxCollider", "size": [6, 0.5, 6] },
                      { "type": "Spinner", "degreesPerSecond": 30 } ] },
    { "name": "Crate", "position": [2, 0.75, 0],
      "components": [ { "type": "RigidBody", "mass": 2 },
                      { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] } ] } ] })";

// `scene` (a file in assets/scenes, or kTurntable for "turntable") flown `seconds` at 60 frames
// a second, with or without the fast box, each watched node measured every frame as the
// headless telemetry does.
Flight Fly(const char* scene, const std::vector<std::string>& watched, bool withBox, int seconds) {
    test::SceneFixture f;
    const bool inline_ = std::string(scene) == "turntable";
    const std::string path = std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/" + scene;
    Json doc = inline_ ? ParseJsonText(kTurntable, "turntable.json") : ParseJsonFile(path);
    if (withBox) doc["objects"].push_back(ParseJsonFile(kFastBoxFile));
    LoadSceneJson(f.NewScene(), doc, inline_ ? "turntable.json" : path);
    f.Start();
    Scene& s = f.scene();
    Flight run;
    run.rows.resize(watched.size());
    for (int i = 0; i < seconds * 60; ++i) {
        f.Frames(1);
        run.mostSubsteps = std::max(run.mostSubsteps, PhysicsWorld::Of(s).lastSubsteps());
        for (size_t k = 0; k < watched.size(); ++k) {
            const SceneNode* n = s.FindPath(watched[k]);
            EXPECT_NE(nullptr, n) << watched[k];
            if (!n) return run;
            std::vector<Telemetry::Sample>& rows = run.rows[k];
            rows.push_back(Telemetry::Measure(s, *n, rows.empty() ? nullptr : &rows.back()));
        }
    }
    if (const SceneNode* box = s.FindPath("FastBox"))
        run.boxSpeed = box->GetComponent<RigidBody>()->velocity().Length();
    return run;
}

bool Same(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool Same(Vec3 a, Vec3 b) {
    return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z);
}

// A body's flight depends only on what touches it and the air it flies in: a fast body 5 km
// away (which takes 16 substeps a step of its own) changes no other aircraft's telemetry by
// a single bit, whether gliding or rolling on its wheels and climbing, nor a crate carried
// round by a kinematic turntable (which moves in the box's substeps too).
TEST(FarBodyTest, AFastBodyFarAwayLeavesEveryOtherFlightBitForBit) {
    struct Case {
        const char* scene;
        std::vector<std::string> watched;
    };
    std::vector<std::string> sailplanes;
    for (int i = 1; i <= 20; ++i)
        sailplanes.push_back((i < 10 ? "Sailplane0" : "Sailplane") + std::to_string(i) +
                             "/Fuselage");
    const Case cases[] = {{"glide-20.json", sailplanes},
                          {"range.json", {"Aircraft/Trainer/Fuselage"}},
                          {"turntable", {"Crate"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const Flight alone = Fly(c.scene, c.watched, false, 60);
        const Flight with = Fly(c.scene, c.watched, true, 60);
        EXPECT_EQ(16, with.mostSubsteps);  // the box did fly fast
        EXPECT_GT(with.boxSpeed, 150.0f);
        ASSERT_EQ(alone.rows.size(), with.rows.size());
        for (size_t k = 0; k < alone.rows.size(); ++k) {
            ASSERT_EQ(alone.rows[k].size(), with.rows[k].size());
            for (size_t i = 0; i < alone.rows[k].size(); ++i) {
                const Telemetry::Sample &a = alone.rows[k][i], &b = with.rows[k][i];
                const bool same = Same(a.position, b.position) && Same(a.velocity, b.velocity) &&
                                  Same(a.wind, b.wind) && Same(a.airspeed, b.airspeed) &&
                                  Same(a.heightAboveGround, b.heightAboveGround) &&
                                  Same(a.verticalSpeed, b.verticalSpeed) &&
                                  Same(a.heading, b.heading) && Same(a.pitch, b.pitch) &&
                                  Same(a.bank, b.bank) &&
                                  Telemetry::CsvRow(a) == Telemetry::CsvRow(b);
                if (!same) {
                    ADD_FAILURE() << c.watched[k] << " differs from frame " << i << ": "
                                  << Telemetry::CsvRow(a) << " against " << Telemetry::CsvRow(b);
                    break;
                }
            }
        }
    }
}

}  // namespace
}  // namespace aloft

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Slider.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// The airfield's trainer put 300 m up in still air at idle, hands off: after half a minute it
// glides steadily at a real trainer's 10-14 m/s with a glide ratio of 8-12 (its gear, struts
// and fuselage cost it what its clean airframe gave, 12.8). Measured: 13.8 m/s sinking
// 1.42 m/s, 9.7.
TEST(TrainerGlideTest, IdleGlideIsARealTrainers) {
    test::SceneFixture f;
    f.settings.SetInt("ShowThermals", 0);  // a stored atmosphere: no thermals, no wind
    f.settings.SetInt("Thermals", 0);
    f.settings.SetInt("ShowWind", 0);
    f.settings.SetFloat("WindSpd", 0.0f);
    f.engine.LoadScene(std::string(ALOFT_SOURCE_DIR) + "/assets/scenes/airfield.json");
    SceneNode* trainer = f.scene().Find("Trainer");
    SceneNode* fuselage = f.scene().FindPath("Trainer/Fuselage");
    ASSERT_TRUE(trainer && fuselage);
    f.scene().FindPath("HUD/Throttle")->GetComponent<Slider>()->SetValue(-1.0f);
    trainer->SetPosition({0.0f, 300.0f, -1000.0f});
    for (RigidBody* rb : trainer->GetComponentsInChildren<RigidBody>())
        rb->SetVelocity({0.0f, -1.0f, 13.0f});
    const RigidBody* rb = fuselage->GetComponent<RigidBody>();
    double speed = 0.0, vy = 0.0;
    float slowest = 1e9f, fastest = 0.0f;
    int n = 0;
    for (int i = 0; i < 60 * 60; ++i) {
        f.Frames(1, 1.0f / 60.0f);
        if (i < 30 * 60) continue;
        const Vec3 v = rb->velocity();
        speed += v.Length();
        vy += v.y;
        slowest = std::min(slowest, v.Length());
        fastest = std::max(fastest, v.Length());
        ++n;
    }
    const float meanSpeed = static_cast<float>(speed / n), sink = static_cast<float>(-vy / n);
    EXPECT_GT(meanSpeed, 10.0f);
    EXPECT_LT(meanSpeed, 14.0f);
    EXPECT_GT(meanSpeed / sink, 8.0f) << "sink " << sink << " m/s";
    EXPECT_LT(meanSpeed / sink, 12.0f) << "sink " << sink << " m/s";
    EXPECT_LT(fastest - slowest, 1.0f) << "a steady glide";
}

}  // namespace
}  // namespace aloft

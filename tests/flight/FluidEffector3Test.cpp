/*
 * Checks how a FluidEffector3 measures a part's shape at start and turns the air's motion past it
 * into force. Most tests build a part in a scene without gravity, set its fields and children,
 * call Start() so that the effector derives its areas, coefficients and curves, and then read
 * those results. The force tests go on to set a velocity, clear the body's pending force and call
 * onPhysicsStep() by hand, so that nothing moves between the input and the check. The last two
 * tests load their parts from scene text instead, to cover the load errors and the authored
 * fields.
 */
#include "flight/FluidEffector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Angles.h"
#include "platform/core/LoadError.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshGen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

using test::ExpectNear;

// Face areas follow from the sides: 0.02 x 0.3 = 0.006 m² on axis 0, 2 x 0.3 = 0.6 on axis 1 and 2
// x 0.02 = 0.04 on axis 2. The expected numbers below rest on these, so a change of size here
// means working them out again.
constexpr Vec3 kWingBox{2.0f, 0.02f, 0.3f};  // the reference wing: lift axis 1, aspect ratio 6.67
constexpr Vec3 kFlapBox{1.0f, 0.01f, 0.1f};  // a control surface of 0.1 m² on the lift axis

std::shared_ptr<Mesh> BoxMesh(Vec3 size) {
    return std::make_shared<Mesh>(MeshGen::Box(size));
}

// A scene without gravity; parts are built in code and started by hand.
struct Aero : test::SceneFixture {
    // Points at the scene that NewScene() returned; the helpers below add their nodes to it.
    Scene* s = nullptr;
    Aero() {
        s = &NewScene();
        // With no weight in the scene, what moves a part is the air alone.
        // DegenerateMeshesNeverMakeNaN puts gravity back for its flights.
        s->sceneSettings().gravity = Vec3{};
    }
    SceneNode& Node(const std::string& name, std::shared_ptr<Mesh> mesh,
                    SceneNode* parent = nullptr) {
        SceneNode& n = s->CreateNode(name, parent);
        // A null mesh leaves the node without a MeshRenderer, which is how the cases make plain
        // holder nodes.
        if (mesh) n.AddComponent<MeshRenderer>().mesh = std::move(mesh);
        return n;
    }
    // Returns an effector that has not been set up yet: the caller sets its fields and adds its
    // children first and then calls Start(), since the derived values are read from the state at
    // that moment.
    FluidEffector3& Part(std::shared_ptr<Mesh> mesh, bool withBody = true) {
        SceneNode& n = Node("Part", std::move(mesh));
        if (withBody) n.AddComponent<RigidBody>();
        return n.AddComponent<FluidEffector3>();
    }
};

float StallTime(const FluidEffector3& e) {
    // Key 3 is the positive stall key. Curve times are angles over 90 degrees, so the reference
    // wing's 0.14634 is 13.17 degrees.
    return e.liftCurve[3].time;
}

// 10 m/s in the y-z plane, `degreesBelow` below the forward axis.
Vec3 Descending(float degreesBelow, float speed = 10.0f) {
    // This is the part's velocity, not the wind, so a level wing meets the air from below at the
    // same angle. For 13.17 degrees at 10 m/s it gives about (0, -2.278, 9.737).
    float a = degreesBelow * kRadPerDeg;
    return Vec3{0.0f, -std::sin(a), std::cos(a)} * speed;
}

// The stall time is (90 - 80.5 / (1 + 1 / (6.6667 x 3.14))) / 90 = 0.14634. The lift coefficient
// is 0.9 x 1.5 / (1.5 / (6.6667 x 3.14) + 1) = 1.2597, where the 0.9 applies to a symmetrical
// section only. Axes other than the lift axis get no lift coefficient at all.
TEST(FluidEffector3Test, ReferenceWingSetUp) {
    Aero w;
    FluidEffector3& e = w.Part(BoxMesh(kWingBox));
    // Has to be set before Start(), which hands it to the body; the last check of this test reads
    // it back from there.
    e.centerOfMassOffset = {0, 0, 0.05f};
    w.Start();

    EXPECT_EQ(1, e.numSurf);
    EXPECT_TRUE(e.controlSurface.empty());
    ASSERT_EQ(1u, e.aeroFoilSurface.size());
    EXPECT_EQ(&e.node(), e.aeroFoilSurface[0].transform.get());
    // Extents are half sizes, as the 1.0 for a 2 m span shows.
    ExpectNear({1.0f, 0.01f, 0.15f}, e.boundExtents);
    ExpectNear({0, 0, 0}, e.boundOffset);
    EXPECT_NEAR(0.006f, e.surfaceArea[0], 1e-6f);
    EXPECT_NEAR(0.6f, e.surfaceArea[1], 1e-6f);
    EXPECT_NEAR(0.04f, e.surfaceArea[2], 1e-6f);
    EXPECT_EQ(1, e.liftAxis);
    EXPECT_NEAR(6.6667f, e.aspectRatio[1], 1e-4f);
    EXPECT_NEAR(0.14634f, StallTime(e), 1e-5f);
    EXPECT_NEAR(1.2597f, e.liftCoeff[1], 1e-4f);
    EXPECT_EQ(0.0f, e.liftCoeff[0]);
    EXPECT_EQ(0.0f, e.liftCoeff[2]);
    EXPECT_NEAR(16.747f, e.inducedDragConst, 1e-3f);
    EXPECT_NEAR(1.283f, e.dragCoeff[1], 1e-4f);
    EXPECT_NEAR(0.08f, e.dragCoeff[0], 1e-7f);
    EXPECT_NEAR(0.08f, e.dragCoeff[2], 1e-7f);

    // The effector finds the body on its own node and changes it: the test itself sets neither the
    // spin limit nor the centre of mass on the body.
    RigidBody& rb = *e.rb;
    EXPECT_EQ(e.node().GetComponent<RigidBody>(), &rb);
    EXPECT_EQ(10000.0f, rb.maxAngularVelocity());
    ExpectNear({0, 0, 0.05f}, rb.centerOfMass());
}

// How the surface list, areas and lift-axis aspect ratio come out of a part's shape.
TEST(FluidEffector3Test, SetUpCases) {
    // Children are created in list order and a parent is looked up by name under the part, so a
    // holder must be listed before the nodes it holds.
    struct Child {
        const char* parent;  // "" for the part itself
        const char* name;
        bool hasMesh;
        Vec3 size;
        Vec3 position;
        Vec3 euler;
        bool active = true;
    };
    // The lift axis is the one with the largest area, and its aspect ratio is span squared over
    // total area: 4 / 0.6 = 6.67 for the bare wing and 4 / 0.7 = 5.71 with a flap. For the 1 x 1 x
    // 2 box it is 1 / 2 = 0.5. At node scale 2 the span stays 2 while the area grows to 2.4, so
    // the ratio drops to 1.67.
    struct Case {
        const char* what;
        Vec3 box;
        std::vector<Child> children;
        // Only a value above 0 replaces the measured ratio; the cases show both -1 and 0 leaving
        // it in place.
        float setAR = -1.0f;
        float aRGain = 1.0f;
        Vec3 scale = Vec3::One();
        int numSurf;
        int liftAxis;
        Vec3 areas;
        float liftAR;
    };
    const Case cases[] = {
        {"equal areas on axes 0 and 1: the lower index",
         {1, 1, 2},
         {},
         -1,
         1,
         Vec3::One(),
         1,
         0,
         {2, 2, 1},
         0.5f},
        {"a control surface adds to axes 0 and 1, not to 2, whatever its pose",
         kWingBox,
         {{"", "Flap", true, kFlapBox, {0, 0, -0.2f}, {30, 0, 0}}},
         -1,
         1,
         Vec3::One(),
         2,
         1,
         {0.007f, 0.7f, 0.04f},
         4.0f / 0.7f},
        {"setAR replaces the measured ratio",
         kWingBox,
         {},
         4,
         1,
         Vec3::One(),
         1,
         1,
         {0.006f, 0.6f, 0.04f},
         4},
        {"setAR 0 leaves the measured ratio times aRGain",
         kWingBox,
         {},
         0,
         0.5f,
         Vec3::One(),
         1,
         1,
         {0.006f, 0.6f, 0.04f},
         3.3333f},
        {"no mesh-bearing children: one surface",
         kWingBox,
         {{"", "Empty", false, {}, {0, 0, -1}, {}}},
         -1,
         1,
         Vec3::One(),
         1,
         1,
         {0.006f, 0.6f, 0.04f},
         6.6667f},
        {"nested and inactive children",
         kWingBox,
         {{"", "Holder", false, {}, {0, 0, 0}, {}},
          {"Holder", "Tab", true, kFlapBox, {0, 0, -0.2f}, {}},
          {"", "Hidden", true, kFlapBox, {0, 0, -0.2f}, {}, false}},
         -1,
         1,
         Vec3::One(),
         2,
         1,
         {0.007f, 0.7f, 0.04f},
         4.0f / 0.7f},
        // Areas carry the world scale, box sizes stay local.
        {"node scale 2", kWingBox, {}, -1, 1, {2, 2, 2}, 1, 1, {0.024f, 2.4f, 0.16f}, 4.0f / 2.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Aero w;
        FluidEffector3& e = w.Part(BoxMesh(c.box));
        e.node().SetLocalScale(c.scale);
        e.setAR = c.setAR;
        e.aRGain = c.aRGain;
        for (const Child& ch : c.children) {
            SceneNode* parent = *ch.parent ? e.node().FindChild(ch.parent) : &e.node();
            ASSERT_NE(nullptr, parent);
            SceneNode& n = w.Node(ch.name, ch.hasMesh ? BoxMesh(ch.size) : nullptr, parent);
            n.SetLocalPosition(ch.position);
            n.SetLocalEulerAngles(ch.euler);
            // The inactive child has a mesh too, yet it must add neither a surface nor any area:
            // its case still expects 2 surfaces and 0.7 m².
            n.SetActive(ch.active);
        }
        w.Start();
        EXPECT_EQ(c.numSurf, e.numSurf);
        // The first aerofoil surface is the part itself, so the list of control surfaces is one
        // shorter.
        EXPECT_EQ(static_cast<size_t>(c.numSurf - 1), e.controlSurface.size());
        EXPECT_EQ(static_cast<size_t>(c.numSurf), e.aeroFoilSurface.size());
        EXPECT_EQ(c.liftAxis, e.liftAxis);
        EXPECT_NEAR(c.areas.x, e.surfaceArea[0], 1e-5f);
        EXPECT_NEAR(c.areas.y, e.surfaceArea[1], 1e-5f);
        EXPECT_NEAR(c.areas.z, e.surfaceArea[2], 1e-5f);
        EXPECT_NEAR(c.liftAR, e.aspectRatio[static_cast<size_t>(c.liftAxis)], 1e-4f);
    }
}

TEST(FluidEffector3Test, ControlSurfaceRecordAndCombinedBox) {
    Aero w;
    FluidEffector3& e = w.Part(BoxMesh(kWingBox));
    SceneNode& flap = w.Node("Flap", BoxMesh(kFlapBox), &e.node());
    flap.SetLocalPosition({0, 0, -0.2f});
    w.Start();
    ASSERT_EQ(2u, e.aeroFoilSurface.size());
    EXPECT_EQ(&flap, e.controlSurface[0].get());
    EXPECT_EQ(&flap, e.aeroFoilSurface[1].transform.get());
    // The flap's record keeps all three of its areas, including the 0.01 on axis 2 that the part's
    // own total leaves out.
    EXPECT_NEAR(0.001f, e.aeroFoilSurface[1].surfaceArea[0], 1e-6f);
    EXPECT_NEAR(0.1f, e.aeroFoilSurface[1].surfaceArea[1], 1e-6f);
    EXPECT_NEAR(0.01f, e.aeroFoilSurface[1].surfaceArea[2], 1e-6f);
    // z from -0.25 (the flap's trailing edge) to 0.15.
    ExpectNear({1.0f, 0.01f, 0.2f}, e.boundExtents);
    // The middle of that span is (-0.25 + 0.15) / 2 = -0.05. The flap is narrower and thinner than
    // the wing, so x and y stay as they were.
    ExpectNear({0, 0, -0.05f}, e.boundOffset);
}

TEST(FluidEffector3Test, FacingAreaCountsOnlyTrianglesFacingTheDirection) {
    Mesh up;  // one triangle whose winding faces +y, area 0.5
    up.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    up.triangles = {0, 1, 2};
    Mesh down = up;
    down.triangles = {0, 2, 1};
    Mesh ragged = up;
    ragged.triangles = {0, 1, 2, 0, 1};  // a broken last triangle is ignored
    const Mesh box = MeshGen::Box(kWingBox);
    struct Case {
        const char* what;
        const Mesh* mesh;
        Vec3 direction;
        float area;
    };
    // A triangle counts by its area projected on the unit direction, so at 45 degrees 0.5 becomes
    // 0.354 and the direction's length makes no difference. A closed box gives one face per axis,
    // not two, because the opposite face is turned away. A zero direction must give 0 rather than
    // NaN.
    const Case cases[] = {
        {"facing", &up, {0, 1, 0}, 0.5f},
        {"any length of direction", &up, {0, 7, 0}, 0.5f},
        {"oblique: the projection", &up, {0, 1, 1}, 0.5f / std::sqrt(2.0f)},
        {"wound the other way", &down, {0, 1, 0}, 0.0f},
        {"seen from behind", &down, {0, -1, 0}, 0.5f},
        {"a zero direction", &up, {0, 0, 0}, 0.0f},
        {"a broken last triangle", &ragged, {0, 1, 0}, 0.5f},
        {"closed box along x", &box, {1, 0, 0}, 0.006f},
        {"closed box along -z", &box, {0, 0, -1}, 0.04f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.area, FluidEffector3::CalculateFacingArea(*c.mesh, c.direction), 1e-6f)
            << c.what;
}

TEST(FluidEffector3Test, CamberedSectionCurves) {
    Aero w;
    FluidEffector3& e = w.Part(BoxMesh(kWingBox));
    e.symmetricalAerofoil = false;
    // Must come before Start(), as the curves are built from it. A ratio of 6 gives the stall time
    // (90 - 80.5 / (1 + 1 / 18.84)) / 90 = 0.15064.
    e.setAR = 6;
    w.Start();
    const Curve& lift = e.liftCurve;
    ASSERT_EQ(6, lift.length());
    // The cambered section is not mirrored: its negative stall key lies 0.01 further out, at
    // -0.16064, and reaches only -0.75. The post-stall keys sit at 1.5 times their stall times,
    // 0.22596 and -0.24096, and the negative one has 0.75 of the positive one's value: 0.75 x
    // 0.89519 = 0.67139.
    EXPECT_NEAR(0.15064f, lift[3].time, 1e-5f);
    EXPECT_NEAR(0.22596f, lift[4].time, 1e-5f);
    EXPECT_NEAR(0.89519f, lift[4].value, 1e-5f);  // h
    EXPECT_NEAR(-0.24096f, lift[1].time, 1e-5f);
    EXPECT_NEAR(-0.67139f, lift[1].value, 1e-5f);
    EXPECT_NEAR(-0.16064f, lift[2].time, 1e-5f);
    EXPECT_NEAR(-0.75f, lift[2].value, 1e-6f);
    // Cambered: no 0.9 on the lift coefficient.
    EXPECT_NEAR(1.5f / (1.5f / (6 * 3.14f) + 1), e.liftCoeff[1], 1e-5f);

    const Curve& cpc = e.cpCurve;
    ASSERT_EQ(5, cpc.length());
    EXPECT_NEAR(-0.018138f, cpc[2].time, 1e-6f);  // tz, from m 5.6220 and y0 0.15311
    EXPECT_NEAR(-0.5f, cpc[2].value, 1e-7f);
    // The centre of pressure curve mirrors the positive stall time here, while the lift curve's
    // negative stall key is at -0.16064.
    EXPECT_NEAR(-0.15064f, cpc[1].time, 1e-5f);  // -ts, not -b
    EXPECT_NEAR(0.498f, cpc[3].value, 1e-7f);
}

TEST(FluidEffector3Test, SymmetricCurvesAndTheStubbyCase) {
    Aero w;
    FluidEffector3& wing = w.Part(BoxMesh(kWingBox));
    // Both parts live in one scene and are set up by the same Start(); each gets curves from its
    // own aspect ratio.
    FluidEffector3& stub = w.Part(BoxMesh(kWingBox));
    stub.setAR = 0.1f;  // stall time 0.786: the post-stall keys lie beyond +-1
    w.Start();

    const float ts = StallTime(wing);
    EXPECT_NEAR(0.0f, wing.liftCurve.Evaluate(0.0f), 1e-6f);  // a symmetric section at t = 0
    EXPECT_NEAR(1.0f, wing.liftCurve.Evaluate(ts), 1e-6f);
    EXPECT_NEAR(-1.0f, wing.liftCurve.Evaluate(-ts), 1e-6f);
    EXPECT_NEAR(0.49f, wing.cpCurve.Evaluate(0.0f), 1e-6f);
    EXPECT_NEAR(0.5f, wing.cpCurve.Evaluate(ts), 1e-6f);
    // This curve rises smoothly from 0 along the surface to 1 square on to the air, and is the
    // same for both signs: at t = 0.5 or -0.5 it is 0.75 - 0.25 = 0.5.
    for (float t : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
        EXPECT_NEAR(3 * t * t - 2 * std::fabs(t * t * t), wing.dragCurve.Evaluate(t), 1e-6f);

    const std::vector<CurveKey>& keys = stub.liftCurve.keys();
    ASSERT_EQ(6u, keys.size());
    // The post-stall times, about 1.5 x 0.786 = 1.18, pass the ends of the -1 to 1 range, so the
    // keys are in order only if they are sorted by time.
    for (size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i - 1].time, keys[i].time);
    const float stubTs = 0.78625f;
    EXPECT_NEAR(stubTs, (90 - 80.5f / (1 + 1 / (0.1f * 3.14f))) / 90, 1e-4f);
    EXPECT_NEAR(1.0f, stub.liftCurve.Evaluate(stubTs), 1e-3f);
    for (float t = -1.0f; t <= 1.0f; t += 0.05f)
        EXPECT_TRUE(std::isfinite(stub.liftCurve.Evaluate(t)));
}

// The reference wing, level, at 10 m/s with the air 13.17 degrees below its forward axis
// (t = ts): lift 46.295 N, lift-axis drag 6.3373 N, frontal drag 0.073855 N.
TEST(FluidEffector3Test, ForceStepAtTheStallTime) {
    Aero w;
    FluidEffector3& e = w.Part(BoxMesh(kWingBox));
    e.node().SetPosition({3, 50, -2});
    w.Start();
    RigidBody& rb = *e.rb;
    const float ts = StallTime(e);
    const Vec3 v = Descending(ts * 90.0f);
    rb.SetVelocity(v);
    // Clearing comes after the velocity is set and just before the step, so pendingForce() holds
    // what this one call adds and nothing else.
    rb.ClearPending();
    e.onPhysicsStep();

    const Vec3 dir = v.Normalized();
    const Vec3 u{0.0f, dir.z, -dir.y};  // across the motion, on the up side
    const Vec3 f = rb.pendingForce();
    // Lift is 100 x 0.6 x 0.6125 x 1.2597 = 46.295, as the lift curve is 1 at the stall time. The
    // frontal face meets the air at t = 1 - 0.14634 = 0.85366, where the drag curve is 0.942,
    // giving 100 x 0.04 x 0.6125 x 0.4 x 0.08 x 0.942 = 0.0739.
    EXPECT_NEAR(46.295f, Vec3::Dot(f, u), 2e-3f);
    EXPECT_NEAR(6.3373f + 0.073855f, -Vec3::Dot(f, dir), 2e-4f);
    EXPECT_NEAR(0.0f, f.x, 1e-5f);
    // The centre of pressure lies ahead of the box centre, towards +z.
    ExpectNear({0, 0, 0.036514f}, e.cp - e.node().position(), 1e-5f);
    EXPECT_NEAR(100.0f, e.airVelSqrMag, 1e-3f);

    // The same per axis.
    struct Case {
        const char* what;
        Vec3 nrm;
        float liftGain, dragGain;
        bool main;
        float lift, drag;
    };
    const Case cases[] = {
        {"lift axis", {0, 0.6f, 0}, e.liftCoeff[1], e.dragCoeff[1], true, 46.295f, 6.3373f},
        {"frontal axis", {0, 0, 0.04f}, 0.0f, 0.4f * e.dragCoeff[2], false, 0.0f, 0.073855f},
        {"side axis", {0.006f, 0, 0}, e.liftCoeff[0], e.dragCoeff[0], false, 0.0f, 0.0f},
        {"along the motion: drag only", dir * 0.6f, e.liftCoeff[1], 1.0f, false, 0.0f,
         100 * 0.6f * 0.6125f},
    };
    for (const Case& c : cases) {
        // No velocity is passed in: the call works from the air velocity the effector kept from
        // the step above, so that step has to come first.
        Vec3 fa = e.CalcForceOnAxis(c.nrm, 0.0f, c.liftGain, c.dragGain, c.main);
        EXPECT_NEAR(c.lift, Vec3::Dot(fa, u), 2e-3f) << c.what;
        EXPECT_NEAR(c.drag, -Vec3::Dot(fa, dir), 2e-4f) << c.what;
    }
}

// Main surface 0.6 m² and a 0.1 m² flap turned 90 degrees: |N[1]| = 0.60828, dA = 0.091724,
// g = 1.1310, and axis 2 drags on 0.04 + dA.
TEST(FluidEffector3Test, DeflectedControlSurfaceShrinksAndTiltsTheLiftAxis) {
    Aero w;
    FluidEffector3& e = w.Part(BoxMesh(kWingBox));
    SceneNode& flap = w.Node("Flap", BoxMesh(kFlapBox), &e.node());
    w.Start();
    // Turned only after Start(): the areas stay as measured, while each step takes the surfaces'
    // directions from their current pose. The flap's normal now lies across the wing's, so the sum
    // is sqrt(0.36 + 0.01) = 0.60828, and dA = 0.7 - 0.60828.
    flap.SetLocalRotation(Quat::AngleAxis(90.0f, Vec3::Right()));
    RigidBody& rb = *e.rb;
    rb.SetVelocity(Descending(5.0f, 20.0f));
    rb.ClearPending();
    e.onPhysicsStep();
    const Vec3 stepForce = rb.pendingForce();

    const Vec3 n1 = Vec3::Up() * 0.6f + flap.up() * 0.1f;
    const Vec3 n2 = Vec3::Forward() * 0.04f + flap.forward() * 0.01f;
    EXPECT_NEAR(0.60828f, n1.Length(), 1e-5f);
    const float dA = 0.091724f, g = 1.1310f;
    EXPECT_NEAR(g, 1 + dA / 0.7f, 1e-4f);
    // The expected force is built from CalcForceOnAxis, which ForceStepAtTheStallTime checks by
    // numbers; what is tested here is the normals, dA and gains the step passes to it. Axis 0
    // keeps its full 0.007 because the flap turns about that axis.
    Vec3 expected = e.CalcForceOnAxis({0.007f, 0, 0}, 0, e.liftCoeff[0], e.dragCoeff[0], false);
    expected += e.CalcForceOnAxis(n1, 0, e.liftCoeff[1] * g, e.dragCoeff[1], true);
    expected += e.CalcForceOnAxis(n2, dA, 0, e.dragCoeff[2] * 0.4f * g, false);
    ExpectNear(expected, stepForce, 2e-3f * expected.Length());
    // The tolerance above scales with the expected force, so this makes sure there is a real force
    // to compare.
    EXPECT_GT(expected.Length(), 1.0f);
}

TEST(FluidEffector3Test, ForcesStopAtTheBoundAndVanishWithTheAirSpeed) {
    Aero w;
    FluidEffector3& e = w.Part(BoxMesh(kWingBox));
    w.Start();
    RigidBody& rb = *e.rb;
    const float ts = StallTime(e);
    // At the body's top speed the bound decides the size of the force, and the stall angle keeps
    // lift and drag both in play.
    const Vec3 v = Descending(ts * 90.0f, RigidBody::kMaxLinearSpeed);
    rb.SetVelocity(v);
    rb.ClearPending();
    e.onPhysicsStep();
    const Vec3 dir = v.Normalized(), u{0.0f, dir.z, -dir.y};
    // Lift bounded once; drag bounded on the lift axis and again on the frontal axis.
    EXPECT_NEAR(1e6f, Vec3::Dot(rb.pendingForce(), u), 1.0f);
    // The bound holds for each axis's drag by itself, not for the sum, so the total may reach
    // twice 1e6.
    EXPECT_NEAR(2e6f, -Vec3::Dot(rb.pendingForce(), dir), 2.0f);

    struct Case {
        const char* what;
        Vec3 velocity, wind;
    };
    const Case still[] = {
        {"at rest in still air", {0, 0, 0}, {0, 0, 0}},
        {"carried by the wind", {3, -1, 12}, {3, -1, 12}},
    };
    for (const Case& c : still) {
        rb.SetVelocity(c.velocity);
        e.wind = c.wind;
        rb.ClearPending();
        e.onPhysicsStep();
        // The tolerance is zero on purpose: with velocity equal to wind the air speed is exactly
        // 0, and no trace of force may remain.
        ExpectNear({0, 0, 0}, rb.pendingForce(), 0.0f);
        ExpectNear(e.node().position(), e.cp);  // the box centre
    }
}

// Flat, empty and single-triangle shapes fly 200 steps under gravity without NaN.
TEST(FluidEffector3Test, DegenerateMeshesNeverMakeNaN) {
    auto oneTriangle = std::make_shared<Mesh>();
    oneTriangle->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    oneTriangle->triangles = {0, 2, 1};
    // Filling in the vertices does not update the bounds, so a mesh made by hand needs this call
    // before its box is measured.
    oneTriangle->RecalculateBounds();
    const std::shared_ptr<Mesh> shapes[] = {
        BoxMesh({1, 0, 0.5f}),                              // a plate of zero thickness
        std::make_shared<Mesh>(MeshGen::Plane({1, 0.3f})),  // open, facing up only
        std::make_shared<Mesh>(),                           // nothing at all
        oneTriangle,
        BoxMesh({0, 0, 0}),
    };
    for (size_t i = 0; i < std::size(shapes); ++i) {
        SCOPED_TRACE(i);
        Aero w;
        w.s->sceneSettings().gravity = {0, -9.81f, 0};
        FluidEffector3& e = w.Part(shapes[i]);
        // A tilted part and a wind off its path bring air onto all three axes, so a zero area or
        // side is met on whichever axis it lies.
        e.node().SetEulerAngles({10, 20, 30});
        e.node().GetComponent<RigidBody>()->SetVelocity({1, -2, 15});
        e.wind = {0.5f, 0, -1};
        w.Start();
        // Covers the derived constants as well as the motion, since a ratio over a zero area would
        // show there before it reached the body.
        auto finite = [&] {
            bool ok = e.cp.IsFinite() && e.airVel.IsFinite() && std::isfinite(e.airVelSqrMag) &&
                      std::isfinite(e.inducedDragConst) && e.node().position().IsFinite() &&
                      e.rb->velocity().IsFinite() && e.rb->angularVelocity().IsFinite();
            for (int k = 0; k < 3; ++k)
                ok = ok && std::isfinite(e.liftCoeff[k]) && std::isfinite(e.dragCoeff[k]) &&
                     std::isfinite(e.aspectRatio[k]) && std::isfinite(e.surfaceArea[k]) &&
                     std::isfinite(e.ars[k][0]) && std::isfinite(e.ars[k][1]);
            return ok;
        };
        // Checked once before the first step, to tell a bad set-up from a flight that goes bad
        // later.
        ASSERT_TRUE(finite());
        for (int step = 0; step < 200; ++step) {
            // 200 steps of 0.02 s make 4 seconds of flight.
            w.Frames(1, 0.02f);
            ASSERT_TRUE(finite()) << "step " << step;
        }
    }
}

TEST(FluidEffector3Test, MissingPiecesAreLoadErrors) {
    struct Case {
        const char* what;
        const char* objects;
        const char* message;
    };
    const Case cases[] = {
        {"no mesh",
         R"([{"name": "Wing", "components": [{"type": "RigidBody"}, {"type": "FluidEffector3"}]}])",
         "FluidEffector3 on 'Wing': needs a MeshRenderer with a mesh and a RigidBody on its own "
         "node"},
        {"no body",
         R"([{"name": "Wing", "children": [{"name": "Tip", "components": [
              {"type": "MeshRenderer", "mesh": {"box": [1, 1, 1]}},
              {"type": "FluidEffector3"}]}]}])",
         "FluidEffector3 on 'Wing/Tip': needs a MeshRenderer with a mesh and a RigidBody"},
        {"an authored control surface without a mesh",
         R"([{"name": "Wing", "components": [{"type": "RigidBody"},
              {"type": "MeshRenderer", "mesh": {"box": [2, 0.02, 0.3]}},
              {"type": "FluidEffector3", "getCSFromChildren": false,
               "controlSurface": [{"ref": "Wing/Flap"}]}],
            "children": [{"name": "Flap"}]}])",
         "control surface 'Wing/Flap' needs a MeshRenderer with a mesh"},
    };
    for (const Case& c : cases) {
        test::SceneFixture f;
        // Loading stays outside the try block: these scenes must load without error, and the
        // missing piece is reported by Start(), which still names the scene file.
        f.LoadText(std::string(R"({"objects": )") + c.objects + "}", "wing.json");
        try {
            f.Start();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const LoadError& err) {
            EXPECT_EQ("wing.json", err.file()) << c.what;
            // The message is matched as a part of the whole, so a case may give just the beginning
            // or the telling words.
            EXPECT_NE(std::string::npos, err.message().find(c.message))
                << c.what << ": " << err.message();
        }
    }
}

TEST(FluidEffector3Test, LoadsFromASceneFile) {
    test::SceneFixture f;
    Scene& s = f.LoadText(R"({"objects": [{"name": "Wing", "components": [
        {"type": "RigidBody", "mass": 0.3},
        {"type": "MeshRenderer", "mesh": {"box": [2, 0.02, 0.3]}},
        {"type": "FluidEffector3", "setAR": 4, "symmetricalAerofoil": false,
         "centerOfMassOffset": [0, 0, 0.02]}],
      "children": [{"name": "Aileron", "position": [0.5, 0, -0.2],
        "components": [{"type": "MeshRenderer", "mesh": {"box": [1, 0.01, 0.1]}}]}]}]})");
    f.Start();
    FluidEffector3* e = s.Find("Wing")->GetComponent<FluidEffector3>();
    ASSERT_NE(nullptr, e);
    // The aileron is picked up from the children without being listed in the scene text.
    EXPECT_EQ(2, e->numSurf);
    EXPECT_EQ(s.Find("Wing/Aileron"), e->controlSurface[0].get());
    EXPECT_EQ(4.0f, e->aspectRatio[1]);
    // With the ratio set to 4 and a cambered section there is no 0.9 factor: 1.5 / (1.5 / 12.56 +
    // 1) = 1.340.
    EXPECT_NEAR(1.5f / (1.5f / (4 * 3.14f) + 1), e->liftCoeff[1], 1e-5f);
    ExpectNear({0, 0, 0.02f}, e->rb->centerOfMass());
}

}  // namespace
}  // namespace aloft

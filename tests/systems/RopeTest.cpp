/*
 * Checks a rope that, at start, builds itself as a chain of rigid segments under its own node,
 * tied end to end by spring joints and optionally to a body at either end. Dimensions and anchors
 * are therefore set before Start, and segments are looked up by name only after it. The first two
 * tests inspect the chain as built; the last one runs the physics to see that a turned rope keeps
 * its shape.
 */
#include "systems/Rope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

struct RopeRig : test::SceneFixture {
    Scene& s = NewScene();
    SceneNode& ropeNode = s.CreateNode("Rope");
    Rope* rope = &ropeNode.AddComponent<Rope>();

    // Anchors are kinematic, so the rope's pull cannot move them, and they are created outside the
    // rope's node, so its child count stays the number of segments.
    RigidBody& AddAnchor(const char* name, Vec3 position) {
        SceneNode& n = s.CreateNode(name);
        n.SetPosition(position);
        auto& rb = n.AddComponent<RigidBody>();
        rb.SetIsKinematic(true);
        return rb;
    }
    SceneNode* Segment(int i) const { return ropeNode.FindChild("Seg_" + std::to_string(i)); }
    // The segment must exist: the lookup's result is used unchecked.
    std::vector<SpringJoint*> Joints(int i) const {
        return Segment(i)->GetComponents<SpringJoint>();
    }
};

// Density times the volume of a cylinder: with the defaults, 900 x 1 x pi x 0.05 x 0.05 / 4 is
// about 1.767 kg, and ten of them make 17.67 kg.
float SegmentMass(float res, float diameter, float density) {
    return density * res * std::numbers::pi_v<float> * diameter * diameter / 4.0f;
}

TEST(RopeTest, BuildsWholeSegmentsWithTheirMass) {
    struct Case {
        float length, res, diameter, density;
        int segments;
    };
    // The count is the whole part of length alone, not length / res. A length of 4 with res 2.5
    // gives four segments, which together span 10 units.
    const Case cases[] = {
        {10.0f, 1.0f, 0.05f, 900.0f, 10},  // the defaults: about 17.7 kg
        {3.9f, 1.0f, 0.05f, 900.0f, 3},    // the whole part counts
        {4.0f, 2.5f, 0.002f, 1150.0f, 4},  // a thin line of long segments
        {0.9f, 1.0f, 0.05f, 900.0f, 0},    // below one: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        RopeRig r;
        r.rope->length = c.length;
        r.rope->res = c.res;
        r.rope->diameter = c.diameter;
        r.rope->density = c.density;
        r.Start();
        const float each = SegmentMass(c.res, c.diameter, c.density);
        EXPECT_EQ(static_cast<size_t>(c.segments), r.ropeNode.children().size());
        EXPECT_NEAR(each * static_cast<float>(c.segments), r.rope->ropeMass, 1e-4f);
        for (int i = 0; i < c.segments; ++i) {
            SceneNode* seg = r.Segment(i);
            ASSERT_NE(nullptr, seg) << i;
            EXPECT_NEAR(each, seg->GetComponent<RigidBody>()->mass(), 1e-6f);
            EXPECT_FLOAT_EQ(0.3f, seg->GetComponent<RigidBody>()->drag());
            // Segments run back along the rope's local -z, one res apart: with res 2.5, Seg_3 sits
            // at -7.5.
            EXPECT_NEAR(-static_cast<float>(i) * c.res, seg->localPosition().z, 1e-5f);
            const Bounds box = MeshRenderer::MeshOf(*seg)->bounds();
            EXPECT_NEAR(c.res, box.size().z, 1e-6f);
            EXPECT_NEAR(c.diameter, box.size().x, 1e-6f);
            const auto* capsule = seg->GetComponent<CapsuleCollider>();
            EXPECT_EQ(2, capsule->direction);
            EXPECT_FLOAT_EQ(c.res, capsule->height);
        }
    }
    RopeRig defaults;
    defaults.Start();
    EXPECT_NEAR(17.67f, defaults.rope->ropeMass, 0.01f);
}

// Each joint ties a segment's rear end to the next one's front; the first also takes anchor A
// at its front, the last anchor B at its rear.
TEST(RopeTest, EndJointsFastenTheAnchors) {
    struct Case {
        float length;
        bool a, b;
    };
    for (const Case c : {Case{3, true, true}, Case{1, true, true}, Case{3, false, true},
                         Case{3, true, false}, Case{2, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.length << " a " << c.a << " b " << c.b);
        RopeRig r;
        const int n = static_cast<int>(c.length);
        // Seg_0 is centred on the origin, so its front is at 0.5 and the last rear end at 0.5 -
        // length. The anchors start exactly there, for example at 0.5 and -2.5 for three segments.
        RigidBody& hook = r.AddAnchor("Hook", {0, 0, 0.5f});
        RigidBody& winch = r.AddAnchor("Winch", {0, 0, 0.5f - c.length});
        if (c.a) r.rope->anchor_A = &hook;
        if (c.b) r.rope->anchor_B = &winch;
        r.rope->length = c.length;
        r.Start();
        for (int j = 0; j < n; ++j) {
            const auto joints = r.Joints(j);
            const bool last = j == n - 1;
            // One joint at the rear unless this is the last segment with no anchor B, plus one at
            // the front of Seg_0 for anchor A. Three segments with both anchors give 2, 1, 1; two
            // with neither give 1, 0.
            const size_t expected = (!last || c.b ? 1u : 0u) + (j == 0 && c.a ? 1u : 0u);
            ASSERT_EQ(expected, joints.size()) << "Seg_" << j;
            // The joints come in a fixed order, rear first and then front, and k steps past the
            // rear one only where it exists.
            size_t k = 0;
            if (!last || c.b) {
                const RigidBody* next = last ? &winch : r.Segment(j + 1)->GetComponent<RigidBody>();
                EXPECT_EQ(next, joints[k]->connectedBody.get());
                EXPECT_EQ(Vec3(0, 0, -0.5f), joints[k]->anchor);
                ++k;
            }
            if (j == 0 && c.a) {
                EXPECT_EQ(&hook, joints[k]->connectedBody.get());
                EXPECT_EQ(Vec3(0, 0, 0.5f), joints[k]->anchor);
            }
            for (const SpringJoint* joint : joints) {
                EXPECT_FLOAT_EQ(10000.0f, joint->spring);
                EXPECT_FLOAT_EQ(100.0f, joint->damper);
                EXPECT_FLOAT_EQ(0.0f, joint->minDistance);
                EXPECT_FLOAT_EQ(0.0f, joint->maxDistance);
            }
        }
    }
}

// A rope turned to run sideways between two fixed anchors keeps its chain: every joint's end
// points meet, so neighbouring segments stay a segment apart. Segments that kept the world's
// axes would be tied at points half a segment off the chain and fold up.
TEST(RopeTest, TurnedRopeHoldsItsChain) {
    RopeRig r;
    r.ropeNode.SetPosition({0, 10, 0});
    r.ropeNode.SetEulerAngles({0, 90, 0});  // -z of the rope runs along world -x
    RigidBody& a = r.AddAnchor("A", {0.5f, 10, 0});
    RigidBody& b = r.AddAnchor("B", {-4.5f, 10, 0});
    r.rope->anchor_A = &a;
    r.rope->anchor_B = &b;
    r.rope->length = 5;
    r.Start();
    // Long enough for badly placed joints to pull the chain out of line.
    r.Frames(120);
    for (int i = 0; i < 5; ++i) {
        const Vec3 p = r.Segment(i)->position();
        EXPECT_NEAR(-static_cast<float>(i), p.x, 0.05f) << "Seg_" << i;
        // The spacing is checked in all three dimensions, so it also catches a fold that the x
        // positions alone would miss.
        if (i > 0) {
            EXPECT_NEAR(1.0f, Vec3::Distance(p, r.Segment(i - 1)->position()), 0.02f);
        }
    }
}

}  // namespace
}  // namespace aloft

/*
 * Checks scene nodes and handles: how poses compose through parents, how nodes and components are
 * found, and what happens when they are destroyed. Nodes are made through a Scene, which the
 * fixture supplies, and used by reference. Destruction has two steps: Destroy hides the object
 * from lookups at once, and FlushDestroyed then frees it and makes its handles read as none.
 * References to a node may be used until that flush.
 */
#include "platform/scene/SceneNode.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/core/Log.h"

#include "platform/debug/HookRecorder.h"
#include "platform/scene/Scene.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

using test::ExpectNear;

TEST(SceneNodeTest, ChildPoseComposesThroughParents) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& parent = s.CreateNode("Parent");
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});  // forward turns to +x
    parent.SetLocalScale({2, 2, 2});
    SceneNode& child = s.CreateNode("Child", &parent);
    child.SetLocalPosition({0, 0, 1});

    ExpectNear(parent.forward(), {1, 0, 0});
    // The parent's scale, rotation and position apply in that order: (0, 0, 1) becomes (0, 0, 2),
    // then (2, 0, 0), then (12, 0, 0).
    ExpectNear(child.position(), {12, 0, 0});
    EXPECT_NEAR(child.eulerAngles().y, 90.0f, 1e-3f);
    ExpectNear(child.lossyScale(), {2, 2, 2});

    Vec3 p{0.3f, -1.2f, 4.0f};
    // Each pair must undo itself under the parent's rotation and scale. The three numbers of p
    // differ, so swapped axes would show.
    ExpectNear(child.InverseTransformPoint(child.TransformPoint(p)), p);
    ExpectNear(child.InverseTransformDirection(child.TransformDirection(p)), p);
    ExpectNear(child.InverseTransformVector(child.TransformVector(p)), p);

    // World setters have to work back through the parent, which is still turned, scaled and
    // offset.
    child.SetPosition({0, 5, 0});
    ExpectNear(child.position(), {0, 5, 0});
    child.SetRotation(Quat::Euler(0, 30, 0));
    EXPECT_NEAR(child.eulerAngles().y, 30.0f, 1e-3f);
}

// A component's arithmetic gone wrong never reaches the pose: the old value stays, and the
// node says so once however often it is asked.
TEST(SceneNodeTest, NonFinitePosesAreRefusedWithOneWarning) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& parent = s.CreateNode("Glider");
    SceneNode& n = s.CreateNode("Wing");
    n.SetParent(&parent);
    n.SetLocalPosition({1, 2, 3});
    n.SetLocalEulerAngles({0, 90, 0});
    n.SetLocalScale({2, 2, 2});
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Capture starts after the valid setup, so the count covers the six refused calls: five on
    // Wing and one on Glider.
    Log::Capture log;
    n.SetLocalPosition({nan, 0, 0});
    n.SetPosition({0, inf, 0});
    n.SetLocalRotation(Quat{nan, 0, 0, 1});
    // Finite numbers, but a quaternion of length zero cannot be normalized, so it is refused too.
    n.SetRotation(Quat{0, 0, 0, 0});  // no rotation at all
    n.SetLocalScale({1, -inf, 1});
    parent.SetLocalPosition({0, 0, nan});
    EXPECT_EQ(n.localPosition(), (Vec3{1, 2, 3}));
    ExpectNear(Vec3{0, 90, 0}, n.localEulerAngles(), 1e-3f);
    EXPECT_EQ(n.localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(parent.localPosition(), Vec3::Zero());
    EXPECT_EQ(log.count(), 2) << log.text();  // one for each node
    EXPECT_TRUE(log.Contains("'Glider/Wing'")) << log.text();
    n.SetLocalPosition({4, 5, 6});  // finite ones still land
    EXPECT_EQ(n.position(), (Vec3{4, 5, 6}));
}

TEST(SceneNodeTest, ReparentingKeepsTheWorldPoseUnlessTold) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& a = s.CreateNode("A");
    a.SetLocalPosition({1, 2, 3});
    a.SetLocalEulerAngles({0, 45, 0});
    SceneNode& b = s.CreateNode("B");
    b.SetLocalPosition({5, 0, 0});

    b.SetParent(&a);
    // b's local position is recomputed against a, so its world position stays where it was.
    ExpectNear(b.position(), {5, 0, 0});
    EXPECT_EQ(b.Path(), "A/B");
    EXPECT_EQ(s.roots().size(), 1u);

    // Here the local numbers are kept and the world pose may change; for a root the two are the
    // same.
    b.SetParent(nullptr, /*keepWorldPose=*/false);
    ExpectNear(b.position(), b.localPosition());
    EXPECT_EQ(s.roots().size(), 2u);

    // A node cannot become its own descendant's child.
    b.SetParent(&a);
    // b is below a, so this would close a loop; the call is ignored and a stays a root.
    a.SetParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
}

TEST(SceneNodeTest, FindingByNameTagAndPathFollowsSceneOrderAndSkipsHidden) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    // Created first and with the same name and tag, so a search that forgot to skip hidden nodes
    // would return it.
    SceneNode& hidden = s.CreateNode("Twin");
    hidden.SetTag("Aircraft_Player");
    hidden.SetActive(false);
    SceneNode& root = s.CreateNode("Root");
    SceneNode& twin = s.CreateNode("Twin", &root);
    twin.SetTag("Aircraft_Player");
    SceneNode& leaf = s.CreateNode("Leaf", &twin);

    EXPECT_EQ(s.Find("Twin"), &twin);
    EXPECT_EQ(s.FindWithTag("Aircraft_Player"), &twin);
    EXPECT_EQ(s.Find("Root/Twin/Leaf"), &leaf);
    EXPECT_EQ(s.FindPath("Twin"), &hidden);  // a path finds hidden objects too
    EXPECT_EQ(root.FindChild("Twin/Leaf"), &leaf);
    EXPECT_EQ(root.FindChild("Nope"), nullptr);
    EXPECT_FALSE(leaf.activeInHierarchy() == false);
    // Hiding twin hides leaf with it. Both tagged nodes are now hidden, so the tag finds nothing.
    twin.SetActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    EXPECT_EQ(s.FindWithTag("Aircraft_Player"), nullptr);
}

TEST(SceneNodeTest, ComponentLookupsWalkUpAndDown) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& root = s.CreateNode("Root");
    SceneNode& mid = s.CreateNode("Mid", &root);
    SceneNode& leaf = s.CreateNode("Leaf", &mid);
    auto& top = root.AddComponent<HookRecorder>();
    auto& low = leaf.AddComponent<HookRecorder>();

    // The search starts at the node itself: leaf finds its own component, while mid has none and
    // goes up to Root.
    EXPECT_EQ(leaf.GetComponentInParent<HookRecorder>(), &low);
    EXPECT_EQ(mid.GetComponentInParent<HookRecorder>(), &top);
    EXPECT_EQ(mid.GetComponentInChildren<HookRecorder>(), &low);
    EXPECT_EQ(root.GetComponentsInChildren<HookRecorder>().size(), 2u);
    EXPECT_EQ(s.FindComponents<HookRecorder>().size(), 2u);
    leaf.SetActive(false);
    EXPECT_EQ(s.FindComponents<HookRecorder>().size(), 1u);
    EXPECT_EQ(s.FindComponents<HookRecorder>(/*includeInactive=*/true).size(), 2u);
    EXPECT_EQ(low.typeName(), "HookRecorder");

    // The answers are cached between changes: each kind of change shows at once.
    leaf.SetActive(true);
    top.SetEnabled(false);
    EXPECT_EQ(s.FindComponents<HookRecorder>(), std::vector<HookRecorder*>{&low});
    top.SetEnabled(true);
    auto& added = mid.AddComponent<HookRecorder>();
    // The order is that of the tree, root before mid before leaf, not that of creation: added is
    // the newest but comes second.
    EXPECT_EQ(s.FindComponents<HookRecorder>(), (std::vector<HookRecorder*>{&top, &added, &low}));
    EXPECT_EQ(s.FindComponents<Component>().size(), 3u);  // a base asks by its own type
    s.Destroy(added);
    EXPECT_EQ(s.FindComponents<HookRecorder>(), (std::vector<HookRecorder*>{&top, &low}));
    // Takes leaf and its component along, and they are gone before a flush, even when inactive
    // ones are asked for.
    s.Destroy(mid);
    EXPECT_EQ(s.FindComponents<HookRecorder>(/*includeInactive=*/true),
              std::vector<HookRecorder*>{&top});
}

TEST(HandleTest, ReadsAsNoneOnceTheObjectIsDestroyedEvenWhenTheSlotIsReused) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& parent = s.CreateNode("Parent");
    SceneNode& child = s.CreateNode("Child", &parent);
    Handle<SceneNode> hp = &parent, hc = &child;
    Handle<HookRecorder> hr = &child.AddComponent<HookRecorder>();
    Handle<Component> hbase = hr;

    s.Destroy(parent);
    EXPECT_TRUE(hp && hc && hr);  // deferred to the end of the frame
    EXPECT_TRUE(parent.destroying());
    EXPECT_EQ(s.Find("Parent"), nullptr);
    // Destroying the parent reaches the child and the child's component, so the four handles turn
    // to none.
    s.FlushDestroyed();
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hr);
    EXPECT_FALSE(hbase);
    EXPECT_TRUE(hr == nullptr);

    // New objects may take the freed slots; old handles must stay none.
    for (int i = 0; i < 10; ++i) s.CreateNode("N" + std::to_string(i));
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    // The two destroyed nodes are no longer counted, just the ten new ones.
    EXPECT_EQ(s.nodeCount(), 10);
}

TEST(HandleTest, DestroyingAComponentAloneKeepsItsNode) {
    test::SceneFixture f;
    Scene& s = f.NewScene();
    SceneNode& n = s.CreateNode("N");
    Handle<HookRecorder> h = &n.AddComponent<HookRecorder>();
    s.Destroy(*h);
    EXPECT_EQ(n.GetComponent<HookRecorder>(), nullptr);  // gone for lookups at once
    s.FlushDestroyed();
    EXPECT_FALSE(h);
    // The node is still there and usable; the flush has emptied its component list.
    EXPECT_TRUE(n.components().empty());
}

}  // namespace
}  // namespace aloft

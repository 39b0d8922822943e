/*
 * Pins down how a Spawner behaves when its prefab leads back to the spawner itself and when the
 * scene has no room left. Each scenario is JSON put through a SceneFixture, first LoadText and
 * then Start, and the refusal is expected from Start. A bad prefab comes back as a LoadError with
 * file, path and message, whereas a full scene during play costs only a log warning.
 */
#include "platform/debug/Spawner.h"

#include <gtest/gtest.h>

#include "platform/core/LoadError.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace aloft {
namespace {

// Turns the outcome into one comparable string. LoadText stands outside the try, so a LoadError
// thrown there would escape and fail the test instead of being compared.
std::string StartError(const std::string& text) {
    test::SceneFixture f;
    f.LoadText(text, "spawn.json");
    try {
        f.Start();
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), "spawn.json");
        return e.jsonPath() + ": " + e.message();
    }
    return "started";
}

// Each copy of a prefab that holds its own spawner spawns copies: growth without end.
TEST(SpawnerTest, APrefabThatHoldsItsSpawnerIsRefusedAtLoad) {
    EXPECT_EQ(StartError(R"({"objects": [{"name": "S", "components":
        [{"type": "Spawner", "prefab": {"ref": "S"}, "interval": 0.01}]}]})"),
              "/objects/0/components/0/prefab: Spawner on 'S': the prefab 'S' holds this "
              "Spawner: every copy would spawn copies");
    // Through a second spawner: A copies B's tree, whose spawner copies A's.
    std::string err = StartError(R"({"objects": [
        {"name": "A", "components": [{"type": "Spawner", "prefab": {"ref": "B"}}]},
        {"name": "B", "components": [{"type": "Spawner", "prefab": {"ref": "A"}}]}]})");
    EXPECT_NE(err.find("every copy would spawn copies"), std::string::npos) << err;
    // A prefab beside the spawner is the normal case.
    EXPECT_EQ(StartError(R"({"objects": [{"name": "Puff", "active": false},
        {"name": "S", "components": [{"type": "Spawner", "prefab": {"ref": "Puff"}}]}]})"),
              "started");
}

TEST(SpawnerTest, AFullSceneSkipsCopiesWithOneWarning) {
    test::SceneFixture f;
    f.LoadText(R"({"objects": [{"name": "Puff", "active": false},
        {"name": "S", "components": [{"type": "Spawner", "prefab": {"ref": "Puff"},
        "interval": 0.01, "maxAlive": 100, "lifetime": 0}]}]})");
    f.Start();
    Scene& s = f.scene();
    while (s.nodeCount() < Scene::kMaxNodes) s.CreateNode("Filler");
    // Capturing starts after the filling, so the count covers only what the ten frames log.
    Log::Capture log;
    f.Frames(10);
    EXPECT_EQ(s.nodeCount(), Scene::kMaxNodes);
    EXPECT_EQ(log.count(), 1) << log.text();
    EXPECT_TRUE(log.Contains("more than 100000 objects")) << log.text();
    // Creating a node directly at the limit throws, while the spawner's frames above ran through.
    EXPECT_THROW(s.CreateNode("One too many"), LoadError);
}

}  // namespace
}  // namespace aloft

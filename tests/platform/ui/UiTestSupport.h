#pragma once

// Shared by the UI tests: a probe component whose operations record their calls, and a
// fixture that loads a UI scene and feeds pointer and touch events frame by frame.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/devices/InputBackend.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "tests/support/SceneFixture.h"

namespace aloft {

template <typename T>
class Reflection;

// Bound to by UI controls in tests: every call appends "Op(arg)" to `calls`.
class UiTestProbe : public Component {
public:
    std::vector<std::string> calls;

    void SetFloat(float v);
    void SetShare(float v);  // 0..0.5
    void SetInt(int v);
    void SetBool(bool v);
    void SetName(std::string v);
    void Ping();

    static void Reflect(Reflection<UiTestProbe>& r);
};

namespace test {

// Events queued by the test and delivered at the next frame's input phase.
class QueuedInput : public InputBackend {
public:
    std::vector<std::function<void(Input&)>> queue;
    void Poll(Input& input, double) override {
        auto events = std::move(queue);
        queue.clear();
        for (auto& e : events) e(input);
    }
};

struct UiFixture : SceneFixture {
    QueuedInput events;

    UiFixture() { engine.SetInputBackend(&events); }
    ~UiFixture() {
        Canvas::SetScreenSize(Canvas::kDefaultScreenWidth, Canvas::kDefaultScreenHeight);
    }

    // A scene whose objects are `objects` (a JSON array's inside) under a root canvas "HUD".
    Scene& LoadUi(const std::string& hudChildren, const std::string& otherObjects = "") {
        std::string text =
            R"({"objects": [ {"name": "HUD", "components": [{"type": "Canvas"}], "children": [)" +
            hudChildren + "]}" + (otherObjects.empty() ? "" : ", " + otherObjects) + "]}";
        LoadText(text);
        Start();
        return scene();
    }
    SceneNode& Node(const std::string& path) {
        SceneNode* n = scene().FindPath(path);
        EXPECT_NE(n, nullptr) << path;
        return *n;
    }
    template <typename T>
    T& Get(const std::string& path) {
        T* c = Node(path).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    // Each runs one frame with the event.
    void Send(std::function<void(aloft::Input&)> e) {
        events.queue.push_back(std::move(e));
        Frames(1);
    }
    void PointerDown(Vec2 p) {
        Send([p](aloft::Input& in) {
            in.PointerMove(p);
            in.PointerButton(true);
        });
    }
    void PointerMove(Vec2 p) {
        Send([p](aloft::Input& in) { in.PointerMove(p); });
    }
    void PointerUp(Vec2 p) {
        Send([p](aloft::Input& in) {
            in.PointerMove(p);
            in.PointerButton(false);
        });
    }
    void Click(Vec2 p) {
        PointerDown(p);
        PointerUp(p);
    }
};

}  // namespace test
}  // namespace aloft

#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/devices/Input.h"
#include "platform/devices/InputBackend.h"

namespace aloft {

// The headless input backend: a timeline of input events (format in docs/timeline.md).
// Each Poll applies, in file order among equal times, every event that is due and not yet
// applied, so a long frame that skips past several events applies them all. UI values and
// operations ("set"/"call" events) are only checked and handed out by TakeDueSceneEvents:
// the engine applies them through the reflection layer.
class ScriptedInput : public InputBackend {
public:
    // An event counts as due from this much before its time on, so that a frame clock built by
    // adding 1/60 s still reaches an event at 0.5 s on frame 30.
    static constexpr double kTimeTolerance = 1e-9;

    struct SceneEvent {
        enum class Kind { Set, Call };
        double time = 0.0;
        Kind kind = Kind::Set;
        std::string path;       // node path, "HUD/Throttle"
        std::string component;  // component type on that node
        std::string member;     // the field (Set) or the operation (Call)
        Json value;             // the value to set, or the operation's argument (null: none)
        std::string file;       // for errors the engine raises while applying it
        std::string jsonPath;   // "/events/7"
    };

    // Throws LoadError for a malformed timeline. Axes that the bindings lack are allowed (a
    // scene may read them) but each such name is logged once as a warning.
    static ScriptedInput FromFile(const std::string& path, const InputBindings& bindings);
    static ScriptedInput FromText(std::string_view text, const std::string& fileForErrors,
                                  const InputBindings& bindings);

    void Poll(Input& input, double timeSeconds) override;

    // All of them, in time order (file order among equal times).
    const std::vector<SceneEvent>& sceneEvents() const { return sceneEvents_; }
    // Those due at timeSeconds and not taken before, in order.
    std::vector<SceneEvent> TakeDueSceneEvents(double timeSeconds);

private:
    struct Event {
        enum class Kind { Axis, Key, Controller, Touch, Pointer, Accelerometer };
        enum class TouchAction { Down, Move, Up, Cancel };
        double time = 0.0;
        Kind kind = Kind::Axis;
        std::string name;          // axis, key (canonical) or controller axis
        float value = 0.0f;        // axis or controller value
        double rampSeconds = 0.0;  // axis: 0 sets at once
        bool release = false;      // axis: back to the bound keys and controller
        bool down = false;         // key; pointer button
        bool tap = false;          // key: down now, up at the next Poll
        bool hasButton = false;    // pointer: the event also sets the button
        int fingerId = 0;
        TouchAction touchAction = TouchAction::Down;
        Vec2 position;  // touch, pointer
        Vec3 acceleration;
    };

    // The override a timeline holds on one axis: a ramp from `from` at startTime to `to`.
    struct AxisScript {
        float from = 0.0f;
        float to = 0.0f;
        double startTime = 0.0;
        double rampSeconds = 0.0;
        float ValueAt(double time) const;
    };

    class Parser;

    void Apply(const Event& event, Input& input);

    std::vector<Event> events_;
    std::vector<SceneEvent> sceneEvents_;
    size_t nextEvent_ = 0;
    size_t nextSceneEvent_ = 0;
    std::vector<std::string> pendingTapUps_;
    std::map<std::string, AxisScript> axisScripts_;
};

}  // namespace aloft

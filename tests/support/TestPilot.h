#pragma once

#include "platform/core/Vec3.h"

namespace aloft {
class Input;
class RigidBody;
class SceneNode;
}  // namespace aloft

namespace aloft::test {

// A small closed-loop pilot for flight tests: each frame it reads the aircraft's attitude and
// velocity and tilts the phone (the accelerometer that InputManager turns into channels 1 and
// 2), as a player would. It banks to steer, holds an airspeed with the elevator and damps roll
// and pitch. Two tasks: beat back and forth along a line of constant x, turning round toward -x
// at each end (slope soaring on a face that looks toward -x), or circle about a point.
class TestPilot {
public:
    struct Beat {
        float lineX = 0.0f;                  // the line flown along, world x
        float southZ = 0.0f, northZ = 0.0f;  // turn round beyond these
    };
    struct Circle {
        Vec3 centre;           // only x and z count
        float radius = 40.0f;  // metres
        bool right = false;    // direction of the circle
    };

    float airspeed = 10.0f;        // m/s to hold
    float maxBank = 30.0f;         // degrees
    float tiltSensitivity = 1.5f;  // the InputManager's: channel = tilt x this

    TestPilot(SceneNode& aircraft, RigidBody& body, Input& input)
        : node_(aircraft), body_(body), input_(input) {}

    // Steers one frame: `wind` is the air's velocity at the aircraft (m/s).
    void FlyBeat(const Beat& task, Vec3 wind, float dt);
    void FlyCircle(const Circle& task, Vec3 wind, float dt);

    int legs() const { return legs_; }  // ends of the line reached so far

private:
    // Bank toward the wanted ground track, then tilt for that bank and the airspeed.
    void Steer(float courseWanted, int turnSign, Vec3 wind, float dt);

    SceneNode& node_;
    RigidBody& body_;
    Input& input_;
    bool north_ = true;
    int turnSign_ = 0;  // while reversing: -1 left, +1 right; 0 when on the leg
    int legs_ = 0;
    float lastBank_ = 0.0f, lastPitch_ = 0.0f;
    bool first_ = true;
};

}  // namespace aloft::test

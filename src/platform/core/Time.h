#pragma once

namespace aloft {

// The game clock. Components read it through their scene; only the Engine writes it.
struct Time {
    static constexpr float kDefaultFixedStep = 0.02f;

    double time = 0.0;          // seconds since start, scaled by timeScale
    double unscaledTime = 0.0;  // seconds since start of the wall of frames, unscaled
    float deltaTime = 0.0f;     // this frame's step, scaled (0 while paused)
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = kDefaultFixedStep;  // seconds per physics step
    float timeScale = 1.0f;                    // 0 stops fixed steps and the scaled clock
    double fixedTime = 0.0;                    // scaled time at the current fixed step
    long long frameCount = 0;
    long long fixedStepCount = 0;
    bool inFixedStep = false;  // true while onPhysicsStep hooks run
};

}  // namespace aloft

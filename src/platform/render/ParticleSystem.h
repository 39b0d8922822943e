#pragma once

#include <memory>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/ColorRamp.h"
#include "platform/core/Vec3.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace aloft {

template <typename T>
class Reflection;

// Camera-facing sprites emitted from the node into a cone about its forward axis and moved
// on the CPU each frame of game time (so a paused game freezes them). Random numbers come
// from the scene, so a run repeats exactly. Particles can be copied out, changed and written
// back (a floating origin moves them with the world).
class ParticleSystem : public Component {
public:
    struct Particle {
        Vec3 position;  // world, or the node's local frame without simulateInWorldSpace
        Vec3 velocity;  // m/s, in the same frame
        float startLifetime = 1.0f;      // seconds
        float remainingLifetime = 1.0f;  // seconds; dies at 0
        float startSize = 1.0f;          // metres across
        Color startColor = Color::White();
        static void Reflect(Reflection<Particle>& r);
    };

    int maxParticles = 1000;
    float emissionRate = 10.0f;  // particles per second
    float startLifetime = 5.0f;  // seconds
    float startSpeed = 5.0f;     // m/s
    float startSize = 1.0f;      // metres across
    Color startColor = Color::White();
    ColorRamp colorOverLifetime;     // multiplies startColor, 0 at birth .. 1 at death
    float endSizeMultiplier = 1.0f;  // size at death over size at birth, linear in between
    float gravityModifier = 0.0f;    // share of the scene's gravity
    float shapeAngle = 25.0f;        // half-angle of the emission cone, degrees
    float shapeRadius = 0.0f;        // metres: particles start anywhere in this sphere
    bool simulateInWorldSpace = true;
    bool emitting = true;
    std::shared_ptr<Material> material;  // none: unlit white

    void onFrame() override;

    // Advances the particles and emission by `seconds` (what onFrame does with the frame step).
    void Simulate(float seconds);
    // Emits now, up to maxParticles.
    void Emit(int count);
    // Copies the live particles into the front of `out` (grown if shorter, never shrunk) and
    // returns how many there are.
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles with the first `count` of `in` (no more than in.size() and
    // maxParticles); particles with no lifetime left are dropped.
    void SetParticles(const std::vector<Particle>& in, int count);
    void Clear();
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Read-only view for the renderer.
    const std::vector<Particle>& particles() const { return particles_; }
    // Colour and size of a live particle now.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    static void Reflect(Reflection<ParticleSystem>& r);

private:
    std::vector<Particle> particles_;
    float emitDebt_ = 0.0f;  // fraction of a particle owed by the emission rate
};

}  // namespace aloft

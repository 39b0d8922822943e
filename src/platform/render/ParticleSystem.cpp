/*
 * Simulates particles on the CPU and hands them out with their current colour and size. Each frame
 * the live particles age and move, the expired ones are removed, and emission then fills the freed
 * room. The emission rate builds up a fractional debt whose whole part goes to Emit, so low rates
 * work at any frame rate. Positions and velocities are in world or node space depending on
 * simulateInWorldSpace, which every step that creates or moves them must respect.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Angles.h"
#include "platform/core/Quat.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {

// Share of life used up: 3.75 s left of 5 s gives 0.25. A start lifetime of zero or NaN counts as
// fully aged, which avoids the division.
float LifeShare(const ParticleSystem::Particle& p) {
    if (!(p.startLifetime > 0.0f)) return 1.0f;
    return std::clamp(1.0f - p.remainingLifetime / p.startLifetime, 0.0f, 1.0f);
}

}  // namespace

void ParticleSystem::onFrame() {
    Simulate(scene().time().deltaTime);
}

void ParticleSystem::Simulate(float seconds) {
    if (!(seconds > 0.0f)) return;
    Vec3 gravity = scene().sceneSettings().gravity * gravityModifier;
    // Local particles keep velocities in the node's frame, so gravity has to be turned into it
    // before being added.
    if (!simulateInWorldSpace) gravity = node().InverseTransformDirection(gravity);
    for (Particle& p : particles_) {
        p.remainingLifetime -= seconds;
        // Velocity changes before position, so this step's gravity already affects this step's
        // move.
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
    }
    // Removed before emission, so that the dead do not take up places under maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0.0f; });
    if (!emitting || !(emissionRate > 0.0f)) return;
    // Never more due than can be alive: a huge rate would overflow the count.
    const float most = static_cast<float>(std::clamp(maxParticles, 0, 1 << 24)) + 1.0f;
    // At 10 per second and 0.016 s steps the debt grows by 0.16; the seventh step reaches 1.12,
    // emits one and keeps 0.12.
    emitDebt_ = std::min(emitDebt_ + emissionRate * seconds, most);
    const int due = static_cast<int>(std::floor(emitDebt_));
    // The whole part is paid off even if Emit stops at maxParticles, so a full system does not
    // save up a burst.
    emitDebt_ -= static_cast<float>(due);
    Emit(due);
}

// Works even when `emitting` is false; a count of zero or less adds nothing. The order of random
// draws is part of the result, so reordering them changes repeated runs.
void ParticleSystem::Emit(int count) {
    Random& random = scene().random();
    const float coneRadians = std::clamp(shapeAngle, 0.0f, 180.0f) * kRadPerDeg;
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) {
        // Uniform over the cone's cap: cos(theta) uniform in [cos(angle), 1].
        const float cosTheta = 1.0f - random.Value() * (1.0f - std::cos(coneRadians));
        // Rounding could push the difference just below zero, and the square root would then be
        // NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = random.Range(0.0f, 2.0f * static_cast<float>(std::numbers::pi));
        const Vec3 localDir{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
        Vec3 localStart;
        if (shapeRadius > 0.0f) {
            const Vec3 d{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f),
                         random.Range(-1.0f, 1.0f)};
            // The cube root spreads radii by volume: a draw of 0.125 gives half the radius, within
            // which lies an eighth of the sphere.
            localStart = d.Normalized() * (shapeRadius * std::cbrt(random.Value()));
        }
        Particle p;
        p.startLifetime = p.remainingLifetime = startLifetime;
        p.startSize = startSize;
        p.startColor = startColor;
        if (simulateInWorldSpace) {
            p.position = node().position() + node().rotation() * localStart;
            p.velocity = node().rotation() * localDir * startSpeed;
        } else {
            p.position = localStart;
            p.velocity = localDir * startSpeed;
        }
        particles_.push_back(p);
    }
}

// Entries of `out` past the returned count are leftovers, so callers must go by the count and not
// by out.size().
int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    if (out.size() < particles_.size()) out.resize(particles_.size());
    std::copy(particles_.begin(), particles_.end(), out.begin());
    return particleCount();
}

void ParticleSystem::SetParticles(const std::vector<Particle>& in, int count) {
    const size_t n = static_cast<size_t>(
        std::clamp(count, 0, std::min(static_cast<int>(in.size()), maxParticles)));
    particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
    // Applied after the cut to `count`, so fewer than `count` particles may remain.
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0.0f; });
}

void ParticleSystem::Clear() {
    particles_.clear();
    // The owed fraction goes too, so emission starts again from nothing.
    emitDebt_ = 0.0f;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    const Color k = colorOverLifetime.Evaluate(LifeShare(p));
    return {p.startColor.r * k.r, p.startColor.g * k.g, p.startColor.b * k.b, p.startColor.a * k.a};
}

float ParticleSystem::SizeOf(const Particle& p) const {
    // With startSize 2 and endSizeMultiplier 0.5, a particle halfway through its life measures 2 *
    // 0.75 = 1.5.
    return p.startSize * (1.0f + (endSizeMultiplier - 1.0f) * LifeShare(p));
}

void ParticleSystem::Particle::Reflect(Reflection<Particle>& r) {
    ALOFT_FIELD(r, position);
    ALOFT_FIELD(r, velocity);
    ALOFT_FIELD(r, startLifetime);
    ALOFT_FIELD(r, remainingLifetime);
    ALOFT_FIELD(r, startSize);
    ALOFT_FIELD(r, startColor);
}

void ParticleSystem::Reflect(Reflection<ParticleSystem>& r) {
    ALOFT_FIELD(r, maxParticles);
    ALOFT_FIELD(r, emissionRate);
    ALOFT_FIELD(r, startLifetime);
    ALOFT_FIELD(r, startSpeed);
    ALOFT_FIELD(r, startSize);
    ALOFT_FIELD(r, startColor);
    ALOFT_FIELD(r, colorOverLifetime);
    ALOFT_FIELD(r, endSizeMultiplier);
    ALOFT_FIELD(r, gravityModifier);
    ALOFT_FIELD(r, shapeAngle);
    ALOFT_FIELD(r, shapeRadius);
    ALOFT_FIELD(r, simulateInWorldSpace);
    ALOFT_FIELD(r, emitting);
    ALOFT_FIELD(r, material);
    ALOFT_STATE(r, particles);
    ALOFT_STATE(r, emitDebt);
    ALOFT_OPERATION(r, Clear);
}

ALOFT_COMPONENT(ParticleSystem)

}  // namespace aloft

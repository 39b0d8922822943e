#pragma once

#include <vector>

#include "platform/core/Vec2.h"

namespace aloft {

// Generated height fields: rolling hills from layered noise, long ridges for slope soaring
// and an optional flat site for a runway or launch point. Pure and deterministic: the same
// settings give the same samples on every run.
class TerrainGen {
public:
    struct Settings {
        int samplesX = 257;
        int samplesZ = 257;
        Vec2 extent{1000.0f, 1000.0f};  // metres along x and z covered by the samples
        int seed = 1;
        float hillScale = 450.0f;    // metres: wavelength of the broadest hills
        int octaves = 5;             // noise layers; each halves the wavelength
        float roughness = 0.35f;     // amplitude kept from one layer to the next, 0..1
        float ridgeAmount = 0.55f;   // 0: hills only, 1: ridges only
        float ridgeScale = 500.0f;   // metres between neighbouring ridges
        float ridgeHeading = 90.0f;  // degrees: direction the crests run (0 along +z, 90 along +x)
        float flatRadius = 0.0f;     // metres: radius of the level site; 0 for none
        Vec2 flatCenter;             // metres from the field's corner (x, z)
        float flatBlend = 80.0f;     // metres over which the site merges into the hills
    };

    // Heights from 0 to 1, row-major [z * samplesX + x]: the lowest sample of the field is 0
    // and the highest 1 (before the flat site is levelled), so the height range is always used.
    static std::vector<float> Generate(const Settings& s);
};

}  // namespace aloft

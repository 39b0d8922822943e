// aloft_wind_section: the wind over a vertical cross-section of a scene, as CSV, from the
// scene's own Wind. It loads the scene headless (settings in memory), gives the Wind a speed
// and a direction, runs one frame so the wind pass has run, and samples GetWorldPosWind on a
// grid of points between two ground positions, from the ground plain up to a height.
//
//   build/aloft_wind_section --scene assets/scenes/ridge.json --speed 10 --from 270
//       --start -300,0 --end 300,0 --top 250 --step 2 > section.csv
//   scripts/plot_wind_section.py section.csv docs/wind.png --axis-from -300 --title "RIDGE"
//
// Columns: distance along the section (m), height (world y, m), ground height below (m), the
// wind's horizontal component along the section and its vertical component (m/s). Rows below
// the ground are left out; one row a column gives the ground with empty wind fields.

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "atmosphere/Wind.h"
#include "platform/core/LoadError.h"
#include "platform/devices/Input.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"

namespace {

bool ParsePair(const std::string& text, float& a, float& b) {
    char* end = nullptr;
    a = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || *end != ',') return false;
    const char* second = end + 1;
    b = std::strtof(second, &end);
    return end != second && *end == '\0' && std::isfinite(a) && std::isfinite(b);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"The wind over a vertical cross-section of a scene, as CSV"};
    std::string scene, start = "-300,0", end = "300,0";
    float speed = 10.0f, from = 270.0f, top = 250.0f, step = 4.0f;
    app.add_option("--scene", scene, "scene file")->required();
    app.add_option("--speed", speed, "wind speed in the Wind's speedUnits (knots by default)");
    app.add_option("--from", from, "degrees the wind comes from (0 from +z, 90 from +x)");
    app.add_option("--start", start, "x,z where the section begins");
    app.add_option("--end", end, "x,z where it ends");
    app.add_option("--top", top, "highest sample, world y in metres")->check(CLI::PositiveNumber);
    app.add_option("--step", step, "metres between samples")->check(CLI::Range(0.1f, 100.0f));
    CLI11_PARSE(app, argc, argv);

    aloft::Vec3 a, b;
    if (!ParsePair(start, a.x, a.z) || !ParsePair(end, b.x, b.z)) {
        std::cerr << "aloft_wind_section: --start and --end take x,z (two numbers)\n";
        return 2;
    }
    aloft::Input input;
    aloft::SettingsStore settings = aloft::SettingsStore::InMemory();
    aloft::Engine engine(input, settings, 1);
    try {
        engine.LoadScene(scene);
    } catch (const aloft::LoadError& e) {
        std::cerr << "aloft_wind_section: " << e.what() << "\n";
        return 2;
    }
    const auto winds = engine.scene().FindComponents<aloft::Wind>();
    if (winds.empty()) {
        std::cerr << "aloft_wind_section: " << scene << " has no active Wind\n";
        return 2;
    }
    aloft::Wind& wind = *winds.front();
    wind.SetWindSpd(speed);
    wind.SetWindDir(from);
    wind.SetThermals(false);  // starts it, unless the scene's settings already have
    engine.Frame(1.0f / 60.0f);

    const aloft::Vec3 line = b - a;
    const float length = line.Length();
    const aloft::Vec3 along = line.Normalized();
    std::printf("distance,height,ground,along,vertical\n");
    for (float d = 0.0f; d <= length + 1e-3f; d += step) {
        const aloft::Vec3 p0 = a + along * d;
        const float ground = wind.SampleTerrainHeight(p0);
        std::printf("%.2f,%.2f,%.2f,,\n", d, ground, ground);
        for (float y = 0.0f; y <= top + 1e-3f; y += step) {
            if (y <= ground) continue;
            const aloft::Vec3 v = wind.GetWorldPosWind({p0.x, y, p0.z});
            std::printf("%.2f,%.2f,%.2f,%.4f,%.4f\n", d, y, ground, aloft::Vec3::Dot(v, along),
                        v.y);
        }
    }
    return 0;
}

/*
 * Measures a node's flight state once per call and turns it into a line of CSV. Measure fills a
 * Sample from the node, its rigid body if it has one, the terrain below and the scene's telemetry
 * columns, and CsvRow prints it. CsvHeader and CsvRow must keep the same column order: the
 * standard columns first, then the extra ones. The list from ExtraColumns should therefore go
 * unchanged to both CsvHeader and Measure.
 */
#include "platform/loop/Telemetry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Angles.h"
#include "platform/core/DetMath.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/terrain/TerrainTile.h"

namespace aloft {

namespace {

// clang-format off
constexpr const char* kStandardColumns[] = {
    "time", "x", "y", "z", "vx", "vy", "vz", "airspeed", "height_agl", "vertical_speed",
    "heading", "pitch", "bank", "ch1", "ch2", "ch3", "ch4", "ch5", "ch6",
    "wind_x", "wind_y", "wind_z"};
// clang-format on
constexpr const char* kChannelColumns[] = {"ch1", "ch2", "ch3", "ch4", "ch5", "ch6"};

// Compares the text, not the pointers, because name is a std::string.
bool IsStandard(const std::string& name) {
    return std::find(std::begin(kStandardColumns), std::end(kStandardColumns), name) !=
           std::end(kStandardColumns);
}

}  // namespace

std::vector<std::string> Telemetry::ExtraColumns(const Scene& scene) {
    std::vector<std::string> out;
    for (std::string& name : scene.telemetry().names())
        if (!IsStandard(name)) out.push_back(std::move(name));
    return out;
}

std::string Telemetry::CsvHeader(const std::vector<std::string>& extra) {
    std::string header;
    for (const char* name : kStandardColumns) {
        if (!header.empty()) header += ',';
        header += name;
    }
    for (const std::string& name : extra) header += ',' + name;
    return header;
}

std::string Telemetry::CsvRow(const Sample& s, bool* allFinite) {
    std::string row;
    char buf[32];
    // An empty row can't serve as the test for the first cell: if the time is not finite the row
    // is still empty, yet the next cell needs its comma.
    bool first = true;
    if (allFinite) *allFinite = true;
    auto add = [&](double v) {
        // The comma is written before the value is checked, so an empty cell still holds its place
        // and later columns don't shift.
        if (!first) row += ',';
        first = false;
        // No NaN or infinity reaches the file: such a cell is left empty, no value.
        if (!std::isfinite(v)) {
            if (allFinite) *allFinite = false;
            return;
        }
        // Seven significant digits, so 123456.789 is written as 123456.8.
        std::snprintf(buf, sizeof buf, "%.7g", v);
        row += buf;
    };
    add(s.time);
    add(s.position.x), add(s.position.y), add(s.position.z);
    add(s.velocity.x), add(s.velocity.y), add(s.velocity.z);
    add(s.airspeed), add(s.heightAboveGround), add(s.verticalSpeed);
    add(s.heading), add(s.pitch), add(s.bank);
    for (float c : s.channels) add(c);
    add(s.wind.x), add(s.wind.y), add(s.wind.z);
    for (float v : s.extra) add(v);
    return row;
}

Telemetry::Sample Telemetry::Measure(const Scene& scene, const SceneNode& node,
                                     const Sample* previous,
                                     const std::vector<std::string>& extra) {
    const TelemetryColumns& columns = scene.telemetry();
    Sample s;
    s.time = scene.time().time;
    s.position = node.position();
    if (const RigidBody* body = node.GetComponent<RigidBody>()) {
        s.velocity = body->velocity();
    } else {
        // Without a body, velocity is the change of position over time: 0.5 m in 0.02 s gives 25
        // m/s. With no previous sample, or no time passed, it is zero instead of a division by
        // zero.
        double dt = previous ? s.time - previous->time : 0.0;
        s.velocity = dt > 0.0 ? (s.position - previous->position) / static_cast<float>(dt) : Vec3{};
    }
    columns.Read("wind_x", node, s.wind.x);
    columns.Read("wind_y", node, s.wind.y);
    columns.Read("wind_z", node, s.wind.z);
    // Speed relative to the air, so the wind has to be read first.
    s.airspeed = (s.velocity - s.wind).Length();
    const TerrainTile* tile = TerrainTile::TileAt(scene, s.position);
    // With no terrain tile here, the height is measured from y = 0.
    s.heightAboveGround = tile ? s.position.y - tile->SampleHeight(s.position) : s.position.y;
    s.verticalSpeed = s.velocity.y;
    s.heading = node.eulerAngles().y;
    // Pitch and bank from the axes, not from Euler angles, so they stay smooth near ±90.
    Vec3 forward = node.forward(), right = node.right();
    // Rounding can push the component of a unit vector just past 1, where the arcsine has no
    // value, hence the clamp.
    s.pitch = dm::Asin(std::fmax(-1.0f, std::fmin(1.0f, forward.y))) * kDegPerRad;
    s.bank = 0.0f - dm::Asin(std::fmax(-1.0f, std::fmin(1.0f, right.y))) * kDegPerRad;  // no -0
    // The arcsine only reaches ±90, so past that it folds back: a bank of 150 first reads as 30,
    // and 180 - 30 restores it. Likewise -30 becomes -150.
    if (node.up().y < 0.0f) s.bank = (s.bank >= 0.0f ? 180.0f : -180.0f) - s.bank;      // inverted
    for (size_t i = 0; i < s.channels.size(); ++i)
        columns.Read(kChannelColumns[i], node, s.channels[i]);
    for (const std::string& name : extra) {
        // Reset for each name, so a column nobody provides gives 0 and not the value before it.
        float v = 0.0f;
        columns.Read(name, node, v);
        s.extra.push_back(v);
    }
    return s;
}

}  // namespace aloft

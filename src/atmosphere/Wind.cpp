/*
 * Computes the air velocity at a world position and hands it to the parts found at start-up, once
 * per frame. Starts runs once: it converts the authored speed to metres per second, caches the
 * parts and the terrain tiles, then sets up markers, thermals and streams. From then on onFrame
 * drives CalcWind, which brings speed and direction into range, stores this frame's speed and
 * gradient term, and calls GetWorldPosWind for each part. That method leans on
 * SampleTerrainHeight, which finds the tile under a point through a grid built from the cached
 * tile corners. OnWorldShift has to move every cached world position, or the air would slide away
 * from the ground.
 */
#include "atmosphere/Wind.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flight/FluidEffector3.h"
#include "platform/core/Angles.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SharedStatics.h"
#include "platform/terrain/TerrainTile.h"

ALOFT_ENUM_NAMES(aloft::Wind::SpdUnit, {"ms", aloft::Wind::SpdUnit::ms},
                 {"kph", aloft::Wind::SpdUnit::kph}, {"knots", aloft::Wind::SpdUnit::knots});

namespace aloft {

Vec3 Wind::globalWind{0.0f, 0.0f, 0.0f};
ALOFT_SHARED_STATIC(WindGlobalWind, Wind::globalWind, "Wind::Starts/onFrame", Scene)

namespace {

constexpr Color kDebugLineColor{1.0f, 0.0f, 1.0f, 1.0f};  // magenta
// A grid finer than this many cells per tile only costs memory: tiles scattered far apart get
// coarser cells, each listing more tiles, instead of a vast empty grid.
constexpr long long kMaxGridCellsPerTile = 16;
// The cell limit for small terrains: one to three tiles would otherwise be allowed only 16 to 48
// cells.
constexpr long long kMinGridCells = 64;

// Divides by the factors that MaxSpeedIn multiplies by: 36 kph / 3.6 and 19.4 knots / 1.94 both
// give 10 m/s.
float ToMetresPerSecond(float speed, Wind::SpdUnit unit) {
    switch (unit) {
        case Wind::SpdUnit::kph:
            return speed / Wind::msToKph;
        case Wind::SpdUnit::knots:
            return speed / Wind::msToKnots;
        case Wind::SpdUnit::ms:
            break;
    }
    return speed;
}

// Greater-than at the near edge, not-greater-than at the far one: a point on the edge that two
// tiles share belongs to the tile whose far edge it is.
bool Holds(Vec3 bl, Vec3 tr, Vec3 p) {
    // A point exactly on the least x or z edge of the terrain, with no neighbour beyond, is held
    // by no tile and so gets the plain's height. A NaN coordinate fails the comparisons as well.
    return bl.x < p.x && p.x <= tr.x && bl.z < p.z && p.z <= tr.z;
}

}  // namespace

// The limit is 100 m/s, so 360 in kph and 194 in knots. Callers compare it with speeds that have
// not been converted yet.
float Wind::MaxSpeedIn(SpdUnit unit) {
    switch (unit) {
        case SpdUnit::kph:
            return kMaxSpeed * msToKph;
        case SpdUnit::knots:
            return kMaxSpeed * msToKnots;
        case SpdUnit::ms:
            break;
    }
    return kMaxSpeed;
}

void Wind::SetWindDir(float f) {
    if (!std::isfinite(f)) {
        Log::Warning(Str() << "Wind on '" << node().Path() << "': wind direction " << f
                           << " is not a number of degrees; keeping the old one");
        return;
    }
    // The same direction, in a range where the sine keeps its precision.
    if (std::fabs(f) > 360.0f) f = std::fmod(f, 360.0f);
    const float theta = f * 0.017453292f;
    // The angle names where the wind comes from while windDir points where it goes, hence the
    // minus signs: f = 90 gives a sine of 1 and a cosine of about 0, so windDir is about (-1, 0,
    // 0).
    windDir = Vec3{-std::sin(theta), 0.0f, -std::cos(theta)}.Normalized();
}

void Wind::SetWindSpd(float f) {
    if (!std::isfinite(f)) {
        Log::Warning(Str() << "Wind on '" << node().Path() << "': wind speed " << f
                           << " is not a number; keeping the old one");
        return;
    }
    f = std::max(f, 0.0f);
    if (f > MaxSpeedIn(speedUnits)) {
        Log::Warning(Str() << "Wind on '" << node().Path() << "': wind speed " << f
                           << " taken as the strongest wind, " << MaxSpeedIn(speedUnits));
        f = MaxSpeedIn(speedUnits);
    }
    // Before start-up the value stays in speedUnits, because Starts converts windSpd itself;
    // converting here as well would divide twice. Afterwards windSpd is in m/s, so the conversion
    // happens here.
    windSpd = initComplete_ ? ToMetresPerSecond(f, speedUnits) : f;
}

// A curve's keys decide the updraft factor: keys this far out are no thermal's shape, and the
// Hermite arithmetic between them would overflow.
void Wind::onLoad() {
    constexpr float kMaxKey = 1e6f;
    auto check = [&](const Curve& c, const char* field) {
        for (const CurveKey& k : c.keys())
            for (float v : {k.time, k.value, k.inTangent, k.outTangent})
                if (!(std::fabs(v) <= kMaxKey))
                    FailLoad(field,
                             (Str() << "curve keys must lie within -1e6..1e6, not " << v).str());
    };
    check(testThermalCurve, "testThermalCurve");
    check(testThermalCurveY, "testThermalCurveY");
    // The field's range in Reflect allows 360 whatever the unit. This check narrows it to the unit
    // in use: 194 for knots, 100 for m/s.
    const float top = MaxSpeedIn(speedUnits);
    if (windSpd > top)
        FailLoad("windSpd", (Str() << "at most " << top << " (" << kMaxSpeed
                                   << " m/s) in its speedUnits, not " << windSpd)
                                .str());
}

// Once start-up is done the argument is ignored, so thermals keeps the value that start-up was run
// with.
void Wind::SetThermals(bool b) {
    if (initComplete_) return;
    thermals = b;
    Starts();
}

// The order matters. The tiles are found before thermals are set up, so that ground heights can be
// looked up, and the markers are made before the thermals, because PlaceThermalMarker does nothing
// for a slot that has no marker yet. initComplete_ is set last.
void Wind::Starts() {
    if (initComplete_) return;  // the start-up is once per scene
    if (Camera* main = Camera::Main(scene())) cam_ = &main->node();
    // From here on windSpd is in m/s: an authored 19.4 knots becomes 10. The guard at the top
    // keeps a second call from converting it again. A speed that is not finite becomes 0.
    windSpd = std::isfinite(windSpd)
                  ? std::clamp(ToMetresPerSecond(windSpd, speedUnits), 0.0f, kMaxSpeed)
                  : 0.0f;

    // The two lists share an index: entry k of fluidTransforms_ is the node of entry k of
    // fluidEffectors_. Parts added to the scene later are not in them and get no wind from
    // CalcWind.
    fluidEffectors_.clear();
    fluidTransforms_.clear();
    for (FluidEffector3* fe : scene().FindComponents<FluidEffector3>()) {
        fluidEffectors_.emplace_back(fe);
        fluidTransforms_.emplace_back(&fe->node());
    }
    numFluidEff_ = static_cast<int>(fluidEffectors_.size());

    if (debug && tbob) {
        SceneNode& p1 = scene().Instantiate(*tbob);
        p1.SetName("WP_1");
        windPoint1_ = &p1;
        SceneNode& p2 = scene().Instantiate(*tbob);
        p2.SetName("WP_2");
        windPoint2_ = &p2;
    }

    FindTerrains();

    windDir.y = 0.0f;
    windDir = windDir.IsFinite() ? windDir.Normalized() : Vec3::Zero();
    // Gives readers of globalWind a value before the first wind pass. currWindSpd_ is not set
    // here, so GetWorldPosWind gives no base wind until CalcWind has run.
    globalWind = windDir * windSpd;

    InitThermalMarkers();
    InitThermals();
    InitWindStreams();
    initComplete_ = true;

    // The telemetry's wind columns: the air at the watched object, as a part there would feel it.
    for (int axis = 0; axis < 3; ++axis)
        scene().telemetry().Add(std::string("wind_") + "xyz"[axis], *this,
                                [this, axis](const SceneNode& watched) {
                                    // getDebugpoint keeps its default of false, so recording
                                    // telemetry does not move the debug points.
                                    const Vec3 w = GetWorldPosWind(watched.position());
                                    return axis == 0 ? w.x : axis == 1 ? w.y : w.z;
                                });
}

// Fills three lists that share an index: the tile handle and its two corners. The corners are
// copies, so that a lookup can test rectangles without touching the tiles; a tile that moves on
// its own is not followed.
void Wind::FindTerrains() {
    terrains_.clear();
    terrainPosBL_.clear();
    terrainPosTR_.clear();
    std::vector<TerrainTile*> tiles;
    if (const SceneNode* container = terrainContainer.get()) {
        tiles = TerrainTile::ActiveTilesUnder(*container);
    } else {
        for (TerrainTile* t : scene().FindComponents<TerrainTile>()) tiles.push_back(t);
    }
    numOfTerrains_ = static_cast<int>(tiles.size());
    if (tiles.empty()) {
        // Building with no tiles leaves gridCols_ at 0, which makes SampleTerrainHeight answer
        // plainHeight_ everywhere.
        BuildTerrainGrid();
        return;
    }
    const Vec3 size = tiles.front()->size;
    for (TerrainTile* t : tiles) {
        if (Vec3::Distance(t->size, size) > 1e-3f)
            Log::Warning(Str() << "Wind on '" << node().Path() << "': terrain tile '"
                               << t->node().Path()
                               << "' differs in size from the first; it is looked up as if it "
                                  "were the first tile's size");
        terrains_.emplace_back(t);
        terrainPosBL_.push_back(t->origin());
        terrainPosTR_.push_back(t->origin() + size);
    }
    BuildTerrainGrid();
}

// Packs the per-cell tile lists into one array in two passes: the first counts the tiles of each
// cell, a running sum turns the counts into offsets, and the second writes the tile indices.
void Wind::BuildTerrainGrid() {
    gridCols_ = gridRows_ = 0;
    gridCellStart_.assign(1, 0);
    gridTiles_.clear();
    if (numOfTerrains_ == 0) return;
    Vec3 lo = terrainPosBL_.front(), hi = terrainPosTR_.front();
    for (int j = 0; j < numOfTerrains_; ++j) {
        lo = Vec3::Min(lo, terrainPosBL_[j]);
        hi = Vec3::Max(hi, terrainPosTR_[j]);
    }
    gridOrigin_ = lo;
    // Cells start at the size of one tile, so tiles laid edge to edge give short lists. The floor
    // of 1e-3 keeps a tile of no extent from causing a division by zero.
    gridCellX_ = std::max(terrainPosTR_.front().x - terrainPosBL_.front().x, 1e-3f);
    gridCellZ_ = std::max(terrainPosTR_.front().z - terrainPosBL_.front().z, 1e-3f);
    const long long maxCells =
        std::max(kMinGridCells, kMaxGridCellsPerTile * static_cast<long long>(numOfTerrains_));
    // The extra cell takes in the far edge: an extent of 2000 m with 1000 m cells gives 2 + 1 = 3
    // columns, and a point at exactly 2000 m falls in column 2.
    auto count = [&](float extent, float cell) {
        return static_cast<long long>(std::floor(extent / cell)) + 1;
    };
    // Two 1000 m tiles whose origins lie 100 km apart along x give 102 x 2 = 204 cells against a
    // limit of 64. One doubling to 2000 m gives 51 x 1, which fits.
    while (count(hi.x - lo.x, gridCellX_) * count(hi.z - lo.z, gridCellZ_) > maxCells) {
        gridCellX_ *= 2.0f;
        gridCellZ_ *= 2.0f;
    }
    gridCols_ = static_cast<int>(count(hi.x - lo.x, gridCellX_));
    gridRows_ = static_cast<int>(count(hi.z - lo.z, gridCellZ_));
    gridPerMetreX_ = 1.0f / gridCellX_;
    gridPerMetreZ_ = 1.0f / gridCellZ_;

    // Each tile goes into every cell that its closed rectangle meets. floor is monotonic, so a
    // point anywhere on the rectangle falls in one of those cells; cells list tiles in order.
    auto cellRange = [&](int j, int& c0, int& c1, int& r0, int& r1) {
        auto col = [&](float x) {
            // The clamp matters at the edges: multiplying by the reciprocal can round differently
            // from the division that set the column count, and an index past the end would write
            // outside the arrays.
            return std::clamp(static_cast<int>(std::floor((x - lo.x) * gridPerMetreX_)), 0,
                              gridCols_ - 1);
        };
        auto row = [&](float z) {
            return std::clamp(static_cast<int>(std::floor((z - lo.z) * gridPerMetreZ_)), 0,
                              gridRows_ - 1);
        };
        c0 = col(terrainPosBL_[j].x);
        c1 = col(terrainPosTR_[j].x);
        r0 = row(terrainPosBL_[j].z);
        r1 = row(terrainPosTR_[j].z);
    };
    const size_t cells = static_cast<size_t>(gridCols_) * static_cast<size_t>(gridRows_);
    std::vector<int> counts(cells, 0);
    for (int j = 0; j < numOfTerrains_; ++j) {
        int c0, c1, r0, r1;
        cellRange(j, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) ++counts[static_cast<size_t>(r * gridCols_ + c)];
    }
    // Cell k owns the entries from gridCellStart_[k] up to, not including, gridCellStart_[k + 1].
    // Counts of 1, 2, 1 give offsets 0, 1, 3, 4; the last is the total number of entries.
    gridCellStart_.assign(cells + 1, 0);
    for (size_t k = 0; k < cells; ++k) gridCellStart_[k + 1] = gridCellStart_[k] + counts[k];
    gridTiles_.assign(static_cast<size_t>(gridCellStart_.back()), 0);
    // The next free slot of each cell. It is a copy, because the offsets themselves must survive
    // for lookups. Going through the tiles in rising order keeps each cell's list in tile order.
    std::vector<int> fill(gridCellStart_.begin(), gridCellStart_.end() - 1);
    for (int j = 0; j < numOfTerrains_; ++j) {
        int c0, c1, r0, r1;
        cellRange(j, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                gridTiles_[static_cast<size_t>(fill[static_cast<size_t>(r * gridCols_ + c)]++)] = j;
    }
}

float Wind::SampleTerrainHeight(Vec3 pos) const {
    if (gridCols_ == 0) return plainHeight_;
    // The cells' own formula, so that a point on a tile always lands in a cell that lists it.
    const float u = std::floor((pos.x - gridOrigin_.x) * gridPerMetreX_),
                v = std::floor((pos.z - gridOrigin_.z) * gridPerMetreZ_);
    // Also false for NaN: such a point lies on no tile.
    if (!(u >= 0.0f && u < static_cast<float>(gridCols_) && v >= 0.0f &&
          v < static_cast<float>(gridRows_)))
        return plainHeight_;
    // Converted to integers only after the range test, since converting a float that the integer
    // type cannot hold is undefined. Cells are numbered row by row, as in BuildTerrainGrid.
    const size_t cell =
        static_cast<size_t>(v) * static_cast<size_t>(gridCols_) + static_cast<size_t>(u);
    for (int k = gridCellStart_[cell]; k < gridCellStart_[cell + 1]; ++k) {
        const size_t j = static_cast<size_t>(gridTiles_[static_cast<size_t>(k)]);
        // Being listed in the cell is not enough: a cell may be larger than a tile or only touch
        // its edge.
        if (!Holds(terrainPosBL_[j], terrainPosTR_[j], pos)) continue;
        // If the tile has been destroyed the search goes on, and another tile holding the point
        // may answer; otherwise the plain's height is used.
        if (const TerrainTile* tile = terrains_[j].get()) return tile->SampleHeight(pos);
    }
    return plainHeight_;
}

// The ratio is the weight of a, not the distance travelled from it: 0.25 between x = 0 and x = 8
// gives 6. It is not clamped.
Vec3 Wind::PointBetween(Vec3 a, Vec3 b, float ratio) {
    return a * ratio + b * (1.0f - ratio);
}

void Wind::OnWorldShift(Vec3 shift) {
    for (Vec3& corner : terrainPosBL_) corner -= shift;
    for (Vec3& corner : terrainPosTR_) corner -= shift;
    BuildTerrainGrid();    // afresh: shifted cell bounds could round differently from the tiles'
    cloudBase -= shift.y;  // the thermals' tops are a world height
    plainHeight_ -= shift.y;
    // deltaY stays as it is: cloudBase and startPoint.y both drop by shift.y, so their difference
    // does not change.
    for (Thermal& t : thermal_) {
        t.startPoint -= shift;
        t.midPoint -= shift;
        t.endPoint -= shift;
    }
    // The marker lines are in world space. Moved as they are: an inactive slot's marker keeps
    // the line of its last thermal, not one from its failed candidate.
    for (const Handle<SceneNode>& marker : thermalMarkers_)
        if (LineRenderer* line = marker ? marker->GetComponent<LineRenderer>() : nullptr)
            for (int k = 0; k < line->positionCount(); ++k)
                line->SetPosition(k, line->positions[static_cast<size_t>(k)] - shift);
    for (const Handle<TrailRenderer>& trail : windTrail_)
        if (TrailRenderer* t = trail.get()) t->ShiftPositions(-shift);
}

void Wind::onFrame() {
    // Passes the field's own value back in, so the late start-up uses the authored setting.
    if (!initComplete_) SetThermals(thermals);
    // Comes before CalcWind so that a change to the columns already counts in this frame's wind.
    // WindStreams comes after it because it reads the speed and gradient term that CalcWind
    // stores.
    CheckThermalPos();
    CalcWind();
    if (useWindStreams) WindStreams();
    if (showThermals) FadeThermalMarkers();
}

void Wind::KeepWindInRange() {
    if (!(windSpd <= kMaxSpeed)) {  // also NaN
        Log::Warning(Str() << "Wind on '" << node().Path() << "': wind speed " << windSpd
                           << " m/s taken as the strongest wind, " << kMaxSpeed << " m/s");
        // Infinity and speeds above the limit become 100 m/s, NaN becomes 0. The corrected value
        // passes the test next frame, so the warning does not repeat unless something writes a bad
        // speed again.
        windSpd = std::isnan(windSpd) ? 0.0f : kMaxSpeed;
    }
    windSpd = std::max(windSpd, 0.0f);
    // Normalised again only when it is not already level and of unit length, so that a
    // direction the start-up made is used bit for bit.
    const float lengthSq = windDir.x * windDir.x + windDir.z * windDir.z;
    // The negated comparison also catches NaN. A direction of (3, 0, 4) has a squared length of 25
    // and becomes (0.6, 0, 0.8).
    if (windDir.y != 0.0f || !(std::fabs(lengthSq - 1.0f) <= 1e-5f)) {
        windDir.y = 0.0f;
        windDir = windDir.IsFinite() ? windDir.Normalized() : Vec3::Zero();
    }
}

void Wind::CalcWind() {
    KeepWindInRange();
    currWindSpd_ = windSpd;
    // The height at which g reaches 2: with 10 m/s and a coefficient of 0.1 it is 10 m. Stronger
    // wind therefore carries the slope's influence higher.
    gradFacDenominator_ = windSpd * windSpd * windGradCoeff;
    globalWind = windDir * windSpd;
    for (int k = 0; k < numFluidEff_; ++k) {
        FluidEffector3* fe = fluidEffectors_[static_cast<size_t>(k)].get();
        const SceneNode* at = fluidTransforms_[static_cast<size_t>(k)].get();
        if (!fe || !at) continue;  // destroyed since start-up
        const Vec3 p = at->position();
        // Only the first part in the list drives the debug points; otherwise each part would
        // overwrite the positions set by the one before.
        fe->wind = GetWorldPosWind(p, k == 0);
        // Scales the whole wind at the part, updraft included. Wind streams and telemetry call
        // GetWorldPosWind directly and so show the air without this layer.
        if (surfaceRoughness > 0.0f) fe->wind = fe->wind * SurfaceLayerFactor(p);
    }
}

float Wind::SurfaceLayerFactor(Vec3 p) const {
    const float h = p.y - SampleTerrainHeight(p);
    // These two tests come before the logarithms for a reason: if the roughness is not below the
    // layer's top, every height is caught by one of them. What remains lies strictly between the
    // two, so the divisor is positive.
    if (h >= surfaceLayerTop) return 1.0f;
    if (h <= surfaceRoughness) return 0.0f;
    // At 1 m with a roughness of 0.03 and a top of 10 this is ln(33.3) / ln(333), about 0.6.
    return std::log(h / surfaceRoughness) / std::log(surfaceLayerTop / surfaceRoughness);
}

// Relies on currWindSpd_ and gradFacDenominator_ from the latest CalcWind. At or below the ground,
// or in still air, the base wind is zero but the updraft is still added.
Vec3 Wind::GetWorldPosWind(Vec3 p, bool getDebugpoint) {
    Vec3 base = vZero_;
    const float h = p.y - SampleTerrainHeight(p);
    if (currWindSpd_ > 0.0f && h > 0.0f) {
        // The sampling distance grows with height: at 20 m with a gain of 1, a lies 20 m upwind
        // and b 10 m downwind.
        const Vec3 d = windDir * (h * frontTPGain);
        Vec3 a = p - d;
        Vec3 b = p + d * 0.5f;
        // Infinite for a vanishing speed or coefficient: the terrain then has no pull at all.
        const float g = 1.0f + h / gradFacDenominator_;
        // Dividing both heights by g flattens the slope between them. At h = 10 with g = 2, ground
        // heights of 0 and 16 become 0 and 8 over a run of 15 m, so n rises by 8 / 17, about 0.47.
        a.y = SampleTerrainHeight(a) / g;
        b.y = SampleTerrainHeight(b) / g;
        const Vec3 n = (b - a).Normalized();
        if (debug && getDebugpoint) {
            Log::Debug(Str() << g);
            if (SceneNode* p1 = windPoint1_.get()) p1->SetPosition(a);
            if (SceneNode* p2 = windPoint2_.get()) p2->SetPosition(b);
            DebugDraw::Line(scene(), a, b, kDebugLineColor);
        }
        // Only a falling flow is slowed: n.y = -0.2 leaves 0.8 x 0.8 = 0.64 of the speed. At n.y =
        // 0 the factor is 1, so there is no jump between level and falling air.
        const float lee = n.y < 0.0f ? (1.0f + n.y) * (1.0f + n.y) : 1.0f;
        // n has unit length, so the speed is measured along the slope: at 10 m/s and n.y = 0.47
        // the air rises at 4.7 m/s and its horizontal part drops to about 8.8.
        base = n * (currWindSpd_ * lee);
    }
    return base + ThermalUpdraft(p);
}

void Wind::Thermal::Reflect(Reflection<Thermal>& r) {
    ALOFT_FIELD(r, active);
    ALOFT_FIELD(r, startPoint);
    ALOFT_FIELD(r, midPoint);
    ALOFT_FIELD(r, endPoint);
    ALOFT_FIELD(r, deltaY);
    ALOFT_FIELD(r, strength);
    ALOFT_FIELD(r, radius);
    ALOFT_FIELD(r, boundingRadius);
}

void Wind::Reflect(Reflection<Wind>& r) {
    ALOFT_FIELD(r, terrainContainer);
    // Any length will do, as start-up normalises the direction; the bound keeps its squared length
    // well within a float.
    ALOFT_FIELD(r, windDir).Range(-1e6, 1e6);
    ALOFT_FIELD(r, windSpd).Range(0.0, kMaxSpeed * msToKph);  // the largest unit's number
    ALOFT_FIELD(r, speedUnits);
    // 0 would put both sample points on the part itself, and so give no wind at all.
    ALOFT_FIELD(r, frontTPGain).Range(0.001, 1000.0);
    // The lower bound keeps the coefficient off zero, as it is a factor of the divisor in g.
    ALOFT_FIELD(r, windGradCoeff).Range(1e-6, 1e6);
    ALOFT_FIELD(r, surfaceRoughness).Range(0.0, 10.0);
    ALOFT_FIELD(r, surfaceLayerTop).Range(0.1, 1000.0);
    ALOFT_FIELD(r, debug);
    ALOFT_FIELD(r, tbob);

    ALOFT_FIELD(r, numOfThermals).Range(0, 4096);
    ALOFT_FIELD(r, player);
    ALOFT_FIELD(r, thermalRespawnRad).Range(0, 100000);
    ALOFT_FIELD(r, thermalDotMin).Range(-1.0, 1.0);
    ALOFT_FIELD(r, minThermalDistGain).Range(0.0, 100.0);
    ALOFT_FIELD(r, sun);
    ALOFT_FIELD(r, thermals);
    ALOFT_FIELD(r, thermalSpdMin).Range(0.0, 50.0);
    ALOFT_FIELD(r, thermalSpdMax).Range(0.0, 50.0);
    ALOFT_FIELD(r, thermalRadMin).Range(1, 10000);
    ALOFT_FIELD(r, thermalRadMax).Range(1, 10000);
    ALOFT_FIELD(r, thermalStartAGL).Range(0.0, 10000.0);
    ALOFT_FIELD(r, cloudBase).Range(-10000.0, 100000.0);
    ALOFT_FIELD(r, testThermalCurve);
    ALOFT_FIELD(r, testThermalCurveY);

    ALOFT_FIELD(r, useWindStreams);
    ALOFT_FIELD(r, numOfWindStreams).Range(0, 4096);
    ALOFT_FIELD(r, windStreamRad).Range(0, 100000);
    ALOFT_FIELD(r, windStreamWidth).Range(0.0, 1000.0);
    ALOFT_FIELD(r, windSteamTime).Range(0.0, 3600.0);
    ALOFT_FIELD(r, windStreamMat);
    ALOFT_FIELD(r, windStreamColorGrad);
    ALOFT_FIELD(r, showThermals);
    ALOFT_FIELD(r, thermalMarkerWidth).Range(0, 1000);
    ALOFT_FIELD(r, thermalMarkerMaterial);
    ALOFT_FIELD(r, thermalColorGrad);

    // Working values that start-up and the frame passes write. The lookup grid is not among them;
    // BuildTerrainGrid derives it from the tile corners.
    ALOFT_STATE(r, cam);
    ALOFT_STATE(r, fluidEffectors);
    ALOFT_STATE(r, fluidTransforms);
    ALOFT_STATE(r, numFluidEff);
    ALOFT_STATE(r, terrains);
    ALOFT_STATE(r, plainHeight);
    ALOFT_STATE(r, terrainPosBL);
    ALOFT_STATE(r, terrainPosTR);
    ALOFT_STATE(r, numOfTerrains);
    ALOFT_STATE(r, currWindSpd);
    ALOFT_STATE(r, gradFacDenominator);
    ALOFT_STATE(r, initComplete);
    ALOFT_STATE(r, windPoint1);
    ALOFT_STATE(r, windPoint2);
    ALOFT_STATE(r, vZero);
    ALOFT_STATE(r, vUp);
    ALOFT_STATE(r, thermal);
    ALOFT_STATE(r, thermalResetRadius);
    ALOFT_STATE(r, thermalMarkers);
    ALOFT_STATE(r, windStream);
    ALOFT_STATE(r, windTrail);
    ALOFT_STATE(r, windStreamDefaultGrad);

    // The ranges above are attached to fields, so SetWindDir and SetWindSpd check their own
    // arguments.
    ALOFT_OPERATION(r, SetWindDir);
    ALOFT_OPERATION(r, SetWindSpd);
    ALOFT_OPERATION(r, SetThermals);
    ALOFT_OPERATION(r, SetShowThermals);
    ALOFT_OPERATION(r, SetShowWind);
}

ALOFT_COMPONENT(Wind)

}  // namespace aloft

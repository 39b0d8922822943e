#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/WorldShiftListener.h"
#include "platform/core/ColorRamp.h"
#include "platform/core/Curve.h"
#include "platform/core/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace aloft {

template <typename T>
class Reflection;
class FluidEffector3;
class Light;
class Material;
class SceneNode;
class TerrainTile;
class TrailRenderer;

// The scene's air. Holds the base wind (a horizontal direction and a speed) and, once per
// frame, gives every aerodynamic part the local air velocity: near the ground the flow runs
// along the slope between a point upwind and one downwind of the part, higher up those points
// spread and the slope's pull fades, and air running down a lee slope is slowed. Thermals add
// their updraft on top (WindThermals.cpp); markers and wind streams show the air
// (WindMarkers.cpp). For a fixed setting the wind at a point does not change with time.
//
// The one-time start-up (Starts) runs when SetThermals is first called, which the settings
// component does as it starts. Choices made where the model leaves room:
// - A Wind that nothing has started by its first frame starts itself there with its authored
//   values, so a scene without a settings component still has its authored wind. Until it has
//   started, the frame does nothing and globalWind stays (0, 0, 0): before start-up windSpd is
//   in speedUnits, not metres per second.
// - A point below the ground surface counts as on the ground (no base wind); taken as it is,
//   its negative height above ground would turn the flow upwind.
// - Heights are the tiles' surface heights in world y, so a tile whose base is not at y = 0
//   still gives the right height above ground.
// - terrainContainer none: the active tiles of the whole scene. No tile: height 0 everywhere.
// - Speeds and directions that are not finite are refused with a warning (the old value
//   stays); a negative speed counts as 0, one above kMaxSpeed is clamped to it with a warning;
//   a direction is taken modulo 360 degrees.
// - When a floating origin shifts the world, the tile rectangles, the thermal columns and the
//   cloud base move with it, so the air stays where the ground is.
class Wind : public Component, public WorldShiftListener {
public:
    enum class SpdUnit : int32_t { ms = 0, kph = 1, knots = 2 };

    // One thermal slot: a column leaning downwind from startPoint to endPoint at cloudBase.
    struct Thermal {
        bool active = false;  // the slot holds a thermal; false after a failed placement
        Vec3 startPoint;      // bottom of the column: ground + thermalStartAGL
        Vec3 midPoint;
        Vec3 endPoint;                // top of the column, at cloudBase, displaced downwind
        float deltaY = 0.0f;          // cloudBase - startPoint.y, metres
        float strength = 0.0f;        // m/s, updraft at the core
        float radius = 0.0f;          // metres, a whole number
        float boundingRadius = 0.0f;  // metres, horizontal reach around midPoint (quick test)

        static void Reflect(Reflection<Thermal>& r);
    };

    static constexpr float msToKnots = 1.94f;
    // m/s: the strongest base wind (a hurricane's). Faster speeds from settings, operations or
    // a timeline are clamped to it with a warning; the file's field is refused beyond it.
    static constexpr float kMaxSpeed = 100.0f;
    // An updraft curve's factor is held to this either side of 0 (a NaN counts as 0), so an
    // extreme curve cannot put an infinite updraft into the air.
    static constexpr float kMaxCurveFactor = 10.0f;
    // Metres a column leans sideways per metre of climb at most: a thermal of almost no
    // strength in a wind would otherwise lean infinitely far.
    static constexpr float kMaxDrift = 100.0f;
    static constexpr float msToKph = 3.6f;
    static constexpr int maxTries = 8;  // candidates tested per thermal placement
    static constexpr const char* tag_ThermalMarker = "TM_";
    static constexpr const char* tag_WindStream = "WS_";

    // m/s, windDir x windSpd: the base wind without terrain or thermals. Written at start-up
    // and by every wind pass; (0, 0, 0) until a Wind has started.
    static Vec3 globalWind;

    // --- wind field
    Handle<SceneNode> terrainContainer;   // parent of the terrain tiles; none: the whole scene
    Vec3 windDir;                         // blows toward; horizontal unit vector from start-up
    float windSpd = 0.0f;                 // in speedUnits until start-up, m/s from then on
    SpdUnit speedUnits = SpdUnit::knots;  // of the authored windSpd and of SetWindSpd
    float frontTPGain = 1.0f;             // metres of sampling offset per metre above ground
    float windGradCoeff = 0.1f;           // flattening with height: g = 1 + h / (windSpd² x this)
    // The surface layer the parts feel: below surfaceLayerTop metres above the ground the wind
    // slows as over land of this roughness length (metres; grass 0.03), to ln(h/z0)/ln(top/z0)
    // of itself (a third at 0.2 m under a 10 m top) and to nothing at z0. 0: no layer.
    float surfaceRoughness = 0.0f;
    float surfaceLayerTop = 10.0f;
    bool debug = false;      // log g, show the sample points "WP_1", "WP_2"
    Handle<SceneNode> tbob;  // copied to mark debug points

    // --- thermals
    int numOfThermals = 1;            // thermal slots (and markers)
    Handle<SceneNode> player;         // centre of placement and of the respawn test
    int thermalRespawnRad = 1000;     // metres, horizontal
    float thermalDotMin = 0.4f;       // least sun-facing value of the ground
    float minThermalDistGain = 1.5f;  // spacing between thermals, per sum of radii
    Handle<Light> sun;                // its forward axis is the sunlight's direction
    bool thermals = false;            // thermals exist (read at start-up only)
    float thermalSpdMin = 1.0f;       // m/s
    float thermalSpdMax = 8.0f;       // m/s
    int thermalRadMin = 50;           // metres
    int thermalRadMax = 200;          // metres, exclusive
    float thermalStartAGL = 10.0f;    // metres above the ground
    float cloudBase = 2500.0f;        // metres, world height of the thermals' tops
    Curve testThermalCurve;           // updraft factor against 1 - distance / radius
    Curve testThermalCurveY;          // updraft factor against height fraction start..cloudBase

    // --- markers and streams
    bool useWindStreams = false;  // streams exist (if on at start-up) and move (while on)
    int numOfWindStreams = 20;
    int windStreamRad = 100;       // metres, sphere around the camera
    float windStreamWidth = 0.2f;  // metres at the head: a thin streak
    float windSteamTime = 3.0f;    // seconds a trail point lives
    std::shared_ptr<Material> windStreamMat;
    ColorRamp windStreamColorGrad;  // against vertical direction: 0 sinking, 0.5 level, 1 rising
    bool showThermals = false;      // thermal markers shown
    int thermalMarkerWidth = 2;     // metres at the least: a column is as wide as its core
    std::shared_ptr<Material> thermalMarkerMaterial;
    ColorRamp thermalColorGrad;  // against strength / thermalSpdMax

    // f: degrees the wind comes from, 0 from +z, 90 from +x.
    void SetWindDir(float f);
    // f in speedUnits.
    void SetWindSpd(float f);
    // Sets thermals and runs the start-up the first time; later calls change nothing.
    void SetThermals(bool b);
    void SetShowThermals(bool b);
    void SetShowWind(bool b);
    void Starts();

    void onLoad() override;
    void onFrame() override;
    // The world moved under a floating origin: the tiles' rectangles, the thermal columns, the
    // cloud base and the streams' trails move with it, so the wind stays over the same ground.
    void OnWorldShift(Vec3 shift) override;

    // m/s at a world position: the terrain-following base wind plus the thermals' updraft.
    Vec3 GetWorldPosWind(Vec3 currFluidPos, bool getDebugpoint = false);
    // World height of the ground below pos (only x and z count); outside every tile the level
    // of the plain, 0 until the world shifts under a floating origin.
    float SampleTerrainHeight(Vec3 pos) const;
    // What the surface layer leaves of the wind at `pos` (1 without one).
    float SurfaceLayerFactor(Vec3 pos) const;
    // a x ratio + b x (1 - ratio).
    static Vec3 PointBetween(Vec3 a, Vec3 b, float ratio);
    // kMaxSpeed in a speed unit.
    static float MaxSpeedIn(SpdUnit unit);

    bool initComplete() const { return initComplete_; }
    float currWindSpd() const { return currWindSpd_; }
    int numFluidEff() const { return numFluidEff_; }
    int numOfTerrains() const { return numOfTerrains_; }
    const std::vector<Thermal>& thermal() const { return thermal_; }

    static void Reflect(Reflection<Wind>& r);

private:
    void CalcWind();
    // Holds the live windSpd (m/s) to 0..kMaxSpeed and windDir to a level unit vector (or zero),
    // whatever a timeline or code put there; a speed clamped from above warns once.
    void KeepWindInRange();
    void FindTerrains();
    void BuildTerrainGrid();
    // The updraft of every thermal column holding p (WindThermals.cpp).
    Vec3 ThermalUpdraft(Vec3 p) const;
    void InitThermals();
    void SetThermal(int i);
    void CheckThermalPos();
    // WindMarkers.cpp.
    void InitThermalMarkers();
    void InitWindStreams();
    void WindStreams();
    // A slot's marker: shown for an active slot while showThermals; its line and colour.
    void ShowThermalMarker(int i);
    void PlaceThermalMarker(int i);
    // Columns fade as the camera comes near them, to a faint tint inside: up close a column
    // would fill the view like a wall.
    void FadeThermalMarkers();
    void ShowPlacementDebug(int i, Vec3 foot, const Vec3 (&samples)[4], Vec3 normal, Vec3 light);

    Handle<SceneNode> cam_;
    std::vector<Handle<FluidEffector3>> fluidEffectors_;
    std::vector<Handle<SceneNode>> fluidTransforms_;
    int numFluidEff_ = 0;
    std::vector<Handle<TerrainTile>> terrains_;
    std::vector<Vec3> terrainPosBL_;  // per tile: corner of least x and z
    std::vector<Vec3> terrainPosTR_;  // per tile: terrainPosBL + the first tile's size
    int numOfTerrains_ = 0;
    float plainHeight_ = 0.0f;  // ground height outside every tile: 0 less the world's shifts
    float currWindSpd_ = 0.0f;  // m/s, this frame's
    float gradFacDenominator_ = 0.0f;
    bool initComplete_ = false;
    Handle<SceneNode> windPoint1_;
    Handle<SceneNode> windPoint2_;
    Vec3 vZero_{0.0f, 0.0f, 0.0f};
    Vec3 vUp_{0.0f, 1.0f, 0.0f};

    // The tile lookup: a grid of cells over the tiles' rectangles, each listing, in tile order,
    // the tiles whose closed rectangle meets it. A lookup tests only its cell's few tiles, and
    // the first that holds the point in tile order is the one a search of all tiles would find.
    Vec3 gridOrigin_;
    float gridCellX_ = 1.0f, gridCellZ_ = 1.0f;          // metres
    float gridPerMetreX_ = 1.0f, gridPerMetreZ_ = 1.0f;  // cells a metre
    int gridCols_ = 0, gridRows_ = 0;
    std::vector<int> gridCellStart_;  // gridCols x gridRows + 1 offsets into gridTiles_
    std::vector<int> gridTiles_;

    std::vector<Thermal> thermal_;
    int thermalResetRadius_ = 0;  // half side of the placement square, metres
    std::vector<Handle<SceneNode>> thermalDebugPoints_;  // with debug: four per slot

    std::vector<Handle<SceneNode>> thermalMarkers_;
    std::vector<Handle<SceneNode>> windStream_;
    std::vector<Handle<TrailRenderer>> windTrail_;
    ColorRamp windStreamDefaultGrad_;
};

}  // namespace aloft

/*
 * Draws a top-down map around a watched node, either through a second camera or as a grid of
 * coloured UI squares. At start the camera takes its zoom and, if a relief rectangle is set, the
 * grid is built and the camera switched off. Each frame then places the camera and the arrow, and
 * hands the target's position and the mapped half-size to the painter. The painter samples the
 * terrain tiles gathered at start and recolours the squares only when its inputs have changed. The
 * squares, tiles and task are looked up once, so they must exist before the first paint.
 */
#include "views/MiniMap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/TaskManager.h"

#include "platform/core/Quat.h"
#include "platform/render/Camera.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SharedStatics.h"
#include "platform/terrain/TerrainTile.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace aloft {

Handle<SceneNode> MiniMap::target;
ALOFT_SHARED_STATIC(MiniMapTarget, MiniMap::target, "CamControl::onLoad", Scene)

namespace {

constexpr int kMinCells = 2;
constexpr int kMaxCells = 64;
// Slopes drawn twice as steep as they are: the gentle hills of a few degrees would
// otherwise shade no more than the noise of a screen.
constexpr float kReliefExaggeration = 2.0f;
constexpr Color kLow{0.30f, 0.50f, 0.24f, 1.0f};
constexpr Color kMid{0.56f, 0.62f, 0.32f, 1.0f};
constexpr Color kHigh{0.80f, 0.73f, 0.55f, 1.0f};
constexpr Color kLaunchMark{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kNextGoalMark{1.0f, 0.5f, 0.05f, 1.0f};
constexpr Color kGoalMark{1.0f, 0.82f, 0.6f, 1.0f};

}  // namespace

Color MiniMap::ReliefColor(float height, float top, float slopeX, float slopeZ) {
    // With no ground above zero, `top` is 0 and this test avoids dividing by it. At 75 m under a
    // 100 m top, t is 0.75, halfway from kMid to kHigh.
    const float t = top > 0.0f ? std::clamp(height / top, 0.0f, 1.0f) : 0.0f;
    const Color tint =
        t < 0.5f ? Color::Lerp(kLow, kMid, t * 2.0f) : Color::Lerp(kMid, kHigh, t * 2.0f - 1.0f);
    // Lit from the north-west (up and left on the map), 45 degrees high: level ground reads 1.
    const Vec3 n =
        Vec3(-slopeX * kReliefExaggeration, 1.0f, -slopeZ * kReliefExaggeration).Normalized();
    const Vec3 light = Vec3(-0.5f, 0.7071f, 0.5f);
    // Dividing by light.y, the dot product for level ground, scales that ground to 1. A rise of
    // 0.25 towards +x faces the light and gives about 1.21; the same fall gives about 0.58.
    const float shade = std::clamp(Vec3::Dot(n, light) / light.y, 0.5f, 1.3f);
    return {std::min(tint.r * shade, 1.0f), std::min(tint.g * shade, 1.0f),
            std::min(tint.b * shade, 1.0f), 1.0f};
}

float MiniMap::GroundHeight(float x, float z) const {
    const Vec3 at{x, 0.0f, z};
    // The first live tile covering the point wins, in the order they were gathered.
    for (const Handle<TerrainTile>& h : tiles_)
        if (const TerrainTile* tile = h.get(); tile && tile->Covers(at))
            return tile->SampleHeight(at);
    return 0.0f;  // the plain
}

void MiniMap::BuildRelief() {
    RectTransform* area = relief.get();
    // Without a relief rectangle cells_ stays empty, which makes onFrame skip painting, and the
    // camera stays on.
    if (!area) return;
    // The clamped count is written back because PaintRelief and CellColor use it as the row length
    // of cells_; it must not change once the squares exist.
    reliefCells = std::clamp(reliefCells, kMinCells, kMaxCells);
    for (SceneNode* root : scene().roots())
        for (TerrainTile* tile : TerrainTile::ActiveTilesUnder(*root)) {
            tiles_.push_back(tile);
            top_ = std::max(top_, tile->origin().y + tile->maxHeight());
        }
    if (SceneNode* holder = scene().FindWithTag(TaskManager::kTag))
        task_ = holder->GetComponent<TaskManager>();
    const int n = reliefCells;
    const float step = 1.0f / static_cast<float>(n);
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            SceneNode& cell = scene().CreateNode(
                "Cell " + std::to_string(column) + "," + std::to_string(row), &area->node());
            auto& r = cell.AddComponent<RectTransform>();
            // Anchors are fractions of the area and the size delta is zero, so the squares follow
            // any resize. Of 24 columns, column 6 spans 0.25 to about 0.29.
            r.SetAnchorMin({column * step, row * step});
            r.SetAnchorMax({(column + 1) * step, (row + 1) * step});
            r.SetSizeDelta({0.0f, 0.0f});
            auto& image = cell.AddComponent<Image>();
            image.color = kLow;
            image.raycastTarget = false;
            // Pushed row by row from the bottom, so a square's index is row * n + column.
            cells_.push_back(&image);
        }
    // The squares cover the camera's picture: it need not be drawn.
    if (Camera* c = mapCam.get()) c->SetEnabled(false);
}

Color MiniMap::CellColor(int column, int row) const {
    const int n = reliefCells;
    // The size test covers calls made before the grid is built.
    if (column < 0 || row < 0 || column >= n || row >= n ||
        static_cast<size_t>(row * n + column) >= cells_.size())
        return {};
    const Image* image = cells_[static_cast<size_t>(row * n + column)].get();
    return image ? image->color : Color{};
}

void MiniMap::PaintRelief(Vec3 centre, float halfWidth, float halfHeight) {
    const int n = reliefCells;
    const float cellX = 2.0f * halfWidth / static_cast<float>(n);
    const float cellZ = 2.0f * halfHeight / static_cast<float>(n);
    // Written as a negation so that NaN sizes are turned away too.
    if (!(cellX > 0.0f && cellZ > 0.0f)) return;
    // Snapped to whole cells, so that the ground under a square does not swim as the map moves.
    const Vec3 c{std::round(centre.x / cellX) * cellX, 0.0f, std::round(centre.z / cellZ) * cellZ};
    const TaskManager* task = task_.get();
    const SceneNode* marker = task ? task->marker.get() : nullptr;
    // A fixed far value stands for "no marker", so that the comparison below still finds the goal
    // unchanged.
    const Vec3 goal = marker ? marker->position() : Vec3{1e30f, 0.0f, 1e30f};
    // Repainting takes five height lookups a square, 2880 for a 24 by 24 grid, hence the early
    // exit. paintedHalf_ starts at -1, which no valid size equals, so the first call paints.
    if (c == paintedCentre_ && goal == paintedGoal_ && halfHeight == paintedHalf_) return;
    paintedCentre_ = c;
    paintedGoal_ = goal;
    paintedHalf_ = halfHeight;

    const float x0 = c.x - halfWidth, z0 = c.z - halfHeight;
    // Slopes are measured across the square's own width, but over no less than 2 m.
    const float dx = std::max(cellX * 0.5f, 1.0f), dz = std::max(cellZ * 0.5f, 1.0f);
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            Image* image = cells_[static_cast<size_t>(row * n + column)].get();
            if (!image) continue;
            const float x = x0 + (column + 0.5f) * cellX, z = z0 + (row + 0.5f) * cellZ;
            const float slopeX = (GroundHeight(x + dx, z) - GroundHeight(x - dx, z)) / (2.0f * dx);
            const float slopeZ = (GroundHeight(x, z + dz) - GroundHeight(x, z - dz)) / (2.0f * dz);
            image->color = ReliefColor(GroundHeight(x, z), top_, slopeX, slopeZ);
        }
    // A world point's square; held to the edge when `clampToEdge`, else none beyond it.
    auto paint = [&](Vec3 at, Color color, bool clampToEdge, bool cross) {
        // floor, not a plain cast: -0.3 must become column -1, outside the map, where a cast would
        // give 0.
        int column = static_cast<int>(std::floor((at.x - x0) / cellX));
        int row = static_cast<int>(std::floor((at.z - z0) / cellZ));
        if (!clampToEdge && (column < 0 || row < 0 || column >= n || row >= n)) return;
        column = std::clamp(column, 0, n - 1);
        row = std::clamp(row, 0, n - 1);
        auto set = [&](int i, int j) {
            // Cuts off a cross's arms at the border; otherwise column -1 would colour the last
            // square of the row below.
            if (i < 0 || j < 0 || i >= n || j >= n) return;
            if (Image* image = cells_[static_cast<size_t>(j * n + i)].get()) image->color = color;
        };
        set(column, row);
        if (cross) {
            set(column - 1, row);
            set(column + 1, row);
            set(column, row - 1);
            set(column, row + 1);
        }
    };
    // Later marks cover earlier ones: the goals, then the launch point, then the next goal on top.
    if (task && task->taskType == TaskManager::TaskType::pointArray)
        for (const Vec3& p : task->points) paint(p, kGoalMark, false, false);
    if (launchSeen_) paint(launch_, kLaunchMark, true, true);
    if (marker) paint(goal, kNextGoalMark, true, true);
}

void MiniMap::onStart() {
    if (Camera* c = mapCam.get()) c->orthographicSize = camZoom;
    BuildRelief();
}

void MiniMap::onFrame() {
    Camera* c = mapCam.get();
    if (RectTransform* r = frame.get(); r && c) {
        const auto corners = r->worldCorners();
        const Vec2 screen = Canvas::screenSize();
        const Vec2 lo = corners[0], hi = corners[2];
        // The camera's rectangle is in fractions of the screen: a frame from 750 to 950 on a
        // screen 1000 wide gives x 0.75 and width 0.2.
        c->rect = {std::clamp(lo.x / screen.x, 0.0f, 1.0f), std::clamp(lo.y / screen.y, 0.0f, 1.0f),
                   std::clamp((hi.x - lo.x) / screen.x, 0.0f, 1.0f),
                   std::clamp((hi.y - lo.y) / screen.y, 0.0f, 1.0f)};
    }
    const SceneNode* t = target.get();
    // Tested after the rectangle is set, so the picture stays under its frame even with no target.
    if (!t) return;
    const float heading = t->eulerAngles().y;
    if (SceneNode* a = arrow.get()) a->SetRotation(Quat::Euler(0.0f, 0.0f, -heading));
    const Vec3 p = t->position();
    if (c) c->node().SetPosition({p.x, camAlt, p.z});
    // Recorded before painting, so the first paint already shows the launch mark.
    if (!launchSeen_) {
        launchSeen_ = true;
        launch_ = p;
    }
    if (RectTransform* area = relief.get(); area && !cells_.empty()) {
        const auto corners = area->worldCorners();
        const float w = corners[2].x - corners[0].x, h = corners[2].y - corners[0].y;
        const float half = c ? c->orthographicSize : camZoom;
        // The width follows the area's proportions, keeping one scale on both axes: 300 by 150
        // with a half-height of 100 m maps 200 m to each side.
        if (w > 0.0f && h > 0.0f) PaintRelief(p, half * w / h, half);
    }
}

void MiniMap::Reflect(Reflection<MiniMap>& r) {
    ALOFT_FIELD(r, camAlt);
    ALOFT_FIELD(r, camZoom);
    ALOFT_FIELD(r, mapCam);
    ALOFT_FIELD(r, arrow);
    ALOFT_FIELD(r, frame);
    ALOFT_FIELD(r, relief);
    ALOFT_FIELD(r, reliefCells).Range(kMinCells, kMaxCells);
    ALOFT_STATE(r, launchSeen);
    ALOFT_STATE(r, launch);
}

ALOFT_COMPONENT(MiniMap)

}  // namespace aloft

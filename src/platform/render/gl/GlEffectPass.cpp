/*
 * Turns lines, trails and particle systems into triangles for one view at a time. Collect lists
 * what there is to draw with a bounding sphere for each item, AddTransparent culls that list for a
 * view and hands out indices into it, and DrawTransparent takes such an index back and builds and
 * draws the vertices. The items hold plain pointers to scene components, so these must stay alive,
 * and Collect must not run again, until the indices have been drawn. The point, share and vertex
 * vectors are scratch space shared by the methods and overwritten by the next user.
 */
#include "platform/render/gl/GlEffectPass.h"

#include "platform/render/gl/GlApi.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/gl/GlDynamicBuffer.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/scene/Scene.h"

namespace aloft {

namespace {

// These numbers go to the unlit program as uShape, so a change here needs the same change in its
// shader.
enum Shape { kRibbon = 0, kSprite = 1, kPlain = 2 };

// White is the neutral factor: without a material the ramp's or particle's own colour comes
// through unchanged.
Color Tint(const Material* m) {
    return m ? m->color : Color::White();
}

// Alpha multiplies too: a tint at 0.5 over a ramp at 0.5 gives 0.25.
Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Centre and radius of a set of points.
void Sphere(const std::vector<Vec3>& points, Vec3& center, float& radius) {
    // With no points, the centre and radius keep the values the caller gave them.
    if (points.empty()) return;
    Vec3 lo = points.front(), hi = points.front();
    for (Vec3 p : points) lo = Vec3::Min(lo, p), hi = Vec3::Max(hi, p);
    center = (lo + hi) * 0.5f;
    // Half the diagonal of the bounding box holds all the points, if not tightly: (0, 0, 0) and
    // (6, 8, 0) give centre (3, 4, 0) and radius 5.
    radius = (hi - lo).Length() * 0.5f;
}

}  // namespace

void GlEffectPass::Collect(const Scene& scene) {
    items_.clear();
    for (const LineRenderer* l : scene.FindComponents<LineRenderer>()) {
        Item item;
        item.line = l;
        l->GetWorldPositions(points_);
        if (points_.size() < 2) continue;
        Sphere(points_, item.center, item.radius);
        // The points mark just the middle of the ribbon; the larger end width makes room for its
        // sides.
        item.radius += std::max(l->startWidth, l->endWidth);
        item.layer = l->node().layer();
        items_.push_back(item);
    }
    for (const TrailRenderer* t : scene.FindComponents<TrailRenderer>()) {
        if (t->points().empty()) continue;
        Item item;
        item.trail = t;
        points_.clear();
        for (const auto& p : t->points()) points_.push_back(p.position);
        // The ribbon starts at the node, which may have moved on from the last recorded point. For
        // a trail that has stopped emitting this merely enlarges the sphere.
        points_.push_back(t->node().position());
        Sphere(points_, item.center, item.radius);
        item.radius += std::max(t->startWidth, t->endWidth);
        item.layer = t->node().layer();
        items_.push_back(item);
    }
    for (const ParticleSystem* s : scene.FindComponents<ParticleSystem>()) {
        if (s->particles().empty()) continue;
        Item item;
        item.particles = s;
        points_.clear();
        float size = 0.0f;
        for (const auto& p : s->particles()) {
            points_.push_back(s->simulateInWorldSpace ? p.position
                                                      : s->node().TransformPoint(p.position));
            size = std::max(size, s->SizeOf(p));
        }
        Sphere(points_, item.center, item.radius);
        // A sprite's corner lies about 0.71 of its size from its centre, so adding the whole
        // largest size covers it.
        item.radius += size;
        item.layer = s->node().layer();
        items_.push_back(item);
    }
}

void GlEffectPass::AddTransparent(const GlView& view, int pass,
                                  std::vector<GlTransparentItem>& out) {
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (view.camera->Culls(item.layer, item.center, item.radius, view.position, view.forward))
            continue;
        if (!view.SphereVisible(item.center, item.radius)) continue;
        // The distance is to the sphere's centre, so an item sorts as a whole against other
        // transparent things. `i` comes back as DrawTransparent's `index`.
        out.push_back({Vec3::Distance(item.center, view.position), pass, i});
    }
}

void GlEffectPass::BuildLine(const LineRenderer& line, const GlView& view) {
    // Read again because points_ has been reused since Collect.
    line.GetWorldPositions(points_);
    shares_ = RibbonGeometry::SharesByLength(points_, line.loop);
    const Color tint = Tint(line.material.get());
    RibbonGeometry::AddStrip(
        points_, shares_, [&](float s) { return line.WidthAt(s); },
        [&](float s) { return Times(tint, line.colorRamp.Evaluate(s)); }, line.loop,
        view.RibbonView(), vertices_);
}

void GlEffectPass::BuildTrail(const TrailRenderer& trail, const GlView& view) {
    // Newest first: the strip runs from the node (share 0) back to the oldest point.
    points_.clear();
    shares_.clear();
    // A trail that has stopped emitting is no longer tied to the node: its strip begins at the
    // newest point, whose share grows with age. With `time` 5, a newest point 2 s old starts the
    // strip at share 0.4.
    if (trail.emitting) {
        points_.push_back(trail.node().position());
        shares_.push_back(0.0f);
    }
    for (auto it = trail.points().rbegin(); it != trail.points().rend(); ++it) {
        points_.push_back(it->position);
        shares_.push_back(trail.ShareAt(it->time));
    }
    const Color tint = Tint(trail.material.get());
    RibbonGeometry::AddStrip(
        points_, shares_, [&](float s) { return trail.WidthAt(s); },
        [&](float s) { return Times(tint, trail.colorRamp.Evaluate(s)); }, false, view.RibbonView(),
        vertices_);
}

void GlEffectPass::BuildParticles(const ParticleSystem& system, const GlView& view) {
    // Far to near within the system, so soft edges blend over what lies behind.
    struct Sprite {
        // Metres along the camera's forward axis, not straight-line distance; larger is farther.
        float depth;
        Vec3 position;
        float size;
        Color color;
    };
    std::vector<Sprite> sprites;
    const Color tint = Tint(system.material.get());
    for (const auto& p : system.particles()) {
        const Vec3 w =
            system.simulateInWorldSpace ? p.position : system.node().TransformPoint(p.position);
        sprites.push_back({Vec3::Dot(w - view.position, view.forward), w, system.SizeOf(p),
                           Times(tint, system.ColorOf(p))});
    }
    // std::sort is not stable, so sprites at exactly equal depth have no guaranteed order.
    std::sort(sprites.begin(), sprites.end(),
              [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
    const RibbonGeometry::View rv = view.RibbonView();
    for (const Sprite& s : sprites)
        RibbonGeometry::AddSprite(s.position, s.size, s.color, rv, vertices_);
}

void GlEffectPass::DrawTransparent(const GlView& view, GlProgram& unlit, GlDynamicBuffer& buffer,
                                   size_t index) {
    if (index >= items_.size()) return;
    const Item& item = items_[index];
    vertices_.clear();
    // Collect sets one of the three pointers per item, so a single builder fills vertices_.
    if (item.line) BuildLine(*item.line, view);
    if (item.trail) BuildTrail(*item.trail, view);
    if (item.particles) BuildParticles(*item.particles, view);
    unlit.Set("uShape", item.particles ? kSprite : kRibbon);
    unlit.Set("uFog", 1);
    buffer.Draw(vertices_);
}

void GlEffectPass::DrawDebugLines(const Scene& scene, const GlView& view, GlProgram& unlit,
                                  GlDynamicBuffer& buffer) {
    const DebugDraw* debug = scene.GetService<DebugDraw>();
    if (!debug || debug->lines().empty()) return;
    vertices_.clear();
    // A copy, so the debug width does not reach the other strips of this view.
    RibbonGeometry::View rv = view.RibbonView();
    rv.minPixels = kDebugLinePixels;
    for (const DebugDraw::Segment& s : debug->lines()) {
        points_ = {s.from, s.to};
        shares_ = {0.0f, 1.0f};
        // Marks where this segment's vertices begin, so that the alpha loop below leaves earlier
        // segments' colours alone.
        const size_t first = vertices_.size();
        // Zero width: the strip takes the minimum, a constant width in pixels...
        RibbonGeometry::AddStrip(
            points_, shares_, [](float) { return 0.0f; }, [&](float) { return s.color; }, false, rv,
            vertices_);
        // ...at full strength, whatever the fade of thin strips did to alpha.
        for (size_t i = first; i < vertices_.size(); ++i) vertices_[i].color.a = s.color.a;
    }
    unlit.Set("uShape", kPlain);
    unlit.Set("uFog", 0);
    // Without the depth test the lines show through whatever is in front of them. It is switched
    // on again afterwards because it is context-wide state that later draws would inherit.
    glDisable(GL_DEPTH_TEST);
    buffer.Draw(vertices_);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace aloft

#include "platform/render/MeshGen.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace aloft::MeshGen {

namespace {

constexpr int kMaxSegments = 256;  // keeps a typo from asking for millions of triangles
constexpr double kPi = std::numbers::pi;

float Size(float v) {
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

Vec3 SafeNormal(Vec3 v) {
    float len = v.Length();
    return (len > 0.0f && std::isfinite(len)) ? v / len : Vec3{};
}

uint32_t AddVertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Orients each triangle by the surface's known outward direction rather than by hand-derived
// corner orders, so every generator shares one rule. A zero-area triangle keeps its order.
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    const auto& v = m.vertices;
    if (Vec3::Dot(Vec3::Cross(v[c] - v[a], v[b] - v[a]), outward) < 0.0f) std::swap(b, c);
    m.triangles.insert(m.triangles.end(), {a, b, c});
}

// Corners in order around the quad.
void AddQuad(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 outward) {
    AddTriangle(m, a, b, c, outward);
    AddTriangle(m, a, c, d, outward);
}

// One circle of a surface of revolution about y.
struct Ring {
    float radius;
    float y;
    Vec2 normal;         // (radial, y) part of the outward normal
    bool pole = false;   // on the axis: the cells beside it are triangles
    bool joined = true;  // a band of cells joins it to the ring before (false at a crease)
};

// Sweeps the profile rings about y. The seam column is doubled so u runs 0..1; v runs 0..1
// by arc length along the profile.
void Lathe(Mesh& m, const std::vector<Ring>& rings, int segments) {
    std::vector<float> v(rings.size(), 0.0f);
    for (size_t k = 1; k < rings.size(); ++k)
        v[k] = v[k - 1] +
               std::hypot(rings[k].radius - rings[k - 1].radius, rings[k].y - rings[k - 1].y);
    const float length = v.back();
    if (length > 0.0f)
        for (float& x : v) x /= length;

    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    const uint32_t columns = static_cast<uint32_t>(segments) + 1;
    for (size_t k = 0; k < rings.size(); ++k) {
        const Ring& r = rings[k];
        for (int i = 0; i <= segments; ++i) {
            double angle = 2.0 * kPi * (i % segments) / segments;
            float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
            AddVertex(m, {r.radius * c, r.y, r.radius * s},
                      SafeNormal({r.normal.x * c, r.normal.y, r.normal.x * s}),
                      {static_cast<float>(i) / segments, v[k]});
        }
    }
    auto at = [&](size_t ring, int i) { return base + static_cast<uint32_t>(ring) * columns + i; };
    for (size_t k = 1; k < rings.size(); ++k) {
        if (!rings[k].joined) continue;
        for (int i = 0; i < segments; ++i) {
            uint32_t a = at(k - 1, i), b = at(k - 1, i + 1), c = at(k, i + 1), d = at(k, i);
            Vec3 outward = m.normals[a] + m.normals[b] + m.normals[c] + m.normals[d];
            if (!rings[k - 1].pole) AddTriangle(m, a, b, c, outward);
            if (!rings[k].pole) AddTriangle(m, a, c, d, outward);
        }
    }
}

// Turns a y-axis mesh onto `axis` with a cyclic swap of components: a rotation, so the
// winding stays outward.
void OrientToAxis(Mesh& m, int axis) {
    auto turn = [axis](Vec3 p) { return axis == 0 ? Vec3{p.y, p.z, p.x} : Vec3{p.z, p.x, p.y}; };
    if (axis != 0 && axis != 2) return;
    for (Vec3& p : m.vertices) p = turn(p);
    for (Vec3& n : m.normals) n = turn(n);
}

Ring SphereRing(float radius, float centreY, double latitude, bool pole) {
    float c = pole ? 0.0f : static_cast<float>(std::cos(latitude));
    float s = static_cast<float>(std::sin(latitude));
    return {radius * c, centreY + radius * s, {c, s}, pole};
}

// NACA 4-digit half thickness (closed trailing edge) at fraction x of the chord, for a section
// whose maximum thickness is `thickness` metres.
float HalfThickness(double x, float thickness) {
    double t = 5.0 * (0.2969 * std::sqrt(x) - 0.1260 * x - 0.3516 * x * x + 0.2843 * x * x * x -
                      0.1036 * x * x * x * x);
    return static_cast<float>(std::max(0.0, t) * thickness);
}

// NACA 4-digit mean line with its maximum `camber` metres at 40% chord.
float CamberLine(double x, float camber) {
    constexpr double p = 0.4;
    double y = x < p ? (2.0 * p * x - x * x) / (p * p)
                     : ((1.0 - 2.0 * p) + 2.0 * p * x - x * x) / ((1 - p) * (1 - p));
    return static_cast<float>(y * camber);
}

}  // namespace

Mesh Box(Vec3 size) {
    Mesh m;
    const Vec3 half{Size(size.x) * 0.5f, Size(size.y) * 0.5f, Size(size.z) * 0.5f};
    for (int axis = 0; axis < 3; ++axis) {
        const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
        for (float sign : {1.0f, -1.0f}) {
            Vec3 n, u, v;
            n[axis] = sign;
            u[ua] = half[ua];
            v[va] = half[va];
            const Vec3 centre = n * half[axis];
            uint32_t a = AddVertex(m, centre - u - v, n, {0, 0});
            uint32_t b = AddVertex(m, centre + u - v, n, {1, 0});
            uint32_t c = AddVertex(m, centre + u + v, n, {1, 1});
            uint32_t d = AddVertex(m, centre - u + v, n, {0, 1});
            AddQuad(m, a, b, c, d, n);
        }
    }
    m.RecalculateBounds();
    return m;
}

Mesh WingSection(float chord, float span, float thickness, float camber, int chordSegments) {
    chord = Size(chord);
    span = Size(span);
    thickness = Size(thickness);
    if (!std::isfinite(camber)) camber = 0.0f;
    const int n = std::clamp(chordSegments, 2, kMaxSegments);

    // Stations from the leading edge (i = 0) to the trailing edge (i = n), cosine-spaced.
    std::vector<float> frac(n + 1), z(n + 1), upper(n + 1), lower(n + 1);
    for (int i = 0; i <= n; ++i) {
        double x = 0.5 * (1.0 - std::cos(kPi * i / n));
        float t = (i == 0 || i == n) ? 0.0f : HalfThickness(x, thickness);
        float c = CamberLine(x, camber);
        frac[i] = static_cast<float>(x);
        z[i] = chord * (0.5f - frac[i]);
        upper[i] = c + t;
        lower[i] = c - t;
    }

    // The outline once round, as (y, z): trailing edge over the top to the nose and back
    // underneath; the trailing edge appears twice, for its upper and lower normals.
    std::vector<Vec2> loop;
    for (int i = n; i >= 0; --i) loop.push_back({upper[i], z[i]});
    for (int i = 1; i <= n; ++i) loop.push_back({lower[i], z[i]});

    Mesh m;
    const float halfSpan = span * 0.5f;
    const size_t count = loop.size();
    std::vector<Vec3> loopNormal(count);
    for (size_t k = 0; k < count; ++k) {
        Vec2 t = loop[std::min(k + 1, count - 1)] - loop[k == 0 ? 0 : k - 1];
        loopNormal[k] = SafeNormal({0.0f, t.y, -t.x});  // the tangent turned outwards
        float v = static_cast<float>(k) / static_cast<float>(count - 1);
        AddVertex(m, {-halfSpan, loop[k].x, loop[k].y}, loopNormal[k], {0, v});
        AddVertex(m, {halfSpan, loop[k].x, loop[k].y}, loopNormal[k], {1, v});
    }
    for (uint32_t k = 0; k + 1 < count; ++k)
        AddQuad(m, 2 * k, 2 * k + 1, 2 * k + 3, 2 * k + 2, loopNormal[k] + loopNormal[k + 1]);

    // Tip caps: a trapezoid between upper and lower at each pair of stations, so a cambered
    // (concave underneath) section still triangulates without overlaps.
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 normal{side, 0.0f, 0.0f};
        std::vector<uint32_t> up(n + 1), lo(n + 1);
        for (int i = 0; i <= n; ++i) {
            auto uv = [&](float y) {
                return Vec2{frac[i], chord > 0.0f ? 0.5f + y / chord : 0.5f};
            };
            up[i] = AddVertex(m, {side * halfSpan, upper[i], z[i]}, normal, uv(upper[i]));
            lo[i] = (i == 0 || i == n)
                        ? up[i]
                        : AddVertex(m, {side * halfSpan, lower[i], z[i]}, normal, uv(lower[i]));
        }
        for (int i = 0; i < n; ++i) {
            if (i + 1 < n) AddTriangle(m, up[i], up[i + 1], lo[i + 1], normal);
            if (i > 0) AddTriangle(m, up[i], lo[i + 1], lo[i], normal);
        }
    }
    m.RecalculateBounds();
    return m;
}

Mesh Capsule(float radius, float height, int axis, int segments) {
    radius = Size(radius);
    const float straight = std::max(0.0f, Size(height) - 2.0f * radius);
    segments = std::clamp(segments, 3, kMaxSegments);
    const int steps = std::max(1, segments / 4);  // latitude steps per hemisphere

    std::vector<Ring> rings;
    for (int k = 0; k <= steps; ++k)
        rings.push_back(
            SphereRing(radius, -0.5f * straight, kPi * 0.5 * (k - steps) / steps, k == 0));
    // With no straight part the equators coincide; keep one.
    for (int k = straight > 0.0f ? 0 : 1; k <= steps; ++k)
        rings.push_back(SphereRing(radius, 0.5f * straight, kPi * 0.5 * k / steps, k == steps));

    Mesh m;
    Lathe(m, rings, segments);
    OrientToAxis(m, axis);
    m.RecalculateBounds();
    return m;
}

Mesh Cylinder(float radius, float height, int axis, int segments) {
    radius = Size(radius);
    const float h = Size(height) * 0.5f;
    segments = std::clamp(segments, 3, kMaxSegments);
    // Rings repeat at the two rims so the caps and the side keep their own flat normals.
    const std::vector<Ring> rings = {
        {0.0f, -h, {0, -1}, true},          {radius, -h, {0, -1}},    // bottom cap
        {radius, -h, {1, 0}, false, false}, {radius, h, {1, 0}},      // side
        {radius, h, {0, 1}, false, false},  {0.0f, h, {0, 1}, true},  // top cap
    };
    Mesh m;
    Lathe(m, rings, segments);
    OrientToAxis(m, axis);
    m.RecalculateBounds();
    return m;
}

Mesh Sphere(float radius, int segments) {
    radius = Size(radius);
    segments = std::clamp(segments, 3, kMaxSegments);
    const int steps = std::max(2, segments / 2);
    std::vector<Ring> rings;
    for (int k = 0; k <= steps; ++k)
        rings.push_back(SphereRing(radius, 0.0f, kPi * (static_cast<double>(k) / steps - 0.5),
                                   k == 0 || k == steps));
    Mesh m;
    Lathe(m, rings, segments);
    m.RecalculateBounds();
    return m;
}

Mesh Plane(Vec2 size) {
    const float hx = Size(size.x) * 0.5f, hz = Size(size.y) * 0.5f;
    const Vec3 up = Vec3::Up();
    Mesh m;
    uint32_t a = AddVertex(m, {-hx, 0, -hz}, up, {0, 0});
    uint32_t b = AddVertex(m, {hx, 0, -hz}, up, {1, 0});
    uint32_t c = AddVertex(m, {hx, 0, hz}, up, {1, 1});
    uint32_t d = AddVertex(m, {-hx, 0, hz}, up, {0, 1});
    AddQuad(m, a, b, c, d, up);
    m.RecalculateBounds();
    return m;
}

}  // namespace aloft::MeshGen

#include "platform/render/gl/GlSky.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/gl/GlShaders.h"

namespace aloft {

namespace {

// The grid is picked from a lattice of lines kLatticeRadians apart (the glow close round the sun
// bends the most), its lines as far apart as the interpolation allows, up to kMaxCell pixels.
constexpr double kLatticeRadians = 0.02;
constexpr double kMaxCell = 128.0;
// Largest difference from SkyColor that the interpolation may make along a line, either way:
// both ways and the rounding together stay within two levels of 255.
constexpr float kTolerance = 0.25f / 255.0f;

struct Rect {
    float x0 = -1, y0 = -1, x1 = 1, y1 = 1;  // NDC
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

float Difference(Vec3 a, Vec3 b) {
    return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
}

// The lines kept out of n (at least the ends and the forced one): from each kept line, the
// furthest next one such that interpolating between them stays within tolerance at every
// line in between, for every point along it (of alongCount) that the ground does not cover on
// the whole stretch. point(line, along) is the lattice point (its `colour` and `covered`).
template <typename PointAt>
std::vector<int> Thin(int n, int alongCount, int forced, int maxSteps, PointAt point) {
    std::vector<int> kept{0};
    int a = 0;
    while (a < n - 1) {
        int b = a + 1;
        while (b + 1 < n && b + 1 - a <= maxSteps && b != forced) {
            const int c = b + 1;
            bool ok = true;
            for (int k = 0; k < alongCount && ok; ++k) {
                bool covered = true;
                for (int m = a; m <= c && covered; ++m) covered = point(m, k).covered;
                if (covered) continue;  // the ground's: no care needed
                const Vec3 ca = point(a, k).colour, cc = point(c, k).colour;
                for (int m = a + 1; m < c && ok; ++m) {
                    const float f = static_cast<float>(m - a) / static_cast<float>(c - a);
                    ok = Difference(point(m, k).colour, ca + (cc - ca) * f) <= kTolerance;
                }
            }
            if (!ok) break;
            b = c;
        }
        kept.push_back(b);
        a = b;
    }
    return kept;
}

// The rectangle of the screen that holds the whole of the sun's disc, or an empty one.
Rect SunRect(const GlView& view, const Mat4& viewProj0) {
    const Vec3 s = view.toSun;
    if (view.orthographic) {
        // Every pixel looks the same way: all of the screen or none of it.
        return Vec3::Dot(view.forward, s) > GlShaders::kSunDiscOuter ? Rect{} : Rect{0, 0, 0, 0};
    }
    // A square in the plane touching the unit sphere at the sun, round the circle where the
    // disc's cone crosses it, a little larger.
    const Vec3 side = std::abs(s.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 t1 = Vec3::Cross(s, side).Normalized();
    const Vec3 t2 = Vec3::Cross(s, t1);
    const float c = GlShaders::kSunDiscOuter;
    const float r = 1.1f * std::sqrt(1.0f - c * c) / c;
    Rect box{1, 1, -1, -1};
    int inFront = 0;
    for (int k = 0; k < 4; ++k) {
        const Vec3 p = s + t1 * (k & 1 ? r : -r) + t2 * (k & 2 ? r : -r);
        if (viewProj0.ClipW(p) <= 0.0f) continue;
        ++inFront;
        const Vec3 ndc = viewProj0.MultiplyPoint(p);
        box.x0 = std::min(box.x0, ndc.x);
        box.y0 = std::min(box.y0, ndc.y);
        box.x1 = std::max(box.x1, ndc.x);
        box.y1 = std::max(box.y1, ndc.y);
    }
    if (inFront == 0) return {0, 0, 0, 0};  // behind the camera
    // Partly behind: only a field of view near 180 degrees could show it; take the screen.
    if (inFront < 4) return {};
    return {std::max(box.x0, -1.0f), std::max(box.y0, -1.0f), std::min(box.x1, 1.0f),
            std::min(box.y1, 1.0f)};
}

}  // namespace

Vec3 GlSky::SkyColor(const GlView& v, Vec3 dir) {
    const Vec3 zenith{v.zenith.r, v.zenith.g, v.zenith.b};
    const Vec3 horizon{v.horizon.r, v.horizon.g, v.horizon.b};
    const float up = 1.0f - std::exp(-std::max(dir.y, 0.0f) * 4.0f);
    Vec3 sky = horizon + (zenith - horizon) * up;
    const Vec3 land{horizon.x * 0.78f, horizon.y * 0.84f, horizon.z * 0.86f};
    const float t = std::clamp(-dir.y / 0.3f, 0.0f, 1.0f);
    sky = sky + (land - sky) * (t * t * (3.0f - 2.0f * t));
    const float toSun = std::max(Vec3::Dot(dir, v.toSun), 0.0f);
    if (toSun > 0.5f) {
        const float p2 = toSun * toSun, p4 = p2 * p2, p8 = p4 * p4, p32 = p8 * p8 * p8 * p8;
        sky = sky + Vec3{v.sunColor.r, v.sunColor.g, v.sunColor.b} *
                        (0.16f * p8 + 0.22f * p32 * p32 * p32);
    }
    return sky;
}

GlSky::GlSky()
    : grid_("sky grid", GlShaders::SkyGridVertex().c_str(), GlShaders::SkyGridFragment().c_str()),
      exact_("sky", GlShaders::SkyVertex().c_str(), GlShaders::SkyFragment().c_str()) {
    glGenVertexArrays(1, &gridVao_);
    glGenBuffers(1, &gridVbo_);
    glGenBuffers(1, &gridEbo_);
    glBindVertexArray(gridVao_);
    glBindBuffer(GL_ARRAY_BUFFER, gridVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gridEbo_);
    glBindVertexArray(0);
    glGenVertexArrays(1, &emptyVao_);
}

GlSky::~GlSky() {
    glDeleteVertexArrays(1, &gridVao_);
    glDeleteBuffers(1, &gridVbo_);
    glDeleteBuffers(1, &gridEbo_);
    glDeleteVertexArrays(1, &emptyVao_);
}

void GlSky::Draw(const GlView& view, const std::optional<GlLevelGround>& ground) {
    const double w = view.pixelRect[2], h = view.pixelRect[3];
    if (w <= 0 || h <= 0) return;
    // Rotation only, so the sky sits at infinity.
    Mat4 view0 = view.view;
    view0.at(0, 3) = view0.at(1, 3) = view0.at(2, 3) = 0.0f;
    const Mat4 viewProj0 = view.projection * view0;
    const Mat4 inv = viewProj0.Inverse();

    // A pixel's ray from the near plane to the far, the camera at the origin: both ends are
    // affine in NDC.
    const auto nearPoint = [&](float x, float y) { return inv.MultiplyPoint({x, y, -1}); };
    const auto farPoint = [&](float x, float y) { return inv.MultiplyPoint({x, y, 1}); };
    const Vec3 n0 = nearPoint(0, 0), nx = nearPoint(1, 0) - n0, ny = nearPoint(0, 1) - n0;
    const Vec3 f0 = farPoint(0, 0), fx = farPoint(1, 0) - f0, fy = farPoint(0, 1) - f0;
    const Vec3 d0 = f0 - n0, dx = fx - nx, dy = fy - ny;

    // The ray's height (d.y) in pixels from the viewport's bottom-left: gx x + gy y + c at the
    // centre, zero along the horizon, where the gradient turns sharply.
    const double c = d0.y;
    const double gx = dx.y * 2.0 / w, gy = dy.y * 2.0 / h;
    const double gLength = std::hypot(gx, gy);
    const double halfDiagonal = 0.5 * std::hypot(w, h);
    // Lines along the horizon, one through the point of it nearest the centre; or, with the
    // horizon far off the screen (or none: looking straight up or down), along the screen.
    double ox = 0.5 * w, oy = 0.5 * h, ux = 1, uy = 0;
    bool horizon = false;
    if (gLength > 0.0 && std::abs(c) < gLength * halfDiagonal * 2.0) {
        ox -= c * gx / (gLength * gLength);
        oy -= c * gy / (gLength * gLength);
        ux = gy / gLength;
        uy = -gx / gLength;
        horizon = true;
    }
    const double vx = -uy, vy = ux;
    double u0 = 1e30, u1 = -1e30, v0 = 1e30, v1 = -1e30;
    for (int k = 0; k < 4; ++k) {
        const double x = (k & 1 ? w : 0.0) - ox, y = (k & 2 ? h : 0.0) - oy;
        u0 = std::min(u0, x * ux + y * uy);
        u1 = std::max(u1, x * ux + y * uy);
        v0 = std::min(v0, x * vx + y * vy);
        v1 = std::max(v1, x * vx + y * vy);
    }
    // Pixels a radian near the centre; less towards the edges, so the step is finer there.
    const double focal = view.orthographic ? 1e30 : 0.5 * h * view.projection.at(1, 1);
    const double step = std::clamp(kLatticeRadians * focal, 2.0, 16.0);
    const int maxSteps = std::max(1, static_cast<int>(kMaxCell / step));
    const int i0 = static_cast<int>(std::floor(u0 / step));
    const int j0 = static_cast<int>(std::floor(v0 / step));
    const int ni = static_cast<int>(std::ceil(u1 / step)) - i0 + 1;
    const int nj = static_cast<int>(std::ceil(v1 / step)) - j0 + 1;

    // Where the level ground surely covers a point. The rays that meet it within its reach and
    // the clip planes make a convex set, and so does its image on the screen: a cell whose
    // corners are all covered is covered whole, and is left out.
    const float height = ground ? view.position.y - ground->y : 0.0f;
    const bool cull = ground && height > 0.0f;
    const auto onGround = [&](float x, float y) {
        const Vec3 from = n0 + nx * x + ny * y;
        const Vec3 d = d0 + dx * x + dy * y;
        if (d.y >= 0.0f) return false;
        const float s = (height + from.y) / -d.y;  // 0 at the near plane, 1 at the far
        const Vec3 hit = from + d * s;
        return s > 1e-4f && s < 0.95f && std::hypot(hit.x, hit.z) < 0.95f * ground->reach;
    };
    lattice_.resize(static_cast<size_t>(ni * nj));
    for (int j = 0; j < nj; ++j)
        for (int i = 0; i < ni; ++i) {
            const double a = (i0 + i) * step, b = (j0 + j) * step;
            Point& p = lattice_[static_cast<size_t>(j * ni + i)];
            p.x = static_cast<float>((ox + a * ux + b * vx) * 2.0 / w - 1.0);
            p.y = static_cast<float>((oy + a * uy + b * vy) * 2.0 / h - 1.0);
            p.covered = cull && onGround(p.x, p.y);
            p.colour = SkyColor(view, (d0 + dx * p.x + dy * p.y).Normalized());
        }
    const auto at = [&](int i, int j) -> const Point& {
        return lattice_[static_cast<size_t>(j * ni + i)];
    };
    const std::vector<int> columns =
        Thin(ni, nj, -1, maxSteps, [&](int i, int j) -> const Point& { return at(i, j); });
    const std::vector<int> rows = Thin(nj, ni, horizon ? -j0 : -1, maxSteps,
                                       [&](int j, int i) -> const Point& { return at(i, j); });

    vertices_.clear();
    indices_.clear();
    const int nc = static_cast<int>(columns.size());
    for (int j : rows)
        for (int i : columns) {
            vertices_.push_back(at(i, j).x);
            vertices_.push_back(at(i, j).y);
        }
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (int q = 0; q + 1 < nc; ++q) {
            const int i = columns[static_cast<size_t>(q)], i2 = columns[static_cast<size_t>(q + 1)];
            const int j = rows[r], j2 = rows[r + 1];
            if (at(i, j).covered && at(i2, j).covered && at(i, j2).covered && at(i2, j2).covered)
                continue;
            const uint32_t k = static_cast<uint32_t>(static_cast<int>(r) * nc + q);
            const uint32_t up = k + static_cast<uint32_t>(nc);
            indices_.insert(indices_.end(), {k, k + 1, up + 1, k, up + 1, up});
        }
    if (indices_.empty()) return;  // all ground, the sun too

    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);  // at the far plane: only where nothing was drawn
    glDisable(GL_CULL_FACE);
    grid_.Use();
    grid_.Set("uInvViewProj", inv);
    view.ApplyAtmosphere(grid_);
    glBindVertexArray(gridVao_);
    glBindBuffer(GL_ARRAY_BUFFER, gridVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                 vertices_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)), indices_.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);

    // The disc over the grid, per pixel, with the glow round it exact too.
    const Rect sun = SunRect(view, viewProj0);
    if (!sun.empty()) {
        exact_.Use();
        exact_.Set("uInvViewProj", inv);
        exact_.Set("uRectMin", Vec2{sun.x0, sun.y0});
        exact_.Set("uRectMax", Vec2{sun.x1, sun.y1});
        view.ApplyAtmosphere(exact_);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

}  // namespace aloft

#pragma once

#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/render/Mesh.h"

// Generated meshes, centred on the origin, with normals, uvs and bounds. All but Plane are
// closed, wound so that (p2 - p0) x (p1 - p0) points outwards (see Mesh), which makes the
// facing-area sum of a convex one its shadow area.
//
// Bad arguments never give NaN: a negative or non-finite size counts as 0 (an empty or flat
// shape), a non-finite camber as 0, segments are clamped to 3..256 (chordSegments to 2..256)
// and an axis outside 0..2 counts as 1 (y).
namespace aloft::MeshGen {

// Flat-shaded box: 24 vertices, 12 triangles.
Mesh Box(Vec3 size);

// Wing panel: span along x (-span/2..span/2), chord along z with the leading edge at
// +chord/2, thickness along y. `thickness` is the maximum thickness in metres of a 4-digit
// style section with a closed trailing edge; `camber` is the maximum camber in metres at 40%
// chord. The thickness is laid off perpendicular to the chord (y = camber line +- half
// thickness), so the outline seen from above is exactly chord x span and the chord line lies
// at y = 0. Chord stations are cosine-spaced to resolve the nose. Both tips are capped.
Mesh WingSection(float chord, float span, float thickness, float camber = 0,
                 int chordSegments = 12);

// `height` is the total length including both hemispheres; it is raised to 2 * radius.
// axis: 0 = x, 1 = y, 2 = z.
Mesh Capsule(float radius, float height, int axis = 1, int segments = 16);

// Capped at both ends with flat normals on the caps.
Mesh Cylinder(float radius, float height, int axis = 1, int segments = 16);

// `segments` around the equator, segments / 2 from pole to pole (the poles on y).
Mesh Sphere(float radius, int segments = 16);

// One-sided rectangle in the x-z plane facing +y: size.x along x, size.y along z.
Mesh Plane(Vec2 size);

}  // namespace aloft::MeshGen

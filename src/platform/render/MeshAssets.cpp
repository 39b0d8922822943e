// The "meshes" and "materials" asset kinds.
//
// A mesh is an object with exactly one generator, plus an optional "offset": [x, y, z] that
// moves every vertex:
//   {"box": [sx, sy, sz]}                       sizes >= 0 (0 gives a flat plate)
//   {"wing": {"chord": c, "span": s, "thickness": t, "camber": 0}}   chord, span > 0, t >= 0
//   {"capsule": {"radius": r, "height": h, "axis": "y"}}             height raised to 2r
//   {"cylinder": {"radius": r, "height": h, "axis": "y"}}            axis "x"/"y"/"z" or 0/1/2
//   {"sphere": {"radius": r}}
//   {"plane": [sx, sz]}
//   {"obj": "path.obj"}   relative to the directory of the file being loaded, or absolute
// A material is {"color": [r, g, b(, a)] or "#rrggbb", "transparent": bool,
// "smoothness": 0..1, "unlit": bool}, every key optional.
//
// Authored sizes out of range are errors here, not clamped as MeshGen does for code.

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshGen.h"
#include "platform/render/ObjLoader.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SerializeContext.h"

namespace aloft {

namespace {

constexpr std::array<const char*, 7> kGenerators = {"box",    "wing",  "capsule", "cylinder",
                                                    "sphere", "plane", "obj"};
const char* const kGeneratorList = "box, wing, capsule, cylinder, sphere, plane, obj";
const char* const kWingForm = R"({"chord": c, "span": s, "thickness": t, "camber": 0})";
const char* const kRoundForm = R"({"radius": r, "height": h, "axis": "y"})";
const char* const kSphereForm = R"({"radius": r})";

bool IsGenerator(const std::string& key) {
    return std::find(kGenerators.begin(), kGenerators.end(), key) != kGenerators.end();
}

// An object whose keys are all in `allowed`; `form` shows what one looks like.
void CheckKeys(const Json& j, LoadContext& ctx, std::initializer_list<std::string_view> allowed,
               const std::string& form) {
    if (!j.is_object()) ctx.FailType("an object " + form, j);
    for (const auto& [key, value] : j.items()) {
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        LoadContext::Scope s(ctx, key);
        ctx.Fail("unknown key '" + key + "' (expected " + form + ")");
    }
}

void CheckSize(float v, const Json& j, LoadContext& ctx, const std::string& what,
               bool zeroAllowed) {
    if (zeroAllowed ? v >= 0.0f : v > 0.0f) return;
    ctx.Fail("expected " + what + (zeroAllowed ? " >= 0" : " > 0") + ", got " + JsonExcerpt(j));
}

float Field(const Json& j, const char* key, LoadContext& ctx, const std::string& form,
            bool zeroAllowed = false) {
    if (!j.contains(key)) ctx.Fail(std::string("missing '") + key + "' (expected " + form + ")");
    LoadContext::Scope s(ctx, key);
    float v = 0.0f;
    FieldCodec<float>::Load(v, j.at(key), ctx);
    CheckSize(v, j.at(key), ctx, std::string("a ") + key, zeroAllowed);
    return v;
}

int Axis(const Json& j, LoadContext& ctx) {
    if (!j.contains("axis")) return 1;
    LoadContext::Scope s(ctx, "axis");
    return detail::FindEnumValue(j.at("axis"), ctx, {{"x", 0}, {"y", 1}, {"z", 2}});
}

template <size_t N>
std::array<float, N> LoadSizes(const Json& j, LoadContext& ctx, const char* form) {
    std::array<float, N> f{};
    detail::LoadFloats(j, ctx, f.data(), N, form);
    for (size_t i = 0; i < N; ++i) {
        LoadContext::Scope s(ctx, i);
        CheckSize(f[i], j[i], ctx, "a size", true);
    }
    return f;
}

Mesh LoadObjFile(const Json& j, LoadContext& ctx) {
    if (!j.is_string() || j.get<std::string>().empty()) ctx.FailType("the path of an OBJ file", j);
    std::filesystem::path path(j.get<std::string>());
    if (path.is_relative()) path = std::filesystem::path(ctx.file).parent_path() / path;
    try {
        return LoadObj(path.string());
    } catch (const LoadError& e) {
        // Keep the scene's path to the mesh and the OBJ file's own line.
        ctx.Fail(e.file() + (e.jsonPath().empty() ? "" : ", " + e.jsonPath()) + ": " + e.message());
    }
}

Mesh Generate(const std::string& kind, const Json& j, LoadContext& ctx) {
    if (kind == "box") {
        auto f = LoadSizes<3>(j, ctx, "an array of 3 sizes [x, y, z]");
        return MeshGen::Box({f[0], f[1], f[2]});
    }
    if (kind == "plane") {
        auto f = LoadSizes<2>(j, ctx, "an array of 2 sizes [x, z]");
        return MeshGen::Plane({f[0], f[1]});
    }
    if (kind == "obj") return LoadObjFile(j, ctx);
    if (kind == "wing") {
        CheckKeys(j, ctx, {"chord", "span", "thickness", "camber"}, kWingForm);
        // Read in a fixed order so that the first bad field is the one reported.
        float chord = Field(j, "chord", ctx, kWingForm);
        float span = Field(j, "span", ctx, kWingForm);
        float thickness = Field(j, "thickness", ctx, kWingForm, true);
        float camber = 0.0f;
        if (j.contains("camber")) {
            LoadContext::Scope s(ctx, "camber");
            FieldCodec<float>::Load(camber, j.at("camber"), ctx);
        }
        return MeshGen::WingSection(chord, span, thickness, camber);
    }
    if (kind == "sphere") {
        CheckKeys(j, ctx, {"radius"}, kSphereForm);
        return MeshGen::Sphere(Field(j, "radius", ctx, kSphereForm));
    }
    CheckKeys(j, ctx, {"radius", "height", "axis"}, kRoundForm);
    float radius = Field(j, "radius", ctx, kRoundForm);
    float height = Field(j, "height", ctx, kRoundForm, true);
    int axis = Axis(j, ctx);
    return kind == "capsule" ? MeshGen::Capsule(radius, height, axis)
                             : MeshGen::Cylinder(radius, height, axis);
}

std::shared_ptr<Asset> LoadMesh(const Json& j, LoadContext& ctx) {
    const std::string expected = std::string("one of ") + kGeneratorList;
    if (!j.is_object()) ctx.FailType("a mesh: an object with " + expected, j);
    std::string kind;
    for (const auto& [key, value] : j.items()) {
        if (key == "offset") continue;
        LoadContext::Scope s(ctx, key);
        if (!IsGenerator(key))
            ctx.Fail("unknown key '" + key + "' (expected " + expected + ", or offset)");
        if (!kind.empty())
            ctx.Fail("a mesh has one generator, and '" + kind + "' is already given");
        kind = key;
    }
    if (kind.empty()) ctx.Fail("expected " + expected);

    auto mesh = std::make_shared<Mesh>();
    {
        LoadContext::Scope s(ctx, kind);
        *mesh = Generate(kind, j.at(kind), ctx);
    }
    if (j.contains("offset")) {
        LoadContext::Scope s(ctx, "offset");
        Vec3 offset;
        FieldCodec<Vec3>::Load(offset, j.at("offset"), ctx);
        for (Vec3& v : mesh->vertices) v += offset;
        mesh->RecalculateBounds();
    }
    return mesh;
}

std::shared_ptr<Asset> LoadMaterial(const Json& j, LoadContext& ctx) {
    const char* const keys = "color, transparent, smoothness, unlit";
    if (!j.is_object()) ctx.FailType(std::string("a material: an object with any of ") + keys, j);
    auto m = std::make_shared<Material>();
    for (const auto& [key, value] : j.items()) {
        LoadContext::Scope s(ctx, key);
        if (key == "color") {
            FieldCodec<Color>::Load(m->color, value, ctx);
        } else if (key == "transparent") {
            FieldCodec<bool>::Load(m->transparent, value, ctx);
        } else if (key == "unlit") {
            FieldCodec<bool>::Load(m->unlit, value, ctx);
        } else if (key == "smoothness") {
            FieldCodec<float>::Load(m->smoothness, value, ctx);
            if (!(m->smoothness >= 0.0f && m->smoothness <= 1.0f))
                ctx.Fail("expected a smoothness 0..1, got " + JsonExcerpt(value));
        } else {
            ctx.Fail("unknown key '" + key + "' of a material (expected " + keys + ")");
        }
    }
    return m;
}

[[maybe_unused]] const bool kRegistered =
    (AssetLibrary::RegisterKind(Mesh::kAssetKind, LoadMesh),
     AssetLibrary::RegisterKind(Material::kAssetKind, LoadMaterial), true);

}  // namespace

}  // namespace aloft

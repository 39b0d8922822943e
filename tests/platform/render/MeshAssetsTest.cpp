/*
 * Drives the JSON route to meshes and materials: a description string is parsed, resolved by the
 * asset library under its kind, and cast to the concrete type. The fixture's library and load
 * context are shared by all steps of a test, and the context's file decides where relative OBJ
 * paths start and which file an error names. Good descriptions are judged by bounds and fields,
 * bad ones by the file, path and message of the thrown error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/LoadError.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SerializeContext.h"

namespace aloft {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

class MeshAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep directories apart, so tests running in parallel
        // cannot remove each other's files in TearDown.
        dir_ = fs::temp_directory_path() /
               ("aloft-meshassets-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "parts");
        std::ofstream(dir_ / "parts" / "tri.obj") << kTriangleObj;
        // The second line holds a word where a number belongs, which gives the error cases a known
        // line to report.
        std::ofstream(dir_ / "parts" / "bad.obj") << "v 0 0 0\nv 1 0 x\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The cast yields null when the library returns nothing or an asset of another type, so
    // callers assert the pointer before they use it.
    std::shared_ptr<Mesh> LoadMesh(const std::string& json) {
        return std::dynamic_pointer_cast<Mesh>(lib_.Resolve("meshes", Json::parse(json), ctx_));
    }
    std::shared_ptr<Material> LoadMaterial(const std::string& json) {
        return std::dynamic_pointer_cast<Material>(
            lib_.Resolve("materials", Json::parse(json), ctx_));
    }

    fs::path dir_;
    AssetLibrary lib_;
    // Keeps the address of lib_, which is declared first and therefore destroyed after the
    // context.
    LoadContext ctx_{"test.json", nullptr, &lib_};
};

TEST_F(MeshAssetsTest, GeneratorsMakeTheirMeshes) {
    auto box = LoadMesh(R"({"box": [2, 0.02, 0.3]})");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->triangleCount(), 12);
    // Extents are half sizes: 2, 0.02 and 0.3 become 1, 0.01 and 0.15.
    EXPECT_EQ(box->bounds().extents, Vec3(1, 0.01f, 0.15f));
    // The mesh carries the description it was made from, unchanged.
    EXPECT_EQ(box->source, Json::parse(R"({"box": [2, 0.02, 0.3]})"));

    auto wing =
        LoadMesh(R"({"wing": {"chord": 0.2, "span": 1.5, "thickness": 0.024, "camber": 0.004}})");
    ASSERT_TRUE(wing);
    EXPECT_NEAR(wing->bounds().size().x, 1.5f, 1e-6f);
    EXPECT_NEAR(wing->bounds().size().z, 0.2f, 1e-6f);
    EXPECT_GT(wing->bounds().center.y, 0.0f);  // the camber lifts it

    struct Round {
        const char* json;
        int axis;
    } rounds[] = {
        {R"({"capsule": {"radius": 0.1, "height": 1}})", 1},
        {R"({"capsule": {"radius": 0.1, "height": 1, "axis": "x"}})", 0},
        {R"({"cylinder": {"radius": 0.1, "height": 1, "axis": 2}})", 2},
        {R"({"cylinder": {"radius": 0.1, "height": 1, "axis": "y"}})", 1},
    };
    for (const Round& r : rounds) {
        auto m = LoadMesh(r.json);
        ASSERT_TRUE(m) << r.json;
        // Height 1 gives a half extent of 0.5 on the named axis and the radius 0.1 on the other
        // two. For a capsule this also shows that the height includes the round ends: added on
        // top, they would make it 0.6.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(m->bounds().extents[axis], axis == r.axis ? 0.5f : 0.1f, 1e-6f) << r.json;
    }
    EXPECT_NEAR(LoadMesh(R"({"sphere": {"radius": 0.3}})")->bounds().extents.x, 0.3f, 1e-6f);
    EXPECT_EQ(LoadMesh(R"({"plane": [4, 2]})")->bounds().extents, Vec3(2, 0, 1));
}

TEST_F(MeshAssetsTest, OffsetMovesEveryVertexWhereverItIsWritten) {
    for (const char* json : {R"({"box": [2, 2, 2], "offset": [1, -2, 3]})",
                             R"({"offset": [1, -2, 3], "box": [2, 2, 2]})"}) {
        auto m = LoadMesh(json);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->bounds().center, Vec3(1, -2, 3)) << json;
        // The box spans -1..1 on each axis, so the offset (1, -2, 3) puts its lowest corner at (0,
        // -3, 2).
        EXPECT_EQ(m->bounds().min(), Vec3(0, -3, 2)) << json;
    }
}

TEST_F(MeshAssetsTest, ObjPathsAreRelativeToTheLoadingFile) {
    // No scene.json is written: only the directory part of this name matters for finding the OBJ
    // file.
    ctx_.file = (dir_ / "scene.json").string();
    auto relative = LoadMesh(R"({"obj": "parts/tri.obj"})");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->triangleCount(), 1);
    EXPECT_EQ(relative->bounds().max(), Vec3(1, 1, 0));

    Json absolute = {{"obj", (dir_ / "parts" / "tri.obj").string()}, {"offset", {0, 0, 1}}};
    // A directory that has nothing to do with the OBJ file, so the load works only if an absolute
    // path is used as it stands.
    ctx_.file = "elsewhere/scene.json";
    auto m = std::dynamic_pointer_cast<Mesh>(lib_.Resolve("meshes", absolute, ctx_));
    ASSERT_TRUE(m);
    // The OBJ loader negates z, and the offset must come after that: added before, it would leave
    // the triangle at z = -1 instead of 1.
    EXPECT_EQ(m->bounds().max(), Vec3(1, 1, 1));
}

TEST_F(MeshAssetsTest, MaterialsReadEveryField) {
    auto m = LoadMaterial(
        R"({"color": "#ff8000", "transparent": true, "smoothness": 0.7, "unlit": true})");
    ASSERT_TRUE(m);
    // Hex 80 is 128 of 255, and a colour of six digits gets alpha 1.
    EXPECT_EQ(m->color, Color(1, 128 / 255.0f, 0, 1));
    EXPECT_TRUE(m->transparent);
    EXPECT_FLOAT_EQ(m->smoothness, 0.7f);
    EXPECT_TRUE(m->unlit);

    auto plain = LoadMaterial(R"({"color": [0.1, 0.2, 0.3, 0.5]})");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->color, Color(0.1f, 0.2f, 0.3f, 0.5f));
    // An alpha of 0.5 does not switch transparency on; that takes its own key.
    EXPECT_FALSE(plain->transparent);
    // Compared with a default-constructed Material, so the test keeps holding if the default
    // changes.
    EXPECT_FLOAT_EQ(plain->smoothness, Material().smoothness);
    EXPECT_TRUE(LoadMaterial("{}"));
}

TEST_F(MeshAssetsTest, BadDescriptionsSayWhereAndWhat) {
    ctx_.file = (dir_ / "scene.json").string();
    // The path leads from the description to the faulty value: empty for the description as a
    // whole, "/box/1" for the second size of a box. The message is only a part of the full text,
    // so wording around it may change.
    struct Case {
        const char* kind;
        const char* json;
        const char* path;
        const char* message;
    } cases[] = {
        {"meshes", "[1, 2, 3]", "", "expected a mesh: an object with one of box, wing, capsule"},
        {"meshes", "{}", "", "expected one of box, wing, capsule, cylinder, sphere, plane, obj"},
        {"meshes", R"({"offset": [1, 2, 3]})", "", "expected one of box"},
        {"meshes", R"({"cube": [1, 1, 1]})", "/cube", "unknown key 'cube'"},
        {"meshes", R"({"box": [1, 1, 1], "sphere": {"radius": 1}})", "/sphere",
         "'box' is already given"},
        {"meshes", R"({"box": [1, 1]})", "/box", "expected an array of 3 sizes"},
        {"meshes", R"({"box": [1, -1, 1]})", "/box/1", "expected a size >= 0, got -1"},
        {"meshes", R"({"box": [1, "a", 1]})", "/box/1", "expected a number, got a string"},
        {"meshes", R"({"wing": 5})", "/wing", "expected an object {\"chord\""},
        {"meshes", R"({"wing": {"chord": 0.2, "span": 1}})", "/wing", "missing 'thickness'"},
        {"meshes", R"({"wing": {"chord": 0.2, "span": 1, "thickness": 0.02, "sweep": 5}})",
         "/wing/sweep", "unknown key 'sweep'"},
        {"meshes", R"({"wing": {"chord": 0, "span": 1, "thickness": 0.02}})", "/wing/chord",
         "a chord > 0"},
        {"meshes", R"({"wing": {"chord": 0.2, "span": 1, "thickness": 0.02, "camber": "x"}})",
         "/wing/camber", "expected a number"},
        {"meshes", R"({"capsule": {"radius": 0, "height": 1}})", "/capsule/radius",
         "a radius > 0, got 0"},
        {"meshes", R"({"capsule": {"radius": 1, "height": -1}})", "/capsule/height",
         "a height >= 0"},
        {"meshes", R"({"cylinder": {"radius": 1, "height": 2, "axis": "w"}})", "/cylinder/axis",
         "expected one of x (0), y (1), z (2)"},
        {"meshes", R"({"cylinder": {"radius": 1, "height": 2, "axis": 3}})", "/cylinder/axis",
         "x (0)"},
        {"meshes", R"({"sphere": {"radius": 1, "segments": 8}})", "/sphere/segments",
         "unknown key 'segments'"},
        {"meshes", R"({"plane": [1, 2, 3]})", "/plane", "expected an array of 2 sizes [x, z]"},
        {"meshes", R"({"obj": 5})", "/obj", "expected the path of an OBJ file, got an integer"},
        {"meshes", R"({"obj": "parts/missing.obj"})", "/obj", "cannot open"},
        {"meshes", R"({"obj": "parts/bad.obj"})", "/obj", "bad.obj, line 2: bad number 'x'"},
        {"meshes", R"({"box": [1, 1, 1], "offset": [1, 2]})", "/offset", "[x, y, z]"},
        {"materials", "[1]", "", "expected a material"},
        {"materials", R"({"colour": [1, 0, 0]})", "/colour", "unknown key 'colour' of a material"},
        {"materials", R"({"color": "red"})", "/color", "#rrggbb"},
        {"materials", R"({"smoothness": 1.5})", "/smoothness",
         "expected a smoothness 0..1, got 1.5"},
        {"materials", R"({"transparent": 1})", "/transparent", "true or false"},
    };
    for (const Case& c : cases) {
        try {
            lib_.Resolve(c.kind, Json::parse(c.json), ctx_);
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const LoadError& e) {
            // Even when the fault sits inside an OBJ file, the error names the JSON file that
            // asked for it; the OBJ name and line go into the message, as for bad.obj.
            EXPECT_EQ(e.file(), ctx_.file);
            EXPECT_EQ(e.jsonPath(), c.path) << c.json;
            EXPECT_NE(e.message().find(c.message), std::string::npos)
                << c.json << " gave: " << e.message();
        }
        // The path grows while a description is read and must be unwound when an error is thrown.
        // One context serves all cases, so a leftover "/box" would prefix the path of the next
        // error.
        EXPECT_EQ(ctx_.path, "") << "scope left behind by " << c.json;
    }
}

}  // namespace
}  // namespace aloft

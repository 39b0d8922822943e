#include "platform/render/gl/GlProgram.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sdl/OffscreenContext.h"

namespace aloft {
namespace {

constexpr const char* kVertex = R"(#version 330 core
uniform mat4 uMatrix;
uniform mat3 uNormals;
void main() { gl_Position = uMatrix * vec4(uNormals[2], 1.0); }
)";
constexpr const char* kFragment = R"(#version 330 core
uniform int uCount;
uniform float uScale;
uniform vec2 uPair;
uniform vec3 uTriple;
uniform vec4 uColour;
out vec4 outColor;
void main() { outColor = uColour * uScale + vec4(uTriple, float(uCount)) + uPair.xyxy; }
)";

class GlProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!context.ok())
            GTEST_SKIP() << "no OpenGL 3.3 context can be made here: " << context.error();
    }
    OffscreenContext context{16, 16, 1};
};

// Every build of the terrain's shader gets its uniforms every frame, used or not; one first
// drawn with late must hold the latest of them, as if it had been linked from the start.
TEST_F(GlProgramTest, UniformsSetBeforeTheFirstUseReachTheProgramWhenItLinks) {
    GlProgram program("probe", kVertex, kFragment);
    Mat4 m;
    m.at(0, 3) = 7.0f;
    const float normals[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    program.Select();  // nothing to make current yet
    program.Set("uCount", 1);
    program.Set("uCount", 3);  // the later value counts
    program.Set("uScale", 0.5f);
    program.Set("uPair", Vec2{1.5f, -2.0f});
    program.Set("uTriple", Vec3{4.0f, 5.0f, 6.0f});
    program.Set("uColour", Color{0.1f, 0.2f, 0.3f, 0.4f});
    program.Set("uMatrix", m);
    program.SetMatrix3("uNormals", normals);
    program.Set("uMissing", 2.0f);  // not in the shader: ignored when it links
    EXPECT_FALSE(program.linked());

    program.Use();
    ASSERT_TRUE(program.linked());
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), program.id());
    const GLuint id = program.id();
    auto floats = [&](const char* name, int count) {
        float v[16] = {};
        glGetUniformfv(id, glGetUniformLocation(id, name), v);
        return std::vector<float>(v, v + count);
    };
    GLint count = 0;
    glGetUniformiv(id, glGetUniformLocation(id, "uCount"), &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(floats("uScale", 1), (std::vector<float>{0.5f}));
    EXPECT_EQ(floats("uPair", 2), (std::vector<float>{1.5f, -2.0f}));
    EXPECT_EQ(floats("uTriple", 3), (std::vector<float>{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(floats("uColour", 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(floats("uNormals", 9), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const std::vector<float> matrix = floats("uMatrix", 16);
    EXPECT_EQ(matrix[12], 7.0f);  // column-major: x's translation
    EXPECT_EQ(matrix[0], 1.0f);

    // Once linked, a value goes straight to the current program.
    program.Set("uScale", 2.0f);
    EXPECT_EQ(floats("uScale", 1), (std::vector<float>{2.0f}));
}

TEST_F(GlProgramTest, ACompileErrorComesFromTheFirstUseAndNamesTheProgram) {
    GlProgram broken("broken probe", kVertex, "#version 330 core\nvoid main() { nonsense; }\n");
    EXPECT_FALSE(broken.linked());
    try {
        broken.Use();
        ADD_FAILURE() << "no error from a shader that does not compile";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("broken probe fragment shader"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(broken.linked());
}

}  // namespace
}  // namespace aloft

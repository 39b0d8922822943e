#pragma once

#include "platform/render/gl/GlApi.h"

#include <array>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Vec2.h"

namespace aloft {

class GlDynamicBuffer;
class GlFont;
class GlProgram;
class Image;
class Scene;
class SceneNode;
class Text;

// The screen-space UI over everything: every visible Image and Text in Canvas::DrawOrder,
// in screen pixels (origin bottom-left). Images are their rectangle's corners (so they turn
// and scale with it), cut to their fill; text is laid out in the rectangle by its alignment,
// at fontSize times the canvas scale in pixels. A RectMask above a graphic clips it with a
// scissor box. Sprites are not drawn yet: an image with one shows as its plain colour.
//
// Each graphic's triangles go to the latest batch of the same program, texture and clip
// that no batch after it overlaps on screen, so the look is that of the draw order while
// the draws are few (a text among rectangles would otherwise cost two). The frame's
// vertices are uploaded once, in batch order.
class GlUiPass {
public:
    // `plain` fills with the vertex colour, `glyphs` takes the coverage from the font's texture.
    GlUiPass(GlProgram& plain, GlProgram& glyphs, GlDynamicBuffer& buffer, GlFont& font)
        : programs_{&plain, &glyphs}, buffer_(buffer), font_(font) {}

    void Draw(const Scene& scene, int screenWidth, int screenHeight);

private:
    struct Vertex {
        Vec2 position;
        Vec2 uv;
        Color color;
    };
    struct State {
        int mode = 0;  // which program
        GLuint texture = 0;
        bool clipped = false;
        std::array<int, 4> clip{};
        bool operator==(const State&) const = default;
    };
    // One graphic's triangles, and the screen box they lie in.
    struct Item {
        State state;
        size_t first = 0, count = 0;  // in vertices_
        Vec2 lo, hi;
    };
    struct Batch {
        State state;
        std::vector<size_t> items;
        Vec2 lo, hi;  // of all its items
    };
    void AddImage(Image& image);
    void AddText(Text& text);
    void EndItem(const State& state, size_t first);
    void MakeBatches();
    bool Overlaps(const Batch& batch, const Item& item) const;
    void Use(const State& state);

    GlProgram* programs_[2];
    GlDynamicBuffer& buffer_;
    GlFont& font_;
    std::vector<Vertex> vertices_;  // in draw order
    std::vector<Item> items_;
    std::vector<Batch> batches_;
    std::vector<Vertex> batched_;  // in batch order, as uploaded
    std::vector<Vec2> shape_;
    State state_;
    State nodeState_;  // clip of the graphic being added
    int screenHeight_ = 0;
};

}  // namespace aloft

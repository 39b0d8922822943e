/*
 * Draws the canvas graphics over what is already in the framebuffer, in the order the canvas
 * gives. Each image or text calls Use with the program, texture and clip it needs, then appends
 * its vertices to a shared list; Use flushes that list when the needs change, so neighbours that
 * agree share a draw call. state_ mirrors what GL has set, and nodeState_ holds the clip of the
 * graphic at hand. Vertices are in screen pixels with y upwards.
 */
#include "platform/render/gl/GlUiPass.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/UiGeometry.h"
#include "platform/render/gl/GlDynamicBuffer.h"
#include "platform/render/gl/GlFont.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace aloft {

namespace {

// The values index programs_ and match the modes of GlShaders::UiFragment.
enum Mode { kPlain = 0, kGlyphs = 1 };

std::array<int, 4> ClipOf(const SceneNode& node, bool& clipped) {
    Vec2 lo, hi;
    clipped = RectMask::ClipBounds(node, lo, hi);
    if (!clipped) return {};
    // Rounds outwards so that partly covered pixels stay: 10.4 to 20.2 becomes 10 to 21, a width
    // of 11. A mask with nothing left gets size 0, since glScissor rejects negative sizes.
    const int x0 = static_cast<int>(std::floor(lo.x)), y0 = static_cast<int>(std::floor(lo.y));
    const int x1 = static_cast<int>(std::ceil(hi.x)), y1 = static_cast<int>(std::ceil(hi.y));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace

void GlUiPass::Draw(const Scene& scene, int screenWidth, int screenHeight) {
    const std::vector<Graphic*> graphics = Canvas::DrawOrder(scene);
    if (graphics.empty()) return;
    screenHeight_ = screenHeight;
    glViewport(0, 0, screenWidth, screenHeight);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: half-transparent over opaque gives
    // 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (GlProgram* p : programs_) {
        p->Use();
        p->Set("uScreen", Vec2{static_cast<float>(screenWidth), static_cast<float>(screenHeight)});
        p->Set("uTexture", 0);
    }
    programs_[kPlain]->Use();
    // Use skips calls that state_ says are already made, so it is reset together with the plain
    // program and the disabled scissor test it stands for.
    state_ = {};
    vertices_.clear();
    for (Graphic* g : graphics) {
        if (!g->visible() || !g->rectTransform()) continue;
        nodeState_ = {};
        nodeState_.clip = ClipOf(g->node(), nodeState_.clipped);
        if (auto* image = dynamic_cast<Image*>(g))
            AddImage(*image);
        else if (auto* text = dynamic_cast<Text*>(g))
            AddText(*text);
    }
    // The last batch is still queued here and must go out before blending is switched off.
    Flush();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void GlUiPass::Use(const State& state) {
    if (state == state_) return;
    // The queued vertices belong to the old state, so they are drawn before any of it changes. The
    // first change flushes an empty list.
    Flush();
    if (state.mode != state_.mode) programs_[state.mode]->Use();
    if (state.texture != state_.texture) glBindTexture(GL_TEXTURE_2D, state.texture);
    if (state.clipped) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(state.clip[0], state.clip[1], state.clip[2], state.clip[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    state_ = state;
}

void GlUiPass::Flush() {
    buffer_.Draw(vertices_);
    vertices_.clear();
}

void GlUiPass::AddImage(Image& image) {
    if (image.color.a <= 0.0f) return;
    State s = nodeState_;
    s.mode = kPlain;
    Use(s);
    const auto c =
        image.rectTransform()->worldCorners();  // lower-left, upper-left, upper-right, lower-right
    // Points of the shape run from 0 to 1 along the rectangle's sides, so (0.5, 1) lands in the
    // middle of the upper edge however the rectangle is turned.
    const Vec2 origin = c[0], alongX = c[3] - c[0], alongY = c[1] - c[0];
    std::vector<Vec2> shape;
    UiGeometry::Fill(image, shape);
    for (Vec2 p : shape)
        vertices_.push_back({origin + alongX * p.x + alongY * p.y, p, image.color});
}

void GlUiPass::AddText(Text& text) {
    if (text.text.empty() || text.color.a <= 0.0f || text.fontSize <= 0) return;
    RectTransform& rect = *text.rectTransform();
    const Vec2 scale = rect.worldScale();
    // Both scales are divided by below. Written as a negated test, it also turns away NaN.
    if (!(std::abs(scale.x) > 1e-6f && std::abs(scale.y) > 1e-6f)) return;
    const int pixels =
        static_cast<int>(std::lround(static_cast<float>(text.fontSize) * std::abs(scale.y)));
    const GlFont::Face* face = font_.Get(text.font, pixels);
    if (!face) return;
    State s = nodeState_;
    s.mode = kGlyphs;
    s.texture = face->texture;
    Use(s);

    // Laid out in screen pixels in the rectangle's own frame, then carried to the screen
    // through the node (rotation and all). The bake may be clamped: scale to the asked size.
    const float k =
        static_cast<float>(text.fontSize) * std::abs(scale.y) / static_cast<float>(face->pixels);
    const Vec2 lo = rect.rectMin();
    const Vec2 size = rect.rectSize();
    const float width = size.x * scale.x, height = size.y * scale.y;
    const bool upright = std::abs(rect.worldRotation()) < 1e-3f;
    const std::u32string all = GlFont::Decode(text.text);
    std::vector<std::u32string> lines(1);
    for (char32_t ch : all) {
        if (ch == U'\n')
            lines.emplace_back();
        else if (ch != U'\r')
            lines.back().push_back(ch);
    }
    const float ascent = face->ascent * k, descent = face->descent * k,
                lineHeight = face->lineHeight * k;
    const float block = ascent + descent + lineHeight * static_cast<float>(lines.size() - 1);
    float baseline = height - ascent;  // upper
    if (text.verticalAlignment() == 1) baseline = 0.5f * (height + block) - ascent;
    if (text.verticalAlignment() == 2)
        baseline = descent + lineHeight * static_cast<float>(lines.size() - 1);

    SceneNode& node = text.node();
    for (const std::u32string& line : lines) {
        float lineWidth = 0.0f, advance = 0.0f;
        char32_t previous = 0;
        // A first pass only measures, as the alignment needs the line's width before any glyph is
        // placed. The pen position is handed over in face pixels, hence the division by k.
        for (char32_t ch : line) {
            face->Glyph(ch, previous, lineWidth / k, advance);
            lineWidth += advance * k;
            previous = ch;
        }
        float x = 0.0f;
        if (text.horizontalAlignment() == 1) x = 0.5f * (width - lineWidth);
        if (text.horizontalAlignment() == 2) x = width - lineWidth;
        // Unturned text sits on whole pixels, which keeps small sizes crisp.
        Vec2 start{x, baseline};
        if (upright) {
            const Vec3 w =
                node.TransformPoint({lo.x + start.x / scale.x, lo.y + start.y / scale.y, 0.0f});
            // Only the line's start is rounded: at 10.3 on screen the whole line moves left by
            // 0.3.
            start.x += std::round(w.x) - w.x;
            start.y += std::round(w.y) - w.y;
        }
        float pen = 0.0f;
        previous = 0;
        for (char32_t ch : line) {
            const GlFont::Quad q = face->Glyph(ch, previous, pen / k, advance);
            pen += advance * k;
            previous = ch;
            // Skipped only after the pen has moved, so the space still takes up its width.
            if (q.x1 <= q.x0) continue;  // a space
            auto at = [&](float gx, float gy) {
                // Dividing by the scale turns pixels back into the node's own units, because
                // TransformPoint applies the scale again along with the rotation.
                const Vec3 w = node.TransformPoint({lo.x + (start.x + gx * k) / scale.x,
                                                    lo.y + (start.y + gy * k) / scale.y, 0.0f});
                return Vec2{w.x, w.y};
            };
            const Vertex a{at(q.x0, q.y0), {q.u0, q.v0}, text.color},
                b{at(q.x1, q.y0), {q.u1, q.v0}, text.color};
            const Vertex c{at(q.x1, q.y1), {q.u1, q.v1}, text.color},
                d{at(q.x0, q.y1), {q.u0, q.v1}, text.color};
            vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
        }
        baseline -= lineHeight;
    }
}

}  // namespace aloft

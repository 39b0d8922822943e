/*
 * Draws a scene's images and text as triangles, merging draw calls where the painting order allows
 * it. Draw walks the graphics in canvas order; AddImage and AddText append vertices already in
 * screen pixels, and EndItem closes each graphic into an item with its state and bounding box.
 * MakeBatches groups items of equal state and copies their vertices batch by batch, so one upload
 * serves and each batch is one range. Use then changes only what differs from state_, so nothing
 * else may touch the program, texture or scissor between batches.
 */
#include "platform/render/gl/GlUiPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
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

// The values index programs_, so they must keep to the order of the programs there.
enum Mode { kPlain = 0, kGlyphs = 1 };

// Rounds outwards, so a pixel the mask covers in part is still drawn: 10.3 to 20.2 becomes x 10
// with a width of 11. The sizes are held at zero or more because glScissor rejects negative ones.
std::array<int, 4> ClipOf(const SceneNode& node, bool& clipped) {
    Vec2 lo, hi;
    clipped = RectMask::ClipBounds(node, lo, hi);
    if (!clipped) return {};
    const int x0 = static_cast<int>(std::floor(lo.x)), y0 = static_cast<int>(std::floor(lo.y));
    const int x1 = static_cast<int>(std::ceil(hi.x)), y1 = static_cast<int>(std::ceil(hi.y));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace

void GlUiPass::Draw(const Scene& scene, int screenWidth, int screenHeight) {
    const std::vector<Graphic*> graphics = Canvas::DrawOrder(scene);
    if (graphics.empty()) return;
    screenHeight_ = screenHeight;
    vertices_.clear();
    items_.clear();
    for (Graphic* g : graphics) {
        // AddImage and AddText use the rectTransform without testing it, so graphics that have
        // none must be dropped here.
        if (!g->visible() || !g->rectTransform()) continue;
        nodeState_ = {};
        nodeState_.clip = ClipOf(g->node(), nodeState_.clipped);
        if (auto* image = dynamic_cast<Image*>(g))
            AddImage(*image);
        else if (auto* text = dynamic_cast<Text*>(g))
            AddText(*text);
    }
    if (items_.empty()) return;
    MakeBatches();

    glViewport(0, 0, screenWidth, screenHeight);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up in the target: 0.5 over 0.5 gives 0.5 +
    // 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (GlProgram* p : programs_) {
        p->Use();
        p->Set("uScreen", Vec2{static_cast<float>(screenWidth), static_cast<float>(screenHeight)});
        p->Set("uTexture", 0);
    }
    // The loop leaves its last program bound, while Use switches only when the mode differs from
    // state_. Program and record are therefore reset together, before the first batch.
    programs_[kPlain]->Use();
    state_ = {};
    buffer_.Upload(batched_);
    size_t first = 0;
    for (const Batch& b : batches_) {
        size_t count = 0;
        for (size_t i : b.items) count += items_[i].count;
        Use(b.state);
        buffer_.DrawRange(first, count);
        first += count;
    }
    // Clears obey the scissor test and the depth mask, so these settings must not outlive the
    // pass.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Takes the vertices from `first` to the end as one item. A graphic that added none leaves no
// item, which also means the first vertex can start off the box.
void GlUiPass::EndItem(const State& state, size_t first) {
    if (vertices_.size() == first) return;
    Item item{state, first, vertices_.size() - first, vertices_[first].position,
              vertices_[first].position};
    for (size_t i = first; i < vertices_.size(); ++i) {
        const Vec2 p = vertices_[i].position;
        item.lo = {std::min(item.lo.x, p.x), std::min(item.lo.y, p.y)};
        item.hi = {std::max(item.hi.x, p.x), std::max(item.hi.y, p.y)};
    }
    // Where it lands is anyone's guess: it overlaps everything, so nothing moves past it.
    if (!std::isfinite(item.lo.x + item.lo.y + item.hi.x + item.hi.y)) {
        const float inf = std::numeric_limits<float>::infinity();
        item.lo = {-inf, -inf};
        item.hi = {inf, inf};
    }
    items_.push_back(item);
}

// A pixel's margin: boxes that only touch, or meet within the rasteriser's snapping, count
// as overlapping, so no pixel two graphics share ever changes the order it is blended in.
bool GlUiPass::Overlaps(const Batch& batch, const Item& item) const {
    constexpr float kMargin = 1.0f;
    auto meet = [&](Vec2 lo, Vec2 hi) {
        return lo.x < item.hi.x + kMargin && item.lo.x < hi.x + kMargin &&
               lo.y < item.hi.y + kMargin && item.lo.y < hi.y + kMargin;
    };
    // The batch's box also spans the gaps between its items, so it can only rule an overlap out.
    // Items at x 0..10 and 90..100 make a box of 0..100, yet one at 40..50 touches neither.
    if (!meet(batch.lo, batch.hi)) return false;
    for (size_t i : batch.items)
        if (meet(items_[i].lo, items_[i].hi)) return true;
    return false;
}

void GlUiPass::MakeBatches() {
    batches_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        // Back past the batches it does not touch, to the latest one it can join.
        size_t into = batches_.size();
        // Equal state is tested before overlap: an item may join a batch it overlaps, since it is
        // drawn after that batch's earlier items anyway. For states A, B, A the third item joins
        // the first if it is clear of the second, giving two draws; if they overlap, the search
        // stops and it opens a third batch.
        for (size_t b = batches_.size(); b-- > 0;) {
            if (batches_[b].state == item.state) {
                into = b;
                break;
            }
            if (Overlaps(batches_[b], item)) break;
        }
        if (into == batches_.size()) {
            batches_.push_back({item.state, {}, item.lo, item.hi});
        } else {
            Batch& b = batches_[into];
            b.lo = {std::min(b.lo.x, item.lo.x), std::min(b.lo.y, item.lo.y)};
            b.hi = {std::max(b.hi.x, item.hi.x), std::max(b.hi.y, item.hi.y)};
        }
        batches_[into].items.push_back(i);
    }
    // The vertices are copied in batch order, which is what lets Draw find each batch by adding up
    // counts.
    batched_.clear();
    for (const Batch& b : batches_)
        for (size_t i : b.items) {
            const auto from = vertices_.begin() + static_cast<std::ptrdiff_t>(items_[i].first);
            batched_.insert(batched_.end(), from,
                            from + static_cast<std::ptrdiff_t>(items_[i].count));
        }
}

void GlUiPass::Use(const State& state) {
    if (state == state_) return;
    if (state.mode != state_.mode) programs_[state.mode]->Use();
    if (state.texture != state_.texture) glBindTexture(GL_TEXTURE_2D, state.texture);
    if (state.clipped) {
        glEnable(GL_SCISSOR_TEST);
        // The box goes in unflipped: its y counts up from the bottom of the window, as glScissor
        // expects.
        glScissor(state.clip[0], state.clip[1], state.clip[2], state.clip[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    state_ = state;
}

void GlUiPass::AddImage(Image& image) {
    // The plain program has no discard: what it would discard (the same test) is left out here.
    if (image.color.a <= 0.002f) return;
    State s = nodeState_;
    s.mode = kPlain;
    const size_t first = vertices_.size();
    const auto c =
        image.rectTransform()->worldCorners();  // lower-left, upper-left, upper-right, lower-right
    // The shape's points are fractions along the rectangle's two sides, so rotation comes in
    // through the corners: (0.5, 1) lands in the middle of the upper edge. The same fractions go
    // into the vertex as its second field.
    const Vec2 origin = c[0], alongX = c[3] - c[0], alongY = c[1] - c[0];
    shape_.clear();
    UiGeometry::Fill(image, shape_);
    for (Vec2 p : shape_)
        vertices_.push_back({origin + alongX * p.x + alongY * p.y, p, image.color});
    EndItem(s, first);
}

void GlUiPass::AddText(Text& text) {
    if (text.text.empty() || text.color.a <= 0.0f || text.fontSize <= 0) return;
    RectTransform& rect = *text.rectTransform();
    const Vec2 scale = rect.worldScale();
    // Both scales are divided by below. Written as a negated "greater than", the test turns away
    // NaN as well as zero.
    if (!(std::abs(scale.x) > 1e-6f && std::abs(scale.y) > 1e-6f)) return;
    const int pixels =
        static_cast<int>(std::lround(static_cast<float>(text.fontSize) * std::abs(scale.y)));
    const GlFont::Face* face = font_.Get(text.font, pixels);
    if (!face) return;
    State s = nodeState_;
    s.mode = kGlyphs;
    s.texture = face->texture;
    const size_t first = vertices_.size();

    // Laid out in screen pixels in the rectangle's own frame, then carried to the screen
    // through the node (rotation and all). The bake may be clamped: scale to the asked size.
    const float k =
        static_cast<float>(text.fontSize) * std::abs(scale.y) / static_cast<float>(face->pixels);
    const Vec2 lo = rect.rectMin();
    const Vec2 size = rect.rectSize();
    const float width = size.x * scale.x, height = size.y * scale.y;
    const bool upright = std::abs(rect.worldRotation()) < 1e-3f;
    const std::u32string all = GlFont::Decode(text.text);
    // Starts with one line, so size() - 1 below cannot wrap around. Lines break only at a newline;
    // a trailing one adds an empty line that still takes up height.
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
        // A measuring pass with the same Glyph calls as the drawing pass below, so the width used
        // for alignment matches where the pen ends. Glyph works in the face's own pixels, hence
        // the division by k.
        float lineWidth = 0.0f, advance = 0.0f;
        char32_t previous = 0;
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
            start.x += std::round(w.x) - w.x;
            start.y += std::round(w.y) - w.y;
        }
        float pen = 0.0f;
        previous = 0;
        for (char32_t ch : line) {
            const GlFont::Quad q = face->Glyph(ch, previous, pen / k, advance);
            // The pen moves before the test for an empty quad, or spaces would take no room.
            pen += advance * k;
            previous = ch;
            if (q.x1 <= q.x0) continue;  // a space
            auto at = [&](float gx, float gy) {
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
    EndItem(s, first);
}

}  // namespace aloft

/*
 * Ties UI rectangles to screen pixels and works out which graphics are drawn and in what order. A
 * root canvas turns the process-wide screen size and its own reference size into a scale, which
 * ApplyPose writes to the node while noting the inputs it used. FrameLayout::Run weighs those
 * inputs, the scene's hierarchy epoch and RectTransform's layout generation to choose between a
 * full layout pass and a short one. DrawOrder works apart from layout: it gathers graphics into
 * layers, sorts the layers and joins them.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/Limits.h"
#include "platform/core/Log.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace aloft {

namespace {

Vec2& ScreenSizeStore() {
    static Vec2 size{Canvas::kDefaultScreenWidth, Canvas::kDefaultScreenHeight};
    return size;
}

struct Layer {
    int sortingOrder = 0;
    std::vector<Graphic*> graphics;
};

// Depth-first walk in which layer is an index into layers, or -1 while no canvas has been met;
// graphics found at -1 are left out. An index stays good when push_back moves the vector's
// storage, where a pointer would not. It is passed by value, so a nested canvas that opens a layer
// changes it for its own sub-tree and not for its siblings.
void CollectLayers(const SceneNode& n, int layer, std::vector<Layer>& layers) {
    if (!n.activeSelf() || n.destroying()) return;
    if (Canvas* c = n.GetComponent<Canvas>()) {
        if (!c->enabled()) return;  // a switched-off canvas hides everything below it
        if (layer < 0 || c->overrideSorting) {
            layers.push_back({c->sortingOrder, {}});
            layer = static_cast<int>(layers.size()) - 1;
        }
    }
    if (layer >= 0)
        for (const auto& comp : n.components())
            if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled() && !g->destroying())
                layers[static_cast<size_t>(layer)].graphics.push_back(g);
    for (const SceneNode* child : n.children()) CollectLayers(*child, layer, layers);
}

}  // namespace

void Canvas::SetScreenSize(float width, float height) {
    // Negating the whole test also refuses NaN, which fails every comparison.
    if (!(width > 0.0f && height > 0.0f && std::isfinite(width) && std::isfinite(height))) {
        Log::Warning(Str() << "screen size " << width << " x " << height << " refused");
        return;
    }
    ScreenSizeStore() = {width, height};
}

Vec2 Canvas::screenSize() {
    return ScreenSizeStore();
}

// Walks the ancestors once per hierarchy epoch and answers from the cache until the epoch moves
// on.
bool Canvas::isRootCanvas() const {
    const uint64_t epoch = scene().hierarchyEpoch();
    if (rootEpoch_ == epoch) return isRoot_;
    rootEpoch_ = epoch;
    isRoot_ = true;
    for (const SceneNode* n = node().parent(); n; n = n->parent())
        if (n->GetComponent<Canvas>()) isRoot_ = false;
    return isRoot_;
}

bool Canvas::startsLayer() const {
    return isRootCanvas() || overrideSorting;
}

float Canvas::effectiveScaleFactor() const {
    const float base = scaleFactor > 0.0f && std::isfinite(scaleFactor) ? scaleFactor : 1.0f;
    // Set from code past the load check, a bad reference counts as none.
    auto fit = [](float screen, float reference) {
        // Infinity drops an unset direction out of the min below; with both unset k stays infinite
        // and base is used alone.
        return reference > 0.0f && std::isfinite(reference)
                   ? screen / reference
                   : std::numeric_limits<float>::infinity();
    };
    const Vec2 screen = screenSize();
    // The smaller ratio wins. On a 1280 x 720 screen with a 1920 x 720 reference the ratios are
    // 0.667 and 1, so k is 0.667 and size() gives 1920 x 1080 units.
    const float k = std::min(fit(screen.x, referenceWidth), fit(screen.y, referenceHeight));
    return std::isfinite(k) ? base * k : base;
}

// Under a pixel or past the coordinate limit, a reference would blow the canvas up or down to
// nothing; more likely a slip than a wish.
void Canvas::onLoad() {
    for (auto [name, v] : {std::pair{"referenceWidth", referenceWidth},
                           std::pair{"referenceHeight", referenceHeight}})
        if (!(v == 0.0f || (v >= 1.0f && v <= kMaxCoordinate)))
            FailLoad(name, (Str() << "must be 0 (off) or a screen size of 1.." << kMaxCoordinate
                                  << " pixels, not " << v)
                               .str());
}

Canvas::Canvas() {
    RectTransform::InvalidateAll();
}

Canvas::~Canvas() {
    RectTransform::InvalidateAll();
}

Vec2 Canvas::size() const {
    return screenSize() / effectiveScaleFactor();
}

void Canvas::ApplyPose() {
    if (!isRootCanvas()) return;
    SceneNode& n = node();
    Vec2 screen = screenSize();
    float k = effectiveScaleFactor();
    Vec3 scale{k, k, 1.0f};
    if (n.localScale() != scale) n.SetLocalScale(scale);
    if (n.rotation() != Quat::Identity()) n.SetRotation(Quat::Identity());
    Vec3 centre{screen.x * 0.5f, screen.y * 0.5f, 0.0f};
    if (n.position() != centre) n.SetPosition(centre);
    // Read after the writes above, so that the canvas's own changes to its pose do not make
    // LayoutInputsCurrent report it as out of date.
    laidPoseVersion_ = n.poseVersion();
    laidScreen_ = screen;
    laidScale_ = scaleFactor;
    laidReference_ = {referenceWidth, referenceHeight};
}

std::vector<Graphic*> Canvas::DrawOrder(const Scene& scene) {
    std::vector<Layer> layers;
    for (const SceneNode* root : scene.roots()) CollectLayers(*root, -1, layers);
    // Whole layers are sorted, never single graphics: orders 0, 5, 0 come out as first, third,
    // second, and a nested layer is not interleaved with its parent's graphics.
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        return a.sortingOrder < b.sortingOrder;
    });
    std::vector<Graphic*> out;
    for (Layer& l : layers) out.insert(out.end(), l.graphics.begin(), l.graphics.end());
    return out;
}

void Canvas::LayoutAll(const Scene& scene) {
    for (RectTransform* r : scene.FindComponents<RectTransform>()) r->Layout();
}

void Canvas::FrameLayout::Run(const Scene& scene) {
    const uint64_t epoch = scene.hierarchyEpoch();
    // The raw pointers in roots_ and loose_ are used only while the epoch they were gathered in
    // lasts; a new epoch rebuilds both and forgets the last full pass.
    if (treeEpoch_ != epoch) {
        treeEpoch_ = epoch;
        laidAt_ = 0;
        roots_.clear();
        loose_.clear();
        for (RectTransform* r : scene.FindComponents<RectTransform>()) {
            Canvas* root = r->layoutRoot();
            if (!root)
                loose_.push_back(r);
            else if (std::find(roots_.begin(), roots_.end(), root) == roots_.end())
                roots_.push_back(root);
        }
    }
    for (Canvas* c : roots_)
        if (!c->LayoutInputsCurrent()) laidAt_ = 0;
    if (laidAt_ == RectTransform::layoutGeneration()) {
        // No canvas tracks the inputs of these rectangles, so they are laid out even when the full
        // pass is skipped.
        for (RectTransform* r : loose_) r->Layout();
        return;
    }
    LayoutAll(scene);
    // Taken after the pass, so that generation changes made during it do not trigger another one
    // next frame.
    laidAt_ = RectTransform::layoutGeneration();
}

void Canvas::Reflect(Reflection<Canvas>& r) {
    ALOFT_FIELD(r, scaleFactor);
    ALOFT_FIELD(r, referenceWidth);
    ALOFT_FIELD(r, referenceHeight);
    ALOFT_FIELD(r, sortingOrder);
    ALOFT_FIELD(r, overrideSorting);
}

ALOFT_COMPONENT(Canvas)

}  // namespace aloft

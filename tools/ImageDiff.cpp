// Compares two pictures of the same size, pixel by pixel: how many pixels differ, by how much,
// and where. Renderer changes are checked with it against a screenshot from before.
//   aloft_image_diff before.png after.png [--out diff.png] [--threshold N]
#include <stb_image.h>
#include <stb_image_write.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Decodes two images to 8-bit RGB with Load, then walks both buffers once in main, building the
// amplified difference image and the running totals together before printing one summary line.
// Unreadable input, unequal sizes or a failed write exit with 2, while differing pixels still exit
// with 0, so a script has to read the printed counts. Picture owns the decoded buffer and releases
// it through stbi_image_free.
struct Picture {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, decltype(&stbi_image_free)> rgb{nullptr, stbi_image_free};
};

bool Load(const std::string& path, Picture& p) {
    int channels = 0;
    // The final 3 forces three channels whatever the file holds, which the i * 3 + c indexing in
    // main relies on; alpha is dropped.
    p.rgb.reset(stbi_load(path.c_str(), &p.w, &p.h, &channels, 3));
    if (!p.rgb) std::fprintf(stderr, "aloft_image_diff: cannot read %s\n", path.c_str());
    return p.rgb != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Pixel differences between two pictures of the same size"};
    std::string before, after, out;
    int threshold = 2;
    app.add_option("before", before, "the first picture (PNG)")->required();
    app.add_option("after", after, "the second picture (PNG)")->required();
    app.add_option("--out", out, "write the differences, amplified 8x, to this PNG");
    app.add_option("--threshold", threshold, "a pixel counts as changed above this (0-255)")
        ->check(CLI::Range(0, 255));
    CLI11_PARSE(app, argc, argv);

    Picture a, b;
    if (!Load(before, a) || !Load(after, b)) return 2;
    if (a.w != b.w || a.h != b.h) {
        std::fprintf(stderr, "aloft_image_diff: %dx%d against %dx%d\n", a.w, a.h, b.w, b.h);
        return 2;
    }
    const size_t n = static_cast<size_t>(a.w) * static_cast<size_t>(a.h);
    std::vector<unsigned char> diff(n * 3, 0);
    size_t changed = 0, any = 0;
    // The box starts inside out so the first changed pixel sets all four edges.
    int worst = 0, x0 = a.w, y0 = a.h, x1 = -1, y1 = -1;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int e = std::abs(int(a.rgb.get()[i * 3 + c]) - int(b.rgb.get()[i * 3 + c]));
            // A pixel's difference is its largest channel gap, not the sum: (10,20,30) against
            // (12,20,25) gives 5.
            d = std::max(d, e);
            // Gaps of 32 or more saturate; unclamped, 32 * 8 = 256 would wrap to black.
            diff[i * 3 + c] = static_cast<unsigned char>(std::min(255, e * 8));
        }
        sum += d;
        worst = std::max(worst, d);
        if (d > 0) ++any;
        if (d > threshold) {
            ++changed;
            // Rows are stored top to bottom: at width 4, i = 6 is x 2, y 1.
            const int x = static_cast<int>(i % static_cast<size_t>(a.w)),
                      y = static_cast<int>(i / static_cast<size_t>(a.w));
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    }
    std::printf(
        "%dx%d: %zu pixels differ at all, %zu by more than %d (%.3f%%); largest %d, mean %.3f", a.w,
        a.h, any, changed, threshold, 100.0 * static_cast<double>(changed) / n, worst,
        sum / static_cast<double>(n));
    if (changed) std::printf("; changed within x %d..%d, y %d..%d", x0, x1, y0, y1);
    std::printf("\n");
    if (!out.empty() && !stbi_write_png(out.c_str(), a.w, a.h, 3, diff.data(), a.w * 3)) {
        std::fprintf(stderr, "aloft_image_diff: cannot write %s\n", out.c_str());
        return 2;
    }
    return 0;
}

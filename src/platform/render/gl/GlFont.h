#pragma once

#include "platform/render/gl/GlApi.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace aloft {

// TrueType fonts baked with stb_truetype into one GL_R8 coverage atlas per font and pixel
// size (the em square is that many pixels), on first use. Latin-1, general punctuation and
// arrows are baked; other characters draw as '?'. Fonts are DejaVu files by name
// ("DejaVuSans", "DejaVuSans-Bold"); an unknown name falls back to DejaVuSans.
class GlFont {
public:
    static constexpr int kMinPixels = 4;
    static constexpr int kMaxPixels = 200;

    // A glyph quad in pixels, y up, relative to the pen on the baseline, with its atlas uvs.
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };

    struct Face {
        GLuint texture = 0;
        int pixels = 0;
        float ascent = 0.0f;   // pixels above the baseline
        float descent = 0.0f;  // pixels below it (positive)
        float lineHeight = 0.0f;
        // The quad of a character at pen x and the advance to the next pen position; kerning
        // against the previous character when given (0: none).
        Quad Glyph(char32_t c, char32_t previous, float penX, float& advance) const;

        int atlasWidth = 0, atlasHeight = 0;
        std::vector<unsigned char> packed;             // stbtt_packedchar array, opaque here
        std::vector<std::pair<char32_t, int>> ranges;  // first codepoint, count
        const void* fontInfo = nullptr;                // stbtt_fontinfo of the file
        float scale = 1.0f;                            // font units to pixels
        int Index(char32_t c) const;
    };

    GlFont();
    ~GlFont();
    GlFont(const GlFont&) = delete;
    GlFont& operator=(const GlFont&) = delete;

    // Null when no font file could be read.
    const Face* Get(const std::string& fontName, int pixels);

    // UTF-8 to code points; bad bytes become U+FFFD.
    static std::u32string Decode(const std::string& utf8);

private:
    struct File;
    File* LoadFile(const std::string& fontName);

    std::map<std::string, std::unique_ptr<File>> files_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
};

}  // namespace aloft

/*
 * Loads TrueType files, bakes a fixed set of characters into one texture per font and size, and
 * hands out glyph quads from it. Get clamps the size, looks in the face cache and on a miss loads
 * the file and packs its atlas; Decode supplies the code points that Glyph places one at a time.
 * Each face points into the font info of a loaded file, so an entry in files_ must not be dropped
 * while a face uses it. Baking and destruction need a current GL context.
 */
#include "platform/render/gl/GlFont.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"

namespace aloft {

namespace {

const char* const kFontDirectory = "/usr/share/fonts/truetype/dejavu/";
const char* const kDefaultFont = "DejaVuSans";

// Latin-1, general punctuation (dashes, quotes, bullet, ellipsis), arrows.
const std::pair<char32_t, int> kRanges[] = {{32, 95}, {160, 96}, {0x2010, 0x18}, {0x2190, 4}};

}  // namespace

// stb_truetype keeps a pointer into bytes instead of copying them, so the array must stay
// unchanged for as long as info is used.
struct GlFont::File {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
};

// Constructor and destructor are defined here because destroying a unique_ptr to File needs the
// complete type, which the header only declares.
GlFont::GlFont() = default;

GlFont::~GlFont() {
    for (auto& [key, face] : faces_)
        if (face->texture) glDeleteTextures(1, &face->texture);
}

GlFont::File* GlFont::LoadFile(const std::string& fontName) {
    auto it = files_.find(fontName);
    if (it != files_.end()) return it->second.get();
    std::string path = std::string(kFontDirectory) + fontName + ".ttf";
    // Only plain names: a path in a font name must not reach outside the font folder.
    if (fontName.find('/') != std::string::npos || !std::filesystem::exists(path)) {
        // The default font has no fallback, as that would recurse without end. If its file is
        // missing, the code goes on, reads no bytes and ends in the failure branch below.
        if (fontName != kDefaultFont) {
            Log::Warning(Str() << "font '" << fontName << "' not found; using " << kDefaultFont);
            File* fallback = LoadFile(kDefaultFont);
            // Remembers the failure, so the warning appears once per name. Later calls return null
            // for it, and Get then asks for the default font itself.
            files_[fontName] = nullptr;
            return fallback;
        }
    }
    auto file = std::make_unique<File>();
    std::ifstream in(path, std::ios::binary);
    file->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // stb_truetype is given no length, so an empty buffer must be refused before it is parsed.
    if (file->bytes.empty() ||
        !stbtt_InitFont(&file->info, file->bytes.data(),
                        stbtt_GetFontOffsetForIndex(file->bytes.data(), 0))) {
        Log::Warning(Str() << "cannot read font " << path);
        files_[fontName] = nullptr;
        return nullptr;
    }
    File* raw = file.get();
    files_[fontName] = std::move(file);
    return raw;
}

const GlFont::Face* GlFont::Get(const std::string& fontName, int pixels) {
    // Clamped before the key is made, so requests for 250 and 200 pixels share one face.
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    auto key = std::make_pair(fontName, pixels);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    File* file = LoadFile(fontName);
    if (!file && !(file = LoadFile(kDefaultFont))) return nullptr;

    auto face = std::make_unique<Face>();
    face->pixels = pixels;
    face->fontInfo = &file->info;
    // Scales by the em square, as STBTT_POINT_SIZE does in the packing below, so that metrics,
    // kerning and baked glyphs agree.
    face->scale = stbtt_ScaleForMappingEmToPixels(&file->info, static_cast<float>(pixels));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&file->info, &ascent, &descent, &gap);
    face->ascent = static_cast<float>(ascent) * face->scale;
    // Fonts store the descent as a negative number. An ascent of 1900, a descent of -500, no gap
    // and a scale of 0.01 give 19, 5 and a line height of 24 pixels.
    face->descent = static_cast<float>(-descent) * face->scale;
    face->lineHeight = static_cast<float>(ascent - descent + gap) * face->scale;

    int glyphs = 0;
    for (auto [first, count] : kRanges) {
        face->ranges.emplace_back(first, count);
        glyphs += count;
    }
    // Room for every glyph's cell with a margin, in a power-of-two square.
    const double cell = (pixels * 1.25 + 4.0) * (pixels * 1.25 + 4.0);
    // At 16 pixels a cell is 24 by 24; 219 glyphs with the factor 1.3 need about 164,000 texels,
    // so the side doubles from 128 to 512.
    int side = 128;
    while (static_cast<double>(side) * side < cell * glyphs * 1.3) side *= 2;
    face->atlasWidth = face->atlasHeight = side;
    std::vector<unsigned char> atlas(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    // One record per glyph, in the order of kRanges, which is the order Index counts in.
    face->packed.resize(sizeof(stbtt_packedchar) * static_cast<size_t>(glyphs));
    auto* chars = reinterpret_cast<stbtt_packedchar*>(face->packed.data());

    stbtt_pack_context pack;
    stbtt_PackBegin(&pack, atlas.data(), side, side, 0, 1, nullptr);
    if (pixels < 40) stbtt_PackSetOversampling(&pack, 2, 1);  // crisper small text
    std::vector<stbtt_pack_range> ranges;
    int offset = 0;
    for (auto [first, count] : kRanges) {
        stbtt_pack_range r{};
        r.font_size = STBTT_POINT_SIZE(static_cast<float>(pixels));
        r.first_unicode_codepoint_in_range = static_cast<int>(first);
        r.num_chars = count;
        // Each range fills its own slice of the records; the four slices start at 0, 95, 191 and
        // 215.
        r.chardata_for_range = chars + offset;
        ranges.push_back(r);
        offset += count;
    }
    stbtt_PackFontRanges(&pack, file->bytes.data(), 0, ranges.data(),
                         static_cast<int>(ranges.size()));
    stbtt_PackEnd(&pack);

    glGenTextures(1, &face->texture);
    glBindTexture(GL_TEXTURE_2D, face->texture);
    // The atlas rows are single bytes without padding. The setting stays at 1 for later uploads in
    // this context.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Face* raw = face.get();
    faces_[key] = std::move(face);
    return raw;
}

// Maps a character to its place in packed by adding up the ranges before its own: U+00E9 is 233,
// so it gets 95 + (233 - 160) = 168. A character outside the ranges gives -1.
int GlFont::Face::Index(char32_t c) const {
    int offset = 0;
    for (auto [first, count] : ranges) {
        if (c >= first && c < first + static_cast<char32_t>(count))
            return offset + static_cast<int>(c - first);
        offset += count;
    }
    return -1;
}

GlFont::Quad GlFont::Face::Glyph(char32_t c, char32_t previous, float penX, float& advance) const {
    int index = Index(c);
    // '?' lies in the first range, so this index is valid. c changes as well, so that kerning is
    // looked up for the glyph actually drawn.
    if (index < 0) index = Index(U'?'), c = U'?';
    const auto* info = static_cast<const stbtt_fontinfo*>(fontInfo);
    float kern = 0.0f;
    if (previous != 0 && Index(previous) >= 0)
        kern = static_cast<float>(stbtt_GetCodepointKernAdvance(info, static_cast<int>(previous),
                                                                static_cast<int>(c))) *
               scale;
    float x = penX + kern, y = 0.0f;
    stbtt_aligned_quad q;
    const auto* chars = reinterpret_cast<const stbtt_packedchar*>(packed.data());
    // Moves x on by the glyph's own advance; the final 0 leaves positions unrounded. The advance
    // computed next therefore includes the kerning, and the caller adds nothing more to the pen.
    stbtt_GetPackedQuad(chars, atlasWidth, atlasHeight, index, &x, &y, &q, 0);
    advance = x - penX;
    // stb's y grows downwards; ours up.
    return {q.x0, -q.y1, q.x1, -q.y0, q.s0, q.t1, q.s1, q.t0};
}

std::u32string GlFont::Decode(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        const int extra = b < 0x80             ? 0
                          : (b & 0xE0) == 0xC0 ? 1
                          : (b & 0xF0) == 0xE0 ? 2
                          : (b & 0xF8) == 0xF0 ? 3
                                               : -1;
        // Catches bytes that cannot start a sequence and sequences cut off by the end of the
        // string; each such byte gives one replacement character.
        if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte, then appends six per following byte: 0xC3 0xA9
        // gives 3, then 3 * 64 + 0x29 = 0xE9.
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (n & 0x3F);
        }
        out.push_back(ok ? c : 0xFFFD);
        // After a broken sequence only the lead byte is skipped, so a good character behind it
        // survives: 0xC3 followed by 'A' gives U+FFFD and then 'A'.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

}  // namespace aloft

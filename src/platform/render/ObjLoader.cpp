/*
 * Turns OBJ text into one indexed Mesh, in a single pass over the lines followed by a finishing
 * step. Each line is split into words. Positions, uvs and normals go into their own lists, and
 * every face corner is looked up in those lists and mapped to a mesh vertex, shared when the same
 * combination has occurred before. Uvs, normals and bounds are filled in only after the last line,
 * since those choices depend on all corners together. The first malformed statement throws and
 * abandons the parse, so no partial mesh is returned.
 */
#include "platform/render/ObjLoader.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/FileRead.h"
#include "platform/core/Limits.h"
#include "platform/core/LoadError.h"
#include "platform/core/Log.h"

namespace aloft {

namespace {

// The words are views into `s`, so they are usable only while its text lives. Counting '\r' as a
// space lets files with CRLF line ends parse the same way.
std::vector<std::string_view> SplitWords(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
        // Trailing blanks leave start == i, and this test keeps them from adding an empty word.
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

class ObjParser {
public:
    explicit ObjParser(const std::string& file) : file_(file) {}

    // Works once per parser, because the result is moved out of mesh_ at the end.
    Mesh Parse(std::string_view text) {
        size_t start = 0;
        // With <=, empty text or text ending in a newline yields one last empty line, which
        // ParseLine skips; substr at exactly size() is still valid.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            ++line_;
            ParseLine(text.substr(start, end - start));
            start = end + 1;
        }
        if (mesh_.triangles.empty())
            throw LoadError(file_, "",
                            ignored_.empty() ? std::string("no faces in the OBJ file")
                                             : "no faces in the OBJ file, and " +
                                                   std::to_string(ignored_.size()) +
                                                   " kinds of statement it does not know (" +
                                                   IgnoredList() + "): is it an OBJ file?");
        // Said once, and only for a file that loads: a text file is one error, not a warning
        // per word.
        if (!ignored_.empty()) Log::Warning(file_ + ": " + IgnoredList());
        Finish();
        return std::move(mesh_);
    }

private:
    using Corner = std::array<long long, 3>;  // position, uv, normal; -1 for none

    // Reports the current line_, so it suits only errors found while a line is being parsed; the
    // error for a file without faces is thrown separately, with no line.
    [[noreturn]] void Fail(const std::string& message) const {
        throw LoadError(file_, "line " + std::to_string(line_), message);
    }

    void ParseLine(std::string_view text) {
        if (size_t hash = text.find('#'); hash != std::string_view::npos)
            text = text.substr(0, hash);
        std::vector<std::string_view> w = SplitWords(text);
        if (w.empty()) return;
        const std::string_view key = w[0];
        if (key == "v") {
            if (w.size() < 4) Fail("a vertex needs 3 coordinates (v x y z)");
            float x = Coordinate(w[1]), y = Coordinate(w[2]), z = Coordinate(w[3]);
            for (size_t i = 4; i < w.size(); ++i) Number(w[i]);  // w or a colour: checked, unused
            positions_.push_back({x, y, -z});
        } else if (key == "vt") {
            if (w.size() < 2 || w.size() > 4)
                Fail("a texture coordinate needs 1 to 3 numbers (vt u v)");
            float u = Number(w[1]), v = w.size() > 2 ? Number(w[2]) : 0.0f;
            if (w.size() > 3) Number(w[3]);
            uvs_.push_back({u, v});
        } else if (key == "vn") {
            if (w.size() != 4) Fail("a normal needs 3 numbers (vn x y z)");
            normals_.push_back({Number(w[1]), Number(w[2]), -Number(w[3])});
        } else if (key == "f") {
            if (w.size() < 4)
                Fail("a face needs at least 3 vertices, got " + std::to_string(w.size() - 1));
            std::vector<uint32_t> corners;
            // Corners are resolved as the face is read, against the counts so far, which is what
            // gives negative indices their meaning.
            for (size_t i = 1; i < w.size(); ++i) corners.push_back(CornerVertex(w[i]));
            // A fan around the first corner: a face with corners 0 1 2 3 becomes (0, 1, 2) and (0,
            // 2, 3), so n corners give n - 2 triangles.
            for (size_t i = 1; i + 1 < corners.size(); ++i)
                mesh_.triangles.insert(mesh_.triangles.end(),
                                       {corners[0], corners[i], corners[i + 1]});
        } else if (key != "o" && key != "g" && key != "s" && key != "usemtl" && key != "mtllib") {
            // The set compares whole keywords, while the list keeps at most 20 characters for the
            // message, so binary junk cannot flood the log.
            if (ignoredKinds_.insert(std::string(key)).second)
                ignored_.push_back({std::string(key.substr(0, 20)), line_});
        }
    }

    std::string IgnoredList() const {
        std::string out;
        for (size_t i = 0; i < ignored_.size() && i < 3; ++i)
            out += (i ? ", line " : "line ") + std::to_string(ignored_[i].second) +
                   (i ? ": '" : ": ignoring '") + ignored_[i].first + "'";
        out += " statements";
        if (ignored_.size() > 3)
            out += " and " + std::to_string(ignored_.size() - 3) + " more kinds";
        return out;
    }

    float Number(std::string_view s) const {
        // from_chars accepts no leading plus, so one is removed here.
        std::string_view digits = !s.empty() && s[0] == '+' ? s.substr(1) : s;
        float v = 0.0f;
#ifdef __EMSCRIPTEN__
        // Its C++ library has no from_chars for floats: strtof, held to the same grammar (no
        // leading space, sign or hexadecimal; the program keeps the "C" locale).
        const std::string text(digits);
        char* stop = nullptr;
        const bool plain = !text.empty() && !std::isspace(static_cast<unsigned char>(text[0])) &&
                           text[0] != '+' && text.find_first_of("xX") == std::string::npos;
        v = plain ? std::strtof(text.c_str(), &stop) : 0.0f;
        if (!plain || stop != text.c_str() + text.size() || !std::isfinite(v))
            Fail("bad number '" + std::string(s.substr(0, 40)) + "'");
#else
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // The end test refuses trailing characters, as in 1.5x, and the finite test refuses the
        // words inf and nan, which from_chars accepts.
        if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v))
            Fail("bad number '" + std::string(s.substr(0, 40)) + "'");
#endif
        return v;
    }

    float Coordinate(std::string_view s) const {
        float v = Number(s);
        if (std::fabs(v) > kMaxCoordinate)
            Fail("coordinate " + std::string(s.substr(0, 40)) + " is beyond +-1e6");
        return v;
    }

    // 1-based, or negative counting back from the latest; returns 0-based.
    long long Index(std::string_view s, size_t count, const char* what) const {
        // With 10 elements defined, 1 gives 0, -1 gives 9 and -10 gives 0, while 0, 11 and -11 are
        // out of range.
        long long i = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
        if (ec != std::errc() || end != s.data() + s.size() || s.empty())
            Fail(std::string("bad ") + what + " index '" + std::string(s.substr(0, 40)) + "'");
        long long zeroBased = i > 0 ? i - 1 : static_cast<long long>(count) + i;
        if (i == 0 || zeroBased < 0 || zeroBased >= static_cast<long long>(count))
            Fail(std::string(what) + " index " + std::string(s) + " is out of range (" +
                 std::to_string(count) + " defined so far)");
        return zeroBased;
    }

    // Splits at the slashes, keeping empty parts: 3//5 becomes 3, nothing, 5 and the key {2, -1,
    // 4}. An empty position or normal part fails in Index.
    uint32_t CornerVertex(std::string_view ref) {
        std::vector<std::string_view> part;
        for (size_t start = 0;;) {
            size_t slash = ref.find('/', start);
            part.push_back(
                ref.substr(start, slash == std::string_view::npos ? slash : slash - start));
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        if (part.size() > 3 || (part.size() == 2 && part[1].empty()))
            Fail("bad face vertex '" + std::string(ref.substr(0, 40)) +
                 "' (expected v, v/vt, v//vn or v/vt/vn)");
        Corner key{Index(part[0], positions_.size(), "vertex"), -1, -1};
        if (part.size() > 1 && !part[1].empty())
            key[1] = Index(part[1], uvs_.size(), "texture coordinate");
        if (part.size() > 2) key[2] = Index(part[2], normals_.size(), "normal");

        // The value offered is the index the next vertex will get; when the key already exists,
        // the stored index is kept. The vertex and its key must be appended together, so that
        // cornerKeys_[i] always describes vertex i.
        auto [it, added] = corners_.try_emplace(key, static_cast<uint32_t>(mesh_.vertices.size()));
        if (added) {
            mesh_.vertices.push_back(positions_[key[0]]);
            cornerKeys_.push_back(key);
        }
        return it->second;
    }

    // Uvs are all or nothing per mesh: left empty if no corner names one, otherwise one per
    // vertex. A single corner without a normal discards the file's normals for the whole mesh.
    void Finish() {
        bool allNormals = true, anyUv = false;
        for (const Corner& c : cornerKeys_) {
            allNormals = allNormals && c[2] >= 0;
            anyUv = anyUv || c[1] >= 0;
        }
        if (anyUv)
            for (const Corner& c : cornerKeys_)
                mesh_.uvs.push_back(c[1] >= 0 ? uvs_[c[1]] : Vec2{});
        if (allNormals)
            for (const Corner& c : cornerKeys_) mesh_.normals.push_back(normals_[c[2]]);
        else
            mesh_.RecalculateNormals();
        mesh_.RecalculateBounds();
    }

    std::string file_;
    // Raised before each line is parsed, so messages count from 1.
    int line_ = 0;
    std::vector<Vec3> positions_;
    std::vector<Vec2> uvs_;
    std::vector<Vec3> normals_;
    std::map<Corner, uint32_t> corners_;
    std::vector<Corner> cornerKeys_;  // per mesh vertex
    std::set<std::string> ignoredKinds_;
    std::vector<std::pair<std::string, int>> ignored_;  // first line of each, in file order
    Mesh mesh_;
};

}  // namespace

Mesh ParseObj(std::string_view text, const std::string& fileForErrors) {
    return ObjParser(fileForErrors).Parse(text);
}

Mesh LoadObj(const std::string& path) {
    // The text returned by the read outlives the call, so the parser's views into it stay valid
    // throughout.
    return ParseObj(ReadRegularFile(path, 512 * kMiB), path);
}

}  // namespace aloft

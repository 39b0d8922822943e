/*
 * Turns JSON values into field values and back for the scene's reflected types, refusing bad input
 * with a message tied to its place in the document. LoadFields walks the keys of a JSON object,
 * finds each field in the TypeInfo and calls that field's load function; SaveFields goes the other
 * way. The codecs for rotations, colours, curves and ramps all read their numbers through
 * LoadFloats and LoadFloat, so the same bounds hold everywhere. Nested loads open a
 * LoadContext::Scope per key or index, which is how an error finds its path. ctx.Fail and
 * ctx.FailType are relied on not to return.
 */
#include "platform/scene/FieldCodec.h"

#include <cmath>
#include <string>

#include "platform/scene/AssetLibrary.h"
#include "platform/scene/Reflection.h"

namespace aloft::detail {

Json SaveFloat(double v) {
    // No NaN or infinity reaches an output: a value that is no number is written as none.
    if (!std::isfinite(v)) return nullptr;
    return v;
}

namespace {
// Drops a trailing ".0" so that whole bounds read naturally in messages: 250.0 dumps as "250.0"
// and becomes "250", while 0.5 stays as it is.
std::string NumberText(double v) {
    std::string s = Json(v).dump();
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// Applies only while ctx.ownRange is off. The test is written as "within the bound" so that a NaN,
// which fails every comparison, is refused as well.
void CheckDefaultBound(double d, const Json& v, LoadContext& ctx) {
    if (ctx.ownRange || std::fabs(d) <= kDefaultNumberBound) return;
    ctx.Fail("number " + JsonExcerpt(v) + " is outside " + NumberText(-kDefaultNumberBound) + ".." +
             NumberText(kDefaultNumberBound) + " (the bound of a number without a range)");
}
}  // namespace

double LoadDouble(const Json& v, LoadContext& ctx) {
    if (!v.is_number()) ctx.FailType("a number", v);
    const double d = v.get<double>();
    CheckDefaultBound(d, v, ctx);
    return d;
}

float LoadFloat(const Json& v, LoadContext& ctx) {
    double d = LoadDouble(v, ctx);
    // Matters only when ctx.ownRange has switched off the much smaller default bound. Casting a
    // double beyond the float range is undefined, so the check must come before the cast.
    if (std::fabs(d) > 3.4e38)
        ctx.Fail("number " + JsonExcerpt(v) + " is outside the range of a float");
    return static_cast<float>(d);
}

long long LoadInteger(const Json& v, LoadContext& ctx, long long lo, long long hi) {
    if (!v.is_number()) ctx.FailType("a whole number", v);
    long long n;
    // A number written as 3.0 is accepted as 3, and 3.5 is refused. The 9e18 limit lies just under
    // the largest long long (about 9.22e18), which keeps the cast below defined; it also stops
    // infinity, which equals its own floor.
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (d != std::floor(d) || std::fabs(d) > 9e18)
            ctx.Fail("expected a whole number, got " + JsonExcerpt(v));
        n = static_cast<long long>(d);
    } else if (v.is_number_unsigned()) {
        unsigned long long u = v.get<unsigned long long>();
        // Compared while still unsigned: a value above the largest long long would turn negative
        // in the cast and could then slip past the lo..hi test. This needs hi to be zero or more.
        if (u > static_cast<unsigned long long>(hi))
            ctx.Fail("number " + JsonExcerpt(v) + " is outside " + std::to_string(lo) + ".." +
                     std::to_string(hi));
        n = static_cast<long long>(u);
    } else {
        n = v.get<long long>();
    }
    if (n < lo || n > hi)
        ctx.Fail("number " + JsonExcerpt(v) + " is outside " + std::to_string(lo) + ".." +
                 std::to_string(hi));
    return n;
}

void CheckArraySize(const Json& v, LoadContext& ctx, size_t n, const char* what) {
    if (!v.is_array()) ctx.FailType(what, v);
    if (v.size() != n)
        ctx.Fail(std::string("expected ") + what + " of " + std::to_string(n) + " elements, got " +
                 std::to_string(v.size()));
}

// Elements are written to `out` as they are read, so a bad element leaves the earlier ones already
// stored. Callers that must keep their old value on failure read into a local array first.
void LoadFloats(const Json& v, LoadContext& ctx, float* out, size_t n, const char* what) {
    if (!v.is_array() || v.size() != n)
        ctx.Fail(std::string("expected ") + what + ", got " + JsonExcerpt(v));
    for (size_t i = 0; i < n; ++i) {
        LoadContext::Scope s(ctx, i);
        out[i] = LoadFloat(v[i], ctx);
    }
}

// Accepts a value's exact name or its whole number. A number matches only if it is in the list,
// and one written as 2.0 is not an integer to the JSON library, so it is refused.
int FindEnumValue(const Json& v, LoadContext& ctx,
                  const std::vector<std::pair<std::string, int>>& names) {
    if (v.is_string()) {
        for (const auto& [name, value] : names)
            if (name == v.get<std::string>()) return value;
    } else if (v.is_number_integer()) {
        for (const auto& [name, value] : names)
            if (value == v.get<long long>()) return value;
    }
    std::string list;
    for (const auto& [name, value] : names)
        list += (list.empty() ? "" : ", ") + name + " (" + std::to_string(value) + ")";
    ctx.Fail("expected one of " + list + ", got " + JsonExcerpt(v));
}

// Tests the raw JSON, so one range covers a plain number and every element of an array: with 0..1,
// [0.5, 2] is refused at index 1. Strings and objects pass through untested.
void CheckRange(const std::string& field, const Json& j, double lo, double hi, LoadContext& ctx) {
    auto check = [&](const Json& v) {
        if (!v.is_number()) return;  // the codec names the wrong kind
        double d = v.get<double>();
        if (!(d >= lo && d <= hi))
            ctx.Fail(field + " " + JsonExcerpt(v) + " is outside " + NumberText(lo) + ".." +
                     NumberText(hi));
    };
    // A lambda cannot name itself, so it receives itself as `self` in order to recurse.
    auto walk = [&](auto& self, const Json& v, int depth) -> void {
        if (!v.is_array()) return check(v);
        // Deeper arrays are no value of any field: the codec refuses them.
        if (depth > 8) return;
        for (size_t i = 0; i < v.size(); ++i) {
            LoadContext::Scope s(ctx, i);
            self(self, v[i], depth + 1);
        }
    };
    walk(walk, j, 0);
}

// An empty result means the field may be set; LoadFields relies on that.
std::string RefusedFieldMessage(const FieldInfo& f, std::string_view ownerName) {
    if (!f.state) return "";
    return "'" + f.name + "' of " + std::string(ownerName) +
           " is computed state (dumped, never loaded) and cannot be set";
}

// With ctx.includeState the output also holds computed fields, and LoadFields refuses an object
// that contains one.
Json SaveFields(const TypeInfo& type, const void* owner, SaveContext& ctx) {
    Json out = Json::object();
    for (const FieldInfo& f : type.fields) {
        if (f.state && !ctx.includeState) continue;
        out[f.name] = f.save(owner, ctx);
    }
    return out;
}

// Driven by the keys present in the JSON, so a field that is not mentioned keeps its current
// value. Fields load one at a time: those before a failing key have already been changed.
void LoadFields(const TypeInfo& type, void* owner, const Json& j, LoadContext& ctx,
                std::string_view ownerName) {
    if (!j.is_object()) ctx.FailType("an object of fields", j);
    for (const auto& [key, value] : j.items()) {
        LoadContext::Scope s(ctx, key);
        const FieldInfo* f = type.FindField(key);
        if (!f)
            ctx.Fail("unknown field '" + key + "' of " + std::string(ownerName) +
                     " (fields: " + type.FieldNameList() + ")");
        if (std::string refused = RefusedFieldMessage(*f, ownerName); !refused.empty())
            ctx.Fail(refused);
        // A record inside a field with a range of its own: its fields keep their own bounds.
        OwnRangeScope own(ctx, false);
        f->load(owner, value, ctx);
    }
}

}  // namespace aloft::detail

namespace aloft {

// The element count picks the form: four numbers are a quaternion, and everything else goes to the
// Euler branch, whose message names both forms.
void FieldCodec<Quat>::Load(Quat& q, const Json& j, LoadContext& ctx) {
    if (j.is_array() && j.size() == 4) {
        float f[4];
        detail::LoadFloats(j, ctx, f, 4, "a quaternion [x, y, z, w]");
        Quat r{f[0], f[1], f[2], f[3]};
        // Compares the squared length, so the limit is a length of 1e-6; below it, normalizing
        // would divide by almost nothing. Longer ones need not be unit length: [0, 0, 0, 2]
        // becomes [0, 0, 0, 1].
        if (Quat::Dot(r, r) < 1e-12f) ctx.Fail("a quaternion of zero length is no rotation");
        q = r.Normalized();
        return;
    }
    float f[3];
    detail::LoadFloats(j, ctx, f, 3,
                       "Euler angles in degrees [x, y, z] (or a quaternion [x, y, z, w])");
    q = Quat::Euler(f[0], f[1], f[2]);
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void FieldCodec<Color>::Load(Color& c, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() == 7 || s.size() == 9) {
            float ch[4] = {0, 0, 0, 1};
            bool ok = s[0] == '#';
            // Each step reads the two digits after position i into channel i / 2. "#ff8000" gives
            // 255, 128 and 0, or 1, about 0.502 and 0, then stops at i = 6 with alpha still 1; the
            // nine-character form takes one more step for alpha.
            for (size_t i = 0; ok && i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                c = {ch[0], ch[1], ch[2], ch[3]};
                return;
            }
        }
        ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + JsonExcerpt(j));
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        ctx.Fail("expected a colour [r, g, b] or [r, g, b, a] (0..1) or \"#rrggbb\", got " +
                 JsonExcerpt(j));
    float ch[4] = {0, 0, 0, 1};
    detail::LoadFloats(j, ctx, ch, j.size(), "a colour [r, g, b, a]");
    c = {ch[0], ch[1], ch[2], ch[3]};
}

// Writes the keys themselves, with both tangents, even for a curve that was loaded by name.
Json FieldCodec<Curve>::Save(const Curve& c, SaveContext&) {
    Json out = Json::array();
    for (const CurveKey& k : c.keys())
        out.push_back({detail::SaveFloat(k.time), detail::SaveFloat(k.value),
                       detail::SaveFloat(k.inTangent), detail::SaveFloat(k.outTangent)});
    return out;
}

void FieldCodec<Curve>::Load(Curve& c, const Json& j, LoadContext& ctx) {
    // A check-only load accepts any name without looking it up and leaves the curve unchanged.
    if (j.is_string() && ctx.checkOnly) return;
    if (j.is_string()) {
        const Curve* named = ctx.assets ? ctx.assets->FindCurve(j.get<std::string>()) : nullptr;
        if (!named) ctx.Fail("no curve asset named '" + j.get<std::string>() + "'");
        c = *named;
        return;
    }
    if (!j.is_array())
        ctx.FailType(
            "a curve: an array of keys [time, value(, inTangent, outTangent)] or a curve name", j);
    std::vector<CurveKey> keys;
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, i);
        const Json& k = j[i];
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            ctx.Fail("expected a key [time, value] or [time, value, inTangent, outTangent], got " +
                     JsonExcerpt(k));
        // A key of two numbers leaves both tangents at 0: [0.5, 3] is value 3 at time 0.5, flat on
        // either side.
        float f[4] = {0, 0, 0, 0};
        detail::LoadFloats(k, ctx, f, k.size(), "a curve key");
        keys.emplace_back(f[0], f[1], f[2], f[3]);
    }
    // Set only after every key has been read, so a bad key leaves the old curve in place.
    c.SetKeys(std::move(keys));
}

// Colour and alpha keys have separate times, hence two lists rather than one of combined keys.
Json FieldCodec<ColorRamp>::Save(const ColorRamp& r, SaveContext&) {
    Json colors = Json::array(), alphas = Json::array();
    for (const auto& k : r.colorKeys())
        colors.push_back({detail::SaveFloat(k.time), detail::SaveFloat(k.color.r),
                          detail::SaveFloat(k.color.g), detail::SaveFloat(k.color.b)});
    for (const auto& k : r.alphaKeys())
        alphas.push_back({detail::SaveFloat(k.time), detail::SaveFloat(k.alpha)});
    return Json{{"colors", colors}, {"alphas", alphas}};
}

void FieldCodec<ColorRamp>::Load(ColorRamp& r, const Json& j, LoadContext& ctx) {
    if (j.is_string() && ctx.checkOnly) return;
    if (j.is_string()) {
        const ColorRamp* named = ctx.assets ? ctx.assets->FindRamp(j.get<std::string>()) : nullptr;
        if (!named) ctx.Fail("no colour ramp asset named '" + j.get<std::string>() + "'");
        r = *named;
        return;
    }
    if (!j.is_object())
        ctx.FailType("a colour ramp {\"colors\": [[t, r, g, b], ...], \"alphas\": [[t, a], ...]}",
                     j);
    std::vector<ColorRamp::ColorKey> colors;
    std::vector<ColorRamp::AlphaKey> alphas;
    for (const auto& [key, list] : j.items()) {
        LoadContext::Scope s(ctx, key);
        // The message leaves out the offending key because the scope just opened already carries
        // it.
        if (key != "colors" && key != "alphas")
            ctx.Fail("unknown key of a colour ramp (expected \"colors\" and \"alphas\")");
        if (!list.is_array()) ctx.FailType("an array of keys", list);
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope si(ctx, i);
            if (key == "colors") {
                float f[4];
                detail::LoadFloats(list[i], ctx, f, 4, "a colour key [time, r, g, b]");
                // Alpha is fixed at 1 here, since transparency comes from the separate "alphas"
                // list.
                colors.push_back({f[0], Color{f[1], f[2], f[3], 1.0f}});
            } else {
                float f[2];
                detail::LoadFloats(list[i], ctx, f, 2, "an alpha key [time, alpha]");
                alphas.push_back({f[0], f[1]});
            }
        }
    }
    // A list missing from the JSON arrives here empty; the ramp's former keys are not kept for it.
    r.SetKeys(std::move(colors), std::move(alphas));
}

}  // namespace aloft

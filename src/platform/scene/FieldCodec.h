#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/ColorRamp.h"
#include "platform/core/Curve.h"
#include "platform/core/Json.h"
#include "platform/core/Quat.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SerializeContext.h"

namespace aloft {

class Component;
class SceneNode;
template <typename T>
class Reflection;

// How one field type is written to and read from JSON. Specialise for new value types;
// records with a static Reflect and enumerations with EnumNames are handled generically.
template <typename T, typename Enable = void>
struct FieldCodec;

// Names of an enumeration's values, for scene files ("knots" or its number) and dumps.
template <typename E>
struct EnumNames;  // static const std::vector<std::pair<const char*, E>>& Get();

#define ALOFT_ENUM_NAMES(E, ...)                                                \
    template <>                                                                 \
    struct aloft::EnumNames<E> {                                                \
        static const std::vector<std::pair<const char*, E>>& Get() {            \
            static const std::vector<std::pair<const char*, E>> v{__VA_ARGS__}; \
            return v;                                                           \
        }                                                                       \
    }

// The bound of every number a file gives a field or an operation without a range of its own
// (Reflection::Range): a product of four such numbers stays far from the float's limit.
inline constexpr double kDefaultNumberBound = 1e9;
// The same for whole numbers: a thousand times one, or two of them multiplied in 64 bits, fit.
inline constexpr long long kDefaultIntegerBound = 1'000'000;

namespace detail {

template <typename T>
concept HasEnumNames = requires {
    EnumNames<T>::Get();
};

template <typename T>
concept IsRecord =
    std::is_class_v<T> && !std::is_base_of_v<Component, T> && requires(Reflection<T> & r) {
    T::Reflect(r);
};

// Both refuse a number beyond kDefaultNumberBound unless ctx.ownRange.
float LoadFloat(const Json& v, LoadContext& ctx);
double LoadDouble(const Json& v, LoadContext& ctx);
long long LoadInteger(const Json& v, LoadContext& ctx, long long lo, long long hi);
Json SaveFloat(double v);
// Reads an array of exactly n numbers.
void LoadFloats(const Json& v, LoadContext& ctx, float* out, size_t n, const char* what);
void CheckArraySize(const Json& v, LoadContext& ctx, size_t n, const char* what);
int FindEnumValue(const Json& v, LoadContext& ctx,
                  const std::vector<std::pair<std::string, int>>& names);

}  // namespace detail

template <>
struct FieldCodec<bool> {
    static constexpr const char* kName = "bool";
    static Json Save(bool v, SaveContext&) { return v; }
    static void Load(bool& v, const Json& j, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.FailType("true or false", j);
        v = j.get<bool>();
    }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* kName = "int";
    static Json Save(T v, SaveContext&) { return v; }
    static void Load(T& v, const Json& j, LoadContext& ctx) {
        long long lo = static_cast<long long>(std::numeric_limits<T>::min());
        long long hi = std::numeric_limits<T>::max() > std::numeric_limits<long long>::max()
                           ? std::numeric_limits<long long>::max()
                           : static_cast<long long>(std::numeric_limits<T>::max());
        if (!ctx.ownRange) {
            lo = std::max(lo, -kDefaultIntegerBound);
            hi = std::min(hi, kDefaultIntegerBound);
        }
        v = static_cast<T>(detail::LoadInteger(j, ctx, lo, hi));
    }
};

template <>
struct FieldCodec<float> {
    static constexpr const char* kName = "float";
    static Json Save(float v, SaveContext&) { return detail::SaveFloat(v); }
    static void Load(float& v, const Json& j, LoadContext& ctx) { v = detail::LoadFloat(j, ctx); }
};

template <>
struct FieldCodec<double> {
    static constexpr const char* kName = "double";
    static Json Save(double v, SaveContext&) { return detail::SaveFloat(v); }
    static void Load(double& v, const Json& j, LoadContext& ctx) { v = detail::LoadDouble(j, ctx); }
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* kName = "string";
    static Json Save(const std::string& v, SaveContext&) { return v; }
    static void Load(std::string& v, const Json& j, LoadContext& ctx) {
        if (!j.is_string()) ctx.FailType("a string", j);
        v = j.get<std::string>();
    }
};

template <>
struct FieldCodec<Vec2> {
    static constexpr const char* kName = "Vec2";
    static Json Save(Vec2 v, SaveContext&) {
        return Json::array({detail::SaveFloat(v.x), detail::SaveFloat(v.y)});
    }
    static void Load(Vec2& v, const Json& j, LoadContext& ctx) {
        detail::LoadFloats(j, ctx, &v.x, 2, "an array of 2 numbers [x, y]");
    }
};

template <>
struct FieldCodec<Vec3> {
    static constexpr const char* kName = "Vec3";
    static Json Save(Vec3 v, SaveContext&) {
        return Json::array(
            {detail::SaveFloat(v.x), detail::SaveFloat(v.y), detail::SaveFloat(v.z)});
    }
    static void Load(Vec3& v, const Json& j, LoadContext& ctx) {
        float f[3];
        detail::LoadFloats(j, ctx, f, 3, "an array of 3 numbers [x, y, z]");
        v = {f[0], f[1], f[2]};
    }
};

// Rotations are written as Euler angles in degrees; [x, y, z, w] is read as a quaternion.
template <>
struct FieldCodec<Quat> {
    static constexpr const char* kName = "rotation";
    static Json Save(Quat q, SaveContext& ctx) {
        return FieldCodec<Vec3>::Save(q.EulerAngles(), ctx);
    }
    static void Load(Quat& q, const Json& j, LoadContext& ctx);
};

// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static constexpr const char* kName = "colour";
    static Json Save(Color c, SaveContext&) {
        return Json::array({detail::SaveFloat(c.r), detail::SaveFloat(c.g), detail::SaveFloat(c.b),
                            detail::SaveFloat(c.a)});
    }
    static void Load(Color& c, const Json& j, LoadContext& ctx);
};

// An array of keys, each [time, value] or [time, value, inTangent, outTangent], or the name
// of a curve asset.
template <>
struct FieldCodec<Curve> {
    static constexpr const char* kName = "curve";
    static Json Save(const Curve& c, SaveContext&);
    static void Load(Curve& c, const Json& j, LoadContext& ctx);
};

// {"colors": [[t, r, g, b], ...], "alphas": [[t, a], ...]}, or the name of a ramp asset.
template <>
struct FieldCodec<ColorRamp> {
    static constexpr const char* kName = "colour ramp";
    static Json Save(const ColorRamp& r, SaveContext&);
    static void Load(ColorRamp& r, const Json& j, LoadContext& ctx);
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(detail::HasEnumNames<E>, "declare the value names with ALOFT_ENUM_NAMES");
    static constexpr const char* kName = "enumeration";
    static Json Save(E v, SaveContext&) {
        for (const auto& [name, value] : EnumNames<E>::Get())
            if (value == v) return name;
        return static_cast<long long>(v);
    }
    static void Load(E& v, const Json& j, LoadContext& ctx) {
        std::vector<std::pair<std::string, int>> names;
        for (const auto& [name, value] : EnumNames<E>::Get())
            names.emplace_back(name, static_cast<int>(value));
        v = static_cast<E>(detail::FindEnumValue(j, ctx, names));
    }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* kName = "array";
    static Json Save(const std::vector<T>& v, SaveContext& ctx) {
        Json out = Json::array();
        for (const T& e : v) out.push_back(FieldCodec<T>::Save(e, ctx));
        return out;
    }
    static void Load(std::vector<T>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) ctx.FailType("an array", j);
        // Sized first: pending references keep pointers to the elements.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, i);
            FieldCodec<T>::Load(v[i], j[i], ctx);
        }
    }
};

template <typename T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static constexpr const char* kName = "fixed array";
    static Json Save(const std::array<T, N>& v, SaveContext& ctx) {
        Json out = Json::array();
        for (const T& e : v) out.push_back(FieldCodec<T>::Save(e, ctx));
        return out;
    }
    static void Load(std::array<T, N>& v, const Json& j, LoadContext& ctx) {
        detail::CheckArraySize(j, ctx, N, "a fixed-size array");
        for (size_t i = 0; i < N; ++i) {
            LoadContext::Scope s(ctx, i);
            FieldCodec<T>::Load(v[i], j[i], ctx);
        }
    }
};

// {"ref": "Root/Child"} or {"ref": "Root/Child", "component": "Type"}; a plain string is the
// same as {"ref": ...}; null is none. "./Child" is relative to the template being loaded.
template <typename T>
struct FieldCodec<Handle<T>> {
    static constexpr const char* kName = "reference";
    static Json Save(const Handle<T>& h, SaveContext& ctx) { return ctx.SaveRef(h.get()); }
    static void Load(Handle<T>& h, const Json& j, LoadContext& ctx);
};

}  // namespace aloft

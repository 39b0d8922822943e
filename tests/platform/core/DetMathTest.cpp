/*
 * Measures the dm math functions against the platform's long double functions, then pins chosen
 * results to the bit. The sweeps draw arguments from fixed seeds, compute each result twice, and
 * keep only the worst error in units in the last place (ulps), so one assertion judges many
 * thousands of samples. Arguments feeds the one-argument sweep and UlpError scores the double
 * results, while the float sweep has its own scorer with a float-sized ulp. The last test needs no
 * reference function: it compares bit patterns with written-out constants, and checks separately
 * for NaN.
 */
#include "platform/core/DetMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace aloft {
namespace {

// Ulps of double between a result and the truth (long double, 11 bits more than double).
double UlpError(double got, long double truth) {
    // NaN agrees only with NaN; a mismatch scores 1e9, far above every limit used here, so it
    // fails the sweep.
    if (std::isnan(got) || std::isnan(truth)) return std::isnan(got) == std::isnan(truth) ? 0 : 1e9;
    // An infinite truth has no finite ulp to divide by, so the result must equal it, sign
    // included.
    if (std::isinf(truth)) return got == truth ? 0 : 1e9;
    const double t = static_cast<double>(truth);
    // The ulp is the gap from |t| to the next double up: 2^-52 at 1.0, and the smallest subnormal
    // at 0, so the divisor is not zero even for a zero truth.
    const double ulp =
        std::nextafter(std::fabs(t), std::numeric_limits<double>::infinity()) - std::fabs(t);
    // Subtracting in long double keeps fractions of an ulp: a result of 1.0 for a truth of 1 +
    // 2^-53 scores 0.5.
    return static_cast<double>(std::fabs(static_cast<long double>(got) - truth) / ulp);
}

// Copies out the representation, so that 0.0 and -0.0, which compare equal as doubles, count as
// different.
uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

struct Range {
    double lo, hi;
    // A log-scale range needs lo above zero, because its log2 is taken.
    bool logScale;  // spread by exponent (both signs of lo..hi's magnitudes), else evenly
};

std::vector<double> Arguments(const Range& r, int count, uint32_t seed) {
    std::mt19937_64 gen(seed);
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        if (r.logScale) {
            // Drawing the exponent evenly gives tiny and huge magnitudes equal weight. With hi =
            // 1.0 the exponent stays at or below 0, so the value cannot leave the domain of asin
            // and acos.
            std::uniform_real_distribution<double> e(std::log2(r.lo), std::log2(r.hi));
            const double v = std::exp2(e(gen));
            // The sign comes from the low bit of a further draw, independent of the magnitude.
            out.push_back(gen() & 1 ? -v : v);
        } else {
            out.push_back(std::uniform_real_distribution<double>(r.lo, r.hi)(gen));
        }
    }
    return out;
}

TEST(DetMathTest, OneArgumentFunctionsStayWithinTheirUlpsOfTheTruth) {
    struct Case {
        std::string name;
        std::function<double(double)> ours;
        std::function<long double(long double)> truth;
        std::vector<Range> ranges;
        double maxUlp;
    };
    // Ranges are picked for where a function is hard: exp from -745 to -708 gives subnormal
    // results, and log from 4.9e-324 to 1e-308 takes subnormal arguments.
    const std::vector<Case> cases = {
        {"sin",
         [](double x) { return dm::Sin(x); },
         [](long double x) { return sinl(x); },
         {{-7.0, 7.0, false}, {1e-300, 1.6e6, true}, {-1e5, 1e5, false}},
         1.0},
        {"cos",
         [](double x) { return dm::Cos(x); },
         [](long double x) { return cosl(x); },
         {{-7.0, 7.0, false}, {1e-300, 1.6e6, true}, {-1e5, 1e5, false}},
         1.0},
        {"tan",
         [](double x) { return dm::Tan(x); },
         [](long double x) { return tanl(x); },
         {{-1.6, 1.6, false}, {1e-300, 1.6e6, true}},
         2.0},
        {"atan",
         [](double x) { return dm::Atan(x); },
         [](long double x) { return atanl(x); },
         {{-3.0, 3.0, false}, {1e-300, 1e300, true}},
         1.0},
        {"asin",
         [](double x) { return dm::Asin(x); },
         [](long double x) { return asinl(x); },
         {{-1.0, 1.0, false}, {1e-300, 1.0, true}},
         3.0},
        {"acos",
         [](double x) { return dm::Acos(x); },
         [](long double x) { return acosl(x); },
         {{-1.0, 1.0, false}, {1e-300, 1.0, true}},
         3.0},
        {"exp",
         [](double x) { return dm::Exp(x); },
         [](long double x) { return expl(x); },
         {{-5.0, 5.0, false},
          {-708.0, 709.0, false},
          {1e-300, 700.0, true},
          {-745.0, -708.0, false}},
         1.0},
        {"log",
         [](double x) { return dm::Log(x); },
         [](long double x) { return logl(x); },
         {{0.5, 2.0, false}, {1e-300, 1e300, true}, {4.9e-324, 1e-308, true}},
         1.0},
    };
    for (const Case& c : cases) {
        double worst = 0.0, worstAt = 0.0;
        for (size_t r = 0; r < c.ranges.size(); ++r)
            for (double x : Arguments(c.ranges[r], 100000, static_cast<uint32_t>(r + 1))) {
                // Log-scale ranges yield both signs, and log of a negative number would only
                // compare NaN with NaN.
                if (c.name == "log") x = std::fabs(x);
                const double e = UlpError(c.ours(x), c.truth(static_cast<long double>(x)));
                if (e > worst) worst = e, worstAt = x;
            }
        EXPECT_LE(worst, c.maxUlp) << c.name << " at " << worstAt;
    }
}

TEST(DetMathTest, TwoArgumentFunctionsStayWithinAnUlpAndAHalfAllRoundTheCircle) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> angle(-std::numbers::pi, std::numbers::pi),
        exponent(-60.0, 60.0);
    double atan2Worst = 0.0, hypotWorst = 0.0;
    for (int i = 0; i < 200000; ++i) {
        // The second scale s stretches x alone, so the ratio y/x covers many magnitudes instead of
        // following the angle only.
        const double r = std::exp2(exponent(gen)), a = angle(gen), s = std::exp2(exponent(gen));
        const double y = r * std::sin(a), x = r * s * std::cos(a);
        // Both sides receive the same rounded y and x, so rounding in the sine and cosine above
        // does not count as error.
        atan2Worst = std::max(atan2Worst, UlpError(dm::Atan2(y, x), atan2l(y, x)));
        hypotWorst = std::max(hypotWorst, UlpError(dm::Hypot(y, x), hypotl(y, x)));
    }
    EXPECT_LE(atan2Worst, 1.5);
    EXPECT_LE(hypotWorst, 1.5);
    // Far out of a square's range, and below the normal numbers.
    EXPECT_LE(UlpError(dm::Hypot(3e300, 4e300), 5e300L), 1.0);
    // The double literals are rounded to the coarse subnormal spacing while the truth takes finer
    // long double ones, so the bound also has to cover that input rounding.
    EXPECT_LE(UlpError(dm::Hypot(3e-320, 4e-320), hypotl(3e-320L, 4e-320L)), 1.0);
}

TEST(DetMathTest, FloatFunctionsRoundTheirDoubleOnce) {
    // Within one float ulp of the truth over the ranges the simulation uses.
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> wide(-100.0f, 100.0f), unit(-1.0f, 1.0f),
        positive(1e-6f, 1.0f);
    // Same measure as UlpError with the gap taken between floats, for finite truths only.
    auto floatUlps = [](float got, long double truth) {
        const float t = static_cast<float>(truth);
        const float ulp = std::nextafter(std::fabs(t), INFINITY) - std::fabs(t);
        return static_cast<double>(std::fabs(static_cast<long double>(got) - truth) / ulp);
    };
    double worst = 0.0;
    for (int i = 0; i < 100000; ++i) {
        // The ranges keep pow and log finite: p is at least 1e-6 and e lies within -4 to 4, so pow
        // stays between about 1e-24 and 1e24, inside the normal floats.
        const float x = wide(gen), u = unit(gen), p = positive(gen), e = 4.0f * unit(gen);
        worst = std::max({worst, floatUlps(dm::Sin(x), sinl(x)), floatUlps(dm::Cos(x), cosl(x)),
                          floatUlps(dm::Asin(u), asinl(u)), floatUlps(dm::Acos(u), acosl(u)),
                          floatUlps(dm::Atan2(u, x), atan2l(u, x)),
                          floatUlps(dm::Hypot(u, x), hypotl(u, x)),
                          floatUlps(dm::Pow(p, e), powl(p, e)), floatUlps(dm::Exp(e), expl(e)),
                          floatUlps(dm::Log(p), logl(p))});
    }
    EXPECT_LE(worst, 1.0);
}

// The sine of the double nearest pi is not 0 but about 1.22e-16, the part of pi lost in rounding,
// so that row fails if argument reduction uses too few digits of pi. Float results from Pow widen
// to double exactly, so they can share the bitwise check.
TEST(DetMathTest, KnownValuesAndTheEdgesOfTheStandard) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double got, want;
    };
    // Correctly rounded values (to the last bit) and the C standard's special cases.
    const Case cases[] = {
        {"sin 1", dm::Sin(1.0), 0x1.aed548f090ceep-1},
        {"cos 1", dm::Cos(1.0), 0x1.14a280fb5068cp-1},
        {"sin pi", dm::Sin(std::numbers::pi), 0x1.1a62633145c07p-53},
        {"cos pi/2", dm::Cos(std::numbers::pi / 2), 0x1.1a62633145c07p-54},
        {"tan pi/4", dm::Tan(std::numbers::pi / 4), 0x1.fffffffffffffp-1},
        {"atan 1", dm::Atan(1.0), std::numbers::pi / 4},
        {"atan2 1 -1", dm::Atan2(1.0, -1.0), 3 * std::numbers::pi / 4},
        {"asin 1", dm::Asin(1.0), std::numbers::pi / 2},
        {"acos -1", dm::Acos(-1.0), std::numbers::pi},
        {"exp 0", dm::Exp(0.0), 1.0},
        {"exp 1 (an ulp under e's rounding)", dm::Exp(1.0), 0x1.5bf0a8b14576ap+1},
        {"log e", dm::Log(std::numbers::e), 1.0},
        {"log 2", dm::Log(2.0), std::numbers::ln2},
        {"hypot 3 4", dm::Hypot(3.0, 4.0), 5.0},
        {"sin -0", dm::Sin(-0.0), -0.0},
        {"tan -0", dm::Tan(-0.0), -0.0},
        {"atan2 +0 -0", dm::Atan2(0.0, -0.0), std::numbers::pi},
        {"atan2 -0 -1", dm::Atan2(-0.0, -1.0), -std::numbers::pi},
        {"atan2 -0 +0", dm::Atan2(-0.0, 0.0), -0.0},
        {"atan2 1 0", dm::Atan2(1.0, 0.0), std::numbers::pi / 2},
        {"atan2 inf -inf", dm::Atan2(inf, -inf), 3 * std::numbers::pi / 4},
        {"atan2 -1 inf", dm::Atan2(-1.0, inf), -0.0},
        {"atan -inf", dm::Atan(-inf), -std::numbers::pi / 2},
        {"exp -inf", dm::Exp(-inf), 0.0},
        {"exp 710", dm::Exp(710.0), inf},
        {"exp -746", dm::Exp(-746.0), 0.0},
        {"log 0", dm::Log(0.0), -inf},
        {"log inf", dm::Log(inf), inf},
        {"hypot inf nan", dm::Hypot(inf, nan), inf},
        {"pow 0 -1", dm::Pow(-0.0f, -1.0f), -inf},
        {"pow -2 3", dm::Pow(-2.0f, 3.0f), -8.0},
        {"pow nan 0", dm::Pow(std::nanf(""), 0.0f), 1.0},
        {"pow 0.5 inf", dm::Pow(0.5f, INFINITY), 0.0},
        {"pow 2 0.5", dm::Pow(2.0f, 0.5f), static_cast<double>(0x1.6a09e6p0f)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(c.got), Bits(c.want)) << c.what << ": " << c.got << " against " << c.want;
    }
    // NaN has many bit patterns, so these cases ask only whether the result is a NaN.
    for (double v : {dm::Sin(inf), dm::Cos(nan), dm::Asin(1.5), dm::Acos(-2.0), dm::Log(-1.0),
                     static_cast<double>(dm::Pow(-2.0f, 0.5f)), dm::Atan2(nan, 1.0)})
        EXPECT_TRUE(std::isnan(v));
}

}  // namespace
}  // namespace aloft

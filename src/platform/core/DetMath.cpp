/*
 * Evaluates trigonometric, exponential, logarithmic, power and hypotenuse functions with fixed
 * polynomial coefficients and double arithmetic, taking only basic helpers such as sqrt, fmod,
 * ilogb and ldexp from the standard library. A typical path settles the special values first,
 * reduces the argument to a small interval, sums a polynomial there and undoes the reduction. Asin
 * and Acos go through Atan2, and that through Atan; the float versions work in double and round at
 * the end. No state is kept between calls. Many expressions recover rounding errors, so the
 * written order of operations matters: a compiler allowed to reassociate them would cancel those
 * terms to zero.
 */
#include "platform/core/DetMath.h"

#include <cmath>
#include <limits>
#include <utility>

namespace aloft::dm {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// pi/2 in three parts of 33 bits each and their tails: n * part is exact for n < 2^20.
constexpr double kInvPio2 = 6.36619772367581382433e-01;
constexpr double kPio2_1 = 1.57079632673412561417e+00;
// Each t constant is all that is left of pi/2 after the parts before it, so kPio2_1t is about
// kPio2_2 + kPio2_2t. A further step therefore replaces the previous tail instead of adding to it.
constexpr double kPio2_1t = 6.07710050650619224932e-11;
constexpr double kPio2_2 = 6.07710050630396597660e-11;
constexpr double kPio2_2t = 2.02226624879595063154e-21;
constexpr double kPio2_3 = 2.02226624871116645580e-21;
constexpr double kPio2_3t = 8.47842766036889956997e-32;
constexpr double kPio4 = 7.85398163397448278999e-01;
constexpr double kMediumLimit = 1.6470993291652855e+06;  // 2^20 * pi/2
constexpr double kTwoPi = 6.28318530717958623200e+00;

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiLo = 1.22464679914735317720e-16;  // pi - kPi
constexpr double kPio2 = 1.57079632679489655800e+00;

// x reduced to y0 + y1 in [-pi/4, pi/4] (y1 the tail), x - (y0 + y1) a multiple n of pi/2;
// returns n mod 4.
int Reduce(double x, double& y0, double& y1) {
    // This also takes zero out before ilogb. The callers have already dropped NaN and infinity.
    if (std::fabs(x) <= kPio4) {
        y0 = x;
        y1 = 0.0;
        return 0;
    }
    // Far out the remainder by a double's 2 pi first: exact, though that 2 pi is not pi's.
    if (std::fabs(x) >= kMediumLimit) x = std::fmod(x, kTwoPi);
    // Counts the nearest quarter turns. For x = 3, 3 * 0.6366 = 1.91 gives fn = 2 and a remainder
    // of 3 - 3.14159 = -0.14159. This relies on the default round-to-nearest mode to stay within
    // about pi/4.
    const double fn = std::nearbyint(x * kInvPio2);
    double r = x - fn * kPio2_1;
    double w = fn * kPio2_1t;
    y0 = r - w;
    // Where the first part cancelled most of x, the next parts of pi/2 carry the result.
    const int j = std::ilogb(x);
    // The difference of binary exponents tells how many leading bits cancelled. For x = kPio2 the
    // remainder is about 6e-17 in size, 54 binary places below x, so both further steps run. y0 is
    // tested first because ilogb of zero gives a sentinel, not an exponent.
    if (y0 != 0.0 && j - std::ilogb(y0) > 16) {
        double t = r;
        w = fn * kPio2_2;
        r = t - w;
        // (t - r) - w is zero on paper; in doubles it is the rounding error of r = t - w, which is
        // moved into the new tail.
        w = fn * kPio2_2t - ((t - r) - w);
        y0 = r - w;
        if (y0 != 0.0 && j - std::ilogb(y0) > 49) {
            t = r;
            w = fn * kPio2_3;
            r = t - w;
            w = fn * kPio2_3t - ((t - r) - w);
            y0 = r - w;
        }
    }
    // What rounding lost in y0 = r - w, so that y0 + y1 holds more bits than one double can.
    y1 = (r - y0) - w;
    const long long n = static_cast<long long>(fn);
    // The mask gives 0..3 for negative counts too: x = -2 has fn = -1, and -1 & 3 is 3.
    return static_cast<int>(n & 3);
}

// sin(x + y) for |x| <= pi/4, |y| tiny against x.
double KernelSin(double x, double y) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x, w = z * z;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    const double v = z * x;
    if (y == 0.0) return x + v * (S1 + z * r);
    // The tail enters to first order, as y * cos(x) with cos(x) taken as 1 - z / 2.
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x| <= pi/4.
double KernelCos(double x, double y) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const double z = x * x, w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z;
    const double v = 1.0 - hz;
    // (1 - v) - hz recovers the rounding error of v = 1 - hz, and x * y is the first-order effect
    // of the tail, with sin(x) taken as x.
    return v + (((1.0 - v) - hz) + (z * r - x * y));
}

}  // namespace

double Sin(double x) {
    if (!std::isfinite(x)) return x - x;  // NaN
    if (x == 0.0) return x;               // keeps the sign of zero
    double y0, y1;
    // Each quarter turn moves sine on to cos, -sin, -cos. For x = 3, Reduce returns 2 with y0 =
    // -0.14159, so the result is -sin(-0.14159) = 0.14112.
    switch (Reduce(x, y0, y1)) {
        case 0:
            return KernelSin(y0, y1);
        case 1:
            return KernelCos(y0, y1);
        case 2:
            return -KernelSin(y0, y1);
        default:
            return -KernelCos(y0, y1);
    }
}

double Cos(double x) {
    if (!std::isfinite(x)) return x - x;
    double y0, y1;
    // The same cycle as in Sin, one quarter further on. Zero needs no case of its own here, as
    // Reduce passes it through and KernelCos gives 1.
    switch (Reduce(x, y0, y1)) {
        case 0:
            return KernelCos(y0, y1);
        case 1:
            return -KernelSin(y0, y1);
        case 2:
            return -KernelCos(y0, y1);
        default:
            return KernelSin(y0, y1);
    }
}

double Tan(double x) {
    if (!std::isfinite(x)) return x - x;
    if (x == 0.0) return x;
    double y0, y1;
    const int n = Reduce(x, y0, y1);
    const double s = KernelSin(y0, y1), c = KernelCos(y0, y1);
    // After an odd number of quarter turns sine and cosine change places: tan(y + pi/2) = -cos(y)
    // / sin(y). A half turn changes both signs and so drops out of the quotient.
    return (n & 1) ? -c / s : s / c;
}

double Atan(double x) {
    // atan of 0.5, 1, 1.5 and infinity, each split into a double and the small rest in kLo. The
    // index is the id chosen below.
    static constexpr double kHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                     9.82793723247329054082e-01, 1.57079632679489655800e+00};
    static constexpr double kLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                     1.39033110312309984516e-17, 6.12323399573676603587e-17};
    static constexpr double aT[] = {
        3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
        -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
        6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
        -3.65315727442169155270e-02, 1.62858201153657823623e-02};
    if (std::isnan(x)) return x + x;
    const bool negative = std::signbit(x);
    double a = std::fabs(x);
    // From 2^66 on, infinity included, 1 / a is too small to change pi/2 in a double.
    if (a >= 7.3786976294838206e+19) return negative ? -(kHi[3] + kLo[3]) : kHi[3] + kLo[3];
    int id;
    if (a < 0.4375) {
        if (a < 7.450580596923828e-09) return x;  // 2^-27: atan(x) rounds to x
        id = -1;
    } else if (a < 1.1875) {
        if (a < 0.6875) {
            id = 0;
            // Uses atan(a) = atan(c) + atan((a - c) / (1 + c * a)), here with c = 0.5 and the
            // fraction doubled. For a = 2 the c = 1.5 branch gives 0.5 / 4 = 0.125, and 0.98279 +
            // atan(0.125) = 1.10715. Every branch leaves the new a below 0.4375 in size, where the
            // polynomial is used.
            a = (2.0 * a - 1.0) / (2.0 + a);
        } else {
            id = 1;
            a = (a - 1.0) / (a + 1.0);
        }
    } else if (a < 2.4375) {
        id = 2;
        a = (a - 1.5) / (1.0 + 1.5 * a);
    } else {
        id = 3;
        a = -1.0 / a;
    }
    const double z = a * a, w = z * z;
    const double s1 =
        z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    // Without a reduction a is still |x|, so the signed x can be used directly; the polynomial
    // depends only on its square.
    if (id < 0) return x - x * (s1 + s2);
    const double r = kHi[id] - ((a * (s1 + s2) - kLo[id]) - a);
    return negative ? -r : r;
}

double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (x == 1.0) return Atan(y);
    // signbit rather than a comparison with 0, so that -0.0 counts as negative: Atan2(0.0, -0.0)
    // is pi.
    const bool yNegative = std::signbit(y), xNegative = std::signbit(x);
    if (y == 0.0) {
        if (!xNegative) return y;                       // atan2(+-0, +anything) = +-0
        return yNegative ? -kPi - kPiLo : kPi + kPiLo;  // atan2(+-0, -anything) = +-pi
    }
    if (x == 0.0) return yNegative ? -kPio2 - kPiLo / 2 : kPio2 + kPiLo / 2;
    if (std::isinf(x)) {
        if (std::isinf(y)) {
            const double r = xNegative ? 3.0 * kPio4 + 3.0 * kPiLo / 4 : kPio4 + kPiLo / 4;
            return yNegative ? -r : r;
        }
        const double r = xNegative ? kPi + kPiLo : 0.0;
        return yNegative ? -r : r;
    }
    if (std::isinf(y)) return yNegative ? -kPio2 - kPiLo / 2 : kPio2 + kPiLo / 2;
    // Zeros, infinities and NaN have returned by now, so both exponents are real ones. The tests
    // on k avoid dividing where the quotient could overflow or underflow without affecting the
    // answer.
    const int k = std::ilogb(y) - std::ilogb(x);
    double z;
    if (k > 60) {
        z = kPio2 + 0.5 * kPiLo;  // |y / x| > 2^60
    } else if (xNegative && k < -60) {
        z = 0.0;  // |y| / |x| < 2^-60 with x < 0: pi is the answer below
    } else {
        z = Atan(std::fabs(y / x));
    }
    if (!xNegative) return yNegative ? -z : z;
    // Mirrors the first-quadrant angle into the second: y = 1, x = -1 has z = pi/4 and gives 3
    // pi/4. The sign of y then picks the upper or lower half.
    const double r = kPi - (z - kPiLo);
    return yNegative ? -r : r;
}

double Asin(double x) {
    if (std::isnan(x)) return x + x;
    if (std::fabs(x) > 1.0) return kNaN;
    // The factored form keeps the digits that 1 - x * x would lose near x = 1 or -1. At exactly 1
    // the root is 0 and Atan2 returns pi/2.
    return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double Acos(double x) {
    if (std::isnan(x)) return x + x;
    if (std::fabs(x) > 1.0) return kNaN;
    // The root is never negative, so the angle falls in 0..pi; x = -1 reaches Atan2's zero branch
    // and gives pi.
    return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double Exp(double x) {
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10,
                     kInvLn2 = 1.44269504088896338700e+00;
    constexpr double P1 = 1.66666666666666019037e-01, P2 = -2.77777777770155933842e-03,
                     P3 = 6.61375632143793436117e-05, P4 = -1.65339022054652515390e-06,
                     P5 = 4.13813679705723846039e-08;
    if (std::isnan(x)) return x + x;
    // These two bounds take out the infinities and keep k small enough for the int conversion
    // below.
    if (x > 7.09782712893383973096e+02) return kInf;
    if (x < -7.45133219101941108420e+02) return 0.0;
    if (std::fabs(x) < 3.725290298461914e-09) return 1.0 + x;  // 2^-28
    double hi = x, lo = 0.0;
    int k = 0;
    if (std::fabs(x) > 0.5 * 6.93147180559945286227e-01) {
        // Writes x as k ln 2 + r, with r at most about 0.35 in size, so e^x = 2^k e^r. For x = 1,
        // k = 1 and r = 0.3069; e^r = 1.3591, doubled, is 2.7183.
        k = static_cast<int>(std::nearbyint(x * kInvLn2));
        hi = x - k * kLn2Hi;  // exact: kLn2Hi has 32 bits
        lo = k * kLn2Lo;
    }
    const double r = hi - lo;
    const double t = r * r;
    const double c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    if (k == 0) return 1.0 - ((r * c) / (c - 2.0) - r);
    // e^r is 1 + r + r * c / (2 - c); r is entered as hi and lo separately, which keeps the bits
    // lost in hi - lo.
    const double y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
    // k can reach 1024, and 2^1024 is not a finite double, so the scaling is left to ldexp.
    return std::ldexp(y, k);
}

double Log(double x) {
    constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
    constexpr double Lg1 = 6.666666666666735130e-01, Lg2 = 3.999999999940941908e-01,
                     Lg3 = 2.857142874366239149e-01, Lg4 = 2.222219843214978396e-01,
                     Lg5 = 1.818357216161805012e-01, Lg6 = 1.531383769920937332e-01,
                     Lg7 = 1.479819860511658591e-01;
    if (std::isnan(x)) return x + x;
    if (x < 0.0) return kNaN;
    if (x == 0.0) return -kInf;
    if (std::isinf(x)) return x;
    int k = 0;
    double m = std::frexp(x, &k);  // x = m 2^k, m in [0.5, 1)
    // Centres m around 1. For x = 8, frexp gives 0.5 and k = 4, which become 1 and 3. Without this
    // an x just above 1 would be ln 2 plus nearly -ln 2, and the cancellation would cost most
    // digits.
    if (m < 7.07106781186547524401e-01) {
        m *= 2.0;
        --k;
    }
    const double f = m - 1.0;  // exact: m in [sqrt(1/2), sqrt(2))
    const double hfsq = 0.5 * f * f;
    const double s = f / (2.0 + f);
    const double z = s * s, w = z * z;
    const double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
    const double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
    const double R = t2 + t1;
    const double dk = k;
    // dk * kLn2Hi is exact, as the constant has spare low bits for k. The small terms are gathered
    // before the large ones are added.
    return dk * kLn2Hi - ((hfsq - (s * (hfsq + R) + dk * kLn2Lo)) - f);
}

double Hypot(double x, double y) {
    // Infinity is tested before NaN, so it wins even when the other argument is NaN.
    if (std::isinf(x) || std::isinf(y)) return kInf;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    double a = std::fabs(x), b = std::fabs(y);
    if (a < b) std::swap(a, b);
    if (b == 0.0) return a;
    // Scaled by powers of two (exact) where the squares would overflow or lose their bits.
    double scale = 1.0;
    if (a > 0x1p500) {
        a *= 0x1p-600, b *= 0x1p-600, scale = 0x1p600;
    } else if (b < 0x1p-500) {
        a *= 0x1p600, b *= 0x1p600, scale = 0x1p-600;
    }
    return std::sqrt(a * a + b * b) * scale;
}

float Sin(float x) {
    // The cast selects the double overload; without it this function would call itself.
    return static_cast<float>(Sin(static_cast<double>(x)));
}
float Cos(float x) {
    return static_cast<float>(Cos(static_cast<double>(x)));
}
float Tan(float x) {
    return static_cast<float>(Tan(static_cast<double>(x)));
}
float Atan(float x) {
    return static_cast<float>(Atan(static_cast<double>(x)));
}
float Atan2(float y, float x) {
    return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
float Asin(float x) {
    return static_cast<float>(Asin(static_cast<double>(x)));
}
float Acos(float x) {
    return static_cast<float>(Acos(static_cast<double>(x)));
}
float Exp(float x) {
    return static_cast<float>(Exp(static_cast<double>(x)));
}
float Log(float x) {
    return static_cast<float>(Log(static_cast<double>(x)));
}

float Pow(float x, float y) {
    const double dx = x, dy = y;
    if (y == 0.0f || x == 1.0f) return 1.0f;  // even for a NaN in the other
    if (std::isnan(x) || std::isnan(y)) return x + y;
    // An integral y, and whether it is odd: the sign of a negative x's power.
    const bool integral = std::nearbyint(dy) == dy;
    // Only an odd power keeps the sign of x: Pow(-2, 3) computes 8 from |x| and returns -8, while
    // Pow(-2, 2) stays 4.
    const bool odd = integral && std::fabs(dy) < 0x1p53 && std::fmod(dy, 2.0) != 0.0;
    if (x == 0.0f) {
        const float r = y > 0.0f ? 0.0f : std::numeric_limits<float>::infinity();
        return odd ? std::copysign(r, x) : r;
    }
    // An infinite y counts as integral, so a negative x with such a y goes on to the next branch.
    if (x < 0.0f && !integral) return std::numeric_limits<float>::quiet_NaN();
    if (std::isinf(y)) {
        const double ax = std::fabs(dx);
        if (ax == 1.0) return 1.0f;
        return (ax > 1.0) == (y > 0.0f) ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    // In double, |y log x| below 2^8 or so for any result a float holds: exp's relative error
    // grows by that times 2^-53, far under a float's ulp.
    const double r = Exp(dy * Log(std::fabs(dx)));
    return static_cast<float>(x < 0.0f && odd ? -r : r);
}

float Hypot(float x, float y) {
    if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<float>::infinity();
    const double a = x, b = y;  // the squares exact in double, the sum rounded once
    // A float's square lies far inside the range of a double, so no scaling is needed here.
    return static_cast<float>(std::sqrt(a * a + b * b));
}

}  // namespace aloft::dm

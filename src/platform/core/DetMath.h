#pragma once

// The transcendental functions the simulation uses, computed by the project's own code so that
// every build (GCC or clang, glibc or the web build's C library) gets the same bits: the C
// libraries' sin, atan2 or hypot differ in the last bit from one another, and one bit in a
// flight's state grows into another flight within a minute. Only IEEE-exact operations are
// used underneath (+ - * /, sqrt, conversions, frexp/ldexp, nearbyint in the default rounding),
// and the project builds without contraction or fast-math, so each function is one sequence of
// correctly rounded steps wherever it is compiled.
//
// The algorithms are the classic ones: sin, cos and tan reduce the argument by pi/2 in three
// parts (Cody and Waite) and evaluate minimax polynomials on [-pi/4, pi/4]; atan splits its
// argument at 7/16, 11/16, 19/16 and 39/16 round the known values of atan(0.5), atan(1),
// atan(1.5) and atan(inf) and evaluates an odd polynomial; exp reduces by ln 2 and uses a
// rational form of exp(r); log takes the exponent out and evaluates log((1+s)/(1-s)) as a series
// in s. asin and acos go through atan2, hypot through sqrt.
//
// Accuracy, double (measured against long double, DetMathTest): sin, cos, atan, exp and log
// within 1 ulp (not always the correctly rounded value: exp(1) is an ulp above it); atan2 and
// hypot within 1.5; tan within 2; asin and acos within 3.
// sin, cos and tan are that accurate for |x| < 1.6e6 rad; beyond, they stay deterministic but
// the reduction loses about |x| * 2e-16 / (2 pi) rad. The float functions work in double and round
// once: within 1 ulp of float (nearly always the correctly rounded value). Pow is float only: a
// double pow within a few ulp needs a log carried in more than double precision.
// Special values follow the C standard (NaN in, NaN out; the signs of zero; the infinities).
namespace aloft::dm {

double Sin(double x);
double Cos(double x);
double Tan(double x);
double Atan(double x);
double Atan2(double y, double x);
double Asin(double x);
double Acos(double x);
double Exp(double x);
double Log(double x);
double Hypot(double x, double y);

float Sin(float x);
float Cos(float x);
float Tan(float x);
float Atan(float x);
float Atan2(float y, float x);
float Asin(float x);
float Acos(float x);
float Exp(float x);
float Log(float x);
float Pow(float x, float y);
float Hypot(float x, float y);

}  // namespace aloft::dm

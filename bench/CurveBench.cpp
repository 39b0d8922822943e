#include <benchmark/benchmark.h>

#include "platform/core/Curve.h"
#include "platform/core/Quat.h"

namespace aloft {
namespace {

// The aerofoil lift curve, evaluated for every wing section every physics step.
Curve LiftCurve() {
    const float ts = 0.14634f;
    const float h = 0.85f + 0.3f * ts;
    return Curve({{-1, 0, 1, -1},
                  {-1.5f * ts, -h, 1, 0},
                  {-ts, -1, 0, 0},
                  {ts, 1, 0, 0},
                  {1.5f * ts, h, 0, 1},
                  {1, 0, -1, 1}});
}

// Sweeps the whole key range so every segment and both holds are timed. Target: < 20 ns.
void BM_CurveEvaluate6Keys(benchmark::State& state) {
    Curve curve = LiftCurve();
    float t = -1.2f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 0.001f;
        if (t > 1.2f) t = -1.2f;
    }
}
BENCHMARK(BM_CurveEvaluate6Keys);

void BM_QuatRotateVec3(benchmark::State& state) {
    Quat q = Quat::Euler(12, 170, -35);
    Vec3 v{0.3f, -1, 2};
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(q * v);
    }
}
BENCHMARK(BM_QuatRotateVec3);

void BM_QuatEulerRoundTrip(benchmark::State& state) {
    Vec3 e{12, 170, -35};
    for (auto _ : state) {
        benchmark::DoNotOptimize(e);
        benchmark::DoNotOptimize(Quat::Euler(e).EulerAngles());
    }
}
BENCHMARK(BM_QuatEulerRoundTrip);

}  // namespace
}  // namespace aloft

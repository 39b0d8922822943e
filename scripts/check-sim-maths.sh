#!/usr/bin/env bash
# The simulation takes sin, cos, tan, atan, atan2, asin, acos, exp, log, pow and hypot from
# platform/core/DetMath.h, never from the C library, whose last bits differ between builds
# (docs/architecture.md, "The same flight on every build"). Lists any call left and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=(src/ai src/atmosphere src/flight src/game src/input src/instruments src/systems src/views
      src/platform/core src/platform/loop src/platform/terrain src/platform/physics
      src/platform/scene)
pattern='std::(sin|cos|tan|atan2|atan|asin|acos|exp|log|pow|hypot)f?[[:space:]]*\('
if hits=$(grep -rnE "$pattern" "${dirs[@]}" --include='*.cpp' --include='*.h' --include='*.inl'); then
  echo "check-sim-maths: the C library's maths in simulation code (use dm:: from platform/core/DetMath.h):"
  echo "$hits"
  exit 1
fi
echo "check-sim-maths: simulation code takes its maths from DetMath"

#!/usr/bin/env bash
# Flies every shipped scene for 60 s on one fixed timeline with each build given and compares
# their dumps (every object's every field, private state included) byte for byte: the same inputs must give the same flight on every
# build (docs/architecture.md, "The same flight on every build").
#
#   scripts/compare-builds.sh RUNNER RUNNER...
#
# A runner is a command that takes aloft's arguments: a binary (./build/aloft,
# ./build-clang/aloft) or a quoted command line ("node build-web/aloft-headless.js"). The first is
# the reference. Exits 1 if any differ (and says which scene, which builds, and the first
# differing line), 2 if a run fails. SECONDS_FLOWN (default 60) and SCENES (default every
# assets/scenes/*.json) narrow it; KEEP=DIR keeps the outputs there.
set -uo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: $0 RUNNER RUNNER... (at least two builds to compare)" >&2
  exit 2
fi
seconds=${SECONDS_FLOWN:-60}
timeline=tests/fixtures/crossbuild/flight.json
scenes=${SCENES:-$(ls assets/scenes/*.json)}
out=${KEEP:-$(mktemp -d)}
mkdir -p "$out"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$out"' EXIT

runners=("$@")
status=0
for scene in $scenes; do
  name=$(basename "$scene" .json)
  i=0
  for runner in "${runners[@]}"; do
    # Word splitting on purpose: a runner may be a command with arguments.
    # shellcheck disable=SC2086
    if ! $runner --headless --settings none --scene "$scene" --seconds "$seconds" \
        --input "$timeline" --dump "$out/$name.$i.json" > "$out/$name.$i.out" 2>&1; then
      echo "compare-builds: $name: '$runner' failed:" >&2
      tail -3 "$out/$name.$i.out" >&2
      exit 2
    fi
    i=$((i + 1))
  done
  for ((j = 1; j < i; ++j)); do
    for kind in json; do
      if ! cmp -s "$out/$name.0.$kind" "$out/$name.$j.$kind"; then
        line=$(cmp "$out/$name.0.$kind" "$out/$name.$j.$kind" | sed -n 's/.* line \([0-9]*\)$/\1/p')
        echo "compare-builds: $name: the $kind of '${runners[0]}' and '${runners[$j]}' differ from line $line:"
        diff <(sed -n "${line}p" "$out/$name.0.$kind") <(sed -n "${line}p" "$out/$name.$j.$kind") |
          head -4
        status=1
      fi
    done
  done
done
count=$(echo "$scenes" | wc -w)
if [ $status -eq 0 ]; then
  echo "compare-builds: $count scenes, ${seconds} s each, $# builds: dumps identical"
fi
exit $status

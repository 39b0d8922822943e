#!/usr/bin/env bash
# Flies every shipped scene for 60 s on one fixed timeline with each build given and compares
# their dumps (every object's every field, private state included) byte for byte: the same inputs
# must give the same flight on every build (docs/architecture.md, "The same flight on every build").
# The first build also records each flight (--record) and writes its telemetry; every other build
# replays that recording (--replay), and its telemetry and dump must match the first build's byte
# for byte (the dump alone for a scene without a watched object, which has no telemetry).
#
#   scripts/compare-builds.sh [--tolerate-listed] RUNNER RUNNER...
#
# A runner is a command that takes aloft's arguments: a binary (./build/aloft,
# ./build-clang/aloft) or a quoted command line ("node build-web/aloft-headless.js"). The first is
# the reference. With --tolerate-listed, the scenes in TOLERATED below may differ in their dumps
# (and so in their replays' telemetry) as long as their flight summaries agree (see
# summaries_agree); every other scene must still match to the byte. Exits 1 if any differ (and says
# which scene, which builds, and the first differing line), 2 if a run fails. SECONDS_FLOWN
# (default 60) and SCENES (default every assets/scenes/*.json) narrow it; KEEP=DIR keeps the
# outputs there.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

# Scenes allowed to differ between builds, each with the reason; none is now. The five whose
# physics runs through Bullet's rigid bodies (physics-drop, physics-pendulum, range, rover,
# winch) were, while Bullet took sinf, cosf, asinf, acosf and atan2f from each build's C library
# (glibc's on the desktop, Emscripten's in the web build, which round differently in the last
# bit); platform/physics/BulletLibm.cpp gives Bullet the project's own since, and they match.
TOLERATED=""
# The object each scene without a player's aircraft is watched by (for its summary and telemetry):
# the one that travels farthest.
WATCH="physics-drop:Ball physics-pendulum:Pendulum/Bob"
# Flight summaries of a tolerated scene agree when each length (distance, lowest and highest
# height, each coordinate of the final position) is within TOLERANCE of the path flown, and the
# time aloft within TOLERANCE of itself, each plus the summary's printed resolution (0.01). The
# path is the scale of the flight: a ball that rolls 160 m and ends 0.1 m elsewhere is the same
# flight, however near the origin it ends.
TOLERANCE=0.001

tolerate=0
if [ "${1:-}" = "--tolerate-listed" ]; then
  tolerate=1
  shift
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 [--tolerate-listed] RUNNER RUNNER... (at least two builds to compare)" >&2
  exit 2
fi
seconds=${SECONDS_FLOWN:-60}
timeline=tests/fixtures/crossbuild/flight.json
scenes=${SCENES:-$(ls assets/scenes/*.json)}
out=${KEEP:-$(mktemp -d)}
mkdir -p "$out"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$out"' EXIT

# The figures of a run's summary that say where the flight went, one a line: distance, path,
# time aloft, lowest and highest height, final position.
summary_figures() {
  sed -n -e 's/.*watched .*: distance \([-0-9.]*\) m (path \([-0-9.]*\) m), time aloft \([-0-9.]*\) s, height \([-0-9.]*\)\.\.\([-0-9.]*\) m.*/\1\n\2\n\3\n\4\n\5/p' \
    -e 's/^ *final: position (\([-0-9.]*\), \([-0-9.]*\), \([-0-9.]*\)).*/\1\n\2\n\3/p' "$1"
}

# Prints each figure that differs by more than TOLERANCE allows and fails; fails too when either
# summary lacks the figures.
summaries_agree() {
  paste <(summary_figures "$1") <(summary_figures "$2") | awk -v tol="$TOLERANCE" '
    function abs(x) { return x < 0 ? -x : x }
    function max(x, y) { return x > y ? x : y }
    { n++; a[n] = $1; b[n] = $2 }
    END {
      if (n != 8) { print "the summaries do not both give the eight figures"; exit 1 }
      split("distance,path,time aloft,lowest height,highest height,final x,final y,final z", names, ",")
      path = max(abs(a[2]), abs(b[2]))
      for (i = 1; i <= n; ++i) {
        if (i == 2) continue
        scale = (i == 3) ? max(abs(a[i]), abs(b[i])) : path
        if (a[i] == "" || b[i] == "" || abs(a[i] - b[i]) > tol * scale + 0.01) {
          printf "%s %s against %s (allowed %.3f)\n", names[i], a[i], b[i], tol * scale + 0.01; bad = 1
        }
      }
      exit bad
    }'
}

run() {  # run INDEX RUNNER ARGS...: output to $out/$name.INDEX.out, exits 2 on failure
  local index=$1 runner=$2
  shift 2
  # Word splitting on purpose: a runner may be a command with arguments.
  # shellcheck disable=SC2086
  if ! $runner "$@" > "$out/$name.$index.out" 2>&1; then
    echo "compare-builds: $name: '$runner' failed:" >&2
    tail -3 "$out/$name.$index.out" >&2
    exit 2
  fi
}

first_difference() {  # first_difference A B: the line number and the two lines where A and B part
  local line
  # cmp names the line that differs, or the last line of the shorter file (the next one differs).
  line=$(cmp "$1" "$2" 2>&1 | sed -n -e 's/.* line \([0-9]*\)$/\1/p' -e 's/^cmp: EOF on .*, line \([0-9]*\)$/\1 + 1/p')
  line=$((line))
  echo "from line $line:"
  diff <(sed -n "${line}p" "$1") <(sed -n "${line}p" "$2") | head -4
}

runners=("$@")
status=0
tolerated_differences=0
for scene in $scenes; do
  name=$(basename "$scene" .json)
  listed=0
  [ $tolerate -eq 1 ] && [[ " $TOLERATED " == *" $name "* ]] && listed=1
  watch=()
  for pair in $WATCH; do
    [ "${pair%%:*}" = "$name" ] && watch=(--watch "${pair#*:}")
  done
  flight=(--headless --settings none --scene "$scene" --seconds "$seconds" --input "$timeline" "${watch[@]}")
  # The reference records, and writes telemetry where the scene has a watched object.
  telemetry=1
  # shellcheck disable=SC2086
  if ! ${runners[0]} "${flight[@]}" --dump "$out/$name.0.json" --record "$out/$name.aloftrec" \
      --telemetry "$out/$name.0.csv" > "$out/$name.0.out" 2>&1; then
    grep -q 'needs a watched object' "$out/$name.0.out" || { run 0 "${runners[0]}" "${flight[@]}"; }
    telemetry=0
    run 0 "${runners[0]}" "${flight[@]}" --dump "$out/$name.0.json" --record "$out/$name.aloftrec"
  fi
  for ((i = 1; i < ${#runners[@]}; ++i)); do
    run "$i" "${runners[$i]}" "${flight[@]}" --dump "$out/$name.$i.json"
  done
  for ((j = 1; j < ${#runners[@]}; ++j)); do
    same=1
    if ! cmp -s "$out/$name.0.json" "$out/$name.$j.json"; then
      same=0
      if [ $listed -eq 1 ] && why=$(summaries_agree "$out/$name.0.out" "$out/$name.$j.out"); then
        echo "compare-builds: $name: the dumps of '${runners[0]}' and '${runners[$j]}' differ (a listed scene); the summaries agree to 0.1 %"
        tolerated_differences=$((tolerated_differences + 1))
      else
        echo "compare-builds: $name: the dumps of '${runners[0]}' and '${runners[$j]}' differ $(first_difference "$out/$name.0.json" "$out/$name.$j.json")"
        [ $listed -eq 1 ] && echo "compare-builds: $name: and the summaries do not agree to 0.1 %: $why"
        status=1
      fi
    fi
    # The reference's recording, replayed on this build, flies to the reference's telemetry and
    # dump (the dump for the scenes without a watched object, which have no telemetry).
    replay=(--headless --replay "$out/$name.aloftrec" --dump "$out/$name.r$j.json" "${watch[@]}")
    [ $telemetry -eq 1 ] && replay+=(--telemetry "$out/$name.r$j.csv")
    run "r$j" "${runners[$j]}" "${replay[@]}"
    [ $same -eq 1 ] || continue
    kinds=json
    [ $telemetry -eq 1 ] && kinds="csv json"
    for kind in $kinds; do
      if ! cmp -s "$out/$name.0.$kind" "$out/$name.r$j.$kind"; then
        echo "compare-builds: $name: '${runners[$j]}' replays the recording of '${runners[0]}' to another $kind $(first_difference "$out/$name.0.$kind" "$out/$name.r$j.$kind")"
        status=1
      fi
    done
  done
done
count=$(echo "$scenes" | wc -w)
if [ $status -eq 0 ]; then
  if [ $tolerated_differences -eq 0 ]; then
    dumps="dumps identical"
  else
    dumps="dumps identical but for $tolerated_differences listed scene and build pairs (summaries within 0.1 %)"
  fi
  echo "compare-builds: $count scenes, ${seconds} s each, $# builds: $dumps; the first build's recordings replay on the others to its telemetry"
fi
exit $status

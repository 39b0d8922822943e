#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time: scripts/fuzz.sh BUILD_DIR SECONDS
# Seeds come from assets/ and tests/fixtures/, plus fuzz/regressions/. Whatever a target finds
# (crash, leak, timeout, out of memory) is copied into fuzz/regressions/<target>/ so that
# `make test` replays it from then on; the script then fails.
set -uo pipefail

build=${1:-build-fuzz}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0

seed() {  # target, then the seed files
  local target=$1
  shift
  local corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$corpus/$(echo "$f" | tr / _)"; done
}

cd "$root"
seed scene assets/scenes/*.json assets/aircraft/*.json assets/templates/*.json \
  tests/fixtures/headless/*.json tests/fixtures/terrain/*.json
seed timeline assets/timelines/*.json tests/fixtures/input/*.json \
  tests/fixtures/headless/*timeline*.json tests/fixtures/headless/*event*.json
seed events fuzz/seeds/events/*.json assets/timelines/*.json tests/fixtures/headless/*bound*.json
seed recording fuzz/seeds/recording/*.aloftrec
mkdir -p "$build/fuzz-corpus/settings"
printf '{"version": 1, "values": {"tiltSens": {"float": 1.5}, "Cam": {"int": 2}, "name": {"string": "x"}}}\n' \
  >"$build/fuzz-corpus/settings/seed.json"
printf '{"version": 1, "values": {}}\n' >"$build/fuzz-corpus/settings/empty.json"

for target in scene timeline settings events recording; do
  regressions="fuzz/regressions/$target"
  findings="$build/fuzz-findings/$target"
  mkdir -p "$regressions" "$findings"
  log="$build/fuzz-$target.log"
  echo "fuzz: $target for ${seconds}s (log: $log)"
  # -timeout: an input that takes this long is a hang; -rss_limit_mb: unbounded growth.
  "$build/aloft_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$build/fuzz-corpus/$target" "$regressions" >"$log" 2>&1
  runs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1)
  echo "fuzz: $target: ${runs:-stopped early}"
  for f in "$findings"/*; do
    [ -f "$f" ] || continue
    name=$(basename "$f")
    cp "$f" "$regressions/$name"
    echo "fuzz: $target FOUND $name: kept as $regressions/$name (fix it; make test replays it)"
    rm "$f"
    status=1
  done
done
exit $status

#!/usr/bin/env bash
# Records the default scene's sound headless while the sailplane glides, dives and pulls out,
# and prints, second by second, its airspeed beside the loudness of the recording: the rush of
# the air should follow the speed. Files go to OUTDIR (default: wind-sound/).
#   scripts/wind-sound.sh [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-wind-sound}" && cd "${1:-wind-sound}" && pwd)
aloft="$root/build/aloft"
[ -x "$aloft" ] || { echo "wind-sound: build first (make build)"; exit 2; }
# Glide 5 s, the phone's top tipped 35 degrees away (a dive) for 8 s, tipped back 20 degrees
# (pull out) for 3 s, then level.
cat > "$out/dive.json" <<'TIMELINE'
{ "events": [
  {"time": 5.0, "accelerometer": [0, -0.82, -0.57]},
  {"time": 13.0, "accelerometer": [0, -0.94, 0.342]},
  {"time": 16.0, "accelerometer": [0, -1, 0]}
]}
TIMELINE
"$aloft" --headless --scene "$root/assets/scenes/default.json" --settings none --seconds 20 \
    --input "$out/dive.json" --telemetry "$out/dive.csv" --audio-out "$out/dive.wav" >/dev/null
python3 - "$out" <<'PY'
import csv, math, struct, sys, wave
out = sys.argv[1]
w = wave.open(out + "/dive.wav")
rate, channels, frames = w.getframerate(), w.getnchannels(), w.getnframes()
samples = struct.unpack("<%dh" % (frames * channels), w.readframes(frames))
rows = list(csv.DictReader(open(out + "/dive.csv")))
print("second  airspeed m/s  loudness dBFS (RMS)")
for s in range(frames // rate):
    seg = samples[s * rate * channels:(s + 1) * rate * channels]
    rms = math.sqrt(sum(x * x for x in seg) / len(seg)) / 32768
    speeds = [float(r["airspeed"]) for r in rows if s <= float(r["time"]) < s + 1]
    print("%2d-%-2d   %8.1f      %6.1f" % (s, s + 1, sum(speeds) / len(speeds),
                                           20 * math.log10(max(rms, 1e-9))))
PY

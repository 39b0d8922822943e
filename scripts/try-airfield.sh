#!/usr/bin/env bash
# Flies the trainer at the airfield in a real window on a virtual display, as a new pilot
# would: full throttle (W) from the runway, the lift-off and climb, a little less throttle, a
# left turn onto the downwind leg, the throttle closed (S), a second left turn back towards
# the field, and the idle glide down to a landing. The stick work is timed, not watched, so
# the circuit is a rough one. An F12 screenshot is saved after each step into OUTDIR (default:
# try-airfield/), named in steps.txt. Takes about two minutes.
#   scripts/try-airfield.sh [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-try-airfield}" && cd "${1:-try-airfield}" && pwd)
aloft="$root/build/aloft"
[ -x "$aloft" ] || { echo "try-airfield: build first (make build)"; exit 2; }
command -v xdotool >/dev/null || { echo "try-airfield: needs xdotool (scripts/install-deps.sh)"; exit 2; }

cat > "$out/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
cd "$out"
ALSOFT_DRIVERS=null "$aloft" --scene "$root/assets/scenes/airfield.json" --settings none \
    --seconds 160 > aloft.log 2>&1 &
pid=\$!
win=\$(xdotool search --sync --name "Aloft" | head -1)
xdotool windowfocus --sync "\$win" 2>/dev/null || true
hold() {  # hold SECONDS KEY... : hold the keys down for SECONDS
    local seconds=\$1; shift
    for k in "\$@"; do xdotool keydown "\$k"; done
    sleep "\$seconds"
    for k in "\$@"; do xdotool keyup "\$k"; done
}
shot() {  # shot NAME : a screenshot of the window as it is
    xdotool key F12
    echo "\$1" >> steps.txt
    sleep 0.2
}
sleep 3
shot "on the runway, throttle closed"
hold 2 w
shot "W held 2 s: full throttle, rolling"
sleep 4
shot "6 s: lifting off"
sleep 4
shot "10 s: climbing"
sleep 4
hold 0.8 s
hold 1.6 Left
shot "banking left for the downwind leg"
sleep 6
shot "turning"
sleep 6.5
hold 0.7 Right
shot "downwind, wings level"
sleep 10
hold 2 s
hold 1.6 Left
shot "throttle closed, turning back towards the field"
sleep 6
hold 0.6 Left
sleep 6
hold 0.5 Left
sleep 5
hold 0.6 Right
shot "wings level, gliding towards the field"
for t in 10 20 25 30; do sleep 5; shot "the glide, \$t s after the turn"; done
sleep 8
shot "on the ground"
sleep 6
shot "at rest"
xdotool key Escape
wait \$pid
SESSION
chmod +x "$out/session.sh"
rm -f "$out"/aloft-*.png "$out/steps.txt"
xvfb-run -a -s "-screen 0 1280x720x24" "$out/session.sh"
cat "$out/aloft.log"
echo "steps: $(paste -sd ';' "$out/steps.txt")"
ls "$out"/aloft-*.png

#!/usr/bin/env bash
# Flies the default scene in a real window on a virtual display, pressing keys as a new pilot
# would (bank right with the arrow, let go, pull up, open the throttle, kick the rudder, drag
# the rudder slider with the mouse, press Calibrate), and
# saves an F12 screenshot after each step into OUTDIR (default: try-window/). The program's
# own lines (what it flew, the screenshots it saved) are printed at the end.
#   scripts/try-window.sh [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-try-window}" && cd "${1:-try-window}" && pwd)
aloft="$root/build/aloft"
[ -x "$aloft" ] || { echo "try-window: build first (make build)"; exit 2; }
command -v xdotool >/dev/null || { echo "try-window: needs xdotool (scripts/install-deps.sh)"; exit 2; }

cat > "$out/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
cd "$out"
ALSOFT_DRIVERS=null "$aloft" --scene "$root/assets/scenes/default.json" --settings none \
    --seconds 40 > aloft.log 2>&1 &
pid=\$!
win=\$(xdotool search --sync --name "Aloft" | head -1)
xdotool windowfocus --sync "\$win" 2>/dev/null || true
step() {  # step NAME SECONDS KEY... : hold the keys for SECONDS, then a screenshot
    local name=\$1 seconds=\$2; shift 2
    for k in "\$@"; do xdotool keydown "\$k"; done
    sleep "\$seconds"
    xdotool key F12
    for k in "\$@"; do xdotool keyup "\$k"; done
    echo "\$name" >> steps.txt
    sleep 0.5
}
sleep 3
step "hands off" 0.1
step "right arrow held 1.5 s: banks right" 1.5 Right
step "let go 2 s: rolls out slowly" 2
step "down arrow held 1 s: pulls up" 1 Down
step "W held 1 s: throttle up" 1 w
step "X held 1 s: rudder right" 1 x
# The on-screen controls with the mouse (a finger on a phone): the rudder slider dragged left
# and held, then the Calibrate button. Positions are those of the default HUD at 1280 x 720.
xdotool mousemove 640 636
sleep 0.2
xdotool mousedown 1
sleep 0.2
for x in 610 580 550 520; do xdotool mousemove "\$x" 636; sleep 0.1; done
sleep 0.5
xdotool key F12
echo "rudder slider dragged left with the mouse and held 1 s" >> steps.txt
xdotool mouseup 1
sleep 1
xdotool key F12
echo "let go: the rudder slider springs back" >> steps.txt
xdotool mousemove 1006 92
sleep 0.2
xdotool click 1
sleep 0.5
xdotool key Escape
wait \$pid
SESSION
chmod +x "$out/session.sh"
rm -f "$out"/aloft-*.png "$out/steps.txt"
xvfb-run -a -s "-screen 0 1280x720x24" "$out/session.sh"
cat "$out/aloft.log"
echo "steps: $(paste -sd ';' "$out/steps.txt")"
ls "$out"/aloft-*.png

#!/usr/bin/env bash
# Tries the camera rig in a real window on a virtual display, as a new pilot would: the View
# button and Space cycle the four views, a drag on the free middle of the screen looks round in
# the onboard view and swings the orbit view, and the chosen view is back after a restart (a second
# run with the same settings file). An F12 screenshot is saved after each step into OUTDIR
# (default: try-views/), named in steps.txt; the program's own lines are printed at the end.
# Takes about a minute.
#   scripts/try-views.sh [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-try-views}" && cd "${1:-try-views}" && pwd)
aloft="$root/build/aloft"
[ -x "$aloft" ] || { echo "try-views: build first (make build)"; exit 2; }
command -v xdotool >/dev/null || { echo "try-views: needs xdotool (scripts/install-deps.sh)"; exit 2; }

cat > "$out/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
cd "$out"
run() {  # run LOG: the default scene with this folder's settings file, in the background
    ALSOFT_DRIVERS=null "$aloft" --scene "$root/assets/scenes/default.json" \\
        --settings "$out/settings.json" --seconds 120 --stats > "\$1" 2>&1 &
    pid=\$!
    win=\$(xdotool search --sync --name "Aloft" | head -1)
    xdotool windowfocus --sync "\$win" 2>/dev/null || true
    sleep 3
}
shot() {  # shot NAME : a screenshot of the window as it is
    xdotool key F12
    echo "\$1" >> steps.txt
    sleep 0.5
}
drag() {  # drag DX DY : the left button held on the middle of the screen, moved in 10 steps
    xdotool mousemove 640 330 mousedown 1
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove \$((640 + DX * i / 10)) \$((330 + DY * i / 10)); sleep 0.1
    done
}
# The View button of the default HUD at 1280 x 720 (bottom right, above the map).
view() { xdotool mousemove 1170 398 click 1; sleep 0.8; }

run first.log
shot "a fresh install: the follow view"
view; shot "View button: the pilot's view from the ground, zoomed on the sailplane"
xdotool key space; sleep 0.8; shot "Space: the onboard view"
DX=300 DY=0 drag; shot "onboard view, dragged 300 px right: looking right"
DX=300 DY=-150 drag; shot "onboard view, dragged right and up: looking right and up"
xdotool mouseup 1; sleep 0.8; shot "let go: looking ahead again"
view; shot "View button: the orbit view"
DX=-400 DY=0 drag; xdotool mouseup 1; sleep 0.8; shot "orbit view, dragged 400 px left: swung round"
xdotool key space; sleep 0.8; shot "Space: back to the follow view"
xdotool key space; sleep 0.3; xdotool key space; sleep 0.3; xdotool key space; sleep 0.8
shot "Space three times more: the orbit view again, then quit"
xdotool key Escape
wait \$pid
run second.log
shot "started again: the orbit view is back"
sleep 2
xdotool key Escape
wait \$pid
SESSION
chmod +x "$out/session.sh"
rm -f "$out"/aloft-*.png "$out/steps.txt" "$out/settings.json"
xvfb-run -a -s "-screen 0 1280x720x24" "$out/session.sh"
cat "$out/first.log" "$out/second.log"
echo "stored: $(tr -d ' \n' < "$out/settings.json")"
echo "steps: $(paste -sd ';' "$out/steps.txt")"
ls "$out"/aloft-*.png

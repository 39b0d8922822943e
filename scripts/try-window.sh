#!/usr/bin/env bash
# Flies the default scene in a real window on a virtual display, as a new pilot would: bank right
# with the arrow, let go, pull up, try the throttle (greyed out: the glider has no engine), kick
# the rudder, drag the rudder slider with the mouse, tilt the stand-in phone with a right-drag,
# level it and press Calibrate, dive into a hill (the crash and the restart), then turn away and
# fly on hands off for two minutes; then restart, open the Wind panel, set 10 kn from 270 degrees,
# switch on the wind streams, the thermal markers and the thermals, and restart again so the
# thermals are placed. An F12 screenshot is saved after each step into OUTDIR (default:
# try-window/), named in steps.txt. The program's own lines are printed at the end. Takes about
# four minutes; with "wind" as the second argument only the wind part runs (under a minute).
# With "hangglider" it flies assets/scenes/hangglider.json instead: off the hill top hands off,
# a lean right into a turn and out again, the bar pushed out (slower) and pulled in (faster),
# a turn left, hands off (about a minute). With "winch" it flies assets/scenes/winch.json: the
# sailplane waits 5 s on the grass, E held 2 s brings the winch to full power and it climbs up
# the line, T lets go at the top, then it glides (under a minute);
# with "rover" it drives assets/scenes/rover.json: full throttle, a turn right on the arrow and
# one left, a gear up, the throttle shut.
# With "menu" it opens the menu (M), pauses, runs at 4x, picks the trainer (the flight restarts
# with it), flies it on the throttle, then runs the game a second time on the same settings file
# to find the trainer still chosen. With "scenes" it flies the course, the formation and the
# range for a few seconds each (the formation: I to watch a wingman; the range: a burst of the
# cannon, a missile and its hit). With "field" it
# flies the ridge and the airfield from the pilot's view (the zoom following the model out and
# back, the onboard view and back), about two minutes. With "faults" it tries what new pilots
# tripped over: the hang glider chosen from the default scene's menu leaned both ways, the
# sailplane on a held arrow and Up held 3 s, Space pressed twice 12 ms apart, the menu paused and
# at 2x, and the winch started 2, 5 and 10 s after the scene (about two minutes).
# With "joystick" it flies with a stand-in
# transmitter (the hidden --virtual-joystick hook: SDL's virtual joystick, eight plain axes,
# moved by lines this script appends to joystick.txt): Menu > Controls, calibrate from a rest
# off centre, the mode-2 preset, the elevator reversed and some expo on it, then a turn flown on
# the sticks, and the transmitter unplugged and plugged in again.
# With "replay" it flies the default scene into a hill (the crash and the restart), opens the
# menu and picks Replay last flight, watches from the pilot's and the chase view, seeks back,
# takes over, then saves a flight log (the flights are kept under OUTDIR/data).
# With "ghost" it makes a best flight of the course (flown headless on a timeline, marked as a
# 40 s finish) and flies the course beside its ghost, turning away from it.
#   scripts/try-window.sh [OUTDIR] [wind | hangglider | winch | rover | menu | scenes | field |
#                                   faults | joystick | replay | ghost]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-try-window}" && cd "${1:-try-window}" && pwd)
aloft="$root/build/aloft"
part=${2:-all}
[ -x "$aloft" ] || { echo "try-window: build first (make build)"; exit 2; }
command -v xdotool >/dev/null || { echo "try-window: needs xdotool (scripts/install-deps.sh)"; exit 2; }

cat > "$out/session.sh" <<SESSION
#!/usr/bin/env bash
set -u
cd "$out"
export XDG_DATA_HOME="$out/data"
launch() {  # launch SCENE SETTINGS SECONDS: the game in the background, focused
    ALSOFT_DRIVERS=null "$aloft" --settings "\$2" --scene "$root/assets/scenes/\$1.json" \
        --seconds "\$3" >> aloft.log 2>&1 &
    pid=\$!
    sleep 1
    win=\$(xdotool search --sync --name "Aloft" | head -1)
    xdotool windowfocus --sync "\$win" 2>/dev/null || true
}
case "$part" in
    hangglider|winch|rover) launch "$part" none 80 ;;
    menu|scenes|field|faults|joystick) ;;
    replay) launch default none 150 ;;
    ghost) launch course none 40 ;;
    all) launch default none 240 ;;
    *) launch default none 80 ;;
esac
step() {  # step NAME SECONDS KEY... : hold the keys for SECONDS, then a screenshot
    local name=\$1 seconds=\$2; shift 2
    for k in "\$@"; do xdotool keydown "\$k"; done
    sleep "\$seconds"
    xdotool key F12
    for k in "\$@"; do xdotool keyup "\$k"; done
    echo "\$name" >> steps.txt
    sleep 0.5
}
shot() {  # shot NAME : a screenshot of the window as it is
    xdotool key F12
    echo "\$1" >> steps.txt
    sleep 0.3
}
if [ "$part" = faults ]; then
printf '{ "values": { "PlayerCraft": { "int": 2 } }, "version": 1 }\n' > hg-settings.json
launch default hg-settings.json 25
sleep 1
shot "the hang glider, chosen in the menu, off the default launch"
step "right arrow held 0.5 s: leans right" 0.5 Right
sleep 3
shot "3 s later: turning right, in one piece"
step "left arrow held 1 s: leans left" 1 Left
sleep 4
shot "4 s later: turning left"
xdotool key Escape
wait \$pid
launch default none 30
sleep 2
step "right arrow held 0.4 s: full aileron, the tilt view's dot at the edge" 0.4 Right
sleep 1.5
step "up arrow held 3 s: full down elevator, diving" 3 Up
xdotool key --delay 12 space space
sleep 1
shot "Space twice, 12 ms apart: two views on, the pilot view"
xdotool key --delay 12 space space
xdotool key m
sleep 0.5
xdotool mousemove 538 241 click 1
sleep 1
shot "menu, Pause: the title reads Paused, Pause lit"
xdotool mousemove 682 241 click 1
sleep 1
shot "2x: 2x lit, the title reads Menu again"
xdotool key Escape
wait \$pid
for t in 2 5 10; do
launch winch none 40
sleep \$((t - 1))
step "winch: E held 2 s from \$t s" 2 e
sleep 6
shot "winch started at \$t s: 8 s later, on the line"
sleep 8
shot "winch started at \$t s: 16 s later, near the top"
xdotool key Escape
wait \$pid
done
exit 0
fi
if [ "$part" = menu ]; then
rm -f menu-settings.json
launch default menu-settings.json 60
sleep 2
shot "the default scene: the sailplane, the Menu button under Wind"
xdotool key m
sleep 0.5
shot "M: the menu opens in the middle"
xdotool mousemove 538 241 click 1
sleep 2
shot "Pause: everything stands still"
xdotool mousemove 750 241 click 1
sleep 2
shot "4x: the flight runs four times as fast"
xdotool mousemove 614 241 click 1
xdotool mousemove 682 287 click 1
sleep 0.5
shot "1x, then the aircraft list opens"
xdotool mousemove 682 356 click 1
sleep 2
shot "Trainer picked: the flight restarts with the trainer"
xdotool key m
step "menu closed, W held 2 s: the trainer's throttle opens" 2 w
sleep 4
shot "the trainer under power"
xdotool key Escape
wait \$pid
launch default menu-settings.json 20
sleep 2
shot "the game run again: the trainer is still the one flown"
xdotool key m
sleep 0.5
shot "its menu shows Trainer"
xdotool key Escape
wait \$pid
exit 0
fi
if [ "$part" = joystick ]; then
# Positions: the Controls panel is 1000 x 640 in the middle of the 1280 x 720 window, so a
# control at (x, y) from the panel's top-left corner is at (140 + x, 40 + y) on the screen.
# The stand-in reports axes 0, 1 the left stick, 2, 3 the right, 4..7 knobs; its elevator
# (axis 3) runs the wrong way for this pilot: pulled back reads negative.
rm -f joystick.txt joystick-settings.json
: > joystick.txt
js() { echo "\$*" >> joystick.txt; sleep 0.2; }
ALOFT_DRIVERS=null "$aloft" --settings joystick-settings.json --virtual-joystick joystick.txt \
    --scene "$root/assets/scenes/default.json" --seconds 100 >> aloft.log 2>&1 &
pid=\$!
sleep 1
win=\$(xdotool search --sync --name "Aloft" | head -1)
xdotool windowfocus --sync "\$win" 2>/dev/null || true
js axes 0.06 0.08 0.11 -0.07 0.04 0 0 0
sleep 2
xdotool mousemove 74 138 click 1
sleep 0.5
shot "the menu: Controls beside Restart flight"
xdotool mousemove 712 381 click 1
sleep 0.8
shot "Menu > Controls: the stand-in transmitter, its eight axes resting a little off centre"
xdotool mousemove 250 508 click 1
sleep 0.5
shot "Calibrate: step 1, let go of the sticks"
xdotool mousemove 250 508 click 1
for v in 0.5 0.92 0.3 -0.2 -0.86 -0.4 0.06; do
    js axes \$v \$v \$v \$v \$v 0 0 0
done
js axes 0.92 -0.86 -0.86 0.92 0.5 0 0 0
sleep 0.3
shot "step 2: every stick round its limits (the bars show what the device reports)"
js axes 0.06 0.08 0.11 -0.07 0.04 0 0 0
xdotool mousemove 250 508 click 1
sleep 0.5
shot "Done: calibrated; axes 6 to 8 (switches left alone) kept as before"
xdotool mousemove 397 508 click 1
sleep 0.3
xdotool mousemove 495 508 click 1
sleep 0.3
xdotool mousemove 665 246 click 1
xdotool mousemove 901 246 click 1
sleep 0.3
for x in 700 720 734; do xdotool mousemove \$x 602; done
xdotool mousedown 1
for x in 700 720 734; do xdotool mousemove \$x 602; sleep 0.05; done
xdotool mouseup 1
js axes 0.06 0.08 0.11 -0.45 0.04 0 0 0
sleep 0.5
shot "Mode 2, channel 2 (elevator) reversed, expo 0.3: the elevator pulled halfway on the curve"
js axes 0.06 0.08 0.11 -0.07 0.04 0 0 0
xdotool mousemove 1060 72 click 1
sleep 2
shot "Closed: flying on the transmitter, hands off"
# Into the turn: a third of aileron for a second, then nearly centred and a little back stick.
js axes 0.06 0.08 0.40 -0.07 0.04 0 0 0
sleep 1
js axes 0.06 0.08 0.15 -0.30 0.04 0 0 0
sleep 2
shot "the right stick right, then back a little: a turn to the right"
sleep 3
shot "still turning, 6 s"
js axes 0.06 0.08 -0.20 -0.07 0.04 0 0 0
sleep 1
js axes 0.06 0.08 0.11 -0.07 0.04 0 0 0
sleep 2
shot "rolled out: the turn stops"
js unplug
sleep 1
shot "transmitter unplugged: the phone controls are back"
js plug
js axes 0.06 0.08 -0.3 -0.07 0.04 0 0 0
sleep 1
js axes 0.06 0.08 0.11 -0.07 0.04 0 0 0
sleep 1
shot "plugged in again: its calibration and mapping come back, a bank to the left"
xdotool mousemove 74 138 click 1
sleep 0.5
xdotool mousemove 712 381 click 1
sleep 0.8
shot "the Controls screen again: channel 2 still reversed"
xdotool key Escape
wait \$pid
exit 0
fi
if [ "$part" = scenes ]; then
launch course none 20
sleep 4
shot "course: the first goal ahead"
xdotool key Tab
sleep 1
shot "Tab: the next goal"
xdotool key Escape
wait \$pid
launch formation none 20
sleep 5
shot "formation: the wingmen beside the sailplane"
xdotool key space
xdotool key space
xdotool key space
sleep 2
shot "the offset view of the formation"
xdotool key i
sleep 2
shot "I: the camera on the left wingman, the view button names it"
xdotool key Escape
wait \$pid
launch range none 40
sleep 16
shot "range: the trainer climbing out towards the balloon"
step "R held 1 s: the cannon" 1 r
xdotool key f
sleep 1.5
shot "F: a missile on its way"
sleep 3
shot "the missile at the balloon"
sleep 2
shot "the hit said at the top, then counted"
xdotool key Escape
wait \$pid
exit 0
fi
if [ "$part" = ghost ]; then
sleep 3
shot "the course: the ghost (translucent) and the sailplane leave the launch together"
sleep 5
shot "8 s: the ghost has turned left, as its pilot did"
step "right arrow held 2 s: the player turns away from the ghost" 2 Right
sleep 4
shot "the ghost flies on along its own path"
xdotool key Escape
wait \$pid
exit 0
fi
if [ "$part" = replay ]; then
sleep 3
shot "the default scene: flying from the launch"
# A dive into a hill: the stand-in phone's top tipped away with a right-drag.
xdotool mousemove 640 500
xdotool mousedown 3
for y in 470 440 410 380 350 320; do xdotool mousemove 640 "\$y"; sleep 0.1; done
xdotool mouseup 3
sleep 8
shot "diving into the hill"
xdotool click 2
sleep 4
shot "crashed, the restart counts down"
sleep 4
shot "flying again after the restart"
xdotool key m
sleep 0.5
shot "M: the menu with Replay last flight and Save flight log"
xdotool mousemove 712 477 click 1
sleep 0.5
xdotool mousemove 568 477 click 1
sleep 3
shot "Replay last flight: the flight from its start, as flown"
xdotool key v
sleep 2
shot "V: the chase view"
xdotool key v
sleep 2
shot "V again: the pilot's view, diving"
xdotool key Up
xdotool key Up
sleep 2
shot "Up twice: 4x"
xdotool key Down
xdotool key Down
xdotool key Left
sleep 1
shot "Down twice, Left: 1x, sought 10 s back"
xdotool key space
sleep 1
shot "Space: paused"
xdotool mousemove 330 712 click 1
sleep 1
shot "a tap on the bar a quarter along: sought there"
xdotool key space
xdotool key v
xdotool key v
xdotool keydown i
sleep 1.5
xdotool keyup i
shot "V twice more: the free camera, moved on with I"
xdotool key Return
sleep 1
xdotool keydown a
sleep 2
xdotool keyup a
sleep 2
shot "Return: taken over, flying on from the replayed moment"
xdotool key Escape
wait \$pid
ls "$out/data/aloft/flights" >> steps.txt
exit 0
fi
if [ "$part" = field ]; then
launch ridge none 50
sleep 2
shot "ridge: the pilot's view from the crest, the goal across the screen"
sleep 8
shot "10 s: the sailplane gliding away north along the ridge, the lens narrowed"
step "right arrow 0.6 s: a bank away from the ridge" 0.6 Right
sleep 6
shot "turning out over the plain, still the same size on the screen"
sleep 10
shot "20 s later: further out, still in view"
xdotool key space
sleep 1
shot "Space: the onboard view"
xdotool key space
xdotool key space
xdotool key space
sleep 1
shot "Space three times: back in the pilot's view"
xdotool key Escape
wait \$pid
launch airfield none 60
sleep 2
shot "airfield: the pilot's view from the runway edge, the trainer beside it"
step "W held 2.5 s: full throttle, it rolls" 2.5 w
sleep 6
shot "lifted off and climbing away down the runway"
sleep 12
shot "climbing out, 20 s in: the lens has followed it"
step "right arrow 0.8 s: banks right" 0.8 Right
sleep 10
shot "turning back across the field"
xdotool key Escape
wait \$pid
exit 0
fi
if [ "$part" = winch ]; then
sleep 0.5
shot "waiting on the grass at the end of the line"
sleep 5
step "5 s later, E held 2 s: full power, the slack taken up" 2 e
for t in 3 6 9 12; do sleep 3; shot "power on \$t s: on the line"; done
sleep 1
shot "the pilot's view from beside the launch (the scene starts in it), zoomed in on the climb"
sleep 4
shot "near the top"
xdotool key t
sleep 1
shot "T: the line lets go (if the hook has not already)"
sleep 8
shot "gliding away"
xdotool key Escape
wait \$pid
exit 0
fi
if [ "$part" = rover ]; then
sleep 2
shot "the rover on its level site"
step "W held 2.5 s: full throttle" 2.5 w
sleep 3
shot "driving in the first gear"
step "right arrow held 3 s: steers right, a wide turn at speed" 3 Right
sleep 1.5
shot "let go: runs straight on the new heading"
step "left arrow held 2 s: steers left" 2 Left
xdotool key a
sleep 4
shot "A: a gear up, faster"
step "S held 2.5 s: throttle shut, the engines brake" 2.5 s
sleep 6
shot "stopped and held"
xdotool key space
sleep 1
shot "Space: another view"
xdotool key Escape
wait \$pid
exit 0
fi
if [ "$part" = hangglider ]; then
sleep 3
step "off the hill top, hands off" 0.1
step "right arrow held 4 s: leans right, banks and turns" 4 Right
step "left arrow 1.5 s: rolls out" 1.5 Left
step "up arrow held 4 s: bar pushed out, slower" 4 Up
step "down arrow held 4 s: bar pulled in, faster" 4 Down
sleep 15
shot "15 s hands off"
step "left arrow held 3 s: turns left" 3 Left
sleep 15
shot "15 s more"
xdotool key Escape
wait \$pid
exit 0
fi
sleep 3
if [ "$part" = all ]; then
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
# The stand-in phone: a right-drag tilts it and leaves it tilted; the tilt view shows it.
xdotool mousemove 640 360
xdotool mousedown 3
for x in 660 680 700; do xdotool mousemove "\$x" 360; sleep 0.1; done
xdotool mouseup 3
sleep 0.3
shot "right-drag 60 points right: the tilt view shows roll 15"
xdotool click 2
sleep 0.5
xdotool mousemove 1006 92
sleep 0.2
xdotool click 1
sleep 0.3
shot "middle click levels it, Calibrate says Level set"
# A crash: the phone's top tipped 45 degrees away (180 points up the screen) dives into a hill.
xdotool mousemove 640 500
xdotool mousedown 3
for y in 470 440 410 380 350 320; do xdotool mousemove 640 "\$y"; sleep 0.1; done
xdotool mouseup 3
for t in 3 6 8 10; do sleep 2; shot "right-drag up 180 points: diving, \$t s"; done
xdotool click 2
sleep 2
shot "levelled: the crash message counts down"
sleep 3
shot "flying again from the launch"
# Fly off: bank left for 3 s, then hands off for two minutes.
step "left arrow held 3 s: turns away" 3 Left
sleep 27
shot "30 s after the turn"
sleep 30
shot "one minute after the turn"
sleep 60
shot "two minutes after the turn: still over ground"
fi
# The air: Backspace for a fresh launch, then the Wind button (top left) and the panel beside it.
# Positions are those of the default HUD at 1280 x 720: the sliders' handles travel 240 points
# from x = 160, so 10 of 30 knots is x = 240 and 270 of 360 degrees x = 340.
xdotool key BackSpace
sleep 2
xdotool mousemove 74 90 click 1
sleep 0.5
shot "Wind button: the atmosphere panel opens, calm"
xdotool mousemove 240 118 click 1
sleep 0.3
xdotool mousemove 340 174 click 1
sleep 0.3
shot "10 kn from 270 degrees set on the sliders"
xdotool mousemove 200 208 click 1
sleep 0.3
xdotool mousemove 200 236 click 1
sleep 0.3
xdotool mousemove 200 264 click 1
sleep 3
shot "streams, thermal markers and thermals switched on: the streams drift"
xdotool key BackSpace
sleep 2
xdotool mousemove 74 90 click 1
sleep 4
shot "after the restart: thermals placed and marked, the panel shows the stored settings"
xdotool mousemove 74 90 click 1
sleep 8
shot "panel closed, 12 s into the flight in the wind"
xdotool key Escape
wait \$pid
SESSION
chmod +x "$out/session.sh"
rm -f "$out"/aloft-*.png "$out/steps.txt" "$out/aloft.log"
if [ "$part" = ghost ]; then
  mkdir -p "$out/data/aloft/flights"
  printf '%s' '{ "events": [ {"time": 2, "accelerometer": [-0.15, -0.99, 0]},
    {"time": 4, "accelerometer": [0, -1, 0]} ] }' \
    > "$out/ghost-timeline.json"
  "$aloft" --headless --settings none --scene "$root/assets/scenes/course.json" \
    --input "$out/ghost-timeline.json" --seconds 45 --record "$out/ghost.aloftrec" > /dev/null
  # Marked as a finish in 40 s: the header gains the course fields, the checksum follows.
  python3 - "$out/ghost.aloftrec" "$out/data/aloft/flights/best-course.aloftrec" <<'PY'
import json, struct, sys, zlib
b = open(sys.argv[1], 'rb').read()
n = struct.unpack_from('<I', b, 10)[0]
header = json.loads(b[14:14 + n])
header.update(course=40.0, courseReload=0)
h = json.dumps(header, separators=(',', ':')).encode()
out = b[:10] + struct.pack('<I', len(h)) + h + b[14 + n:-4]
open(sys.argv[2], 'wb').write(out + struct.pack('<I', zlib.crc32(out)))
PY
fi
xvfb-run -a -s "-screen 0 1280x720x24" "$out/session.sh"
cat "$out/aloft.log"
echo "steps: $(paste -sd ';' "$out/steps.txt")"
ls "$out"/aloft-*.png

#!/bin/sh
# Renders every flown scene offscreen, 3 s after the start in the view it starts in (the goal
# still on the screen), at 1280 x 720 and at a phone's 2340 x 1080, into OUTDIR (default docs/)
# as scene-NAME.png and scene-NAME-phone.png. Each scene starts from no stored settings.
set -eu
cd "$(dirname "$0")/.."
out=${1:-docs}
bin=${ALOFT:-build/aloft}
mkdir -p "$out"
for name in default airfield hangglider ridge thermals winch rover course formation range; do
    for size in 1280x720 2340x1080; do
        suffix=""
        [ "$size" = 2340x1080 ] && suffix="-phone"
        png="$out/scene-$name$suffix.png"
        "$bin" --scene "assets/scenes/$name.json" --settings none --frames 180 \
            --width "${size%x*}" --height "${size#*x}" --screenshot "$png" > /dev/null
        echo "$png"
    done
done

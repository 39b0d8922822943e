#!/usr/bin/env python3
"""Measure an aircraft's polar headless: one glide per trim setting, as a CSV.

Each glide holds one trim (the sailplane's elevator servo `offset`, or the hang glider's bar:
its "HangPitch" axis held from -1, pulled in, to +1, pushed out) from the first frame,
launches every body of the template (PARTS below) at the speed and sink that a first, plain
pass measured for that setting (so the glide starts on its trim and no phugoid is left to
average), flies 120 s and averages the last 60 s. Standard library only; needs the built
runner.

    scripts/polar.py --scene assets/scenes/polar.json --aircraft Sailplane polar.csv
    scripts/polar.py --scene assets/scenes/polar-hangglider.json --aircraft HangGlider \\
        --trims=-1,-0.5,0,0.5,1 hangglider-polar.csv
    scripts/plot_telemetry.py polar.csv polar.png --x elevator \\
        --columns speed,sink,glide_ratio --points
"""

import argparse
import csv
import json
import math
import os
import subprocess
import tempfile

# Per template: its bodies, the part watched, the name of the trim column and the timeline
# events that hold a trim. Another template needs its own entry.
AIRCRAFT = {
    "Sailplane": {
        "parts": ["Fuselage", "Wing", "AileronBay_L", "AileronBay_R", "Stabiliser", "Fin"],
        "watch": "Fuselage",
        "column": "elevator",
        "trim": lambda root, v: [{"time": 0, "set": f"{root}/Stabiliser/Elevator",
                                  "component": "SimpleServo2", "field": "offset", "value": v}],
    },
    "HangGlider": {
        "parts": ["Wing", "Tip_L", "Tip_R", "Fin", "AFrame", "Harness", "Pilot"],
        "watch": "Wing",
        "column": "bar",
        "trim": lambda root, v: [{"time": 0, "axis": "HangPitch", "value": v},
                                 {"time": 0, "axis": "HangRoll", "value": 0}],
    },
}


def glide(runner, scene, aircraft, setting, launch, work):
    kind = AIRCRAFT[aircraft]
    events = kind["trim"](aircraft, setting)
    if launch:
        speed, sink = launch
        for part in kind["parts"]:
            events.append({"time": 0, "set": f"{aircraft}/{part}", "component": "RigidBody",
                           "field": "velocity",
                           "value": [0, -sink, math.sqrt(max(speed * speed - sink * sink, 0))]})
    timeline, telemetry = os.path.join(work, "t.json"), os.path.join(work, "t.csv")
    with open(timeline, "w") as f:
        json.dump({"events": events}, f)
    subprocess.run([runner, "--headless", "--scene", scene, "--seconds", "120", "--watch",
                    f"{aircraft}/{kind['watch']}", "--input", timeline, "--telemetry", telemetry,
                    "--settings", "none"], check=True, stdout=subprocess.DEVNULL)
    with open(telemetry, newline="") as f:
        rows = [{k: float(v) for k, v in r.items()} for r in csv.DictReader(f)]
    steady = [r for r in rows if r["time"] >= 60]
    a, b = steady[0], steady[-1]
    lost = a["y"] - b["y"]
    swing = [r["airspeed"] for r in rows if 90 <= r["time"] < 105]
    return {kind["column"]: setting,
            "speed": round(sum(r["airspeed"] for r in steady) / len(steady), 2),
            "sink": round(lost / (b["time"] - a["time"]), 3),
            "glide_ratio": round(math.hypot(b["x"] - a["x"], b["z"] - a["z"]) / lost, 1),
            "pitch": round(sum(r["pitch"] for r in steady) / len(steady), 2),
            "swing": round(max(swing) - min(swing), 2)}


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("csv", help="polar to write")
    p.add_argument("--scene", default="assets/scenes/polar.json")
    p.add_argument("--aircraft", default="Sailplane", choices=sorted(AIRCRAFT),
                   help="the template's root object")
    p.add_argument("--runner", default="build/aloft")
    p.add_argument("--trims", "--elevators", dest="trims",
                   default="-6,-5,-4,-3,-2,-1,0,1,2,3,4,5,6,7,8,9,10",
                   help="trims: the sailplane's servo offsets (degrees trailing edge up) or the "
                        "hang glider's bar (-1 pulled in .. +1 pushed out)")
    args = p.parse_args()
    rows = []
    with tempfile.TemporaryDirectory() as work:
        for e in (float(v) for v in args.trims.split(",")):
            first = glide(args.runner, args.scene, args.aircraft, e, None, work)
            rows.append(glide(args.runner, args.scene, args.aircraft, e,
                              (first["speed"], first["sink"]), work))
            print(rows[-1])
    with open(args.csv, "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0]))
        w.writeheader()
        w.writerows(rows)


if __name__ == "__main__":
    main()

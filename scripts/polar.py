#!/usr/bin/env python3
"""Measure the sailplane's polar headless: one glide per elevator setting, as a CSV.

Each glide trims the elevator servo (`offset`) before the first frame, launches every part
(the sailplane template's six bodies, PARTS below) at the speed and sink that a first, plain
pass measured for that setting (so the glide starts on its trim and no phugoid is left to
average), flies 120 s and averages the last 60 s. Standard library only; needs the built
runner.

    scripts/polar.py --scene assets/scenes/polar.json --aircraft Sailplane polar.csv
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

# The bodies of assets/aircraft/sailplane.json; another template needs its own list and an
# elevator servo at <root>/Stabiliser/Elevator.
PARTS = ["Fuselage", "Wing", "AileronBay_L", "AileronBay_R", "Stabiliser", "Fin"]


def glide(runner, scene, aircraft, elevator, launch, work):
    events = [{"time": 0, "set": f"{aircraft}/Stabiliser/Elevator", "component": "SimpleServo2",
               "field": "offset", "value": elevator}]
    if launch:
        speed, sink = launch
        for part in PARTS:
            events.append({"time": 0, "set": f"{aircraft}/{part}", "component": "RigidBody",
                           "field": "velocity",
                           "value": [0, -sink, math.sqrt(max(speed * speed - sink * sink, 0))]})
    timeline, telemetry = os.path.join(work, "t.json"), os.path.join(work, "t.csv")
    with open(timeline, "w") as f:
        json.dump({"events": events}, f)
    subprocess.run([runner, "--headless", "--scene", scene, "--seconds", "120", "--watch",
                    f"{aircraft}/Fuselage", "--input", timeline, "--telemetry", telemetry,
                    "--settings", "none"], check=True, stdout=subprocess.DEVNULL)
    with open(telemetry, newline="") as f:
        rows = [{k: float(v) for k, v in r.items()} for r in csv.DictReader(f)]
    steady = [r for r in rows if r["time"] >= 60]
    a, b = steady[0], steady[-1]
    lost = a["y"] - b["y"]
    swing = [r["airspeed"] for r in rows if 90 <= r["time"] < 105]
    return {"elevator": elevator,
            "speed": round(sum(r["airspeed"] for r in steady) / len(steady), 2),
            "sink": round(lost / (b["time"] - a["time"]), 3),
            "glide_ratio": round(math.hypot(b["x"] - a["x"], b["z"] - a["z"]) / lost, 1),
            "pitch": round(sum(r["pitch"] for r in steady) / len(steady), 2),
            "swing": round(max(swing) - min(swing), 2)}


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("csv", help="polar to write")
    p.add_argument("--scene", default="assets/scenes/polar.json")
    p.add_argument("--aircraft", default="Sailplane", help="the template's root object")
    p.add_argument("--runner", default="build/aloft")
    p.add_argument("--elevators", default="-6,-5,-4,-3,-2,-1,0,1,2,3,4,5,6,7,8,9,10",
                   help="servo offsets, degrees trailing edge up")
    args = p.parse_args()
    rows = []
    with tempfile.TemporaryDirectory() as work:
        for e in (float(v) for v in args.elevators.split(",")):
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

#!/usr/bin/env python3
"""Draw the CSV of build/aloft_wind_section as a PNG: height against distance along the
section, each sample coloured by the wind's vertical speed (red rising, blue sinking), arrows
for the wind in the plane of the section (drawn to scale: no vertical exaggeration) and the
ground in brown. Standard library only; the font and the PNG writer are plot_telemetry.py's.

    build/aloft_wind_section --scene assets/scenes/ridge.json --speed 10 --from 270 \\
        --start -300,0 --end 300,0 --top 250 --step 2 > section.csv
    scripts/plot_wind_section.py section.csv docs/wind.png --axis-from -300 \\
        --title "RIDGE 10 KN FROM 270"
"""

import argparse
import csv
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from plot_telemetry import BLACK, WHITE, Canvas, label, nice_ticks, text_width  # noqa: E402

GROUND = (120, 95, 60)
SKY = (245, 245, 245)


def colour(w, limit):
    """Diverging: white at 0, red for rising air, blue for sinking, saturated at +-limit."""
    t = max(-1.0, min(1.0, w / limit))
    if t >= 0:
        return (255, int(255 * (1 - 0.85 * t)), int(255 * (1 - 0.9 * t)))
    t = -t
    return (int(255 * (1 - 0.9 * t)), int(255 * (1 - 0.7 * t)), 255)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("csv")
    ap.add_argument("png")
    ap.add_argument("--scale", type=float, default=1.5, help="pixels per metre")
    ap.add_argument("--limit", type=float, default=2.0, help="m/s of full colour")
    ap.add_argument("--arrows", type=float, default=20.0, help="metres between arrows")
    ap.add_argument("--title", default="")
    ap.add_argument("--axis-from", type=float, default=None,
                    help="label the axis as world x, this being the x where the section starts")
    args = ap.parse_args()

    samples, ground = {}, {}
    with open(args.csv, newline="") as f:
        for row in csv.DictReader(f):
            d, y = float(row["distance"]), float(row["height"])
            ground[d] = float(row["ground"])
            if row["vertical"]:
                samples[(d, y)] = (float(row["along"]), float(row["vertical"]))
    if not samples:
        sys.exit("plot_wind_section: no wind samples in " + args.csv)
    ds = sorted(ground)
    ys = sorted({y for _, y in samples})
    step = ds[1] - ds[0] if len(ds) > 1 else 1.0
    width_m, top = ds[-1] - ds[0], ys[-1]

    left, right, upper, lower = 70, 130, 40, 50
    pw, ph = int(width_m * args.scale), int(top * args.scale)
    c = Canvas(left + pw + right, upper + ph + lower)

    def px(d):
        return left + int(round((d - ds[0]) * args.scale))

    def py(y):
        return upper + ph - int(round(y * args.scale))

    c.rect(left, upper, left + pw, upper + ph, SKY)
    half = step / 2
    for (d, y), (_, w) in samples.items():
        bottom = ground[d] if y - step <= ground[d] else y - half  # no gap above the ground
        c.rect(px(d - half), py(y + half), px(d + half), py(bottom), colour(w, args.limit))
    for d in ds:  # the ground, over whatever the samples' cells reached
        c.rect(px(d - half), py(ground[d]), px(d + half), upper + ph, GROUND)

    # Arrows: a speed of 5 m/s draws 20 pixels.
    every = max(1, int(round(args.arrows / step)))
    for i, d in enumerate(ds):
        if i % every:
            continue
        for j, y in enumerate(ys):
            if j % every or (d, y) not in samples or y - ground[d] < step:
                continue
            u, w = samples[(d, y)]
            x0, y0 = px(d), py(y)
            x1, y1 = x0 + int(round(4 * u)), y0 - int(round(4 * w))
            c.line(x0, y0, x1, y1, BLACK, width=1)
            c.rect(x1 - 1, y1 - 1, x1 + 2, y1 + 2, BLACK)

    # Axes, ticks and the colour key.
    c.vline(left - 1, upper, upper + ph, BLACK)
    c.hline(left - 1, left + pw, upper + ph, BLACK)
    shift = args.axis_from or 0.0
    ticks, tstep = nice_ticks(ds[0] + shift, ds[-1] + shift, 6)
    for t in ticks:
        if ds[0] - 1e-6 <= t - shift <= ds[-1] + 1e-6:
            s = label(t, tstep)
            c.vline(px(t - shift), upper + ph, upper + ph + 5, BLACK)
            c.text(px(t - shift) - text_width(s) // 2, upper + ph + 9, s)
    ticks, tstep = nice_ticks(0, top, 5)
    for t in ticks:
        if t <= top + 1e-6:
            s = label(t, tstep)
            c.hline(left - 6, left - 1, py(t), BLACK)
            c.text(left - 10 - text_width(s), py(t) - 7, s)
    name = "X (M)" if args.axis_from is not None else "DISTANCE (M)"
    c.text(left + pw // 2 - text_width(name) // 2, upper + ph + 30, name)
    c.text(8, upper - 28, "HEIGHT (M)")
    if args.title:
        c.text(left + pw // 2 - text_width(args.title) // 2, 10, args.title)
    kx, ky, kh = left + pw + 30, upper + 20, min(ph - 40, 240)
    for k in range(kh):
        c.hline(kx, kx + 18, ky + k, colour(args.limit * (1 - 2 * k / (kh - 1)), args.limit))
    for v in (args.limit, 0.0, -args.limit):
        s = f"{v:.0f}" if v else "0"
        c.text(kx + 24, ky + int((1 - v / args.limit) / 2 * (kh - 1)) - 7, s)
    c.text(kx - 4, ky + kh + 10, "UP M/S")

    with open(args.png, "wb") as f:
        f.write(c.png())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Plot a headless run's telemetry CSV as a PNG: one panel per column over time.

Standard library only (zlib and struct write the PNG; a built-in 5x7 font draws the labels),
so it runs anywhere Python 3 does.

    build/aloft --headless --scene assets/scenes/glide-test.json --seconds 60 \\
        --watch Sailplane/Fuselage --telemetry glide.csv --settings none
    scripts/plot_telemetry.py glide.csv glide.png
    scripts/plot_telemetry.py glide.csv pitch.png --columns pitch,bank
    scripts/plot_telemetry.py turn.csv turn.png --columns heading,bank --unwrap heading
    scripts/plot_telemetry.py polar.csv polar.png --x elevator --columns speed,sink --points
"""

import argparse
import csv
import math
import struct
import sys
import zlib

# 5x7 glyphs, one string of five pixels a row, top row first.
FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    "/": ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
    "(": ["00010", "00100", "01000", "01000", "01000", "00100", "00010"],
    ")": ["01000", "00100", "00010", "00010", "00010", "00100", "01000"],
    "_": ["00000", "00000", "00000", "00000", "00000", "00000", "11111"],
    " ": ["00000"] * 7,
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11100", "10010", "10001", "10001", "10001", "10010", "11100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
}

# Units of the runner's telemetry columns, for the panel titles.
UNITS = {
    "time": "S", "x": "M", "y": "M", "z": "M", "vx": "M/S", "vy": "M/S", "vz": "M/S",
    "airspeed": "M/S", "height_agl": "M", "vertical_speed": "M/S", "heading": "DEG",
    "pitch": "DEG", "bank": "DEG", "wind_x": "M/S", "wind_y": "M/S", "wind_z": "M/S",
    "elevator": "DEG", "speed": "M/S", "sink": "M/S",
}

WHITE = (255, 255, 255)
BLACK = (30, 30, 30)
GRID = (222, 222, 222)
ZERO = (160, 160, 160)
COLOURS = [(200, 40, 30), (30, 90, 200), (20, 140, 60), (160, 60, 170), (210, 130, 0)]


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = bytearray(WHITE * (width * height))

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = 3 * (y * self.width + x)
            self.pixels[i:i + 3] = bytes(colour)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(y0, 0), min(y1, self.height)):
            for x in range(max(x0, 0), min(x1, self.width)):
                self.set(x, y, colour)

    def hline(self, x0, x1, y, colour):
        self.rect(x0, y, x1 + 1, y + 1, colour)

    def vline(self, x, y0, y1, colour):
        self.rect(x, y0, x + 1, y1 + 1, colour)

    def line(self, x0, y0, x1, y1, colour, width=2):
        # Bresenham, stamped `width` pixels square.
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.rect(x0, y0, x0 + width, y0 + width, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def text(self, x, y, s, colour=BLACK, scale=2):
        for ch in s.upper():
            glyph = FONT.get(ch, FONT[" "])
            for row, bits in enumerate(glyph):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + col * scale, y + row * scale,
                                  x + (col + 1) * scale, y + (row + 1) * scale, colour)
            x += 6 * scale

    def png(self):
        raw = b"".join(b"\x00" + bytes(self.pixels[3 * y * self.width:3 * (y + 1) * self.width])
                       for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def text_width(s, scale=2):
    return 6 * scale * len(s) - scale


def nice_ticks(lo, hi, target=5):
    """Round tick values covering [lo, hi]: steps of 1, 2 or 5 times a power of ten."""
    if not hi > lo:
        lo, hi = lo - 1.0, hi + 1.0
    raw = (hi - lo) / target
    power = 10.0 ** math.floor(math.log10(raw))
    step = next(m * power for m in (1, 2, 5, 10) if m * power >= raw)
    first = math.floor(lo / step + 1e-9) * step
    last = math.ceil(hi / step - 1e-9) * step
    n = int(round((last - first) / step))
    return [first + i * step for i in range(n + 1)], step


def label(value, step):
    decimals = max(0, -int(math.floor(math.log10(step) + 1e-9)))
    s = f"{value:.{decimals}f}"
    return "0" if float(s) == 0 else s


def read_columns(path, names, x="time"):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    if not rows:
        sys.exit(f"plot_telemetry: {path}: empty file")
    header = rows[0]
    missing = [n for n in [x] + names if n not in header]
    if missing:
        sys.exit(f"plot_telemetry: {path}: no column {', '.join(missing)}")
    index = {n: header.index(n) for n in [x] + names}
    data = {n: [] for n in index}
    for row in rows[1:]:
        if len(row) < len(header):
            continue
        for n, i in index.items():
            data[n].append(float(row[i]))
    if len(data[x]) < 2:
        sys.exit(f"plot_telemetry: {path}: fewer than two rows")
    return data


def unwrap(values):
    """Degrees read back in 0..360 as one continuous angle: a turn climbs instead of jumping."""
    out, offset = [], 0.0
    for i, v in enumerate(values):
        if i > 0:
            step = v + offset - out[-1]
            offset -= 360.0 * round(step / 360.0)
        out.append(v + offset)
    return out


def plot(data, names, width, panel_height, x_name="time", marks=False):
    left, right, top, gap, bottom = 90, 30, 16, 58, 56
    height = top + len(names) * (panel_height + gap) - gap + bottom
    c = Canvas(width, height)
    t = data[x_name]
    x_ticks, x_step = nice_ticks(t[0], t[-1], 10)
    t0, t1 = x_ticks[0], x_ticks[-1]
    pw = width - left - right

    def px(v):
        return left + int(round((v - t0) / (t1 - t0) * (pw - 1)))

    for k, name in enumerate(names):
        y0 = top + 26 + k * (panel_height + gap)
        ph = panel_height - 26
        values = data[name]
        y_ticks, y_step = nice_ticks(min(values), max(values), 4)
        v0, v1 = y_ticks[0], y_ticks[-1]

        def py(v):
            return y0 + ph - 1 - int(round((v - v0) / (v1 - v0) * (ph - 1)))

        unit = UNITS.get(name)
        c.text(left, y0 - 22, name.replace("_", " ") + (f" ({unit})" if unit else ""))
        for v in y_ticks:
            y = py(v)
            c.hline(left, left + pw - 1, y, ZERO if abs(v) < y_step * 1e-6 else GRID)
            s = label(v, y_step)
            c.hline(left - 6, left - 1, y, BLACK)
            c.text(left - 10 - text_width(s), y - 7, s)
        for v in x_ticks:
            x = px(v)
            c.vline(x, y0, y0 + ph - 1, GRID)
            c.vline(x, y0 + ph, y0 + ph + 5, BLACK)
        # Axes drawn over the grid.
        c.hline(left, left + pw - 1, y0, BLACK)
        c.hline(left, left + pw - 1, y0 + ph - 1, BLACK)
        c.vline(left, y0, y0 + ph - 1, BLACK)
        c.vline(left + pw - 1, y0, y0 + ph - 1, BLACK)
        colour = COLOURS[k % len(COLOURS)]
        points = [(px(a), py(b)) for a, b in zip(t, values)]
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            c.line(xa, ya, xb, yb, colour)
        if marks:
            for xa, ya in points:
                c.rect(xa - 3, ya - 3, xa + 4, ya + 4, colour)
        for v in x_ticks:
            s = label(v, x_step)
            c.text(px(v) - text_width(s) // 2, y0 + ph + 10, s)
    unit = UNITS.get(x_name)
    title = (x_name.replace("_", " ") + (f" ({unit})" if unit else "")).upper()
    c.text(left + pw // 2 - text_width(title) // 2, height - 24, title)
    return c


def main():
    p = argparse.ArgumentParser(description="Plot telemetry CSV columns over time as a PNG.")
    p.add_argument("csv", help="telemetry from aloft --headless --telemetry")
    p.add_argument("png", help="image to write")
    p.add_argument("--columns", default="height_agl,airspeed,vertical_speed",
                   help="comma-separated columns, one panel each (default: %(default)s)")
    p.add_argument("--width", type=int, default=960)
    p.add_argument("--panel-height", type=int, default=230)
    p.add_argument("--unwrap", default="",
                   help="comma-separated angle columns (degrees) to plot as continuous angles, "
                        "e.g. heading")
    p.add_argument("--x", default="time",
                   help="the column along the horizontal axis, in increasing order "
                        "(default: %(default)s), e.g. elevator for a polar")
    p.add_argument("--points", action="store_true", help="mark every row with a dot")
    args = p.parse_args()
    names = [n.strip() for n in args.columns.split(",") if n.strip()]
    data = read_columns(args.csv, names, args.x)
    for n in (n.strip() for n in args.unwrap.split(",") if n.strip()):
        if n not in data:
            sys.exit(f"plot_telemetry: --unwrap {n}: not among the plotted columns")
        data[n] = unwrap(data[n])
    image = plot(data, names, args.width, args.panel_height, args.x, args.points)
    with open(args.png, "wb") as f:
        f.write(image.png())


if __name__ == "__main__":
    main()

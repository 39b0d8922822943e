#!/usr/bin/env python3
# Writes assets/terrain/ridge.png, the heightmap of assets/scenes/ridge.json: one long straight
# ridge on a level plain, its crest running along z. Across it (along x) the profile is a
# cosine hill; along it the crest is level for CREST metres and rounds off to the plain at both
# ends. Full white is the tile's size y (the ridge's height), so the file holds shape only.
# 16-bit grey with nothing but zlib and struct. Run from the repository root:
#   python3 scripts/make_ridge.py
import math
import struct
import zlib

SAMPLES = 257        # a side, over the tile's 1024 m: 4 m apart
EXTENT = 1024.0      # metres
CENTRE_X = 512.0     # crest line, metres from the tile's corner
HALF_WIDTH = 160.0   # metres from the crest to the foot of either face
CREST = 600.0        # metres of level crest, centred on the tile
END_ROUNDING = 140.0  # metres over which each end falls to the plain


def height(x, z):
    d = abs(x - CENTRE_X) / HALF_WIDTH
    across = 0.5 * (1.0 + math.cos(math.pi * d)) if d < 1.0 else 0.0
    beyond = max(0.0, abs(z - EXTENT / 2) - CREST / 2) / END_ROUNDING
    along = 0.5 * (1.0 + math.cos(math.pi * beyond)) if beyond < 1.0 else 0.0
    return across * along


def png(path, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    fmt = ">" + "H" * len(rows[0])
    raw = b"".join(b"\x00" + struct.pack(fmt, *row) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 16, 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


step = EXTENT / (SAMPLES - 1)
# The image is a map seen from above: its top row is the edge of greatest z.
rows = [[round(65535 * height(i * step, (SAMPLES - 1 - r) * step)) for i in range(SAMPLES)]
        for r in range(SAMPLES)]
png("assets/terrain/ridge.png", rows)

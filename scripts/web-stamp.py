#!/usr/bin/env python3
"""Finishes the web site folder after a build: draws the home-screen icons and stamps the
service worker with a hash of the site's files, so that a new build replaces the offline copy.
Usage: web-stamp.py SITE_DIR"""
import hashlib
import math
import os
import re
import struct
import sys
import zlib


def png(path, size):
    """A glider's outline, white on the sky's blue."""
    sky = (0x6F, 0x8F, 0xAE)
    rows = []
    for j in range(size):
        y = (j + 0.5) / size * 2 - 1
        row = bytearray([0])
        for i in range(size):
            x = (i + 0.5) / size * 2 - 1
            wing = abs(y + 0.08 + 0.18 * abs(x)) < 0.055 and abs(x) < 0.86
            body = abs(x) < 0.045 and -0.45 < y < 0.62
            tail = abs(y - 0.56) < 0.045 and abs(x) < 0.26
            t = 1 - 0.25 * (y + 1) / 2
            c = (255, 255, 255) if (wing or body or tail) else tuple(int(v * t + 40 * (1 - t)) for v in sky)
            row += bytes(c)
        rows.append(bytes(row))
    raw = zlib.compress(b''.join(rows), 9)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', raw) + chunk(b'IEND', b''))


def main():
    site = sys.argv[1]
    for size in (192, 512):
        png(os.path.join(site, 'icon-%d.png' % size), size)
    digest = hashlib.sha256()
    for name in sorted(os.listdir(site)):
        p = os.path.join(site, name)
        if os.path.isfile(p) and name != 'sw.js':
            with open(p, 'rb') as f:
                digest.update(name.encode() + b'\0' + f.read())
    sw = os.path.join(site, 'sw.js')
    with open(sw) as f:
        text = f.read()
    text = re.sub(r"const VERSION = '[^']*';", "const VERSION = '%s';" % digest.hexdigest()[:16], text)
    with open(sw, 'w') as f:
        f.write(text)


if __name__ == '__main__':
    main()

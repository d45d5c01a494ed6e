#!/usr/bin/env python3
"""Writes the program's own brush tips (data/brush) and textures (data/texture).

Every picture is computed here from a fixed seed, so running the script again gives the
same files byte for byte. The pictures are 8-bit grey PNGs: black is full density and
white is empty, as the brush and texture loaders read a picture without alpha.
Run from the repository root: python3 scripts/make_brush_data.py
"""
import math
import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def write_png(path, width, height, rows):
    """rows: height lists of width densities 0..255 (stored as 255 - density)."""
    raw = b"".join(b"\x00" + bytes(255 - max(0, min(255, int(v))) for v in row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def picture(size, density):
    return [[density(x, y) for x in range(size)] for y in range(size)]


def supersampled(size, inside, n=4):
    """Coverage of a shape (inside(u, v) with u, v in -1..1) as 0..255."""
    def density(x, y):
        hits = 0
        for j in range(n):
            for i in range(n):
                u = (x + (i + 0.5) / n) / size * 2 - 1
                v = (y + (j + 0.5) / n) / size * 2 - 1
                hits += 1 if inside(u, v) else 0
        return 255 * hits // (n * n)
    return picture(size, density)


def tips():
    out = {}
    size = 64
    out["soft_round.png"] = picture(
        size, lambda x, y: 255 * math.exp(-((((x + 0.5) / size * 2 - 1) ** 2 + ((y + 0.5) / size * 2 - 1) ** 2) * 4.5)))
    out["square.png"] = supersampled(size, lambda u, v: abs(u) < 0.8 and abs(v) < 0.8)

    def star(u, v):
        a = math.atan2(v, u)
        r = math.hypot(u, v)
        return r < 0.45 + 0.45 * (0.5 + 0.5 * math.cos(5 * a)) ** 2
    out["star.png"] = supersampled(size, star)
    out["flat.png"] = supersampled(size, lambda u, v: (u / 0.95) ** 2 + (v / 0.3) ** 2 < 1)

    rng = random.Random(20261215)
    dots = [(rng.uniform(-0.8, 0.8), rng.uniform(-0.8, 0.8), rng.uniform(0.05, 0.18)) for _ in range(22)]
    out["splatter.png"] = supersampled(size, lambda u, v: any((u - a) ** 2 + (v - b) ** 2 < r * r for a, b, r in dots))

    rng = random.Random(7)
    grain = [[rng.random() for _ in range(size)] for _ in range(size)]
    def chalk(x, y):
        u = (x + 0.5) / size * 2 - 1
        v = (y + 0.5) / size * 2 - 1
        r = math.hypot(u, v)
        return 255 if r < 0.9 and grain[y][x] < 0.75 - 0.5 * r else 0
    out["textured/chalk.png"] = picture(size, chalk)
    return out


def textures():
    out = {}
    size = 64
    # A woven canvas: two sets of threads crossing.
    out["canvas.png"] = picture(size, lambda x, y: 60 + 50 * math.sin(x * math.pi / 4) ** 2 * (1 if (x // 8 + y // 8) % 2 else 0.4)
                                + 50 * math.sin(y * math.pi / 4) ** 2 * (0.4 if (x // 8 + y // 8) % 2 else 1))
    out["dots.png"] = picture(size, lambda x, y: 255 if ((x % 8) - 3.5) ** 2 + ((y % 8) - 3.5) ** 2 < 7 else 0)
    out["stripes.png"] = picture(size, lambda x, y: 200 if (x + y) % 8 < 3 else 0)

    rng = random.Random(1215)
    noise = [[rng.random() for _ in range(size)] for _ in range(size)]
    def smooth(x, y):
        total = 0.0
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                total += noise[(y + dy) % size][(x + dx) % size]
        return total / 9
    out["paper/rough.png"] = picture(size, lambda x, y: 40 + 200 * max(0.0, smooth(x, y) - 0.35) / 0.65)
    out["paper/fine.png"] = picture(size, lambda x, y: 30 + 90 * noise[y][x])
    return out


def main():
    for folder, pictures in (("brush", tips()), ("texture", textures())):
        for name, rows in pictures.items():
            write_png(os.path.join(ROOT, folder, name), len(rows[0]), len(rows), rows)


if __name__ == "__main__":
    main()

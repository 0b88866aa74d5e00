#!/usr/bin/env python3
"""Checks the level pictures the way the game measures them.

The game draws a level picture into a transparent bitmap and counts every pixel whose alpha is
not 0; explosions erase discs from it and the player passes at 80 % destroyed. So what matters is
the opaque area: this renders each picture with rsvg-convert (Debian "librsvg2-bin") and reports
its opaque share of the box, its opaque pieces and the transparent holes enclosed by the subject.

    tools/check-level-art.py [--png DIR] [FILE.svg ...]   (default: assets/art/levels/*.svg)

A picture fails when its size is not 720 x 620, its opaque share lies outside 30 %..60 %, or it
encloses a transparent hole smaller than MIN_HOLE pixels (a seam between shapes rather than a
window meant to be there). The exit status is 1 when any picture fails.
"""

import argparse
import collections
import glob
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

WIDTH, HEIGHT = 720, 620
MIN_SHARE, MAX_SHARE = 0.30, 0.60
MIN_HOLE = 30  # pixels; a real window in the art is far larger
SMALL_PIECE = 200  # opaque pieces below this many pixels are counted as crumbs


def decode_png(data):
    """Returns (width, height, alpha bytes) of an 8-bit RGBA or RGB PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"unsupported PNG (depth {depth}, colour {colour}, interlace {interlace})")
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    prev = bytearray(stride)
    alpha = bytearray(width * height)
    at = 0
    for y in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        elif kind != 0:
            raise ValueError(f"bad filter {kind}")
        if bpp == 4:
            alpha[y * width:(y + 1) * width] = line[3::4]
        else:
            alpha[y * width:(y + 1) * width] = b"\xff" * width
        prev = line
    return width, height, alpha


def components(mask, width, height):
    """Sizes of the 4-connected components of the set cells, and whether each touches the border."""
    seen = bytearray(len(mask))
    found = []
    for start in range(len(mask)):
        if not mask[start] or seen[start]:
            continue
        seen[start] = 1
        queue = collections.deque([start])
        size, border = 0, False
        while queue:
            i = queue.popleft()
            size += 1
            x, y = i % width, i // width
            if x == 0 or y == 0 or x == width - 1 or y == height - 1:
                border = True
            for j, ok in ((i - 1, x > 0), (i + 1, x < width - 1), (i - width, y > 0), (i + width, y < height - 1)):
                if ok and mask[j] and not seen[j]:
                    seen[j] = 1
                    queue.append(j)
        found.append((size, border))
    return found


def render(svg, png):
    subprocess.run(["rsvg-convert", "-f", "png", "-o", png, svg], check=True)


def check(svg, png):
    problems = []
    text = open(svg, encoding="utf-8").read()
    root = re.search(r"<svg\b[^>]*>", text)
    if not root or 'width="720"' not in root.group(0) or 'height="620"' not in root.group(0) or \
            'viewBox="0 0 720 620"' not in root.group(0):
        problems.append('root is not width="720" height="620" viewBox="0 0 720 620"')
    render(svg, png)
    with open(png, "rb") as f:
        width, height, alpha = decode_png(f.read())
    if (width, height) != (WIDTH, HEIGHT):
        problems.append(f"renders {width} x {height}")
    opaque = bytearray(1 if a else 0 for a in alpha)
    count = sum(opaque)
    share = count / (width * height)
    if not MIN_SHARE <= share <= MAX_SHARE:
        problems.append(f"opaque share {share:.1%} outside {MIN_SHARE:.0%}..{MAX_SHARE:.0%}")
    pieces = sorted((s for s, _ in components(opaque, width, height)), reverse=True)
    clear = bytearray(1 - o for o in opaque)
    holes = sorted(s for s, border in components(clear, width, height) if not border)
    seams = [s for s in holes if s < MIN_HOLE]
    if seams:
        problems.append(f"{len(seams)} enclosed transparent hole(s) under {MIN_HOLE} px: {seams[:8]}")
    return {
        "share": share,
        "pieces": len(pieces),
        "crumbs": sum(1 for s in pieces if s < SMALL_PIECE),
        "main": pieces[0] / count if count else 0.0,
        "holes": len(holes),
        "problems": problems,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--png", help="keep the rendered PNGs in this folder")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    files = args.files or sorted(glob.glob(os.path.join(os.path.dirname(__file__), "..", "assets", "art",
                                                        "levels", "*.svg")))
    if not files:
        print("no pictures", file=sys.stderr)
        return 1
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        out = args.png or tmp
        os.makedirs(out, exist_ok=True)
        print(f"{'picture':<14} {'opaque':>7} {'pieces':>6} {'crumbs':>6} {'largest':>8} {'holes':>5}")
        for svg in files:
            name = os.path.splitext(os.path.basename(svg))[0]
            r = check(svg, os.path.join(out, name + ".png"))
            print(f"{name:<14} {r['share']:>7.1%} {r['pieces']:>6} {r['crumbs']:>6} {r['main']:>8.1%} {r['holes']:>5}")
            for p in r["problems"]:
                print(f"  {name}: {p}")
            failed += bool(r["problems"])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

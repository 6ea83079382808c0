#!/usr/bin/env python3
"""Turns grabs the window tests kept (binary PPM files) into the README's
gallery: each named grab becomes NAME.png in the output folder, at half
size (each 2 x 2 block of pixels averaged), small enough to keep in the
repository. Only Python's own zlib is needed.

    tools/gallery.py GRABS_FOLDER OUTPUT_FOLDER NAME [NAME ...]
"""

import os
import struct
import sys
import zlib

# A PNG larger than this is reported, so that the gallery stays small.
LIMIT_BYTES = 200 * 1024


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height, depth, pixels = data.split(maxsplit=4)
    if magic != b"P6" or depth != b"255":
        raise ValueError("%s is not an 8-bit binary PPM" % path)
    width, height = int(width), int(height)
    if len(pixels) < width * height * 3:
        raise ValueError("%s is cut short" % path)
    return width, height, pixels


def half(width, height, pixels):
    w, h = width // 2, height // 2
    rows = []
    stride = width * 3
    for y in range(h):
        top = pixels[2 * y * stride:(2 * y + 1) * stride]
        bottom = pixels[(2 * y + 1) * stride:(2 * y + 2) * stride]
        row = bytearray(w * 3)
        for x in range(w):
            for c in range(3):
                i = 6 * x + c
                row[3 * x + c] = (top[i] + top[i + 3] + bottom[i] + bottom[i + 3] + 2) // 4
        rows.append(bytes(row))
    return w, h, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    # Each row filtered by "Sub" (the difference to the pixel on its left),
    # which suits painted gradients better than none.
    raw = bytearray()
    for row in rows:
        raw.append(1)
        prev = bytes(3) + row[:-3]
        raw.extend((a - b) & 0xFF for a, b in zip(row, prev))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    grabs, output, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(output, exist_ok=True)
    failed = False
    for name in names:
        source = os.path.join(grabs, name + ".ppm")
        if not os.path.exists(source):
            print("no grab %s" % source, file=sys.stderr)
            failed = True
            continue
        target = os.path.join(output, name + ".png")
        write_png(target, *half(*read_ppm(source)))
        size = os.path.getsize(target)
        print("%s: %d KB" % (target, (size + 1023) // 1024))
        if size > LIMIT_BYTES:
            print("%s is larger than %d KB" % (target, LIMIT_BYTES // 1024), file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

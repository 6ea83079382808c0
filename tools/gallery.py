#!/usr/bin/env python3
"""Turns frames the screen gallery kept (PNG files, 8-bit RGB or RGBA, as
tests/gallery writes them) into the README's gallery: each named frame
becomes a PNG in the output folder, at half size (each 2 x 2 block of
pixels averaged), small enough to keep in the repository. Only Python's own
zlib is needed.

    tools/gallery.py FRAMES_FOLDER OUTPUT_FOLDER NAME[=TARGET] ...

NAME is the frame's moment ("map-1"), TARGET the picture's name in the
output folder (the moment's own name when none is given).
"""

import os
import struct
import sys
import zlib

# A PNG larger than this is reported, so that the gallery stays small.
LIMIT_BYTES = 200 * 1024


def read_png(path):
    """Width, height and rows of RGB bytes of a non-interlaced 8-bit PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            channels = {2: 3, 6: 4}.get(colour, 0)
            if depth != 8 or channels == 0 or interlace != 0:
                raise ValueError("%s is not an 8-bit RGB or RGBA PNG without interlace" % path)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        previous = line
        rows.append(bytes(line) if channels == 3 else bytes(b for i, b in enumerate(line) if i % 4 != 3))
    return width, height, b"".join(rows)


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
    frames, output, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(output, exist_ok=True)
    failed = False
    for name in names:
        moment, _, target_name = name.partition("=")
        source = os.path.join(frames, moment + ".png")
        if not os.path.exists(source):
            print("no frame %s" % source, file=sys.stderr)
            failed = True
            continue
        target = os.path.join(output, (target_name or moment) + ".png")
        write_png(target, *half(*read_png(source)))
        size = os.path.getsize(target)
        print("%s: %d KB" % (target, (size + 1023) // 1024))
        if size > LIMIT_BYTES:
            print("%s is larger than %d KB" % (target, LIMIT_BYTES // 1024), file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the tile layouts of the default data set into data/Layouts/.

Each layout is built here from a few shapes (rows of tiles, blocks, stacks) so
that it stays symmetric left to right about the middle of the 1024 x 768
board (a tile at half-cell column c has its twin at 36 - c); a whole shape may
move up or down a row or two to sit centred between the board's top and
bottom frames. Every tile shows whole between the frames: the board draws a
tile's picture (58 x 69) from y = 85 + 31 row - 5 layer, and the tiles are
played from y 85 (the top frame's hem) to 670 (the bottom one's), so a
layout's rows span at most 17 half rows and its first tile row may not
carry a tile above layer 0 (datalint checks both). The tile lists are in file order, which matters for chains: a
horizontal chain's bridge is listed between its two ends. Run from anywhere;
the files are rewritten.

A layout made for a game type other than the usual one says so in the key
GAMETYPE of its [info] section (1 collection swap, 2 layer by layer): the
game takes the type from the level, and the data check (datalint) holds the
layout to the rules of that type. The memory game's layouts are the files
"mem001.lay" to "mem004.lay", which it loads by name.

  make-layouts.py              writes the .lay files
  make-layouts.py --preview D  also draws every layout as D/<name>.png (the
                               tiles as the board places them, back to front)
"""

import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "Layouts")

# Kinds as the files write them (1-based).
PLAIN, SWAP, CHANGE, SPECIAL, REMOVER, SHOWMATCH, GOAL = 1, 2, 3, 4, 5, 6, 7
CHAIN_END, CHAIN_BRIDGE = 8, 9

MID_COL = 18  # the column whose tile is centred across the screen
MID_ROW = 9   # the row whose tile is centred between the board's frames


# Game types.
USUAL, SWAP_COLL, ONE_COLL = 0, 1, 2


class Layout:
    def __init__(self, name, shift=0, game_type=USUAL, file_name=None):
        self.name = name
        self.shift = shift  # rows the whole shape moves down, to sit centred
        self.game_type = game_type
        self.file_name = file_name or name + ".lay"
        self.tiles = []  # (layer, row, col, kind, group), in file order

    def add(self, layer, row, col, kind=PLAIN, group=0):
        self.tiles.append((layer, row + self.shift, col, kind, group))

    def row(self, layer, row, count, kind=PLAIN, centre=MID_COL):
        """count tiles side by side, centred on the middle column."""
        first = centre - (count - 1)
        for i in range(count):
            self.add(layer, row, first + 2 * i, kind)

    def block(self, layer, rows, cols, kind=PLAIN, centre=MID_COL, middle=MID_ROW):
        """rows x cols tiles side by side, centred on the middle."""
        top = middle - (rows - 1)
        for i in range(rows):
            self.row(layer, top + 2 * i, cols, kind, centre)

    def spaced(self, rows, cols, step=3):
        """rows x cols tiles on layer 0 a half cell apart, so that every one
        of them is free, centred on the board."""
        top = MID_ROW - (rows - 1)
        first = MID_COL - (cols - 1) * step // 2
        for i in range(rows):
            for j in range(cols):
                self.add(0, top + 2 * i, first + step * j)

    def mirrored(self, layer, row, col, kind=PLAIN):
        """A tile and its twin across the middle column (once when they meet)."""
        self.add(layer, row, col, kind)
        if 36 - col != col:
            self.add(layer, row, 36 - col, kind)

    def text(self):
        layers = max(t[0] for t in self.tiles) + 1
        rows = max(t[1] for t in self.tiles) + 2
        cols = max(t[2] for t in self.tiles) + 2
        lines = [
            "[info]",
            "LAYOUTNAME=" + self.name,
            "ITEMSCOUNT=%d" % len(self.tiles),
            "LAYERCOUNT=%d" % layers,
            "ROWCOUNT=%d" % rows,
            "COLCOUNT=%d" % cols,
        ]
        if self.game_type != USUAL:
            lines.append("GAMETYPE=%d" % self.game_type)
        for i, t in enumerate(self.tiles):
            lines.append("%d=%d;%d;%d;%d;%d" % ((i,) + t))
        return "".join(line + "\r\n" for line in lines)


def lotus():
    """A lotus flower: a tall middle petal and two petals leaning out on
    each side over a rounded bowl, the flower's heart raised in the middle.
    The outer petals stand clear of the bowl's rows, so that no row is
    longer than the bowl itself."""
    lay = Layout("Lotus", shift=2)
    # Layer 0: the petals from the middle outwards, then the bowl.
    lay.add(0, 1, 18)
    lay.row(0, 3, 2)
    lay.row(0, 5, 2)
    for row, col in ((5, 14), (3, 13), (7, 10), (5, 9)):
        lay.mirrored(0, row, col)
    for row, count in ((7, 6), (9, 8), (11, 6), (13, 4)):
        lay.row(0, row, count)
    # Layer 1: the heart, half a row down; layer 2: the seed pod on it.
    lay.row(1, 8, 2)
    lay.add(2, 8, 18)
    return lay


def bridge():
    """Two towers joined by a chained bridge: when the two tiles at the ends
    of the bridge are matched, the whole span goes with them. The towers are
    tall and only their middles rise, so every row of a tower opens from its
    ends; the bridge stands clear of the towers, so it never holds a tower's
    row shut."""
    lay = Layout("Bridge")
    for side in (-1, 1):
        centre = MID_COL + side * 12
        # A 7 x 4 base, a 2 x 2 storey on its middle and a top tile across it.
        lay.block(0, 7, 4, centre=centre)
        lay.block(1, 2, 2, centre=centre)
        lay.add(2, MID_ROW, centre)
    # The span on layer 0, a half tile clear of each tower, listed from its
    # left end to its right end.
    lay.add(0, MID_ROW, 12, CHAIN_END)
    for col in range(14, 24, 2):
        lay.add(0, MID_ROW, col, CHAIN_BRIDGE)
    lay.add(0, MID_ROW, 24, CHAIN_END)
    return lay


def pagoda():
    """A pagoda: eight storeys of eaves and halls, each split by the central
    pillar, whose tiles stand on every other storey, under a spire. Each
    half storey opens from both its ends."""
    lay = Layout("Pagoda")
    lay.row(0, 0, 2)
    # (row, tiles) from the top eave down to the base.
    storeys = [(2, 6), (4, 4), (6, 8), (8, 6), (10, 10), (12, 8), (14, 12), (16, 10)]
    for row, count in storeys:
        # Each half from the pillar outwards, a half tile clear of it.
        for i in range(count // 2):
            lay.mirrored(0, row, 16 - 2 * i)
        # The pillar: two tiles over the gap, on the eaves.
        if row in (2, 6, 10, 14):
            lay.mirrored(1, row, 17)
    return lay


def fortress():
    """A walled fortress: walls broken by embrasures so that each stretch
    opens from both ends, a gate in the top and the bottom wall with the goal
    tiles under its gatehouse, guard posts in the courtyard hiding the bonus
    tiles, and a keep in the middle."""
    lay = Layout("Fortress")
    middle = 8  # the courtyard's middle row, between the walls

    def wall(row):
        # Layer 0: a stretch of four from each corner, then the gate: a tile
        # either side of the two goal tiles.
        for col in (5, 7, 9, 11):
            lay.mirrored(0, row, col)
        lay.mirrored(0, row, 15)
        lay.mirrored(0, row, 17, GOAL)
        # Layer 1: the wall walk and the gatehouse, half a tile off the
        # wall, so that no tile stands square on another.
        for col in (6, 8, 10, 16):
            lay.mirrored(1, row, col)
        lay.add(1, row, MID_COL)

    wall(middle - 7)
    wall(middle + 7)
    # The side walls, one tile deep between the corners.
    for row in range(middle - 5, middle + 7, 2):
        lay.mirrored(0, row, 5)
    # Guard posts: a bonus tile under a plain one.
    for kind, row, col in ((SWAP, middle - 3, 10), (CHANGE, middle - 3, 26), (REMOVER, middle + 3, 10),
                           (SHOWMATCH, middle + 3, 26)):
        lay.add(0, row, col, kind)
    for row in (middle - 3, middle + 3):
        lay.mirrored(1, row, 10)
    # The keep.
    lay.block(0, 3, 4, middle=middle)
    lay.block(1, 2, 3, middle=middle)
    lay.block(2, 1, 2, middle=middle)
    return lay


def pavilion():
    """The scholar's pavilion, a board of the full 144 tiles: a hall with a
    side pavilion on either hand, the hall's roof with four lanterns on it,
    and a small roof on each side pavilion. Every tile that stands on others
    straddles two or four of them (the hall's roof half a tile across the
    hall's rows, the lanterns half a row across the roof's, the small roofs
    across both), so a tile and all that lies under it always make an odd
    count: a game can never end on two tiles, one on the other, that no
    shuffle could part. The hall's rows are short and the pavilions stand
    apart from it, so the board opens from many ends at once. It rises a row
    above the middle, to sit centred between the frames."""
    lay = Layout("Pavilion", shift=-1)
    for row, count in zip(range(2, 18, 2), (8, 6, 8, 8, 8, 8, 6, 8)):
        lay.row(0, row, count)
    # The side pavilions, a tile's width clear of the hall.
    for row, count in zip(range(2, 18, 2), (2, 3, 3, 3, 3, 3, 3, 2)):
        lay.row(0, row, count, centre=5)
        lay.row(0, row, count, centre=31)
    # The roof on the hall's four middle rows, then the lanterns.
    lay.block(1, 4, 7)
    for row in (7, 11):
        lay.mirrored(2, row, 16)
    # The side pavilions' roofs, each tile over four.
    for row in (7, 11):
        for col in (4, 6):
            lay.mirrored(1, row, col)
    assert stacks_are_odd(lay), "a Pavilion tile and the tiles under it make an even count"
    return lay


def stacks_are_odd(lay):
    """Whether every tile and all the tiles under it, however deep, make an
    odd count (a tile lies on another one layer down when their places are
    at most a half cell apart each way)."""
    places = [t[:3] for t in lay.tiles]
    under = [[j for j, b in enumerate(places)
              if b[0] == a[0] - 1 and abs(a[1] - b[1]) <= 1 and abs(a[2] - b[2]) <= 1] for a in places]
    for i in range(len(places)):
        stack, seen = [i], {i}
        while stack:
            for j in under[stack.pop()]:
                if j not in seen:
                    seen.add(j)
                    stack.append(j)
        if len(seen) % 2 == 0:
            return False
    return True


def courtyard():
    """Collection swap: a paved courtyard of 8 x 6 tiles on one layer."""
    lay = Layout("Courtyard", game_type=SWAP_COLL)
    lay.block(0, 6, 8)
    return lay


def terraces():
    """Collection swap: tea terraces, a field of 10 x 6 tiles with a terrace
    of 6 x 2 on its middle; the field under the terrace opens as the terrace
    goes."""
    lay = Layout("Terraces", game_type=SWAP_COLL)
    lay.block(0, 6, 10)
    lay.block(1, 2, 6)
    return lay


def lanterns():
    """Layer by layer: a lantern of five layers, each a smaller block on the
    one below, half a tile in from its edges."""
    lay = Layout("Lanterns", game_type=ONE_COLL)
    for layer, (rows, cols) in enumerate(((5, 6), (4, 5), (3, 4), (2, 3), (1, 2))):
        lay.block(layer, rows, cols)
    return lay


def tower():
    """Layer by layer: a tower of six layers, its base as wide as a layer
    may be (42 tiles, as many as there are faces)."""
    lay = Layout("Tower", game_type=ONE_COLL)
    for layer, (rows, cols) in enumerate(((6, 7), (5, 6), (4, 5), (3, 4), (2, 3), (1, 2))):
        lay.block(layer, rows, cols)
    return lay


def memory(number, rows, cols):
    """The memory game's board number: rows x cols tiles a little apart, so
    that any of them may be turned up."""
    lay = Layout("Memory%d" % number, file_name="mem%03d.lay" % number)
    lay.spaced(rows, cols)
    return lay


def write_png(path, width, height, pixels):
    raw = b"".join(b"\0" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def preview(lay, path):
    width, height = 1024, 768
    pixels = bytearray([40, 60, 40] * width * height)
    colours = {PLAIN: (235, 225, 200), SWAP: (120, 170, 255), CHANGE: (255, 170, 80), SPECIAL: (200, 120, 255),
               REMOVER: (255, 90, 90), SHOWMATCH: (120, 230, 120), GOAL: (255, 215, 0),
               CHAIN_END: (150, 150, 150), CHAIN_BRIDGE: (110, 110, 110)}
    layers = max(t[0] for t in lay.tiles) + 1
    cols = max(t[2] for t in lay.tiles) + 2
    # Back to front as the board draws: layer by layer, diagonals from the
    # top right towards the bottom left.
    order = []
    for layer in range(layers):
        for d in range(cols - 1, -cols - 1, -1):
            order += [t for t in lay.tiles if t[0] == layer and t[2] - t[1] + 1 == d]
    for layer, row, col, kind, _ in order:
        x0 = 51 + 24 * col + 6 * layer
        y0 = 85 + 31 * row - 5 * layer
        base = colours.get(kind, (255, 0, 255))
        shade = 1.0 - 0.08 * (layers - 1 - layer)
        for y in range(max(0, y0), min(height, y0 + 69)):
            for x in range(max(0, x0), min(width, x0 + 58)):
                edge = x < x0 + 3 or y >= y0 + 66 or x >= x0 + 55 or y < y0 + 2
                c = (60, 50, 40) if edge else tuple(int(v * shade) for v in base)
                pixels[(y * width + x) * 3:(y * width + x) * 3 + 3] = bytes(c)
    write_png(path, width, height, pixels)


def main():
    os.makedirs(ROOT, exist_ok=True)
    preview_dir = None
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        preview_dir = sys.argv[2]
        os.makedirs(preview_dir, exist_ok=True)
    layouts = [lotus(), bridge(), pagoda(), fortress(), pavilion(), courtyard(), terraces(), lanterns(), tower()]
    layouts += [memory(n, rows, cols) for n, (rows, cols) in enumerate(((3, 4), (4, 4), (4, 5), (4, 6)), 1)]
    for lay in layouts:
        with open(os.path.join(ROOT, lay.file_name), "wb") as f:
            f.write(lay.text().encode("ascii"))
        kinds = {}
        for t in lay.tiles:
            kinds[t[3]] = kinds.get(t[3], 0) + 1
        print("%s: %d tiles, %d layers, kinds %s" % (lay.name, len(lay.tiles), max(t[0] for t in lay.tiles) + 1,
                                                      dict(sorted(kinds.items()))))
        if preview_dir:
            preview(lay, os.path.join(preview_dir, lay.file_name[:-4] + ".png"))


if __name__ == "__main__":
    main()

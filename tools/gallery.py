#!/usr/bin/env python3
"""Turns frames the screen gallery kept (tests/gallery writes them as
gallery/<moment>.png) into the README's gallery: each chosen frame becomes a
picture at half size and a thumbnail at a quarter, both cut to 256 colours
(ImageMagick's convert), and the README's table between the markers
"<!-- gallery -->" and "<!-- /gallery -->" is written anew, the thumbnails
linking to the half-size pictures. Pictures of the output folder that the
list no longer names are taken away.

    tools/gallery.py FRAMES_FOLDER OUTPUT_FOLDER README < LIST

LIST holds a line a picture: the frame's moment, the picture's name and its
caption, separated by tabs ("map-1<TAB>map<TAB>The stage map"). Fails, with
the reason, when a frame is missing, a picture is over 200 KB or the folder
over 4 MB: the gallery lives in the repository.
"""

import os
import subprocess
import sys

PICTURE_LIMIT = 200 * 1024
FOLDER_LIMIT = 4 * 1024 * 1024
COLUMNS = 3
START, END = "<!-- gallery -->", "<!-- /gallery -->"
# Smaller and byte-for-byte the same from the same frame: no time chunks,
# no colour profile, 256 colours without dithering (the scenes are soft
# gradients, which dithering turns into noise that compresses badly).
QUANTISE = ["-strip", "-define", "png:exclude-chunks=date,time", "+dither", "-colors", "256", "-define",
            "png:compression-level=9"]


def convert(source, target, scale):
    subprocess.run(["convert", source, "-filter", "Box" if scale == 50 else "Lanczos", "-resize", "%d%%" % scale]
                   + QUANTISE + ["PNG8:" + target], check=True)


def table(rows, folder):
    lines = ["| " + " | ".join([""] * COLUMNS) + " |", "|" + "---|" * COLUMNS]
    for at in range(0, len(rows), COLUMNS):
        group = rows[at:at + COLUMNS]
        group += [None] * (COLUMNS - len(group))
        pictures, captions = [], []
        for row in group:
            if row is None:
                pictures.append("")
                captions.append("")
                continue
            _, name, caption = row
            pictures.append("[![%s](%s/thumbs/%s.png)](%s/%s.png)" % (caption, folder, name, folder, name))
            captions.append(caption)
        lines.append("| " + " | ".join(pictures) + " |")
        lines.append("| " + " | ".join(captions) + " |")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    frames, output, readme = sys.argv[1:]
    rows = []
    for line in sys.stdin:
        if line.strip() and not line.startswith("#"):
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3:
                sys.exit("gallery.py: a line without moment, name and caption: %r" % line)
            rows.append(parts)
    faults = []
    for moment, _, _ in rows:
        if not os.path.exists(os.path.join(frames, moment + ".png")):
            faults.append("no frame %s" % os.path.join(frames, moment + ".png"))
    if faults:
        sys.exit("\n".join(faults))

    thumbs = os.path.join(output, "thumbs")
    os.makedirs(thumbs, exist_ok=True)
    wanted = {name + ".png" for _, name, _ in rows}
    for folder in (output, thumbs):
        for old in os.listdir(folder):
            if old.endswith(".png") and old not in wanted:
                os.remove(os.path.join(folder, old))
    total = 0
    for moment, name, _ in rows:
        source = os.path.join(frames, moment + ".png")
        for target, scale in ((os.path.join(output, name + ".png"), 50), (os.path.join(thumbs, name + ".png"), 25)):
            convert(source, target, scale)
            size = os.path.getsize(target)
            total += size
            if size > PICTURE_LIMIT:
                faults.append("%s is %d KB, over %d KB" % (target, size // 1024, PICTURE_LIMIT // 1024))
    print("%d pictures and their thumbnails in %s: %d KB" % (len(rows), output, (total + 1023) // 1024))
    if total > FOLDER_LIMIT:
        faults.append("%s holds %d KB, over %d KB" % (output, total // 1024, FOLDER_LIMIT // 1024))

    with open(readme, encoding="utf-8") as f:
        text = f.read()
    start, end = text.find(START), text.find(END)
    if start < 0 or end < start:
        faults.append("%s has no %s ... %s markers for the table" % (readme, START, END))
    else:
        folder = os.path.relpath(output, os.path.dirname(os.path.abspath(readme)))
        text = text[:start + len(START)] + "\n" + table(rows, folder) + "\n" + text[end:]
        with open(readme, "w", encoding="utf-8") as f:
            f.write(text)
    if faults:
        print("\n".join(faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

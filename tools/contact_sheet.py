#!/usr/bin/env python3
"""Draws the game's pictures onto one contact sheet PNG, so the art can be judged at a glance.

    python3 tools/contact_sheet.py [OUT.png] [--sections items,map] [--scale 2]

Every section is one function that returns a picture (see SECTIONS); the sheet stacks them.
  items  every item type's item picture (data/item_pictures.json), labelled by id, at 1x and
         2x; stacks show each count and vessels each fluid
  map    every item type's map art (data/item_art.json): variants laid out the way the map
         chooses them (a 4 x 4 patch for "xy" entries, so seams show), every phase, at 2x
  ground every ground material of assets/world3d/ground/ground.json: its colour picture and its
         height map, in blend order, at 1x
  cover  the tuft and footprint pictures of the ground cover, at 2x
  world  the flattened world pieces, figures, fringes and tufts as the game lays them: the
         picture of the world_sheet tool (build/dev/tools/world_sheet/world_sheet, or the
         program named by WORLD_SHEET), skipped with a note when it is not built
A later section (outfits) is one more function and one more entry.
The default output is build/contact_sheet/items.png; --scale enlarges the whole sheet.
"""

import argparse
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))

from lib import palette  # noqa: E402
from lib.picture import Picture  # noqa: E402

BACK = palette.step("ui_panel", 1)
CHECK = palette.step("ui_panel", 2)
LABEL = palette.step("ui_text", 2)
TITLE = palette.step("gold", 3)
PAD = 6

# A 3 x 5 font of digits and the few letters the labels use; each glyph is five rows of bits.
GLYPHS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111",
    "3": "111001111001111", "4": "101101111001001", "5": "111100111001111",
    "6": "111100111101111", "7": "111001010010010", "8": "111101111101111",
    "9": "111101111001111", "x": "000101010101000", "-": "000000111000000",
    " ": "000000000000000", ":": "000010000010000", ".": "000000000000010",
    "a": "000111101111101", "b": "100110101101110", "c": "000111100100111",
    "d": "001011101101011", "e": "000111111100111", "f": "011100110100100",
    "g": "000111101011110", "h": "100100111101101", "i": "010000010010010",
    "k": "100101110101101", "l": "010010010010011", "m": "000111111101101",
    "n": "000110101101101", "o": "000111101101111", "p": "000111101111100",
    "r": "000111100100100", "s": "000011110011110", "t": "010111010010011",
    "u": "000101101101111", "v": "000101101101010", "w": "000101101111111",
    "y": "000101111001110", "z": "000111011110111", "j": "001000001101111",
    "q": "000111101111001",
}


def text(pic, x, y, s, colour=LABEL, scale=1):
    """Writes s at (x, y) in the tiny font; unknown characters are left blank."""
    for ch in s.lower():
        bits = GLYPHS.get(ch, GLYPHS[" "])
        for i, b in enumerate(bits):
            if b == "1":
                pic.fill_rect(x + (i % 3) * scale, y + (i // 3) * scale, scale, scale, colour)
        x += 4 * scale
    return x


def text_width(s, scale=1):
    return 4 * scale * len(s)


def load(path):
    return Picture.load(os.path.join(ROOT, path))


def scaled(pic, k):
    if k == 1:
        return pic
    out = Picture(pic.w * k, pic.h * k)
    for y in range(out.h):
        for x in range(out.w):
            out.px[y * out.w + x] = pic.px[(y // k) * pic.w + (x // k)]
    return out


def backdrop(w, h):
    """A dark checker that shows transparency without hiding dark pixels."""
    pic = Picture(w, h, BACK + (255,))
    for y in range(h):
        for x in range(w):
            if ((x // 8) + (y // 8)) % 2:
                pic.px[y * w + x] = CHECK + (255,)
    return pic


def grid(title, cells, width):
    """Lays labelled cells (label, picture) in rows under a title, each row filled up to
    `width` px; returns the section."""
    placed, x, y, row_h = [], PAD, 20, 0
    for label, pic in cells:
        cw = max(pic.w, text_width(label))
        if x + cw > width and x > PAD:
            x, y, row_h = PAD, y + row_h + PAD, 0
        placed.append((x, y, label, pic))
        x += cw + PAD
        row_h = max(row_h, pic.h + 7)
    out = Picture(max(width, max(px + p.w for px, _, _, p in placed)) + PAD, y + row_h + PAD,
                  BACK + (255,))
    text(out, PAD, PAD, title, TITLE, 2)
    for x, y, label, pic in placed:
        text(out, x, y, label)
        out.paste(backdrop(pic.w, pic.h), x, y + 7)
        out.paste(pic, x, y + 7)
    return out


def frames_of(pic, phases):
    w = pic.w // phases
    out = []
    for p in range(phases):
        f = Picture(w, pic.h)
        for y in range(pic.h):
            f.px[y * w:(y + 1) * w] = pic.px[y * pic.w + p * w:y * pic.w + (p + 1) * w]
        out.append(f)
    return out


def side_by_side(pics, gap=2):
    out = Picture(sum(p.w for p in pics) + gap * (len(pics) - 1), max(p.h for p in pics))
    x = 0
    for p in pics:
        out.paste(p, x, out.h - p.h)
        x += p.w + gap
    return out


def section_items():
    """Every item picture, at 1x beside 2x; one cell per picture of a stack or fluid."""
    table = json.load(open(os.path.join(ROOT, "data", "item_pictures.json")))["items"]
    cells = []
    for key in sorted(table, key=int):
        entry = table[key]
        if isinstance(entry, str):
            names, phases = [("", entry)], 1
        else:
            phases = int(entry.get("phases", 1))
            for k in ("by_count", "by_fluid", "picture"):
                if k in entry:
                    got = entry[k]
                    names = [("", got)] if isinstance(got, str) else \
                        sorted(((n, v) for n, v in got.items()), key=lambda e: int(e[0]))
                    break
        for sub, name in names:
            pic = frames_of(load("assets/items/%s.png" % name), phases)[0]
            label = key + ("." + sub if sub else "")
            cells.append((label, side_by_side([pic, scaled(pic, 2)])))
    return grid("item pictures", cells, 1200)


def _patch(variants, by, phase, phases, tiles_w, tiles_h):
    """The variants laid on a patch of tiles the way positions choose them."""
    frames = [frames_of(v, phases)[phase] for v in variants]
    tw, th = frames[0].w, frames[0].h
    out = Picture(tw * tiles_w, th * tiles_h)
    for ty in range(tiles_h):
        for tx in range(tiles_w):
            if by == "xy":
                k = (tx % 2) + 2 * (ty % 2)
            elif by == "y":
                k = ty % len(frames)
            else:
                k = tx % len(frames)
            out.paste(frames[k], tx * tw, ty * th)
    return out


def section_map():
    """Every map art entry at 2x: a patch of its variants for each phase."""
    table = json.load(open(os.path.join(ROOT, "data", "item_art.json")))["items"]
    cells = []
    for key in sorted(table, key=int):
        entry = table[key]
        names = [entry["piece"]] if "piece" in entry else entry["pieces"]
        by = entry.get("by", "x")
        phases = int(entry.get("phases", 1))
        variants = [load("assets/tiles/%s.png" % n) for n in names]
        big = variants[0].w // phases > 32 or variants[0].h > 32
        if by == "xy":
            size = (4, 4)
        elif len(variants) > 1:
            size = (len(variants) * 2, 1) if by == "x" else (1, len(variants) * 2)
        else:
            size = (1, 1) if big else (2, 1) if key.startswith("3") else (1, 1)
        shown = [scaled(_patch(variants, by, p, phases, size[0], size[1]), 2)
                 for p in range(min(phases, 4 if by != "xy" else 2))]
        cells.append((key, side_by_side(shown, 4)))
    cells.sort(key=lambda c: int(c[0]))
    return grid("map art 2x", cells, 1200)


def section_ground():
    """Every ground material, colour beside height, in the blend order then the rest."""
    folder = os.path.join("assets", "world3d", "ground")
    table = json.load(open(os.path.join(ROOT, folder, "ground.json")))
    order = table["blend"]["order"]
    names = order + [n for n in table["materials"] if n not in order]
    cells = []
    for name in names:
        m = table["materials"][name]
        rank = ("rank %d" % order.index(name)) if name in order else "no blend"
        pictures = [load(os.path.join(folder, m["texture"])), load(os.path.join(folder, m["height"]))]
        cells.append(("%s %s" % (name.replace("_", " "), rank), side_by_side(pictures, 4)))
    return grid("ground materials", cells, 1200)


def section_cover():
    folder = os.path.join("assets", "world3d", "cover")
    table = json.load(open(os.path.join(ROOT, folder, "cover.json")))
    cells = [("tufts", scaled(load(os.path.join(folder, table["tufts"]["texture"])), 2)),
             ("prints", scaled(load(os.path.join(folder, table["footprints"]["texture"])), 2))]
    return grid("ground cover 2x", cells, 1200)


def section_world():
    import subprocess
    import tempfile
    program = os.environ.get("WORLD_SHEET",
                             os.path.join(ROOT, "build", "dev", "tools", "world_sheet", "world_sheet"))
    out = Picture(400, 30, BACK + (255,))
    if not os.path.exists(program):
        text(out, PAD, PAD, "world: build world_sheet to see the pieces", LABEL, 2)
        return out
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "world.png")
        subprocess.run([program, path, "--data", ROOT], check=True, stdout=subprocess.DEVNULL)
        pic = Picture.load(path)
    return grid("world pieces and ground", [("world sheet", pic)], pic.w + PAD)


SECTIONS = {"items": section_items, "map": section_map, "ground": section_ground,
            "cover": section_cover, "world": section_world}


def stack(parts):
    w = max(p.w for p in parts)
    out = Picture(w, sum(p.h for p in parts), BACK + (255,))
    y = 0
    for p in parts:
        out.paste(p, 0, y)
        y += p.h
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", nargs="?",
                        default=os.path.join(ROOT, "build", "contact_sheet", "items.png"))
    parser.add_argument("--sections", default=",".join(SECTIONS),
                        help="comma-separated sections: " + ", ".join(SECTIONS))
    parser.add_argument("--scale", type=int, default=1, help="enlarge the whole sheet")
    args = parser.parse_args(argv)
    names = [s for s in args.sections.split(",") if s]
    unknown = [s for s in names if s not in SECTIONS]
    if unknown:
        print("contact sheet: no section %s" % ", ".join(unknown), file=sys.stderr)
        return 2
    sheet = scaled(stack([SECTIONS[s]() for s in names]), max(1, args.scale))
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    sheet.save(args.out)
    print("contact sheet: %s (%d x %d)" % (args.out, sheet.w, sheet.h))
    return 0


if __name__ == "__main__":
    sys.exit(main())

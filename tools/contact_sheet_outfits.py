#!/usr/bin/env python3
"""Contact sheets of the outfit sheets and the effect art, for looking at them at once.

    python3 tools/contact_sheet_outfits.py [out folder] [--only=outfits|--only=figures|--only=effects]
                                           (default folder: build/contact_sheets)

Writes figures.png (every 3D figure at its four facings, north, east, south and west, as the
figure stage draws them off-screen for its golden picture: run the stage's tests with
GAME_WRITE_GOLDEN set after changing the figures), outfits.png (every look type's clips, every facing and frame, the bands tinted as the
game tints them, at 2x) and effects_1.png, effects_2.png, ... (every effect, every way of
every missile, every aura part, spell wave and the loot glint, every frame, at 2x on grass and
at 1x; the large wave frames at 1x), each labelled.
"""

import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))

from lib.picture import Picture  # noqa: E402

BACK = (58, 54, 62)
TEXT = (226, 214, 186)

# A 3 x 5 font of the characters the labels use.
GLYPHS = {
    "a": "010101111101101", "b": "110101110101110", "c": "011100100100011", "d": "110101101101110",
    "e": "111100110100111", "f": "111100110100100", "g": "011100101101011", "h": "101101111101101",
    "i": "111010010010111", "j": "001001001101010", "k": "101101110101101", "l": "100100100100111",
    "m": "101111111101101", "n": "110101101101101", "o": "010101101101010", "p": "110101110100100",
    "q": "010101101110011", "r": "110101110101101", "s": "011100010001110", "t": "111010010010010",
    "u": "101101101101111", "v": "101101101101010", "w": "101101111111101", "x": "101101010101101",
    "y": "101101010010010", "z": "111001010100111", "0": "111101101101111", "1": "010110010010111",
    "2": "110001010100111", "3": "110001010001110", "4": "101101111001001", "5": "111100110001110",
    "6": "011100111101111", "7": "111001010010010", "8": "111101111101111", "9": "111101111001110",
    "_": "000000000000111", " ": "000000000000000", "-": "000000111000000", ":": "000010000010000",
    "x2": "",
}


def text(pic, x, y, s, colour=TEXT):
    for ch in s.lower():
        g = GLYPHS.get(ch, GLYPHS[" "])
        for i, bit in enumerate(g):
            if bit == "1":
                pic.set(x + i % 3, y + i // 3, colour)
        x += 4


def palette_colour(index):
    """The outfit palette: 19 columns (grey, then 18 hues) by 7 rows of saturation and value."""
    rows = [(0.25, 1.0), (0.25, 0.75), (0.5, 0.75), (0.667, 0.75), (1.0, 1.0), (1.0, 0.75),
            (1.0, 0.5)]
    if index >= 133:
        index = 0
    col, row = index % 19, index // 19
    if col == 0:
        v = 1.0 - index / 133.0
        g = int(v * 255)
        return (g, g, g)
    h = col / 18.0
    s, v = rows[row]
    sector = min(5, int(h * 6))
    if h >= 5 / 6:
        sector = 5
    f = h * 6 - sector
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][sector]
    return (int(r * 255), int(g * 255), int(b * 255))


def scaled(pic, k):
    out = Picture(pic.w * k, pic.h * k)
    for y in range(pic.h):
        for x in range(pic.w):
            c = pic.px[y * pic.w + x]
            if c[3]:
                out.fill_rect(x * k, y * k, k, k, c)
    return out


def tinted_cell(sheet, entry, row, frame, colours):
    cell, rows, bands = entry["cell"], entry["band_rows"], entry.get("bands", 5)
    out = Picture(cell, cell)
    for b in range(bands):
        tint = (255, 255, 255) if b == 0 else palette_colour(colours[b - 1])
        for y in range(cell):
            for x in range(cell):
                c = sheet.get(frame * cell + x, (b * rows + row) * cell + y)
                if c[3]:
                    m = (c[0] * tint[0] // 255, c[1] * tint[1] // 255, c[2] * tint[2] // 255)
                    out.blend(x, y, m, c[3] / 255.0)
    return out


def outfits_sheet(out_dir):
    table = json.load(open(os.path.join(ROOT, "data", "outfits.json")))
    colours = [78, 69, 58, 76, 94, 114, 1]
    names = []  # (every look type drawn by the sheet, sheet name), in look type order
    for t, name in table["look_types"].items():
        for i, (types, n) in enumerate(names):
            if n == name:
                names[i] = (types + " " + t, n)
                break
        else:
            names.append((t, name))
    blocks = []
    for t, name in names:
        entry = table["sheets"][name]
        sheet = Picture.load(os.path.join(ROOT, "assets", "outfits", name + ".png"))
        clips = list(entry["animations"].items())
        dying_name = entry.get("death_sheet")
        if dying_name:
            clips.append(("death", dict(table["sheets"][dying_name]["animations"]["death"],
                                        sheet=dying_name)))
        blocks.append((t, name, entry, sheet, clips))
    k = 2
    width = 1600
    # lay out: per outfit a title line and per clip a line of 4 facings x frames
    y = 4
    placements = []
    for t, name, entry, sheet, clips in blocks:
        cell = entry["cell"]
        placements.append(("title", 4, y, "%s %s" % (t, name)))
        y += 8
        x = 4
        line_h = cell * k + 10
        for clip, c in clips:
            n = c["frames"]
            w = 4 * (n * cell * k + 2) + 6
            if x + w > width:
                x = 4
                y += line_h
            placements.append(("clip", x, y, (name, entry, sheet, clip, c)))
            x += w
        y += line_h + 4
    pic = Picture(width, y + 4, BACK + (255,))
    cache = {}
    for kind, x, yy, what in placements:
        if kind == "title":
            text(pic, x, yy, what)
            continue
        name, entry, sheet, clip, c = what
        if "sheet" in c:
            if c["sheet"] not in cache:
                cache[c["sheet"]] = Picture.load(os.path.join(ROOT, "assets", "outfits",
                                                              c["sheet"] + ".png"))
            sheet, entry = cache[c["sheet"]], table["sheets"][c["sheet"]]
        text(pic, x, yy, clip)
        cell = entry["cell"]
        for d in range(4):
            for f in range(c["frames"]):
                cellpic = tinted_cell(sheet, entry, c["row"] + d, f, colours)
                px = x + (d * c["frames"] + f) * (cell * k + 2) + d * 2
                pic.paste(scaled(cellpic, k), px, yy + 7)
    pic.save(os.path.join(out_dir, "outfits.png"))


GROUND = (58, 112, 52)
GROUND_DARK = (48, 98, 48)


def _cut(src, x, y, w, h):
    cell = Picture(w, h)
    for yy in range(h):
        for xx in range(w):
            cell.px[yy * w + xx] = src.get(x + xx, y + yy)
    return cell


def _on_ground(cell, anchor):
    """A frame laid on grass, the tile under its anchor marked a shade darker."""
    out = Picture(cell.w, cell.h, GROUND + (255,))
    out.fill_rect(anchor[0] - 16, anchor[1] - 16, 32, 32, GROUND_DARK)
    out.paste(cell, 0, 0)
    return out


def effect_items(table):
    """Every sheet drawing of the table: (label, folder, sheet, frame size, anchor, rows of
    (x, y) frame corners)."""
    items = []
    for name, e in table.get("effects", {}).items():
        if "sheet" not in e:
            continue
        w, h = e.get("size", [32, 32])
        row = e.get("row", 0)
        items.append((name, "effects", e["sheet"], (w, h), e.get("anchor", [16, 16]),
                      [[(f * w, row * h) for f in range(e["phases"])]]))
    for name, e in table.get("missiles", {}).items():
        if "sheet" not in e:
            continue
        w, h = e.get("size", [32, 32])
        phases = e.get("phases", 0)
        if phases == 0:
            rows = [[(c * w, r * h) for c in range(3)] for r in range(3)]
        else:
            rows = [[(p * w, way * h) for p in range(phases)] for way in range(9)]
        items.append(("missile " + name, "missiles", e["sheet"], (w, h), e.get("anchor", [16, 16]),
                      rows))
    for name, e in table.get("auras", {}).items():
        if "size" not in e:
            continue
        w, h = e["size"]
        for part in ("start", "loop", "end"):
            if part in e:
                p = e[part]
                first = p.get("first", 0)
                items.append(("aura %s %s" % (name, part), "effects", p["sheet"], (w, h),
                              e["anchor"], [[((first + i) * w, 0) for i in range(p["phases"])]]))
    for name, e in table.get("glints", {}).items():
        items.append(("glint " + name, "effects", e["sheet"], (32, 32), [16, 16],
                      [[(f * 32, 0) for f in range(e["phases"])]]))
    shown = set()
    for key in ("spells", "waves"):
        for name, e in table.get(key, {}).items():
            if "sheet" not in e or e["sheet"] in shown:
                continue
            shown.add(e["sheet"])
            w, h = e["size"]
            rows = [[(f * w, r * h) for f in range(e["phases"])] for r in range(4)]
            anchors = [e["anchors"][way] for way in e["rows"]]
            items.append(("%s %s" % (e.get("spell", key[:-1]), e["sheet"]), "effects", e["sheet"],
                          (w, h), anchors, rows))
    return items


PAGE = 2400


def effects_sheet(out_dir):
    """Every effect, missile way, aura part, glint and wave, every frame: at 2x on grass (the
    tile under the anchor marked) and at 1x beside it on the dark back. The drawings flow onto
    pages of at most PAGE px height: effects_1.png, effects_2.png, ..."""
    table = json.load(open(os.path.join(ROOT, "data", "effect_art.json")))
    items = effect_items(table)
    width = 1800
    pages = [[]]
    x, y, line = 4, 4, 0
    for it in items:
        name, folder, sheet, (fw, fh), anchor, rows = it
        k = 2 if max(fw, fh) <= 96 else 1
        cols = max(len(r) for r in rows)
        w = max(cols * (fw * k + 2) + 6 + (cols * (fw + 1) + 6 if k > 1 else 0), len(name) * 4 + 6)
        h = len(rows) * (fh * k + 2) + 10
        if x + w > width:
            x = 4
            y += line + 4
            line = 0
        if y + h > PAGE and pages[-1]:
            pages.append([])
            x, y, line = 4, 4, 0
        pages[-1].append((x, y, k, it))
        x += w
        line = max(line, h)
    cache = {}
    for old in os.listdir(out_dir):
        if old.startswith("effects") and old.endswith(".png"):
            os.remove(os.path.join(out_dir, old))
    for number, page in enumerate(pages, 1):
        height = max(y + len(it[5]) * (it[3][1] * k + 2) + 10 for _, y, k, it in page) + 8
        pic = Picture(width, height, BACK + (255,))
        for x, y, k, (name, folder, sheet, (fw, fh), anchor, rows) in page:
            path = os.path.join(ROOT, "assets", folder, sheet + ".png")
            if path not in cache:
                cache.clear()
                cache[path] = Picture.load(path)
            src = cache[path]
            text(pic, x, y, name)
            cols = max(len(r) for r in rows)
            small_x = x + cols * (fw * k + 2) + 6
            for r, row in enumerate(rows):
                for c, (sx, sy) in enumerate(row):
                    cell = _cut(src, sx, sy, fw, fh)
                    mark = anchor[r] if isinstance(anchor[0], list) else anchor
                    pic.paste(scaled(_on_ground(cell, mark), k), x + c * (fw * k + 2),
                              y + 7 + r * (fh * k + 2))
                    if k > 1:
                        pic.paste(cell, small_x + c * (fw + 1), y + 7 + r * (fh * k + 2))
        pic.save(os.path.join(out_dir, "effects_%d.png" % number))


FIGURE_GOLDEN = os.path.join(ROOT, "tests", "presentation", "world", "figure_golden")
# the pictures the figure stage's tests draw, with their rows in order
FIGURES = [("shipped_four_facings.png", ["adventurer_male 302", "rat 21", "cave_spider 38", "marsh_troll 15 (half size)"]),
           ("shipped_people.png", ["citizen_male 128", "citizen_female 136", "peddler_female 130"]),
           ("shipped_pony_and_seated.png", ["pony 371 (mount)", "adventurer_male 302 seated",
                                            "citizen_female 136 seated"]),
           ("crossbow.png", ["crossbow 923 carried", "crossbow 923 in guard", "crossbow 923 aimed",
                             "crossbow 923 loosed"])]


# The chosen character look's body at the appearance window's four turns (front, right side,
# back, left side), as its stage test draws it.
BODY_TURNS = os.path.join(ROOT, "tests", "presentation", "ui", "appearance", "appearance_golden",
                          "four_turns.png")
BODY_ROW = "wanderer_male 304 chosen look"


def figures_sheet(out_dir):
    """The 3D figures, a row each, at their four facings on grass, labelled; then the chosen
    look's body at its four turns."""
    rows = []
    for name, labels in FIGURES:
        path = os.path.join(FIGURE_GOLDEN, name)
        if os.path.exists(path):
            src = Picture.load(path)
            cw, ch = src.w // 4, src.h // len(labels)
            rows += [(label, src, r * ch, cw, ch, ("north", "east", "south", "west"))
                     for r, label in enumerate(labels)]
    if os.path.exists(BODY_TURNS):
        body = Picture.load(BODY_TURNS)
        rows.append((BODY_ROW, body, 0, body.w // 4, body.h, ("front", "right", "back", "left")))
    if not rows:
        return
    width = 8 + 4 * (max(r[3] for r in rows) + 4)
    pic = Picture(width, 8 + sum(r[4] + 12 for r in rows), BACK + (255,))
    y = 4
    for label, picture, top, w, h, ways in rows:
        text(pic, 4, y, label)
        for d, way in enumerate(ways):
            x = 4 + d * (w + 4)
            cell = _on_ground(_cut(picture, d * w, top, w, h), (w // 2, h * 3 // 5))
            pic.paste(cell, x, y + 8)
            text(pic, x + 2, y + 10, way)
        y += h + 12
    pic.save(os.path.join(out_dir, "figures.png"))


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    only = [a[len("--only="):] for a in sys.argv[1:] if a.startswith("--only=")]
    out_dir = args[0] if args else os.path.join(ROOT, "build", "contact_sheets")
    os.makedirs(out_dir, exist_ok=True)
    if not only or "outfits" in only:
        outfits_sheet(out_dir)
    if not only or "figures" in only:
        figures_sheet(out_dir)
    if (not only or "effects" in only) and \
            os.path.exists(os.path.join(ROOT, "data", "effect_art.json")):
        effects_sheet(out_dir)


if __name__ == "__main__":
    main()

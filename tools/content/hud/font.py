"""Builds the names font table (data/ui/font.json) from the glyph art of glyphs.py.

The table holds "height", "baseline", "spacing", "space" and "glyphs": one entry per character,
its rows from the top, "." for an empty pixel and "#" for an inked one, every row as wide as
the glyph. It covers printable ASCII (U+0021-U+007E) and Latin-1 (U+00A0-U+00FF); the space
itself has no glyph.
"""

import json

from . import glyphs as G

INK = "#"
EMPTY = "."


def covered():
    """The characters the font must hold, in code point order."""
    return [chr(c) for c in list(range(0x21, 0x7F)) + list(range(0xA0, 0x100))]


def _blank(width):
    return [[EMPTY] * width for _ in range(G.HEIGHT)]


def _placed(body, width):
    """A body's rows laid on the full glyph height from row TOP, padded to width."""
    cells = _blank(width)
    for y, row in enumerate(body):
        for x, ch in enumerate(row):
            if ch != EMPTY:
                cells[G.TOP + y][x] = INK
    return cells


def _accent_pixels(base, accent, width):
    """The accent's pixels as (x, y) on the glyph grid of the base, before any widening."""
    anchor = G.ANCHORS.get(base, width // 2)
    capital = base.isupper()
    if accent == "cedilla":
        top = G.BASELINE
    elif accent == "ring":
        top = 0 if capital else 1
    else:
        top = 0 if capital else 2
    if accent == "diaeresis":
        left = anchor - 2 if width % 2 == 0 else anchor - 1
        return [(left, top), (anchor + 1, top)]
    if accent == "tilde":
        if width >= 5:
            rel = [(-1, 0), (0, 0), (2, 0), (-2, 1), (0, 1), (1, 1)]
        else:
            rel = [(-1, 0), (1, 0), (-2, 1), (0, 1)]
        return [(anchor + dx, top + dy) for dx, dy in rel]
    return [(anchor + dx, top + dy) for dx, dy in G.ACCENTS[accent]]


def compose(base, accent):
    """The rows of a base letter with an accent; the glyph widens when the accent overhangs."""
    body = G.BODIES[base]
    width = len(body[0])
    pixels = _accent_pixels(base, accent, width)
    left = min(0, min(x for x, _ in pixels))
    right = max(width - 1, max(x for x, _ in pixels))
    cells = _blank(right - left + 1)
    for y, row in enumerate(body):
        for x, ch in enumerate(row):
            if ch != EMPTY:
                cells[G.TOP + y][x - left] = INK
    for x, y in pixels:
        cells[y][x - left] = INK
    return ["".join(r) for r in cells]


def glyph(ch):
    """The full-height rows of one character."""
    if ch in G.COMPOSED:
        return compose(*G.COMPOSED[ch])
    body = G.BODIES[ch]
    return ["".join(r) for r in _placed(body, len(body[0]))]


def table():
    """The font table as a dict, glyphs in code point order."""
    return {
        "height": G.HEIGHT,
        "baseline": G.BASELINE,
        "spacing": G.SPACING,
        "space": G.SPACE,
        "glyphs": {ch: glyph(ch) for ch in covered()},
    }


def text(font):
    """The table as JSON text: one glyph row a line, so the file itself shows the glyphs."""
    out = ["{"]
    for key in ("height", "baseline", "spacing", "space"):
        out.append('  "%s": %d,' % (key, font[key]))
    out.append('  "glyphs": {')
    items = list(font["glyphs"].items())
    for i, (ch, rows) in enumerate(items):
        out.append("    %s: [" % json.dumps(ch, ensure_ascii=False))
        out.extend('      "%s"%s' % (r, "," if j + 1 < len(rows) else "") for j, r in enumerate(rows))
        out.append("    ]%s" % ("," if i + 1 < len(items) else ""))
    out.append("  }")
    out.append("}")
    return "\n".join(out) + "\n"


def problems(font):
    """What is wrong with a font table: missing keys, missing characters, bad rows."""
    found = []
    for key in ("height", "baseline", "spacing", "space"):
        if not isinstance(font.get(key), int):
            found.append("no whole number %s" % key)
    glyph_table = font.get("glyphs", {})
    for ch in covered():
        if ch not in glyph_table:
            found.append("no glyph for U+%04X" % ord(ch))
    for ch, rows in glyph_table.items():
        name = "U+%04X" % ord(ch) if len(ch) == 1 else repr(ch)
        if len(ch) != 1:
            found.append("%s is not one character" % name)
        if not rows:
            found.append("%s has no rows" % name)
            continue
        if len(rows) != font.get("height"):
            found.append("%s has %d rows, not %s" % (name, len(rows), font.get("height")))
        width = len(rows[0])
        if width == 0:
            found.append("%s is 0 px wide" % name)
        for y, row in enumerate(rows):
            if len(row) != width:
                found.append("%s row %d is %d px wide, not %d" % (name, y, len(row), width))
            if set(row) - {INK, EMPTY}:
                found.append("%s row %d holds other characters than %s and %s" % (name, y, INK, EMPTY))
    return found

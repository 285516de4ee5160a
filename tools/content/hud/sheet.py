"""A contact sheet of the HUD's pixel content: every glyph of the names font and every icon,
at 1x and enlarged, on the HUD's dark panel, labelled with the font itself."""

from lib.palette import ramp, step
from lib.picture import Picture

from . import font, icons, marks, skills
from .marks import enlarged

PANEL = step("ui_panel", 2)
PANEL_DARK = step("ui_panel", 1)
CREAM = step("ui_text", 3)
DIM = step("ui_text", 1)
GOLD = step("gold", 3)

SAMPLES = [
    "Sir Ænir of Ølmhaven, Ðóra, Þórunn",
    "Élodie, Ñandú, Günther, François, Åsa",
    "The quick brown fox jumps over the lazy dog.",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!",
    "0123456789 +-*/=<>()[]{} #$%&@ ?!.,;:'\"_|~^`\\",
    "àáâãäå èéêë ìíîï òóôõöø ùúûü ýÿ ç ñ ß æ ð þ",
    "ÀÁÂÃÄÅ ÈÉÊË ÌÍÎÏ ÒÓÔÕÖØ ÙÚÛÜ Ý Ç Ñ Æ Ð Þ",
    "¡¿ «» ¢£¤¥ ¦§¨©ª¬®¯°±²³´µ¶·¸¹º ¼½¾ ×÷",
]


def stamp(pic, x, y, text, colour, table):
    """Writes text as the game's names do: glyph rows set the colour, spaces advance."""
    glyphs = table["glyphs"]
    for ch in text:
        if ch == " ":
            x += table["space"] + table["spacing"]
            continue
        rows = glyphs.get(ch, glyphs["?"])
        for gy, row in enumerate(rows):
            for gx, c in enumerate(row):
                if c != ".":
                    pic.set(x + gx, y + gy, colour)
        x += len(rows[0]) + table["spacing"]
    return x


def width(text, table):
    w = 0
    for i, ch in enumerate(text):
        w += table["space"] if ch == " " else len(table["glyphs"].get(ch, table["glyphs"]["?"])[0])
        if i:
            w += table["spacing"]
    return w


def outlined(pic, x, y, text, colour, table):
    """A name as over the world: a dark rim one pixel around, then the text."""
    rim = step("ui_panel", 0)
    for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1), (-1, -1), (1, -1), (-1, 1), (1, 1)):
        stamp(pic, x + dx, y + dy, text, rim, table)
    stamp(pic, x, y, text, colour, table)


def gallery(sheet, y, title, pics, table):
    """A labelled row of pictures at 1x, then the same at 2x with their names; gives the next y."""
    h = table["height"]
    stamp(sheet, 6, y, title, GOLD, table)
    y += h + 2
    x = 6
    for pic in pics.values():
        if x + 18 > sheet.w:
            x = 6
            y += 20
        sheet.fill_rect(x - 1, y - 1, pic.w + 2, pic.h + 2, PANEL_DARK)
        sheet.paste(pic, x, y)
        x += pic.w + 6
    y += 20
    x = 6
    for n, pic in pics.items():
        big = enlarged(pic, 2)
        if x + big.w > sheet.w:
            x = 6
            y += big.h + h + 4
        sheet.fill_rect(x - 1, y - 1, big.w + 2, big.h + 2, PANEL_DARK)
        sheet.paste(big, x, y)
        label = n
        while width(label, table) > 54:
            label = label[:-1]
        stamp(sheet, x, y + big.h + 1, label, DIM, table)
        x += 58
    return y + 34 + h + 6


def build():
    table = font.table()
    pics = icons.pictures()
    h = table["height"]
    cols = 24
    chars = font.covered()
    cell = 11
    grid_rows = (len(chars) + cols - 1) // cols
    W = 420
    H = 4000  # cut to the used height by picture()
    sheet = Picture(W, H, PANEL + (255,))
    y = 4
    stamp(sheet, 6, y, "Names font: %d glyphs, %d px high" % (len(chars), h), GOLD, table)
    y += h + 4
    for i, ch in enumerate(chars):
        gx, gy = 6 + (i % cols) * (cell + 6), y + (i // cols) * (h + 4)
        sheet.fill_rect(gx - 1, gy, cell + 2, h, PANEL_DARK)
        stamp(sheet, gx + (cell - width(ch, table)) // 2, gy, ch, CREAM, table)
    y += grid_rows * (h + 4) + 6
    for s in SAMPLES:
        stamp(sheet, 6, y, s, CREAM, table)
        y += h + 2
    y += 4
    sheet.fill_rect(0, y - 2, W, 3 * (h + 4) + 4, step("grass", 2))
    outlined(sheet, 8, y, "Gwendolyn the Brave", step("ui_text", 3), table)
    outlined(sheet, 160, y, "Orc Berserker", step("cloth_red", 4), table)
    y += h + 4
    outlined(sheet, 8, y, "Brother Anselm (NPC)", step("cloth_blue", 4), table)
    outlined(sheet, 160, y, "Ñusta Quíspe", step("poison", 4), table)
    y += 2 * (h + 4) + 4
    y = gallery(sheet, y, "HUD icons (%s), 1x and 2x" % icons.FOLDER, pics, table)
    y = gallery(sheet, y, "Battle list pictures (%s)" % marks.BATTLE_FOLDER, marks.battle_pictures(), table)
    y = gallery(sheet, y, "Skill row icons (%s)" % skills.FOLDER, skills.pictures(), table)
    stamp(sheet, 6, y, "Condition icons (%s), 48 px each" % marks.CONDITIONS_PICTURE, GOLD, table)
    y += h + 2
    strip = marks.condition_strip()
    sheet.paste(strip, 6, y)
    y += strip.h + 2
    for i, n in enumerate(marks.CONDITIONS):
        stamp(sheet, 6 + i * 48, y, n[:9], DIM, table)
    y += h + 6
    return sheet, y


def picture(scale=2):
    sheet, used = build()
    cut = Picture(sheet.w, used)
    cut.px = sheet.px[: sheet.w * used]
    return enlarged(cut, scale)

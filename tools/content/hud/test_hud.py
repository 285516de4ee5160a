#!/usr/bin/env python3
"""Checks of the HUD's pixel content: the committed font and icons, and the font check itself."""

import copy
import json
import os
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))

from hud import font, icons, marks  # noqa: E402
from lib import png  # noqa: E402


def committed_font():
    with open(os.path.join(ROOT, "data/ui/font.json"), encoding="utf-8") as f:
        return json.load(f)


class FontTest(unittest.TestCase):
    def test_committed_font_is_whole(self):
        table = committed_font()
        self.assertEqual(font.problems(table), [])
        # every glyph lies within its declared height, and nothing but the no-break space is blank
        for ch, rows in table["glyphs"].items():
            inked = any("#" in r for r in rows)
            self.assertEqual(inked, ch != "\u00a0", "U+%04X" % ord(ch))

    def test_damaged_tables_are_caught(self):
        cases = [
            ("no height", lambda t: t.pop("height"), "no whole number height"),
            ("short row", lambda t: t["glyphs"]["A"].__setitem__(5, "#"), "U+0041 row 5 is 1 px wide, not 5"),
            ("no rows", lambda t: t["glyphs"].__setitem__("B", []), "U+0042 has no rows"),
            ("few rows", lambda t: t["glyphs"].__setitem__("C", ["#"]), "U+0043 has 1 rows, not 12"),
            ("missing", lambda t: t["glyphs"].pop("\u00e9"), "no glyph for U+00E9"),
            ("bad ink", lambda t: t["glyphs"]["D"].__setitem__(0, "x...."), "U+0044 row 0 holds other"),
        ]
        for name, damage, expected in cases:
            with self.subTest(name):
                table = copy.deepcopy(committed_font())
                damage(table)
                found = font.problems(table)
                self.assertTrue(any(p.startswith(expected) for p in found), found)

    def test_accents_keep_their_letter_and_stay_in_their_band(self):
        table = committed_font()["glyphs"]
        for ch, (base, accent) in sorted(font.G.COMPOSED.items()):
            with self.subTest(ch=ch):
                rows, base_rows = table[ch], table[base] if base in table else font.glyph(base)
                ring = accent == "ring"
                band = range(10, 12) if accent == "cedilla" else \
                    range(0, 3 if ring else 2) if base.isupper() else range(1 if ring else 2, 4)
                marks = {y for y, r in enumerate(rows)
                         if y not in range(3, 10) and "#" in r and "#" not in base_rows[y]}
                self.assertTrue(marks and marks <= set(band), (accent, marks))
                # the letter's own rows are the base's, at most shifted right by a widening
                shift = len(rows[0]) - len(base_rows[0])
                inner = [r for y, r in enumerate(rows) if y in range(4, 10)]
                base_inner = [r for y, r in enumerate(base_rows) if y in range(4, 10)]
                self.assertTrue(any(all(r[s:s + len(b)] == b for r, b in zip(inner, base_inner))
                                    for s in range(shift + 1)))


class IconsTest(unittest.TestCase):
    def test_every_named_icon_is_a_square_picture(self):
        with open(os.path.join(ROOT, icons.TABLE), encoding="utf-8") as f:
            table = json.load(f)
        for place in ("tabs", "minimap_marks", "minimap_zoom", "footer", "loot", "attack", "battle_key"):
            self.assertIn(place, table["places"])
        for place in table["places"].values():
            for name in place["icons"] + place.get("phone_icons", []):
                with self.subTest(name):
                    with open(os.path.join(ROOT, table["folder"], name + ".png"), "rb") as f:
                        w, h, rgba = png.decode(f.read())
                    self.assertEqual((w, h), (table["pixels"], table["pixels"]))
                    opaque = sum(1 for i in range(3, len(rgba), 4) if rgba[i] == 255)
                    self.assertGreater(opaque, 30)

    def test_battle_pictures_and_condition_strip(self):
        def size(path):
            with open(os.path.join(ROOT, path), "rb") as f:
                return png.decode(f.read())[:2]
        names = marks.FILTERS + ["skull_" + s for s in ("yellow", "green", "white", "red")] + \
            ["shield_" + s for s in ("white_yellow", "white_blue", "blue", "yellow")] + ["talk"]
        for name in names:
            with self.subTest(name):
                self.assertEqual(size("%s/%s.png" % (marks.BATTLE_FOLDER, name)), (16, 16))
        self.assertEqual(size(marks.CONDITIONS_PICTURE), (8 * 48, 48))

    def test_skill_rows_name_their_icons_and_sources(self):
        with open(os.path.join(ROOT, "data/ui/skills.json"), encoding="utf-8") as f:
            rows = json.load(f)["rows"]
        sources = {"", "magic", "fist", "club", "sword", "axe", "distance", "shielding", "fishing"}
        self.assertTrue(rows)
        for row in rows:
            with self.subTest(row["name"]):
                self.assertIn(row["source"].lower(), sources)
                with open(os.path.join(ROOT, row["icon"]), "rb") as f:
                    self.assertEqual(png.decode(f.read())[:2], (16, 16))


if __name__ == "__main__":
    unittest.main()

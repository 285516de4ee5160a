#!/usr/bin/env python3
"""Writes the HUD's pixel content: the names font, the HUD icons, the battle list's pictures
and the condition icons.

    python3 tools/content/hud/make.py            writes data/ui/font.json, data/ui/icons.json
                                                  with the icon pictures under assets/ui/icons,
                                                  assets/ui/battle/*.png,
                                                  assets/ui/conditions/conditions.png and
                                                  data/ui/skills.json with assets/ui/skills,
                                                  the equipment and combat pictures under
                                                  assets/ui/equipment and assets/ui/combat,
                                                  data/ui/spells.json with assets/ui/spells
                                                  and data/ui/minimap_style.json
    python3 tools/content/hud/make.py --check    writes nothing; fails when a committed file
                                                  differs from what the generator makes, or when
                                                  the font table is malformed

Run from anywhere; paths are taken from the repository root. The same bytes come out every run.
"""

import json
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))

from hud import equipment, font, icons, marks, minimap_style, skills, spells  # noqa: E402
from lib import committed  # noqa: E402


def outputs():
    """Every file this generator owns: repository path -> bytes."""
    files = {"data/ui/font.json": font.text(font.table()).encode("utf-8")}
    files.update(icons.outputs())
    files.update(marks.outputs())
    files.update(skills.outputs())
    files.update(equipment.outputs())
    files.update(spells.outputs())
    files[minimap_style.TABLE] = minimap_style.text(
        os.path.join(ROOT, minimap_style.TERRAINS)).encode("utf-8")
    return files


def main(argv):
    check = "--check" in argv[1:]
    files = outputs()
    if not check:
        committed.write(files, ROOT)
        return 0
    failed = []
    for problem in font.problems(font.table()):
        failed.append("font: " + problem)
    for problem in spells.problems(ROOT):
        failed.append("spells: " + problem)
    try:
        with open(os.path.join(ROOT, "data/ui/font.json"), encoding="utf-8") as f:
            held_font = json.load(f)
    except (OSError, ValueError) as e:
        failed.append("data/ui/font.json cannot be read: %s" % e)
    else:
        for problem in font.problems(held_font):
            failed.append("data/ui/font.json: " + problem)
    failed += committed.faults(files, ROOT)
    failed += committed.strangers(
        files, ROOT, (icons.FOLDER, marks.BATTLE_FOLDER, os.path.dirname(marks.CONDITIONS_PICTURE),
                      skills.FOLDER, equipment.FOLDER, equipment.FOLDER + "/slots",
                      equipment.FOLDER + "/buttons", equipment.COMBAT_FOLDER, spells.FOLDER),
        files_only=True)
    for line in failed:
        print(line, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

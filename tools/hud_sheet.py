#!/usr/bin/env python3
"""Draws every glyph of the names font and every HUD icon, enlarged, into one PNG.

    python3 tools/hud_sheet.py [OUT.png] [--scale N]     (default hud_sheet.png, scale 2)
"""

import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))

from hud import sheet  # noqa: E402


def main(argv):
    out, scale = "hud_sheet.png", 2
    args = argv[1:]
    while args:
        a = args.pop(0)
        if a in ("-h", "--help"):
            print(__doc__.strip())
            return 0
        if a == "--scale" and args and args[0].isdigit():
            scale = max(1, int(args.pop(0)))
        elif a.startswith("-"):
            print("hud_sheet: unknown option %s" % a, file=sys.stderr)
            return 2
        else:
            out = a
    pic = sheet.picture(scale)
    with open(out, "wb") as f:
        f.write(pic.png_bytes())
    print("%s: %d x %d" % (out, pic.w, pic.h))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Writes data/ui/theme.json, the HUD's theme: dark warm panels, gold trim lit from the top left,
cream text on dark, every colour a step of the master palette's ramps.

Every text colour is checked against the ground it is drawn on with the same contrast rule the
game applies when it loads the theme (at least 4.5:1), so a change here that would be refused
at start-up fails here first.

    python3 tools/content/make_theme.py [--check]   (--check: compare, do not write)
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lib.palette import step  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "data", "ui", "theme.json")
FONT = "assets/fonts/Inter-roman.var.ttf"
MIN_CONTRAST = 4.5


def hx(rgb, alpha=None):
    text = "#%02x%02x%02x" % rgb
    return text if alpha is None else text + "%02x" % alpha


P = lambda i: step("ui_panel", i)  # noqa: E731
G = lambda i: step("gold", i)  # noqa: E731
T = lambda i: step("ui_text", i)  # noqa: E731

# --- plain colours ------------------------------------------------------------------------------
COLOURS = {
    # the frame and its panels: dark warm wood-brown, lighter at the top (light from above)
    "frame_top": P(3), "frame_bottom": P(1), "inside": P(0), "bar": P(1),
    "panel_top": P(2), "panel_bottom": P(1), "chat": P(1),
    # the gold trim: the groove's light edge faces the top-left light
    "groove_gold": G(2), "groove_dark": P(0), "groove_light": P(4),
    "gold": G(2), "gold_light": G(3), "gold_amount": G(3),
    "divider_dark": P(0), "divider_light": P(3),
    "box": P(1), "box_edge": P(4), "pill": P(2), "pill_edge": G(1),
    "tab": P(1), "tab_edge": P(3), "tab_active": P(3), "tab_active_edge": G(3),
    "well": P(0), "well_edge": P(3), "bag": P(2), "bag_edge": P(4), "bag_active": P(3),
    "hotkey_fill": P(1), "hotkey_edge": P(4), "hotkey_label_plate": P(0), "input": P(0), "input_edge": P(3),
    "status_box": P(1), "status_divider": P(3), "bar_outline": P(0),
    "switch": P(2), "switch_edge": P(4), "switch_knob": G(3), "switch_off": P(1),
    "row": P(1), "row_alt": P(2), "chat_veil": P(0), "chat_input": P(0),
    "cooldown_shade": P(0), "veil": P(0), "veil_pad": P(1),
    "task_bar": P(0), "task_bar_edge": P(3), "task_bar_fill": step("cloth_green", 3),
    "task_done_fill": step("cloth_green", 1), "task_done_edge": step("cloth_green", 3),
    "task_lost": step("cloth_red", 1),
    "rarity_1": step("cloth_green", 3), "rarity_2": step("cloth_blue", 3),
    "rarity_3": step("cloth_purple", 3), "rarity_4": step("fire", 3),
    # the equipment tab: the gilded links between slots and the lift and light of a worn slab
    "link_edge": G(0), "link": G(2), "link_light": G(3), "worn_lift": P(4), "worn_light": G(4),
    # the login and launcher pages
    "page_shade": P(0), "page_cta_top": G(3), "page_cta_bottom": G(2), "page_cta_edge": G(1),
    "page_cta": G(2), "page_rule": P(3), "page_field": P(0), "page_field_edge": P(3),
    "page_ok_edge": step("cloth_green", 3), "page_card": P(1), "page_card_edge": P(3),
    "page_note": P(1), "page_bar": P(0), "page_off": P(2), "page_well": P(0),
    "page_well_edge": P(3), "page_button": P(2), "page_button_edge": P(4), "page_body": P(1),
    "page_chosen": P(3), "page_chosen_low": P(2), "page_class": P(1), "page_slot": P(0),
    "page_slot_edge": P(3), "page_row": P(1), "page_row_edge": P(2), "page_meter": P(2),
    "page_error_fill": step("cloth_red", 0), "page_error_edge": step("cloth_red", 2),
    "page_danger": step("cloth_red", 2), "page_danger_edge": step("cloth_red", 3),
    "page_gold_ring": G(3), "page_glow": G(3), "page_link": G(3), "page_strong": G(4),
}
ALPHA = {"worn_lift": 40, "worn_light": 90, "chat": 235, "cooldown_shade": 170, "veil": 160, "veil_pad": 120, "chat_veil": 200, "hotkey_label_plate": 200,
         "page_focus": 80, "page_field": 235}
COLOURS["page_focus"] = G(2)

# --- text colours ("text_" + name) --------------------------------------------------------------
CREAM, LIGHT, DIM = T(3), T(2), T(1)
TEXT = {
    "name": CREAM, "number": CREAM, "count": CREAM, "hotkey": LIGHT, "vital": CREAM,
    "legend": G(3), "tab": DIM, "tab_active": G(4), "option": LIGHT, "option_off": DIM,
    "switch_off": DIM, "shadow": P(0),
    "chat_time": DIM, "chat_speech": G(3), "chat_warning": step("cloth_red", 4),
    "chat_event": step("water", 4), "chat_system": LIGHT, "chat_look": step("cloth_green", 4),
    "chat_private": step("cloth_blue", 4), "chat_typed": CREAM, "chat_placeholder": DIM,
    "action": CREAM, "target": step("cloth_red", 4), "screen_white": CREAM,
    "screen_green": step("cloth_green", 4), "screen_red": step("cloth_red", 4),
    "screen_private": step("cloth_blue", 4), "speech": G(3), "speech_monster": step("fire", 3),
    "map_area": LIGHT, "map_water": step("water", 4), "task": LIGHT, "task_dim": DIM,
    "task_done": step("cloth_green", 4), "task_claim": P(1), "cooldown": CREAM,
    "creature_player": CREAM, "switch": LIGHT,
    "page_text": CREAM, "page_dim": LIGHT, "page_faint": DIM, "page_ok": step("cloth_green", 4),
    "page_error": step("cloth_red", 4), "page_section": G(3), "page_cta": P(1),
    "page_on_danger": CREAM, "page_health": step("cloth_red", 4), "page_mana": step("cloth_blue", 4),
    "page_magic": step("cloth_purple", 4), "page_attack": step("fire", 3),
    "page_defense": step("metal", 3), "page_look_stat": LIGHT, "page_look_unique": G(3),
}

# The text colours the game tests, and their grounds (kept in step with the game's own list).
TEXT_ON = [
    ("name", "chat"), ("chat_time", "chat"), ("chat_speech", "chat"), ("chat_warning", "chat"),
    ("chat_event", "chat"), ("chat_system", "chat"), ("chat_look", "chat"),
    ("chat_private", "chat"), ("number", "panel_top"), ("count", "well"),
    ("hotkey", "hotkey_fill"), ("tab_active", "tab_active"), ("tab", "tab"),
    ("vital", "frame_top"), ("legend", "well"), ("task_done", "box"), ("option", "well"),
    ("option_off", "well"), ("switch_off", "switch"), ("action", "text_shadow"),
    ("target", "text_shadow"), ("screen_white", "text_shadow"), ("screen_green", "text_shadow"),
    ("screen_red", "text_shadow"), ("screen_private", "text_shadow"), ("speech", "text_shadow"),
    ("speech_monster", "text_shadow"), ("map_area", "text_shadow"), ("map_water", "text_shadow"),
    ("task", "box"), ("task_dim", "box"), ("task_claim", "gold"),
]

FLOATING = {
    "plain": LIGHT, "physical": step("cloth_red", 3), "fire": step("fire", 3),
    "energy": step("energy", 3), "earth": step("poison", 3), "undead": step("death", 4),
    "death": step("cloth_purple", 4), "mana": step("cloth_blue", 4), "experience": CREAM,
    "teal": step("water", 4), "yellow": step("cloth_yellow", 4),
}

RAMPS = {  # dark edge first; tone 3 is the fill
    "life": [step("blood", 0), step("blood", 1), step("blood", 2), step("cloth_red", 3),
             step("cloth_red", 4)],
    "mana": [step("cloth_blue", 0), step("cloth_blue", 1), step("cloth_blue", 2),
             step("cloth_blue", 3), step("cloth_blue", 4)],
    "barrier": [step("ice", 0), step("ice", 1), step("ice", 2), step("ice", 3), step("ice", 4)],
    "empty": [P(0), P(1), P(2), P(3)],
    "experience": [G(0), G(1), G(2), G(3), G(4)],
}
STANCES = {
    "offensive": [step("fire", 0), step("fire", 1), step("fire", 2), step("fire", 3)],
    "balanced": [G(0), G(1), G(2), G(3)],
    "defensive": [step("cloth_blue", 0), step("cloth_blue", 1), step("cloth_blue", 2),
                  step("cloth_blue", 3)],
}


def font(size, weight=None, space=None):
    entry = {"file": FONT, "size": size}
    if weight is not None:
        entry["weight"] = weight
    if space is not None:
        entry["space"] = space
    return entry


FONTS = {
    "menu": font(12, 500), "list": font(12, 500), "legend": font(11, 650),
    "list_title": font(11, 650), "list_name": font(12, 550), "label": font(11, 550),
    "window_note": font(12, 450), "window_hint": font(11, 450), "window_title": font(14, 700),
    "window_button": font(12, 600), "window_count": font(12, 600), "window_search": font(12, 450),
    "window_section": font(11, 700, 0.05), "option": font(12, 500), "chat": font(12, 450),
    "chat_input": font(12, 450), "small": font(10, 550), "number": font(11, 700),
    "count": font(10, 750), "name": font(12, 700), "value": font(10, 700),
    "key_caption": font(9, 700), "cooldown": font(11, 800), "skill": font(11, 550),
    "switch": font(10, 600), "screen": font(14, 700), "map_title": font(14, 700),
    "map_city": font(11, 700), "hint": font(11, 450), "task_text": font(11, 450),
    "task_kind": font(11, 700, 0.05), "region_name": font(20, 700, 0.04),
    "speech": font(13, 650), "floating": font(14, 800),
    "page_heading": font(26, 800), "page_section": font(11, 700, 0.1), "page_input": font(15, 450),
    "page_body": font(14, 400), "page_caps": font(11, 700, 0.1), "page_card_cta": font(13, 700),
    "page_card_title": font(16, 700), "page_choice": font(13, 600), "page_class_note": font(11, 450),
    "page_count": font(11, 600), "page_foot": font(12, 450), "page_gain": font(12, 600),
    "page_hint": font(12, 450), "page_kit": font(11, 450), "page_look_title": font(18, 700),
    "page_nav": font(13, 600), "page_note": font(13, 400), "page_note_title": font(15, 700),
    "page_play": font(18, 800), "page_status": font(13, 500),
}
# the login and signup pages' own roles
FONTS.update({
    "page_cta": font(15, 700), "page_hero": font(15, 650), "page_label": font(12, 600),
    "page_lede": font(14, 450), "page_link": font(13, 600), "page_step": font(11, 750),
    "page_rule": font(11, 450), "page_class": font(13, 700), "page_gain_note": font(10, 450),
})
PHONE_ZOOM = {"chat": 1.3, "chat_input": 1.3, "menu": 1.3, "list": 1.25, "list_name": 1.25,
              "option": 1.25, "legend": 1.2, "list_title": 1.2, "hint": 1.2, "label": 1.2,
              "window_note": 1.2, "window_hint": 1.2, "window_button": 1.2}

LOGIN = {
    # the login pages lie over a picture: a deeper shade and warmer fields
    "colours": {"page_shade": hx(P(0)), "page_field": hx(P(0), 230), "page_card": hx(P(1), 235)},
    "text": {"page_faint": hx(T(1)), "page_dim": hx(T(2))},
}


def luminance(rgb):
    def lin(c):
        v = c / 255.0
        return v / 12.92 if v < 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def theme():
    lookup = dict(COLOURS)
    lookup.update({"text_" + k: v for k, v in TEXT.items()})
    failures = []
    for key, ground in TEXT_ON:
        ratio = contrast(lookup["text_" + key], lookup[ground])
        if ratio < MIN_CONTRAST:
            failures.append("%s on %s reaches only %.2f:1" % (key, ground, ratio))
    if failures:
        raise SystemExit("make_theme: " + "; ".join(failures))
    return {
        "name": "Mirelands",
        "colours": {k: hx(v, ALPHA.get(k)) for k, v in sorted(COLOURS.items())},
        "text": {k: hx(v) for k, v in sorted(TEXT.items())},
        "floating": {k: hx(v) for k, v in FLOATING.items()},
        "indicators": {k: [hx(c) for c in v] for k, v in RAMPS.items()},
        "stances": {k: [hx(c) for c in v] for k, v in STANCES.items()},
        "radii": {"panel": 6, "tab": 4, "cell": 4, "button": 6},
        "world": {"edge": 2, "diamond": 5},
        "minimap_rim": {"gold": 2, "gap": 1, "edge": 1},
        "fonts": FONTS,
        "phone_font_zoom": PHONE_ZOOM,
        "login": LOGIN,
    }


def main():
    text = json.dumps(theme(), indent=1) + "\n"
    if "--check" in sys.argv:
        with open(OUT) as f:
            same = f.read() == text
        print("make_theme: %s" % ("up to date" if same else "data/ui/theme.json differs"))
        return 0 if same else 1
    with open(OUT, "w") as f:
        f.write(text)
    print("make_theme: wrote %s" % os.path.relpath(OUT, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The 2D sheets of the creatures that have a 3D figure, filmed from the figure itself.

When more creatures are in view than the figure stage has slots, or a corpse is drawn, a
modelled creature is drawn from its sheet: each frame here is its own figure posed at a moment of
its clips, seen at the stage's camera and scale (models/seen.py), so that both ways read as the
same creature of the same size. The live sheet holds "stand", "walk", "run" and "attack", the
dying sheet the rig's death clip, whose last frame is how the corpse lies.
"""

import os

from models import creatures3d, pony, seen
from models import make_outfit_figures as figures

# name -> (the figure, its entry of the "creatures" table)
def _figures():
    rigs = figures.table()["creatures"]
    human = figures.human_skeleton()
    spider = creatures3d.spider_skeleton()
    rat = figures.rat_skeleton()
    horse = pony.skeleton()
    return {
        "rat": (lambda: seen.Figure(rat, figures.rat_body(rat), figures.rat_clips()), rigs["rat"]),
        "cave_spider": (lambda: seen.Figure(spider, creatures3d.spider_body(spider), creatures3d.spider_clips()),
                        rigs["cave_spider"]),
        "marsh_troll": (lambda: seen.Figure(human, creatures3d.troll_body(human),
                                            creatures3d.troll_clips(figures.human_clips()), creatures3d.TROLL_SCALE),
                        rigs["marsh_troll"]),
        pony.NAME: (lambda: seen.Figure(horse, pony.body(horse), pony.clips()), rigs[pony.NAME]),
    }


FACINGS = ["north", "east", "south", "west"]
FRAMES = 4        # of the walk, the run, a strike and the death
MARGIN = 2        # px round the figure: its outline and its shadow
TILE = 32


def modelled():
    """The names of the creatures drawn here."""
    return list(_figures())


def _moments(figure, rig):
    """[(sheet clip, entry keys, [(model clip, seconds)])] of the live sheet, and the death's."""
    clips = figure.clips
    stance = rig["bare"]["stance"]
    live = [("stand", {}, [(stance["stand"], 0.0)])]
    for clip, model_clip in (("walk", stance["walk"]), ("run", stance["run"])):
        length = clips[model_clip].length()
        live.append((clip, {"clock": True}, [(model_clip, length * i / FRAMES) for i in range(FRAMES)]))
    strike = rig["strikes"]["attack"]
    span = strike["to"] - strike["from"]
    hit = min(FRAMES - 1, int(round((strike["hit"] - strike["from"]) / span * (FRAMES - 1))))
    live.append(("attack", {"frame_ms": int(strike["ms"] // FRAMES), "hit": hit},
                 [(strike["clip"], strike["from"] + span * i / (FRAMES - 1)) for i in range(FRAMES)]))
    death = rig["death"]
    dying = [(death["clip"], death["to"] * (i + 1) / FRAMES) for i in range(FRAMES)]
    return live, dying, int(death["ms"] // FRAMES)


def _frame_of(bounds_list):
    """The cell side and where the feet stand in it, for every px of the frames to fit."""
    left = min(b[0] for b in bounds_list) - MARGIN
    top = min(b[1] for b in bounds_list) - MARGIN
    right = max(b[2] for b in bounds_list) + MARGIN + 1
    bottom = max(b[3] for b in bounds_list) + MARGIN + 1
    # the feet stand at the tile's middle, so the cell reaches at least the tile's half round them
    left, top = min(left, -TILE // 2), min(top, -TILE // 2)
    right, bottom = max(right, TILE // 2), max(bottom, TILE // 2)
    side = max(right - left, bottom - top)
    side += -side % 8
    feet = (-left + (side - (right - left)) // 2, -top + (side - (bottom - top)) // 2)
    return side, feet


def make(root, name, sheet_type):
    """Writes the live and dying sheets of a modelled creature; answers their table entries."""
    make_figure, rig = _figures()[name]
    figure = make_figure()
    live, dying, death_ms = _moments(figure, rig)
    seen_live = [[[figure.seen(c, t, facing) for c, t in moments] for facing in FACINGS]
                 for _, _, moments in live]
    seen_dying = [[figure.seen(c, t, facing) for c, t in dying] for facing in FACINGS]
    entries = []
    for kind, shots in (("live", seen_live), ("dying", [seen_dying])):
        frames = [s for clip in shots for row in clip for s in row]
        side, feet = _frame_of([seen.bounds(s) for s in frames if s])
        columns = max(len(row) for clip in shots for row in clip)
        sheet = sheet_type(side, 4 * len(shots), columns, 1)
        for i, clip in enumerate(shots):
            for d, row in enumerate(clip):
                for f, s in enumerate(row):
                    width = seen.bounds(s)
                    spread = max(4.0, (width[2] - width[0]) * 0.35) if width else 4.0
                    shadow = (spread, max(2.0, spread * 0.4)) if kind == "live" else None
                    sheet.put(4 * i + d, f, [seen.picture_of(s, side, side, feet, shadow)])
        suffix = "" if kind == "live" else "_dying"
        sheet.pic.save(os.path.join(root, "assets", "outfits", name + suffix + ".png"))
        entries.append({"cell": side, "anchor": [feet[0] - TILE // 2, feet[1] - TILE // 2], "on_tile": [0, 0]})
    base_live, base_dead = entries
    animations = {}
    for i, (clip, keys, moments) in enumerate(live):
        entry = {"row": 4 * i, "frames": len(moments)}
        entry.update(keys)
        animations[clip] = entry
    live_entry = dict(base_live, band_rows=4 * len(live), bands=1, animations=animations,
                      death_sheet=name + "_dying")
    dead_entry = dict(base_dead, band_rows=4, bands=1,
                      animations={"death": {"row": 0, "frames": FRAMES, "frame_ms": death_ms}})
    return live_entry, dead_entry

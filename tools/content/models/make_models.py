#!/usr/bin/env python3
"""Writes the project's default and test models into assets/models/:

    figure.glb      a rigged figure of ten bones with the clips "Walking", "stand", "attack",
                    "death", "roll" and "run"; two skinned meshes on one skeleton ("figure_body",
                    with the blend shape "tuck" and the custom channel, and "figure_hood"); its
                    own pictures (albedo, normal, emission) and node extras on its root.
    sword.glb       a held piece: a blade with a "tip" node at its point.
    cape.glb        a worn piece skinned to a skeleton of its own whose bones share the
                    figure's names, to be put on a figure's skeleton.
    world/*.glb     world pieces to be flattened into 2D art (see world_pieces.py).

    make_models.py [--out DIR] [--compare DIR]

--out writes there instead (default: the repository's assets/models); --compare then checks
that every file written equals the file of the same name in DIR, byte for byte.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from lib import committed  # noqa: E402
from lib import png  # noqa: E402
from models import quat  # noqa: E402
from models.glb import Document  # noqa: E402
from models.mesh import MeshData, colour  # noqa: E402
from models.rig import Clip, Skeleton  # noqa: E402
from models.world_pieces import PIECES  # noqa: E402

# Custom channel values: which outfit part a vertex belongs to.
HEAD, BODY, LEGS, FEET = 0.0, 1.0, 2.0, 3.0


def figure_skeleton():
    s = Skeleton()
    s.add("hips", None, (0, 0.26, 0))
    s.add("spine", "hips", (0, 0.05, 0))
    s.add("chest", "spine", (0, 0.08, 0))
    s.add("head", "chest", (0, 0.10, 0))
    s.add("hand_l", "chest", (0.095, 0.06, 0))
    s.add("hand_r", "chest", (-0.095, 0.06, 0))
    s.add("thigh_l", "hips", (0.045, -0.02, 0))
    s.add("foot_l", "thigh_l", (0, -0.13, 0))
    s.add("thigh_r", "hips", (-0.045, -0.02, 0))
    s.add("foot_r", "thigh_r", (0, -0.13, 0))
    return s


def figure_body(s):
    """The body as boxes, each rigid on one bone."""
    b = lambda name: s.index(name)  # noqa: E731
    skin, cloth, legs, boots = "skin_light", "cloth_red", "cloth_blue", "earth"
    m = MeshData()
    m.box((-0.07, 0.22, -0.04), (0.07, 0.30, 0.04), colour(cloth, 2), b("hips"), BODY, "waist")
    m.box((-0.075, 0.30, -0.042), (0.075, 0.36, 0.042), colour(cloth, 2), b("spine"), BODY, "waist")
    m.box((-0.085, 0.36, -0.045), (0.085, 0.46, 0.045), colour(cloth, 3), b("chest"), BODY, "chest",
          top=colour(cloth, 4))
    m.box((-0.055, 0.465, -0.05), (0.055, 0.58, 0.055), colour(skin, 2), b("head"), HEAD, "head",
          top=colour(skin, 3))
    for side, hand in ((1, "hand_l"), (-1, "hand_r")):
        x0, x1 = sorted((side * 0.085, side * 0.125))
        m.box((x0, 0.33, -0.02), (x1, 0.455, 0.02), colour(cloth, 3), b(hand), BODY, "arm")
        m.box((x0, 0.285, -0.02), (x1, 0.33, 0.02), colour(skin, 2), b(hand), BODY, "hand")
    for side, thigh, foot in ((1, "thigh_l", "foot_l"), (-1, "thigh_r", "foot_r")):
        x0, x1 = sorted((side * 0.012, side * 0.07))
        m.box((x0, 0.10, -0.03), (x1, 0.235, 0.03), colour(legs, 2), b(thigh), LEGS, "leg")
        m.box((x0 - 0.003, 0.0, -0.035), (x1 + 0.003, 0.10, 0.055), colour(boots, 2), b(foot), FEET, "foot",
              top=colour(boots, 3))
    # Tucking pulls the waist in, so a worn piece can cover it.
    m.add_shape("tuck", lambda p, tag: (-0.25 * p[0], 0.0, -0.25 * p[2]) if tag == "waist" else (0, 0, 0))
    return m


def figure_eyes(s):
    m = MeshData()
    for x in (-0.03, 0.018):
        m.box((x, 0.52, 0.055), (x + 0.012, 0.535, 0.06), colour("gold", 4), s.index("head"), HEAD, "eye")
    m.add_shape("tuck", lambda p, tag: (0, 0, 0))
    return m


def figure_hood(s):
    m = MeshData()
    m.box((-0.062, 0.53, -0.06), (0.062, 0.6, 0.062), colour("cloth_green", 2), s.index("head"), HEAD, "hood",
          top=colour("cloth_green", 3))
    return m


def figure_clips():
    x = quat.about_x
    walking = Clip("Walking")
    run = Clip("run")
    for clip, swing, arms, step in ((walking, 25, 20, 0.2), (run, 40, 35, 0.15)):
        times = [i * step for i in range(5)]
        sway = [0, 1, 0, -1, 0]
        clip.rotate("thigh_l", [(t, x(swing * s)) for t, s in zip(times, sway)])
        clip.rotate("thigh_r", [(t, x(-swing * s)) for t, s in zip(times, sway)])
        clip.rotate("hand_l", [(t, x(-arms * s)) for t, s in zip(times, sway)])
        clip.rotate("hand_r", [(t, x(arms * s)) for t, s in zip(times, sway)])
        clip.move("hips", [(t, (0, 0.26 + (0.01 if i % 2 else 0.0), 0)) for i, t in enumerate(times)])
    run.rotate("chest", [(0.0, x(10)), (0.6, x(10))])
    stand = Clip("stand")
    stand.rotate("chest", [(0.0, x(0)), (0.5, x(2)), (1.0, x(0))])
    stand.scale("chest", [(0.0, (1, 1, 1)), (0.5, (1.02, 1.02, 1.02)), (1.0, (1, 1, 1))])
    attack = Clip("attack")
    attack.rotate("hand_r", [(0.0, x(0)), (0.2, x(-110)), (0.35, x(40)), (0.6, x(0))])
    attack.rotate("chest", [(0.0, quat.about_y(0)), (0.2, quat.about_y(-20)), (0.35, quat.about_y(25)),
                            (0.6, quat.about_y(0))])
    death = Clip("death")
    death.rotate("hips", [(0.0, x(0)), (0.6, x(-80)), (1.0, x(-90))])
    death.move("hips", [(0.0, (0, 0.26, 0)), (0.6, (0, 0.12, -0.1)), (1.0, (0, 0.05, -0.2))])
    death.rotate("head", [(0.0, x(0)), (0.8, x(-20))], "STEP")
    roll = Clip("roll")
    roll.rotate("hips", [(0.0, x(0)), (0.2, x(120)), (0.4, x(240)), (0.6, x(360))])
    roll.move("hips", [(0.0, (0, 0.26, 0)), (0.3, (0, 0.14, 0.15)), (0.6, (0, 0.26, 0.3))])
    roll.weigh("figure_body", [(0.0, (0.0,)), (0.3, (1.0,)), (0.6, (0.0,))])
    return [walking, stand, attack, death, roll, run]


def figure():
    s = figure_skeleton()
    doc = Document()
    # 4 x 4 pictures: a light cloth weave, a flat normal map and an emission mask.
    weave = png.painted(4, 4, lambda x, y: (244, 240, 222, 255) if (x + y) % 2 else (222, 214, 190, 255))
    albedo = doc.add_picture(weave, "figure_albedo")
    normal = doc.add_picture(png.painted(4, 4, lambda x, y: (128, 128, 255, 255)), "figure_normal")
    glow = doc.add_picture(png.painted(4, 4, lambda x, y: (252, 226, 132, 255)), "figure_glow")
    cloth = doc.add_material("figure_cloth", albedo=albedo, normal=normal)
    eyes = doc.add_material("figure_eyes", emission=glow, emissive=(1.0, 0.8, 0.3), strength=2.0)
    hood = doc.add_material("figure_hood")
    bones, roots = doc.add_skeleton(s)
    skin = doc.add_skin(s, bones, "figure_skin")
    body = doc.add_mesh("figure_body", [(figure_body(s), cloth), (figure_eyes(s), eyes)], skinned=True, custom=True)
    hood_mesh = doc.add_mesh("figure_hood", [(figure_hood(s), hood)], skinned=True, custom=True)
    body_node = doc.add_node("figure_body", mesh=body, skin=skin)
    hood_node = doc.add_node("figure_hood", mesh=hood_mesh, skin=skin)
    extras = {"frames": 8, "marks": [0.5, 1.25, 2.0], "slots": [1, 2, 3], "pivots": [[0.5, 0.25], [1.0, 2.0]],
              "look": "figure"}
    root = doc.add_node("figure", children=roots + [body_node, hood_node], extras=extras)
    doc.add_root(root)
    targets = dict(bones)
    targets["figure_body"] = body_node
    for clip in figure_clips():
        doc.add_clip(clip, targets)
    return doc.bytes()


def sword():
    doc = Document()
    blade = doc.add_material("sword_blade")
    grip = doc.add_material("sword_grip")
    m = MeshData()
    m.box((-0.008, 0.06, -0.003), (0.008, 0.30, 0.003), colour("metal", 3), top=colour("metal", 4))
    mg = MeshData()
    mg.box((-0.03, 0.05, -0.006), (0.03, 0.06, 0.006), colour("gold", 2))
    mg.box((-0.006, 0.0, -0.006), (0.006, 0.05, 0.006), colour("wood", 2))
    mesh = doc.add_mesh("sword", [(m, blade), (mg, grip)])
    tip = doc.add_node("tip", position=(0, 0.30, 0), extras={"reach": 30})
    root = doc.add_node("sword", mesh=mesh, children=[tip], extras={"grip": [[0.0, 0.02], [0.0, 0.04]]})
    doc.add_root(root)
    swing = Clip("swing").rotate("sword", [(0.0, quat.about_z(0)), (0.25, quat.about_z(30)), (0.5, quat.about_z(0))])
    doc.add_clip(swing, {"sword": root})
    return doc.bytes()


def cape():
    s = Skeleton()
    s.add("hips", None, (0, 0.26, 0))
    s.add("spine", "hips", (0, 0.05, 0))
    s.add("chest", "spine", (0, 0.08, 0))
    doc = Document()
    mat = doc.add_material("cape_cloth", double_sided=True)
    m = MeshData()
    m.box((-0.08, 0.20, -0.06), (0.08, 0.45, -0.048), colour("cloth_purple", 2), s.index("chest"), BODY, "cape")
    bones, roots = doc.add_skeleton(s)
    skin = doc.add_skin(s, bones, "cape_skin")
    mesh = doc.add_mesh("cape", [(m, mat)], skinned=True)
    node = doc.add_node("cape", mesh=mesh, skin=skin)
    root = doc.add_node("cape_piece", children=roots + [node])
    doc.add_root(root)
    return doc.bytes()


MODELS = {"figure.glb": figure, "sword.glb": sword, "cape.glb": cape}
MODELS.update(PIECES)


def main(argv):
    out = os.path.join(HERE, "..", "..", "..", "assets", "models")
    folders = committed.out_and_compare(argv, out)
    if folders is None:
        print(__doc__)
        return 2
    out, compare = folders
    os.makedirs(out, exist_ok=True)
    return 1 if committed.write_compared(MODELS, out, compare) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

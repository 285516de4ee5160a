#!/usr/bin/env python3
"""Writes the 3D outfit figures of the default look types and the "models" section of the
outfit table:

    assets/outfits/models/adventurer_male_standing.glb, _walk.glb  the player's outfit, whose
        head, body, legs and feet take the outfit's colours where its parts masks
        (_standing_parts.png, _walk_parts.png) are white; skin stays its own.
    assets/outfits/models/mobs/rat.glb  the rat, four legs and a tail.
    assets/outfits/equipment/tunic.glb  a worn tunic skinned to the figure's bone names, with
        its palettes under equipment/palettes/tunic/.
    assets/outfits/equipment/espada_longa.glb, broquel.glb, varinha.glb  the held pieces: a
        sword and a wand with their "ponta" tip nodes, and a buckler; each with a palette per
        item under equipment/palettes/<piece>/ (left half the metal or gem, right half the grip).
and table(), the "models" section that make_outfits.py writes into data/outfits.json.

Every figure carries the clips its rig names: "Walking", "stand", "run", "sit", "attack",
"cast", "death"; the rat and the player's outfit also "roll" and "leap" (tumbles.py), the
outfit also "guard" (standing with a drawn sword), "slash" (the sword's blow), "sheathe",
"draw" and "cast_rune" (a rune held up at the foe). The pony, the mount, comes from pony.py; the "seats" table names the bench and the chair
of data/item_properties.json with the way their sitters face (the player's outfit and the
hamlet's people sit on them with "sit").

    make_outfit_figures.py [--out DIR] [--compare DIR]

--out writes the files under DIR instead of the repository; --compare then checks that each
file written equals the one of the same path under DIR (the repository), byte for byte.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from lib import palette  # noqa: E402
from lib import committed  # noqa: E402
from lib import png  # noqa: E402
from models import quat  # noqa: E402
from models.glb import Document  # noqa: E402
from models import wound_bones  # noqa: E402
from models.mesh import MeshData, colour, linear  # noqa: E402
from models.rig import Clip, Skeleton  # noqa: E402
from models import tumbles  # noqa: E402
from models import kiting  # noqa: E402
from models import two_hands  # noqa: E402
from models import bow  # noqa: E402
from models import crossbow  # noqa: E402
from models import creatures3d  # noqa: E402
from models import worn_pieces  # noqa: E402
from models import character_body  # noqa: E402
from models import pony  # noqa: E402
from models import shapes  # noqa: E402

HEAD, BODY, LEGS, FEET = 0.0, 1.0, 2.0, 3.0
# The parts mask is two px wide: the left one black (the surface keeps its own colour), the
# right one white (the outfit's colours). Solids pick one half by their texture coordinates.
OWN = (0.0, 0.0, 0.49, 1.0)
TINTED = (0.51, 0.0, 1.0, 1.0)
# A neutral light cloth that the part tints shade: its brightness is each part's mean.
CLOTH = [(96, 94, 100), (140, 138, 140), (182, 180, 176), (216, 212, 204)]


def cloth(step):
    return linear(CLOTH[max(0, min(3, step))])


# --- the player's outfit --------------------------------------------------------------------

def human_skeleton():
    s = Skeleton()
    s.add("hips", None, (0, 0.25, 0))
    s.add("spine", "hips", (0, 0.05, 0))
    s.add("chest", "spine", (0, 0.08, 0))
    s.add("head", "chest", (0, 0.10, 0))
    s.add("arm_l", "chest", (0.09, 0.07, 0))
    s.add("hand_l", "arm_l", (0.0, -0.11, 0))
    s.add("arm_r", "chest", (-0.09, 0.07, 0))
    s.add("hand_r", "arm_r", (0.0, -0.11, 0))
    s.add("thigh_l", "hips", (0.04, -0.02, 0))
    s.add("foot_l", "thigh_l", (0, -0.20, 0))
    s.add("toe_l", "foot_l", (0, -0.02, 0.05))
    s.add("thigh_r", "hips", (-0.04, -0.02, 0))
    s.add("foot_r", "thigh_r", (0, -0.20, 0))
    s.add("toe_r", "foot_r", (0, -0.02, 0.05))
    return kiting.joint(s)


def human_body(s):
    b = s.index
    skin = "skin_light"
    m = MeshData()
    m.in_region(*TINTED)
    # Trousers and boots, the tunic's body and sleeves, the hood: all take the outfit's tints.
    shapes.legs(m, b, cloth(2), cloth(1), cloth(2), cloth(1), LEGS, FEET)
    shapes.body(m, b, cloth(2), cloth(2), cloth(3), cloth(1), BODY)
    shapes.arms(m, b, cloth(3), cloth(2), BODY)
    shapes.cap(m, b, cloth(3), cloth(2), HEAD, tag="hood", low=0.47)
    m.in_region(*OWN)
    shapes.hands(m, b, colour(skin, 3), colour(skin, 2), BODY)
    shapes.head(m, b, colour(skin, 3), colour(skin, 2), colour("cloth_blue", 0), HEAD)
    m.quad(((-0.014, 0.37, 0.05), (0.014, 0.37, 0.05), (0.014, 0.43, 0.05), (-0.014, 0.43, 0.05)), (0, 0, 1),
           colour("gold", 3), b("chest"), BODY, "clasp")
    m.add_shape("tuck", lambda p, tag: (-0.2 * p[0], 0.0, -0.2 * p[2]) if tag == "waist" else (0, 0, 0))
    return m


def swing_clip(name, step, thigh, arm, bob, lean=0.0, knee=0.0):
    x = quat.about_x
    c = Clip(name)
    times = [i * step for i in range(5)]
    sway = [0, 1, 0, -1, 0]
    c.rotate("thigh_l", [(t, x(thigh * w)) for t, w in zip(times, sway)])
    c.rotate("thigh_r", [(t, x(-thigh * w)) for t, w in zip(times, sway)])
    c.rotate("foot_l", [(t, x(knee * max(0, -w))) for t, w in zip(times, sway)])
    c.rotate("foot_r", [(t, x(knee * max(0, w))) for t, w in zip(times, sway)])
    c.rotate("arm_l", [(t, x(-arm * w)) for t, w in zip(times, sway)])
    c.rotate("arm_r", [(t, x(arm * w)) for t, w in zip(times, sway)])
    c.move("hips", [(t, (0, 0.25 + (bob if i % 2 else 0.0), 0)) for i, t in enumerate(times)])
    if lean:
        c.rotate("spine", [(0.0, x(lean)), (times[-1], x(lean))])
    return c


def human_clips():
    x, y, z = quat.about_x, quat.about_y, quat.about_z
    stand = Clip("stand")
    stand.rotate("chest", [(0.0, x(0)), (0.8, x(2)), (1.6, x(0))])
    stand.rotate("arm_l", [(0.0, z(3)), (0.8, z(5)), (1.6, z(3))])
    stand.rotate("arm_r", [(0.0, z(-3)), (0.8, z(-5)), (1.6, z(-3))])
    walking = swing_clip("Walking", 0.2, 28, 22, 0.01, knee=-10)
    run = swing_clip("run", 0.13, 42, 40, 0.018, lean=12, knee=-15)
    # Seated: the thighs reach ahead, the shins hang down, the hands rest on the knees, and the
    # chest breathes slowly.
    sit = Clip("sit")
    for side in ("l", "r"):
        sit.rotate("thigh_" + side, [(0.0, x(-85)), (2.0, x(-85))])
        sit.rotate("shin_" + side, [(0.0, x(85)), (2.0, x(85))])
        sit.rotate("arm_" + side, [(0.0, x(-35)), (2.0, x(-35))])
    sit.rotate("chest", [(0.0, x(0)), (1.0, x(3)), (2.0, x(0))])
    sit.move("hips", [(0.0, (0, 0.14, 0)), (2.0, (0, 0.14, 0))])
    attack = Clip("attack")
    attack.rotate("arm_r", [(0.0, x(0)), (0.2, x(150)), (0.35, x(60)), (0.6, x(0))])
    attack.rotate("chest", [(0.0, y(0)), (0.2, y(-25)), (0.35, y(25)), (0.6, y(0))])
    attack.rotate("thigh_l", [(0.0, x(0)), (0.3, x(20)), (0.6, x(0))])
    cast = Clip("cast")
    cast.rotate("arm_r", [(0.0, x(0)), (0.25, x(100)), (0.5, x(90)), (0.8, x(0))])
    cast.rotate("arm_l", [(0.0, x(0)), (0.25, x(100)), (0.5, x(90)), (0.8, x(0))])
    cast.rotate("head", [(0.0, x(0)), (0.25, x(-12)), (0.8, x(0))])
    # A rune held out at the foe: the right arm rises forward (about -x), a little out to the
    # side, thrusts the rune straight at the foe with a turn of the chest, and comes down again;
    # seen from the side, as a figure facing a foe east or west of it is, the arm shows ahead
    # of the body.
    cast_rune = Clip("cast_rune")
    cast_rune.rotate("arm_r", [(0.0, z(0)), (0.2, quat.multiply(x(-120), z(-25))),
                               (0.32, quat.multiply(x(-90), z(-10))), (0.6, z(0))])
    cast_rune.rotate("arm_l", [(0.0, x(0)), (0.2, x(-15)), (0.32, x(-10)), (0.6, x(0))])
    cast_rune.rotate("chest", [(0.0, y(0)), (0.2, y(12)), (0.32, y(-14)), (0.6, y(0))])
    cast_rune.rotate("head", [(0.0, x(0)), (0.2, x(-6)), (0.32, x(4)), (0.6, x(0))])
    death = Clip("death")
    death.rotate("hips", [(0.0, x(0)), (0.5, x(-60)), (1.0, x(-90))])
    death.move("hips", [(0.0, (0, 0.25, 0)), (0.5, (0, 0.14, -0.08)), (1.0, (0, 0.05, -0.22))])
    death.rotate("arm_l", [(0.0, z(0)), (1.0, z(70))])
    death.rotate("arm_r", [(0.0, z(0)), (1.0, z(-70))])
    guard = Clip("guard")
    guard.rotate("arm_r", [(0.0, x(-40)), (0.8, x(-46)), (1.6, x(-40))])
    guard.rotate("arm_l", [(0.0, x(-20)), (0.8, x(-24)), (1.6, x(-20))])
    guard.rotate("chest", [(0.0, y(-10)), (0.8, y(-12)), (1.6, y(-10))])
    slash = Clip("slash")
    slash.rotate("arm_r", [(0.0, x(-40)), (0.18, x(-160)), (0.34, x(-20)), (0.5, x(-40))])
    slash.rotate("chest", [(0.0, y(-10)), (0.18, y(-30)), (0.34, y(30)), (0.5, y(-10))])
    slash.rotate("thigh_r", [(0.0, x(0)), (0.25, x(25)), (0.5, x(0))])
    # The hand goes to the left hip and back: the sword changes place half way.
    sheathe = Clip("sheathe")
    sheathe.rotate("arm_r", [(0.0, x(-40)), (0.2, quat.multiply(z(40), x(-20))),
                             (0.4, x(0))])
    sheathe.rotate("chest", [(0.0, y(0)), (0.2, y(25)), (0.4, y(0))])
    draw = Clip("draw")
    draw.rotate("arm_r", [(0.0, x(0)), (0.2, quat.multiply(z(40), x(-20))), (0.4, x(-40))])
    draw.rotate("chest", [(0.0, y(0)), (0.2, y(25)), (0.4, y(0))])
    return ([walking, stand, run, sit, attack, cast, cast_rune, death, guard, slash, sheathe, draw] + kiting.clips() +
            two_hands.clips(human_skeleton()) + bow.figure_clips(human_skeleton()) +
            crossbow.figure_clips(human_skeleton()))


def albedo_weave():
    return png.painted(4, 4, lambda x, y: (252, 250, 246, 255) if (x + y) % 2 else (236, 232, 224, 255))


def means_outfit():
    s = human_skeleton()
    doc = Document()
    weave = doc.add_picture(albedo_weave(), "adventurer_weave")
    mat = doc.add_material("adventurer_cloth", albedo=weave)
    bones, roots = doc.add_skeleton(s)
    skin = doc.add_skin(s, bones, "adventurer_skin")
    mesh = doc.add_mesh("adventurer_body", [(human_body(s), mat)], skinned=True, custom=True)
    node = doc.add_node("adventurer_body", mesh=mesh, skin=skin)
    root = doc.add_node("adventurer_male", children=roots + [node])
    doc.add_root(root)
    targets = dict(bones)
    for clip in human_clips() + tumbles.human_clips():
        doc.add_clip(clip, targets)
    return doc.bytes()


def parts_mask():
    return png.painted(2, 1, lambda x, y: (255, 255, 255, 255) if x else (0, 0, 0, 255))


def tunic():
    s = Skeleton()
    s.add("hips", None, (0, 0.25, 0))
    s.add("spine", "hips", (0, 0.05, 0))
    s.add("chest", "spine", (0, 0.08, 0))
    doc = Document()
    weave = doc.add_picture(albedo_weave(), "tunic_weave")
    mat = doc.add_material("tunic_cloth", albedo=weave)
    m = MeshData()
    m.box((-0.09, 0.30, -0.05), (0.09, 0.44, 0.05), cloth(3), s.index("chest"), BODY, "tunic", top=cloth(3))
    # The skirt is a surface of its own, which pieces worn over the legs cover.
    skirt = MeshData()
    skirt.box((-0.078, 0.19, -0.047), (0.078, 0.30, 0.047), cloth(2), s.index("hips"), BODY, "skirt")
    bones, roots = doc.add_skeleton(s)
    skin = doc.add_skin(s, bones, "tunic_skin")
    mesh = doc.add_mesh("tunic", [(m, mat)], skinned=True, custom=True)
    node = doc.add_node("tunic", mesh=mesh, skin=skin)
    skirt_mesh = doc.add_mesh("tunic_skirt", [(skirt, mat)], skinned=True, custom=True)
    skirt_node = doc.add_node("tunic_skirt", mesh=skirt_mesh, skin=skin)
    doc.add_root(doc.add_node("tunic_piece", children=roots + [node, skirt_node]))
    return doc.bytes()


def tunic_palette(ramp):
    return png.painted(8, 8, lambda x, y: palette.step(ramp, 1 + (x + y) % 3) + (255,))


# --- held pieces: grip at the origin, the piece pointing along +z (ahead of a hanging hand) -

HALF_METAL = (0.0, 0.0, 0.49, 1.0)
HALF_GRIP = (0.51, 0.0, 1.0, 1.0)
LIGHT = linear((236, 234, 230))
SHADE = linear((196, 194, 190))


def held_piece(name, build, tip=None, turned=None):
    doc = Document()
    mat = doc.add_material(name + "_palette", albedo=doc.add_picture(PIECE_PALETTES[name][0](), name + "_look"))
    m = MeshData()
    build(m)
    mesh = doc.add_mesh(name, [(m, mat)], custom=True)
    children = [doc.add_node(name + "_mesh", mesh=mesh, rotation=turned)]
    if tip is not None:
        children.append(doc.add_node("ponta", position=tip))
    doc.add_root(doc.add_node(name, children=children))
    return doc.bytes()


def sword(m):
    m.in_region(*HALF_METAL)
    m.box((-0.009, -0.003, 0.014), (0.009, 0.003, 0.19), LIGHT, custom=BODY, top=LIGHT, bottom=SHADE)
    m.box((-0.005, -0.002, 0.19), (0.005, 0.002, 0.205), LIGHT, custom=BODY)
    m.box((-0.03, -0.006, 0.006), (0.03, 0.006, 0.016), SHADE, custom=BODY, top=LIGHT)
    m.in_region(*HALF_GRIP)
    m.box((-0.006, -0.006, -0.045), (0.006, 0.006, 0.006), LIGHT, custom=BODY)
    m.box((-0.01, -0.01, -0.058), (0.01, 0.01, -0.045), SHADE, custom=BODY, top=LIGHT)


def buckler(m):
    m.in_region(*HALF_METAL)
    m.cylinder((0, 0, 0), 0.058, 0.012, SHADE, sides=12, custom=BODY)
    m.in_region(*HALF_GRIP)
    m.cylinder((0, 0.012, 0), 0.02, 0.012, LIGHT, sides=8, custom=BODY)
    m.cylinder((0, 0.0, 0), 0.062, 0.004, SHADE, sides=12, custom=BODY)


def wand(m):
    m.in_region(*HALF_GRIP)
    m.box((-0.005, -0.005, -0.02), (0.005, 0.005, 0.12), LIGHT, custom=BODY, top=LIGHT, bottom=SHADE)
    m.in_region(*HALF_METAL)
    m.box((-0.011, -0.011, 0.12), (0.011, 0.011, 0.142), LIGHT, custom=BODY, top=LIGHT)


def piece_palette(metal, grip):
    """8 x 8: the left half takes the metal (or gem) ramp, the right half the grip's; the plate
    colour at (4, 4) is the grip's middle step."""
    def paint(x, y):
        ramp = metal if x < 4 else grip
        return palette.step(ramp, 2 + ((x + y) % 3 == 0) - ((x * 3 + y) % 5 == 0)) + (255,)
    return png.painted(8, 8, paint)


# piece -> [(make palette)], one per item, the first also the piece's own look
PIECE_PALETTES = {
    "espada_longa": [lambda: piece_palette("metal", "wood")],
    "broquel": [lambda: piece_palette("wood", "metal")],
    # the wands of embers, sparks, dusk, frost, stone, thorns, dawn and gales
    "varinha": [lambda gem=gem: piece_palette(gem, "wood")
                for gem in ("fire", "energy", "death", "ice", "earth", "grass", "holy", "stone")],
    two_hands.PIECE: [lambda: piece_palette("metal", "wood")],
    bow.PIECE: [lambda: piece_palette("bone", "wood")],
    crossbow.PIECE: [lambda: piece_palette("metal", "wood")],
}
PIECE_ITEMS = {"espada_longa": [907], "broquel": [910], "varinha": list(range(915, 923)), two_hands.PIECE: [two_hands.ITEM],
               bow.PIECE: [bow.ITEM], crossbow.PIECE: [crossbow.ITEM]}


# --- the rat --------------------------------------------------------------------------------

def rat_skeleton():
    s = Skeleton()
    s.add("body", None, (0, 0.065, -0.03))
    s.add("spine", "body", (0, 0.005, 0.04))
    s.add("chest", "spine", (0, 0.0, 0.035))
    s.add("head", "chest", (0, 0.01, 0.04))
    s.add("tail", "body", (0, 0.0, -0.05))
    s.add("tail_tip", "tail", (0, -0.01, -0.08))
    for name, parent, x, z in (("fl", "chest", 0.03, 0.0), ("fr", "chest", -0.03, 0.0),
                               ("bl", "body", 0.035, 0.0), ("br", "body", -0.035, 0.0)):
        s.add("leg_" + name, parent, (x, -0.02, z))
        s.add("paw_" + name, "leg_" + name, (0, -0.04, 0.012))
    return s


def rat_body(s):
    """A pear of a body (wide haunches, a narrower chest), a pointed head with round ears and a
    long bare tail: from ahead its ears and haunches stand out to the sides, from the side its
    snout and tail."""
    b = s.index
    fur, belly, bare = "stone", "bone", "skin_light"
    m = MeshData()
    m.ellipsoid((0.0, 0.066, -0.05), (0.05, 0.036, 0.058), colour(fur, 3), rings=5, segments=10, bone=b("body"),
                custom=BODY, tag="haunch", under=colour(belly, 3))
    m.ellipsoid((0.0, 0.066, 0.022), (0.038, 0.031, 0.042), colour(fur, 3), rings=4, segments=8, bone=b("chest"),
                custom=BODY, tag="chest", under=colour(belly, 3))
    m.ellipsoid((0.0, 0.072, 0.08), (0.03, 0.027, 0.034), colour(fur, 3), rings=4, segments=8, bone=b("head"),
                custom=HEAD, tag="head", under=colour(fur, 2))
    m.limb((0.0, 0.068, 0.098), (0.0, 0.058, 0.138), 0.02, 0.006, colour(fur, 3), bone=b("head"), custom=HEAD,
           tag="snout", under=colour(fur, 2))
    m.ellipsoid((0.0, 0.059, 0.14), (0.007, 0.006, 0.006), colour("cloth_red", 3), rings=3, segments=6,
                bone=b("head"), custom=HEAD, tag="nose")
    for side in (1, -1):
        x0, x1 = sorted((side * 0.014, side * 0.026))
        m.box((x0, 0.077, 0.096), (x1, 0.086, 0.104), colour("blood", 0), b("head"), HEAD, "eye")
        m.ellipsoid((side * 0.026, 0.098, 0.066), (0.015, 0.016, 0.005), colour(bare, 2), rings=3, segments=8,
                    bone=b("head"), custom=HEAD, tag="ear", under=colour(bare, 1))
    m.limb((0.0, 0.06, -0.095), (0.0, 0.056, -0.17), 0.009, 0.006, colour(bare, 2), bone=b("tail"), custom=BODY,
           tag="tail", under=colour(bare, 1))
    m.limb((0.0, 0.056, -0.17), (0.0, 0.048, -0.25), 0.006, 0.002, colour(bare, 2), bone=b("tail_tip"),
           custom=BODY, tag="tail", under=colour(bare, 1))
    for name, x, z in (("fl", 0.03, 0.03), ("fr", -0.03, 0.03), ("bl", 0.038, -0.06), ("br", -0.038, -0.06)):
        m.limb((x, 0.05, z), (x, 0.012, z), 0.012, 0.008, colour(fur, 2), bone=b("leg_" + name), custom=LEGS,
               tag="leg", under=colour(fur, 1))
        m.ellipsoid((x, 0.006, z + 0.008), (0.011, 0.006, 0.016), colour(bare, 2), rings=3, segments=6,
                    bone=b("paw_" + name), custom=FEET, tag="paw", under=colour(bare, 1))
    return m


def rat_clips():
    x, y, z = quat.about_x, quat.about_y, quat.about_z
    clips = []
    for name, step, swing, bob in (("Walking", 0.12, 30, 0.006), ("run", 0.08, 45, 0.012)):
        c = Clip(name)
        times = [i * step for i in range(5)]
        sway = [0, 1, 0, -1, 0]
        for leg, sign in (("leg_fl", 1), ("leg_br", 1), ("leg_fr", -1), ("leg_bl", -1)):
            c.rotate(leg, [(t, x(sign * swing * w)) for t, w in zip(times, sway)])
        c.rotate("tail", [(t, y(15 * w)) for t, w in zip(times, sway)])
        c.move("body", [(t, (0, 0.065 + (bob if i % 2 else 0.0), -0.03)) for i, t in enumerate(times)])
        clips.append(c)
    stand = Clip("stand")
    stand.rotate("head", [(0.0, x(0)), (0.5, x(-8)), (0.9, y(10)), (1.4, x(0))])
    stand.rotate("tail", [(0.0, y(-10)), (0.7, y(10)), (1.4, y(-10))])
    stand.scale("chest", [(0.0, (1, 1, 1)), (0.7, (1.04, 1.04, 1.0)), (1.4, (1, 1, 1))])
    attack = Clip("attack")
    attack.rotate("chest", [(0.0, x(0)), (0.15, x(-15)), (0.3, x(20)), (0.5, x(0))])
    attack.rotate("head", [(0.0, x(0)), (0.15, x(-25)), (0.3, x(15)), (0.5, x(0))])
    attack.move("body", [(0.0, (0, 0.065, -0.03)), (0.3, (0, 0.065, 0.0)), (0.5, (0, 0.065, -0.03))])
    death = Clip("death")
    death.rotate("body", [(0.0, z(0)), (0.4, z(100)), (0.8, z(180))])
    death.move("body", [(0.0, (0, 0.065, -0.03)), (0.4, (0, 0.09, -0.03)), (0.8, (0, 0.1, -0.03))])
    for leg in ("leg_fl", "leg_fr", "leg_bl", "leg_br"):
        death.rotate(leg, [(0.0, x(0)), (0.8, x(35))])
    return clips + [stand, attack, death] + tumbles.rat_clips()


def rat():
    s = rat_skeleton()
    doc = Document()
    mat = doc.add_material("rat_fur")
    bones, roots = doc.add_skeleton(s)
    skin = doc.add_skin(s, bones, "rat_skin")
    mesh = doc.add_mesh("rat_body", [(rat_body(s), mat)], skinned=True, custom=True)
    node = doc.add_node("rat_body", mesh=mesh, skin=skin)
    doc.add_root(doc.add_node("rat", children=roots + [node]))
    targets = dict(bones)
    for clip in rat_clips():
        doc.add_clip(clip, targets)
    return doc.bytes()


# --- the table ------------------------------------------------------------------------------

# seat item types of data/item_properties.json and the way their sitters face
SEATS = {"551": "south", "558": "east"}


def strike(clip, to, ms, hit):
    return {"clip": clip, "from": 0.0, "to": to, "ms": ms, "hit": hit}


def place(bone, position, rotation=quat.IDENTITY):
    return {"bone": bone, "position": list(position), "rotation": [round(c, 6) for c in rotation],
            "scale": [1.0, 1.0, 1.0]}


def human_holds():
    """The right hand holds the sword (sheathed at the left hip), the wand, the axe or the
    crossbow, the left the buckler or the bow; a sword fights from its guard, and with the buckler
    keeps it raised too."""
    guard = {"stand": "guard", "walk": "Walking", "run": "run"}
    sword = place("hand_r", (0.0, -0.035, 0.0), quat.about_x(20))
    sword["strikes"] = {"attack": strike("slash", 0.5, 500, 0.3)}
    sword["stance"] = guard
    sword["calm"] = {"stand": "stand"}
    sword["sheathed"] = place("hips", (0.078, 0.0, 0.01), quat.about_x(125))
    sword["sheathed"]["stance"] = {"stand": "stand"}
    sword["with"] = {"broquel": {"stance": guard, "calm": guard}}
    wand = place("hand_r", (0.0, -0.035, 0.0), quat.about_x(-10))
    wand["stance"] = {"stand": "stand", "walk": "Walking", "run": "run"}
    wand["strikes"] = {"cast": strike("cast", 0.8, 800, 0.5), "attack": strike("cast", 0.8, 700, 0.5)}
    buckler = place("hand_l", (0.03, -0.03, 0.0), quat.about_z(-90))
    return {"espada_longa": sword, "varinha": wand, "broquel": buckler, two_hands.PIECE: two_hands.hold(place, strike),
            bow.PIECE: bow.hold(place, strike), crossbow.PIECE: crossbow.hold(place, strike)}


def table():
    human_stance = {"stand": "stand", "walk": "Walking", "run": "run"}
    return {
        "means": {"adventurer_male": {"standing": [0.42, 0.48, 0.44, 0.3], "walk": [0.42, 0.48, 0.44, 0.3]}},
        "whites": [1.3, 1.3, 1.3, 1.3],
        "contrasts": [0.8, 0.8, 0.8, 0.8],
        "grow": [1.0, 1.0],
        "rigs": {
            "adventurer_male": {
                "head": "head", "torso": "chest", "body": "hips", "body_width": 1.0,
                "feet": [["foot_l", "toe_l"], ["foot_r", "toe_r"]],
                "run": "run", "walk": "Walking", "sit": "sit",
                "walk_stride": kiting.LOCO_STRIDE, "run_stride": kiting.RUN_STRIDE, "kite": kiting.kite(),
                "bare": {"stance": human_stance},
                "strikes": {"attack": strike("attack", 0.6, 600, 0.35), "cast": strike("cast", 0.8, 800, 0.5),
                            "cast_rune": strike("cast_rune", 0.6, 600, 0.32),
                            "roll": tumbles.roll_strike(), "leap": tumbles.leap_strike()},
                "death": {"clip": "death", "to": 1.0, "ms": 700},
                "wears": {"tunic": "tunic", worn_pieces.PIECE: worn_pieces.PIECE},
                "tucks": {"tuck": ["tunic"]},
                "holds": human_holds(),
                "left_fist": kiting.left_fist(),
                "sheathe": {"clip": "sheathe", "from": 0.0, "to": 0.4, "swap": 0.2, "ms": 400},
                "draw": {"clip": "draw", "from": 0.0, "to": 0.4, "swap": 0.2, "ms": 400},
            }
        },
        "creatures": {
            "rat": {
                "model": "rat", "head": "head", "torso": "chest", "body": "body", "body_width": 1.0,
                "feet": [["leg_fl", "paw_fl"], ["leg_fr", "paw_fr"], ["leg_bl", "paw_bl"], ["leg_br", "paw_br"]],
                "feet_aimed": True, "run": "run", "walk": "Walking",
                "bare": {"stance": {"stand": "stand", "walk": "Walking", "run": "run"}},
                "strikes": {"attack": strike("attack", 0.5, 500, 0.3), "roll": tumbles.roll_strike(),
                            "leap": tumbles.leap_strike()},
                "death": {"clip": "death", "to": 0.8, "ms": 600},
            },
            "cave_spider": creatures3d.spider_rig(),
            "marsh_troll": creatures3d.troll_rig(),
            pony.NAME: pony.rig(),
            **{name: creatures3d.person_rig(name) for name in creatures3d.PEOPLE},
        },
        "gestures": dict(tumbles.GESTURES, cast_rune="cast_rune"),
        "equipment": dict({"tunic": [903, 904], worn_pieces.PIECE: [worn_pieces.ITEM]}, **PIECE_ITEMS),
        "covers": dict(worn_pieces.COVERS),
        "under": {"colour": [96, 72, 56], "parts": {"tunic": ["body"]}},
        "shoots": {"varinha": ["fire"], bow.PIECE: ["arrow"], crossbow.PIECE: ["bolt", "power_bolt"]},
        "seats": dict(SEATS),
    }


FILES = {
    "assets/outfits/models/adventurer_male_standing.glb": means_outfit,
    "assets/outfits/models/adventurer_male_walk.glb": means_outfit,
    "assets/outfits/models/adventurer_male_standing_parts.png": parts_mask,
    "assets/outfits/models/adventurer_male_walk_parts.png": parts_mask,
    "assets/outfits/models/mobs/rat.glb": rat,
    "assets/outfits/models/mobs/cave_spider.glb": creatures3d.spider,
    "assets/outfits/models/mobs/marsh_troll.glb": lambda: creatures3d.troll(human_skeleton(), human_clips()),
    "assets/outfits/equipment/tunic.glb": tunic,
    "assets/outfits/equipment/palettes/tunic/903.png": lambda: tunic_palette("cloth_green"),
    "assets/outfits/equipment/palettes/tunic/904.png": lambda: tunic_palette("cloth_purple"),
    "assets/outfits/equipment/%s.glb" % worn_pieces.PIECE: lambda: worn_pieces.greaves(
        human_skeleton(), lambda: tunic_palette("metal"), cloth, lambda step: colour("metal", step), BODY),
    "assets/outfits/equipment/palettes/%s/%d.png" % (worn_pieces.PIECE, worn_pieces.ITEM): lambda: tunic_palette("metal"),
    "assets/outfits/equipment/espada_longa.glb": lambda: held_piece("espada_longa", sword, tip=(0, 0, 0.205)),
    "assets/outfits/equipment/broquel.glb": lambda: held_piece("broquel", buckler, turned=quat.IDENTITY),
    "assets/outfits/equipment/varinha.glb": lambda: held_piece("varinha", wand, tip=(0, 0, 0.142)),
    "assets/outfits/equipment/%s.glb" % two_hands.PIECE: lambda: held_piece(
        two_hands.PIECE, lambda m: two_hands.axe(m, HALF_METAL, HALF_GRIP, LIGHT, SHADE, BODY), tip=(0, 0.14, 0.045)),
    "assets/outfits/equipment/%s.glb" % bow.PIECE: lambda: bow.piece(
        HALF_GRIP, HALF_METAL, LIGHT, SHADE, BODY, PIECE_PALETTES[bow.PIECE][0]),
    "assets/outfits/equipment/%s.glb" % crossbow.PIECE: lambda: crossbow.piece(
        HALF_GRIP, HALF_METAL, LIGHT, SHADE, BODY, PIECE_PALETTES[crossbow.PIECE][0]),
}
FILES.update(pony.FILES)
for _name in creatures3d.PEOPLE:
    FILES["assets/outfits/models/mobs/%s.glb" % _name] = (
        lambda name=_name: creatures3d.person(name, human_skeleton(), human_clips()))
for _piece, _items in PIECE_ITEMS.items():
    for _i, _item in enumerate(_items):
        FILES["assets/outfits/equipment/palettes/%s/%d.png" % (_piece, _item)] = PIECE_PALETTES[_piece][_i]
table = character_body.joined(FILES, table, globals())
table = wound_bones.named(table)


def main(argv):
    out = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
    folders = committed.out_and_compare(argv, out)
    if folders is None:
        print(__doc__)
        return 2
    out, compare = folders
    bad = committed.write_compared(FILES, out, compare)
    if compare:
        try:
            with open(os.path.join(compare, "data", "outfits.json")) as f:
                shipped = json.load(f).get("models")
        except (OSError, ValueError):
            shipped = None
        if shipped != json.loads(json.dumps(table())):
            print("the models section of data/outfits.json differs from the figures' table")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

"""The hunting crossbow ("besta", item 923): held in the right hand with the left on its fore-stock,
it shoots bolts. Its string is two halves hung from the prod's tips; the crossbow's own clips keep
it spanned with a bolt in the groove, let both go at the figure's release and span it again.

The piece is built like the axe: its stock runs along its own vertical (y) axis, the grip at the
origin, the prod across it (x) at the front, the bolt's groove on top (+z). In the right fist it
turns so that the stock lies across the fist with the groove toward the wrist: held before the
body the crossbow points ahead, groove up. Each key of its figure clips places the right fist and
solves the left arm so that the left fist lies on the stock, LEFT_AHEAD before the right one (the
figure stage finds that grip and keeps the left hand on the stock between keys and through
blends). The figure's arms are short: the keys keep both within reach, the stock turned a little
inward across the body.

Used by make_outfit_figures.py.
"""

import math

from models import quat
from models import two_hands
from models.glb import Document
from models.mesh import MeshData
from models.rig import Clip

PIECE = "besta"
ITEM = 923
HOLD_AT = (0.0, -0.035, 0.0)                              # the grip's place in the right hand
HOLD_TURN = quat.multiply(quat.about_x(90), quat.about_y(180))  # stock across the fist, groove up
LEFT_AHEAD = 0.025      # units along the stock from the right fist to the left
PROD_Y = 0.1            # the prod's place along the stock
TIP_X = 0.088           # the prod's tips across the stock
TIP_BACK = 0.016        # how far the tips bend back toward the grip
NUT_Y = 0.03            # where the spanned string is caught
BOLT_Z = 0.011          # the bolt's line above the stock's axis
SHOT = 0.7              # seconds of the figure's shot
RELEASE = 0.4           # the clip second at which the bolt leaves

# (seconds, the share the string is spanned, the bolt shown) of the crossbow's clip under the
# shot: spanned with a bolt until the release, loosed, then spanned and loaded again.
LOOSE = [(0.0, 1.0, 1.0), (RELEASE, 1.0, 1.0), (RELEASE + 0.02, 0.0, 0.0), (0.56, 0.0, 0.0),
         (0.64, 1.0, 0.0), (0.65, 1.0, 1.0), (SHOT, 1.0, 1.0)]

# Keys of the figure clips: (seconds, the right fist's place, the stock's way ahead, the groove's
# way up). The guard holds it before the chest, pointing ahead and a little down; the shot raises
# it under the chin, looses (the stock kicks up) and comes back to the guard.
GUARD_AT = ((-0.015, 0.4, 0.05), (0.5, -0.2, 1.0), (0.0, 1.0, 0.2))
AIM_AT = ((-0.02, 0.435, 0.05), (0.25, 0.0, 1.0), (0.0, 1.0, 0.0))
KICK_AT = ((-0.02, 0.445, 0.045), (0.3, 0.2, 1.0), (0.0, 1.0, -0.2))
GUARD = [(0.0,) + GUARD_AT, (0.8, (-0.015, 0.397, 0.05), (0.5, -0.22, 1.0), (0.0, 1.0, 0.22)),
         (1.6,) + GUARD_AT]
SHOOT = [(0.0,) + GUARD_AT, (0.2,) + AIM_AT, (RELEASE,) + AIM_AT, (RELEASE + 0.04,) + KICK_AT,
         (0.52,) + AIM_AT, (SHOT,) + GUARD_AT]


def stock(m, wood, metal, light, shade, custom):
    """The stock with its butt, the trigger under the grip and the prod at the front."""
    m.in_region(*wood)
    m.box((-0.007, -0.03, -0.011), (0.007, PROD_Y + 0.016, 0.006), light, custom=custom, top=light, bottom=shade)
    m.box((-0.01, -0.062, -0.022), (0.01, -0.03, 0.008), shade, custom=custom, top=light)
    m.box((-0.004, -0.012, 0.006), (0.004, NUT_Y + 0.004, 0.011), shade, custom=custom)
    m.in_region(*metal)
    m.box((-0.002, -0.004, -0.026), (0.002, 0.01, -0.011), shade, custom=custom)
    m.box((-0.006, NUT_Y - 0.004, 0.006), (0.006, NUT_Y + 0.004, 0.013), light, custom=custom)
    for sign in (1, -1):
        # Each arm of the prod in three pieces, bending back toward the grip at its tip.
        for i, (x0, x1, back) in enumerate(((0.006, 0.04, 0.0), (0.04, 0.07, 0.006), (0.07, TIP_X + 0.004, 0.013))):
            lo, hi = sorted((sign * x0, sign * x1))
            t = 0.006 - 0.001 * i
            m.box((lo, PROD_Y - back - t, -t), (hi, PROD_Y - back + t, t), light, custom=custom, top=light,
                  bottom=shade)


def bolt(m, wood, metal, light, shade, custom):
    """The bolt in the groove, along +y from the nut, its head at the front."""
    m.in_region(*wood)
    m.box((-0.002, NUT_Y, -0.002), (0.002, PROD_Y + 0.025, 0.002), light, custom=custom)
    m.in_region(*metal)
    m.box((-0.004, PROD_Y + 0.025, -0.003), (0.004, PROD_Y + 0.04, 0.003), light, custom=custom, top=light)


def _string_half(m, light, custom):
    """A half of the string, from its tip (the origin) toward the middle along -x."""
    m.box((-TIP_X, -0.0012, -0.0012), (0.0, 0.0012, 0.0012), light, custom=custom)


def _half_pose(share):
    """The turn (degrees about z) and stretch of the right half for a share spanned (the left
    half mirrors): spanned, the middle sits at the nut; loosed, just behind the prod."""
    back = (PROD_Y - TIP_BACK - NUT_Y) * share + 0.004 * (1 - share)
    return math.degrees(math.atan2(back, TIP_X)), math.hypot(TIP_X, back) / TIP_X


def piece(wood, metal, light, shade, custom, palette):
    doc = Document()
    mat = doc.add_material(PIECE + "_palette", albedo=doc.add_picture(palette(), PIECE + "_look"))
    body, cord, shaft = MeshData(), MeshData(), MeshData()
    stock(body, wood, metal, light, shade, custom)
    cord.in_region(*metal)
    _string_half(cord, light, custom)
    bolt(shaft, wood, metal, light, shade, custom)
    body_mesh = doc.add_mesh(PIECE, [(body, mat)], custom=True)
    cord_mesh = doc.add_mesh(PIECE + "_corda", [(cord, mat)], custom=True)
    bolt_mesh = doc.add_mesh(PIECE + "_virote", [(shaft, mat)], custom=True)
    tip_y = PROD_Y - TIP_BACK
    right = doc.add_node("corda_direita", position=(TIP_X, tip_y, BOLT_Z * 0.5), mesh=cord_mesh)
    left = doc.add_node("corda_esquerda", position=(-TIP_X, tip_y, BOLT_Z * 0.5), rotation=quat.about_z(180),
                        mesh=cord_mesh)
    loaded = doc.add_node("virote", position=(0.0, 0.0, BOLT_Z), mesh=bolt_mesh)
    children = [doc.add_node(PIECE + "_mesh", mesh=body_mesh), right, left, loaded,
                doc.add_node("ponta", position=(0.0, PROD_Y + 0.04, BOLT_Z))]
    doc.add_root(doc.add_node(PIECE, children=children))
    targets = {"corda_direita": right, "corda_esquerda": left, "virote": loaded}
    for clip in own_clips():
        doc.add_clip(clip, targets)
    return doc.bytes()


def own_clips():
    """"besta_rest", spanned and loaded, and "besta_loose", played with the figure's shot."""
    def clip(name, keys):
        c = Clip(name)
        right, left, stretch, shown = [], [], [], []
        for t, share, loaded in keys:
            angle, length = _half_pose(share)
            # The right half hangs from its tip toward -x; its middle comes back toward -y.
            right.append((t, quat.about_z(angle)))
            left.append((t, quat.about_z(180 - angle)))
            stretch.append((t, (length, 1.0, 1.0)))
            shown.append((t, (loaded, loaded, loaded)))
        c.rotate("corda_direita", right).rotate("corda_esquerda", left)
        c.scale("corda_direita", stretch).scale("corda_esquerda", list(stretch))
        c.scale("virote", shown, "STEP")
        return c
    return [clip("besta_rest", [(0.0, 1.0, 1.0), (1.0, 1.0, 1.0)]), clip("besta_loose", LOOSE)]


def figure_clips(s):
    """"crossbow_guard", the battle stance, and "crossbow_shot", the shot."""
    held = {"turn": HOLD_TURN, "left_along": LEFT_AHEAD}
    return [two_hands.both_arms("crossbow_guard", s, GUARD, **held),
            two_hands.both_arms("crossbow_shot", s, SHOOT, **held)]


def hold(place, strike):
    h = place("hand_r", HOLD_AT, HOLD_TURN)
    h["strikes"] = {"attack": strike("crossbow_shot", SHOT, 700, RELEASE)}
    h["stance"] = {"stand": "crossbow_guard", "walk": "Walking", "run": "run"}
    h["calm"] = {"stand": "stand"}
    h["clip"] = "besta_rest"
    h["clips"] = {"crossbow_shot": "besta_loose"}
    return h

"""The ash bow ("arco", item 909): held in the left hand, it shoots arrows. Its string is two
halves hung from the limbs' tips; the bow's own clips draw the string back as the figure's shot
pulls it and let it snap at the release.

In the hand the limbs run along the piece's z axis, the string lies toward +y (toward the
archer once the arm points ahead). The figure's "shoot" clip raises the left arm ahead and pulls
the right hand from the string to the chin; both arms are solved to their points at each key.

Used by make_outfit_figures.py.
"""

import math

from models import quat
from models import two_hands
from models.glb import Document
from models.mesh import MeshData
from models.rig import Clip

PIECE = "arco"
ITEM = 909
TIP = 0.13      # units from the grip to each limb's tip along z
BACK = 0.03     # the tips and the string at rest, toward the archer
PULL = 0.075    # how far the string's middle comes back when drawn
SHOT = 0.7      # seconds of the figure's shot
RELEASE = 0.45  # the clip second at which the arrow leaves

# (seconds, share of the pull) of the bow's own clip under the shot
PULLS = [(0.0, 0.0), (0.15, 0.0), (0.42, 1.0), (0.45, 1.0), (0.47, 0.0), (SHOT, 0.0)]


def limbs(m, wood, light, shade, custom):
    m.in_region(*wood)
    m.box((-0.007, -0.008, -0.022), (0.007, 0.008, 0.022), shade, custom=custom, top=light)
    for sign in (1, -1):
        # Each limb in three pieces, bending back toward the archer at its end.
        for i, (z0, z1, y) in enumerate(((0.02, 0.06, -0.004), (0.06, 0.1, 0.006), (0.1, TIP + 0.004, 0.02))):
            lo, hi = sorted((sign * z0, sign * z1))
            w = 0.005 - 0.001 * i
            m.box((-w, y - 0.006, lo), (w, y + 0.006, hi), light, custom=custom, top=light, bottom=shade)


def _string_half(m, light, custom):
    """A half of the string, from its tip (the origin) to the middle along -z."""
    m.box((-0.0012, -0.0012, -TIP), (0.0012, 0.0012, 0.0), light, custom=custom)


def _half_pose(share):
    """The turn and stretch of the upper half for a share of the pull (the lower half mirrors)."""
    angle = math.degrees(math.atan2(PULL * share, TIP))
    stretch = math.hypot(TIP, PULL * share) / TIP
    return angle, stretch


def piece(wood, string, light, shade, custom, palette):
    doc = Document()
    mat = doc.add_material(PIECE + "_palette", albedo=doc.add_picture(palette(), PIECE + "_look"))
    body = MeshData()
    limbs(body, wood, light, shade, custom)
    cord = MeshData()
    cord.in_region(*string)
    _string_half(cord, light, custom)
    body_mesh = doc.add_mesh(PIECE, [(body, mat)], custom=True)
    cord_mesh = doc.add_mesh(PIECE + "_corda", [(cord, mat)], custom=True)
    upper = doc.add_node("corda_alta", position=(0, BACK, TIP), mesh=cord_mesh)
    lower = doc.add_node("corda_baixa", position=(0, BACK, -TIP), rotation=quat.about_x(180), mesh=cord_mesh)
    children = [doc.add_node(PIECE + "_mesh", mesh=body_mesh), upper, lower,
                doc.add_node("ponta", position=(0, -0.01, 0.0))]
    doc.add_root(doc.add_node(PIECE, children=children))
    targets = {"corda_alta": upper, "corda_baixa": lower}
    for clip in own_clips():
        doc.add_clip(clip, targets)
    return doc.bytes()


def own_clips():
    """"arco_rest", the string still, and "arco_pull", drawn with the figure's shot."""
    def clip(name, keys):
        c = Clip(name)
        up, down, stretch_up, stretch_down = [], [], [], []
        for t, share in keys:
            angle, stretch = _half_pose(share)
            # The upper half hangs from the top tip toward -z; its middle comes back toward +y.
            up.append((t, quat.about_x(-angle)))
            down.append((t, quat.multiply(quat.about_x(180), quat.about_x(angle))))
            stretch_up.append((t, (1.0, 1.0, stretch)))
            stretch_down.append((t, (1.0, 1.0, stretch)))
        c.rotate("corda_alta", up).rotate("corda_baixa", down)
        c.scale("corda_alta", stretch_up).scale("corda_baixa", stretch_down)
        return c
    return [clip("arco_rest", [(0.0, 0.0), (1.0, 0.0)]), clip("arco_pull", PULLS)]


# (seconds, the left fist's point, the right fist's point) of the figure's shot; None: at rest
SHOOT = [(0.0, None, None), (0.15, (0.07, 0.45, 0.15), (0.035, 0.45, 0.12)),
         (0.42, (0.07, 0.45, 0.15), (-0.02, 0.47, 0.04)), (0.46, (0.07, 0.45, 0.15), (-0.045, 0.47, 0.01)),
         (SHOT, None, None)]


def figure_clips(s):
    c = Clip("shoot")
    tracks = {}
    for t, left, right in SHOOT:
        local = {}
        if left is not None:
            arm, fore, _ = two_hands._arm(s, local, "l", left, 0.03, (1.0, -1.0, -0.3))
            local.update({"arm_l": arm, "forearm_l": fore})
            arm, fore, _ = two_hands._arm(s, local, "r", right, 0.03, (-1.0, -0.3, -0.5))
            local.update({"arm_r": arm, "forearm_r": fore})
        for bone in ("arm_l", "forearm_l", "arm_r", "forearm_r"):
            tracks.setdefault(bone, []).append((t, local.get(bone, quat.IDENTITY)))
    for bone, keys in tracks.items():
        c.rotate(bone, keys)
    return [c]


def hold(place, strike):
    h = place("hand_l", (0.0, -0.035, 0.0))
    h["strikes"] = {"attack": strike("shoot", SHOT, 700, RELEASE)}
    h["clip"] = "arco_rest"
    h["clips"] = {"shoot": "arco_pull"}
    return h

"""The chosen character look: a body whose player picks hair, beard and their colours and a
skin tone in the appearance window.

    assets/outfits/models/corpo/corpo_male.glb        the body: skeleton, clips, clothes in
        their own colours, skin (face, neck, forearms, hands) where its skin mask is white
    assets/outfits/models/corpo/corpo_male_pele.png   that skin mask (two px: clothes, skin)
    assets/outfits/models/corpo/<piece>.glb           the hair and beard pieces, each a light
        grey solid around the head bone that the chosen colour multiplies
    assets/outfits/models/corpo/personagem_opcoes.json  the pieces, colours and skin tones

and the "bodies" and "looks" entries of the models table for look type 304, "wanderer_male".
make_outfit_figures.py joins these to its own files and table (`joined`).
"""

import json

from lib import png
from models.glb import Document
from models import shapes
from models.mesh import MeshData, colour, linear

BODY_NAME = "corpo_male"
OUTFIT = "wanderer_male"
FOLDER = "assets/outfits/models/corpo/"
HEAD_AT = (0.0, 0.48, 0.0)  # the head bone's rest place: head pieces are built around it

# The body's texture coordinates: clothes in the left half (the skin mask black there), skin in
# the right half (white).
CLOTHES = (0.0, 0.0, 0.49, 1.0)
SKIN = (0.51, 0.0, 1.0, 1.0)
HEAD, BODY, LEGS, FEET = 0.0, 1.0, 2.0, 3.0
SKIN_RAMP = "skin_light"

HAIRS = ["", "cabelo_curto", "cabelo_longo", "cabelo_coque", "cabelo_rebelde"]
BEARDS = ["", "barba_curta", "barba_longa", "bigode"]
# Shared by hair and beard: red, green, blue from 0 to 1.
HAIR_COLOURS = [
    (0.16, 0.11, 0.08), (0.36, 0.22, 0.12), (0.62, 0.40, 0.20), (0.86, 0.70, 0.42),
    (0.66, 0.24, 0.12), (0.52, 0.50, 0.50), (0.90, 0.88, 0.84),
]
SKIN_TONES = [(0.98, 0.80, 0.66), (0.86, 0.62, 0.44), (0.62, 0.42, 0.28), (0.40, 0.26, 0.18)]

# Hair is light grey so that the chosen colour shows nearly as it is, with a lighter top.
HAIR_LIGHT = linear((236, 236, 236))
HAIR_MID = linear((204, 204, 204))
HAIR_DARK = linear((170, 170, 170))


def body_mesh(s):
    b = s.index
    m = MeshData()
    m.in_region(*CLOTHES)
    trousers, boots, shirt = "earth", "wood", "cloth_green"
    shapes.legs(m, b, colour(trousers, 3), colour(trousers, 2), colour(boots, 2), colour(boots, 1), LEGS, FEET,
                tag="leg", fine=True)
    shapes.body(m, b, colour(shirt, 3), colour(shirt, 3), colour(shirt, 3), colour(shirt, 2), BODY, fine=True)
    m.limb((0.0, 0.252, 0.0), (0.0, 0.27, 0.0), 0.069, 0.07, colour("wood", 2), sides=10, bone=b("hips"),
           custom=BODY, tag="belt", flat=0.66, caps=False)
    m.box((-0.012, 0.25, 0.043), (0.012, 0.272, 0.049), colour("gold", 3), b("hips"), BODY, "buckle")
    shapes.arms(m, b, colour(shirt, 3), colour(shirt, 2), BODY, fore=colour(SKIN_RAMP, 3),
                fore_under=colour(SKIN_RAMP, 2), fore_region=SKIN, fine=True)
    m.box((-0.012, 0.472, 0.036), (0.012, 0.477, 0.043), colour("blood", 3), b("head"), HEAD, "mouth")
    m.box((-0.026, 0.514, 0.044), (-0.012, 0.519, 0.052), colour("earth", 1), b("head"), HEAD, "brow")
    m.box((0.012, 0.514, 0.044), (0.026, 0.519, 0.052), colour("earth", 1), b("head"), HEAD, "brow")
    m.in_region(*SKIN)
    shapes.hands(m, b, colour(SKIN_RAMP, 3), colour(SKIN_RAMP, 2), BODY, fine=True)
    shapes.head(m, b, colour(SKIN_RAMP, 3), colour(SKIN_RAMP, 2), colour("cloth_blue", 0), HEAD, fine=True,
                eye_region=CLOTHES)
    for side in (1, -1):
        m.ellipsoid((side * 0.052, 0.505, 0.0), (0.008, 0.014, 0.01), colour(SKIN_RAMP, 2), rings=3, segments=6,
                    bone=b("head"), custom=HEAD, tag="ear")
    return m


def around_head(p):
    return tuple(c - h for c, h in zip(p, HEAD_AT))


def head_round(m, centre, radii, tone=HAIR_MID, under=HAIR_DARK, rings=4, segments=10):
    m.ellipsoid(around_head(centre), radii, tone, rings=rings, segments=segments, under=under)


def cap(m, low=0.535):
    """Over the crown and down the back of the head to `low`, leaving the face."""
    head_round(m, (0.0, 0.539, -0.01), (0.06, 0.049, 0.06), tone=HAIR_LIGHT, under=HAIR_MID)
    head_round(m, (0.0, low - 0.01, -0.03), (0.056, 0.05, 0.034), rings=3, segments=8)


def hair_cropped(m):
    cap(m)
    head_round(m, (0.0, 0.556, 0.035), (0.046, 0.018, 0.022), rings=3, segments=8)     # fringe


def hair_long(m):
    cap(m, low=0.53)
    head_round(m, (0.0, 0.45, -0.05), (0.056, 0.085, 0.024), rings=4, segments=8)     # down the back
    for side in (1, -1):
        m.limb(around_head((side * 0.054, 0.53, -0.005)), around_head((side * 0.058, 0.42, -0.01)), 0.016,
               0.011, HAIR_MID, sides=6, under=HAIR_DARK)                              # locks beside the face
    head_round(m, (0.0, 0.558, 0.036), (0.05, 0.02, 0.024), rings=3, segments=8)


def hair_topknot(m):
    cap(m, low=0.545)
    head_round(m, (0.0, 0.603, -0.02), (0.03, 0.028, 0.03), tone=HAIR_LIGHT, under=HAIR_MID, rings=4, segments=8)
    head_round(m, (0.0, 0.578, -0.02), (0.014, 0.008, 0.014), tone=HAIR_DARK, under=HAIR_DARK, rings=3,
               segments=6)                                                              # the tie


def hair_wild(m):
    cap(m, low=0.53)
    for i, (x, z) in enumerate(((-0.04, 0.03), (0.0, 0.04), (0.04, 0.03), (-0.03, -0.03), (0.03, -0.03))):
        h = 0.6 + 0.012 * (i % 2)
        m.limb(around_head((x * 0.8, 0.56, z * 0.8)), around_head((x * 1.2, h, z * 1.2)), 0.02, 0.006, HAIR_LIGHT,
               sides=5, under=HAIR_MID)                                                 # tufts


def beard_short(m):
    head_round(m, (0.0, 0.462, 0.024), (0.047, 0.024, 0.034), rings=4, segments=10)  # chin and jaw
    for side in (1, -1):
        m.limb(around_head((side * 0.05, 0.505, 0.0)), around_head((side * 0.044, 0.462, 0.02)), 0.01, 0.012,
               HAIR_MID, sides=5, under=HAIR_DARK)                                      # sideburns
    moustache(m, wide=0.024)


def beard_long(m):
    beard_short(m)
    m.limb(around_head((0.0, 0.448, 0.034)), around_head((0.0, 0.38, 0.05)), 0.036, 0.016, HAIR_MID, sides=8,
           under=HAIR_DARK, flat=0.6)                                                   # down the chest


def moustache(m, wide=0.03):
    m.limb(around_head((-wide, 0.474, 0.046)), around_head((wide, 0.474, 0.046)), 0.007, 0.007, HAIR_MID, sides=5,
           under=HAIR_DARK)
    if wide >= 0.03:
        for side in (1, -1):
            m.limb(around_head((side * 0.026, 0.474, 0.046)), around_head((side * 0.03, 0.458, 0.042)), 0.006,
                   0.004, HAIR_MID, sides=5, under=HAIR_DARK)


PIECES = {
    "cabelo_curto": hair_cropped, "cabelo_longo": hair_long, "cabelo_coque": hair_topknot,
    "cabelo_rebelde": hair_wild, "barba_curta": beard_short, "barba_longa": beard_long,
    "bigode": moustache,
}


def head_piece(name, picture):
    doc = Document()
    mat = doc.add_material(name + "_strands", albedo=doc.add_picture(picture(), name + "_look"))
    m = MeshData()
    PIECES[name](m)
    mesh = doc.add_mesh(name, [(m, mat)], custom=True)
    doc.add_root(doc.add_node(name, children=[doc.add_node(name + "_mesh", mesh=mesh)]))
    return doc.bytes()


def body(figures):
    s = figures["human_skeleton"]()
    doc = Document()
    weave = doc.add_picture(figures["albedo_weave"](), "corpo_weave")
    mat = doc.add_material("corpo_cloth", albedo=weave)
    bones, roots = doc.add_skeleton(s)
    skin = doc.add_skin(s, bones, "corpo_skin")
    mesh = doc.add_mesh("corpo_body", [(body_mesh(s), mat)], skinned=True, custom=True)
    node = doc.add_node("corpo_body", mesh=mesh, skin=skin)
    doc.add_root(doc.add_node(BODY_NAME, children=roots + [node]))
    targets = dict(bones)
    for clip in figures["human_clips"]() + figures["tumbles"].human_clips():
        doc.add_clip(clip, targets)
    return doc.bytes()


def options():
    table = {
        "hair_male": HAIRS,
        "beard_male": BEARDS,
        "hair_colours": [list(c) for c in HAIR_COLOURS],
        "skin": {"tones": [list(t) for t in SKIN_TONES]},
    }
    return (json.dumps(table, indent=1, sort_keys=True) + "\n").encode()


def rig(own):
    """The body's rig: the adventurer's bones, clips and strikes, holding and wearing nothing."""
    human = own["rigs"]["adventurer_male"]
    keep = ("head", "torso", "body", "body_width", "feet", "run", "walk", "sit", "bare", "strikes",
            "death")
    return {k: human[k] for k in keep}


def joined(files, table, figures):
    """Adds the body's files to `files` and answers a table function that also holds the body's
    "bodies" and "looks" entries; `figures` is the figure generator's namespace."""
    files[FOLDER + BODY_NAME + ".glb"] = lambda: body(figures)
    files[FOLDER + BODY_NAME + "_pele.png"] = lambda: png.painted(
        2, 1, lambda x, y: (255, 255, 255, 255) if x else (0, 0, 0, 255))
    files[FOLDER + "personagem_opcoes.json"] = options
    for name in PIECES:
        files[FOLDER + name + ".glb"] = (
            lambda n=name: head_piece(n, figures["albedo_weave"]))

    def with_body():
        t = table()
        t["bodies"] = {BODY_NAME: rig(t)}
        t["looks"] = {OUTFIT: {"body": BODY_NAME, "skin": 0, "own_skin": True, "hair": "cabelo_curto",
                               "hair_colour": 2, "beard": "barba_curta"}}
        return t
    return with_body

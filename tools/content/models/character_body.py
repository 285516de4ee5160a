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
    for side, thigh, foot in ((1, "thigh_l", "foot_l"), (-1, "thigh_r", "foot_r")):
        x0, x1 = sorted((side * 0.008, side * 0.06))
        m.box((x0, 0.07, -0.025), (x1, 0.235, 0.025), colour(trousers, 2), b(thigh), LEGS, "leg",
              top=colour(trousers, 3))
        m.box((x0 - 0.002, 0.0, -0.027), (x1 + 0.002, 0.075, 0.047), colour(boots, 1), b(foot), FEET,
              "boot", top=colour(boots, 2))
    m.box((-0.066, 0.215, -0.039), (0.066, 0.30, 0.039), colour(shirt, 2), b("hips"), BODY, "waist")
    m.box((-0.068, 0.25, -0.041), (0.068, 0.268, 0.041), colour("wood", 1), b("hips"), BODY, "belt")
    m.box((-0.012, 0.248, 0.041), (0.012, 0.27, 0.045), colour("gold", 3), b("hips"), BODY, "buckle")
    m.box((-0.07, 0.30, -0.041), (0.07, 0.36, 0.041), colour(shirt, 2), b("spine"), BODY, "waist")
    m.box((-0.082, 0.36, -0.045), (0.082, 0.45, 0.045), colour(shirt, 3), b("chest"), BODY, "chest",
          top=colour(shirt, 3))
    for side, arm in ((1, "arm_l"), (-1, "arm_r")):
        x0, x1 = sorted((side * 0.082, side * 0.12))
        m.box((x0, 0.39, -0.021), (x1, 0.452, 0.021), colour(shirt, 3), b(arm), BODY, "sleeve",
              top=colour(shirt, 4))
    m.box((-0.013, 0.508, 0.05), (0.013, 0.516, 0.056), colour("earth", 0), b("head"), HEAD, "brow")
    m.box((-0.03, 0.492, 0.052), (-0.015, 0.503, 0.056), colour("cloth_blue", 0), b("head"), HEAD, "eye")
    m.box((0.015, 0.492, 0.052), (0.03, 0.503, 0.056), colour("cloth_blue", 0), b("head"), HEAD, "eye")
    m.box((-0.012, 0.466, 0.052), (0.012, 0.471, 0.055), colour("blood", 3), b("head"), HEAD, "mouth")
    m.in_region(*SKIN)
    skin = "skin_light"
    for side, arm, hand in ((1, "arm_l", "hand_l"), (-1, "arm_r", "hand_r")):
        x0, x1 = sorted((side * 0.085, side * 0.117))
        m.box((x0, 0.33, -0.018), (x1, 0.39, 0.018), colour(skin, 2), b(arm), BODY, "forearm",
              top=colour(skin, 3))
        m.box((x0, 0.29, -0.018), (x1, 0.33, 0.018), colour(skin, 2), b(hand), BODY, "hand",
              bottom=colour(skin, 1))
    m.box((-0.026, 0.445, -0.026), (0.026, 0.46, 0.026), colour(skin, 1), b("head"), HEAD, "neck")
    m.box((-0.052, 0.455, -0.05), (0.052, 0.56, 0.052), colour(skin, 2), b("head"), HEAD, "face",
          top=colour(skin, 3))
    m.box((-0.006, 0.478, 0.052), (0.006, 0.495, 0.062), colour(skin, 2), b("head"), HEAD, "nose",
          top=colour(skin, 3))
    for side in (1, -1):
        x0, x1 = sorted((side * 0.052, side * 0.06))
        m.box((x0, 0.48, -0.01), (x1, 0.505, 0.012), colour(skin, 1), b("head"), HEAD, "ear")
    return m


def around_head(p):
    return tuple(c - h for c, h in zip(p, HEAD_AT))


def head_box(m, lo, hi, tone=HAIR_MID, top=HAIR_LIGHT, bottom=HAIR_DARK):
    m.box(around_head(lo), around_head(hi), tone, top=top, bottom=bottom)


def cap(m, low=0.535):
    head_box(m, (-0.057, low, -0.057), (0.057, 0.572, 0.054))   # crown
    head_box(m, (-0.057, 0.49, -0.057), (0.057, low, -0.046))    # back
    for side in (1, -1):
        x0, x1 = sorted((side * 0.05, side * 0.058))
        head_box(m, (x0, 0.505, -0.05), (x1, low, 0.02))         # temples


def hair_cropped(m):
    cap(m)
    head_box(m, (-0.05, 0.548, 0.05), (0.05, 0.562, 0.058))     # fringe


def hair_long(m):
    cap(m, low=0.53)
    head_box(m, (-0.06, 0.38, -0.066), (0.06, 0.53, -0.046))    # down the back
    for side in (1, -1):
        x0, x1 = sorted((side * 0.052, side * 0.064))
        head_box(m, (x0, 0.42, -0.046), (x1, 0.53, 0.03))        # locks beside the face
    head_box(m, (-0.052, 0.54, 0.05), (0.052, 0.565, 0.06))


def hair_topknot(m):
    cap(m, low=0.545)
    m.sphere(around_head((0.0, 0.6, -0.02)), 0.03, HAIR_MID, rings=5, segments=8)
    head_box(m, (-0.012, 0.565, -0.032), (0.012, 0.585, -0.008), HAIR_DARK)  # the tie


def hair_wild(m):
    cap(m, low=0.53)
    for i, (x, z) in enumerate(((-0.04, 0.03), (0.0, 0.04), (0.04, 0.03), (-0.03, -0.03), (0.03, -0.03))):
        h = 0.59 + 0.012 * (i % 2)
        head_box(m, (x - 0.022, 0.56, z - 0.022), (x + 0.022, h, z + 0.022))


def beard_short(m):
    head_box(m, (-0.05, 0.445, 0.034), (0.05, 0.466, 0.058))    # chin and jaw
    for side in (1, -1):
        x0, x1 = sorted((side * 0.044, side * 0.056))
        head_box(m, (x0, 0.455, -0.01), (x1, 0.5, 0.05))         # sideburns
    head_box(m, (-0.024, 0.472, 0.053), (0.024, 0.48, 0.06))    # moustache


def beard_long(m):
    beard_short(m)
    head_box(m, (-0.042, 0.39, 0.03), (0.042, 0.446, 0.062))    # down the chest
    head_box(m, (-0.026, 0.37, 0.034), (0.026, 0.39, 0.06))


def moustache(m):
    head_box(m, (-0.03, 0.471, 0.053), (0.03, 0.481, 0.062))
    for side in (1, -1):
        x0, x1 = sorted((side * 0.02, side * 0.034))
        head_box(m, (x0, 0.455, 0.054), (x1, 0.472, 0.061))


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

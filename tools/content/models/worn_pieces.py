"""Worn pieces beyond the tunic: greaves ("perneiras", item 905) skinned to the figure's thighs
and shins, which cover the tunic's skirt (the "covers" table: wearing them hides the skirt's
surface, tucked away under them).

Used by make_outfit_figures.py.
"""

from models.glb import Document
from models.mesh import MeshData
from models.rig import Skeleton

PIECE = "perneiras"
ITEM = 905
COVERS = {PIECE: ["tunic_skirt"]}


def greaves(skeleton, material_picture, cloth, metal, custom):
    """Plates over each thigh and shin, a belt at the hips."""
    s = Skeleton()
    for b in skeleton.bones:
        if b.name in ("hips", "thigh_l", "shin_l", "thigh_r", "shin_r"):
            s.add(b.name, b.parent if b.parent in [x.name for x in s.bones] else None,
                  skeleton.global_rest(b.name)[0] if b.parent not in [x.name for x in s.bones] else b.position)
    doc = Document()
    mat = doc.add_material(PIECE + "_plate", albedo=doc.add_picture(material_picture(), PIECE + "_look"))
    m = MeshData()
    m.box((-0.075, 0.2, -0.05), (0.075, 0.24, 0.05), cloth(1), s.index("hips"), custom, "belt", top=cloth(2))
    for side, thigh, shin in ((1, "thigh_l", "shin_l"), (-1, "thigh_r", "shin_r")):
        x0, x1 = sorted((side * 0.004, side * 0.066))
        m.box((x0, 0.135, -0.031), (x1, 0.225, 0.031), metal(2), s.index(thigh), custom, "plate", top=metal(3))
        m.box((x0, 0.07, -0.03), (x1, 0.128, 0.03), metal(2), s.index(shin), custom, "plate", top=metal(3))
        m.box((x0 + side * 0.01, 0.12, 0.026), (x1 - side * 0.01, 0.14, 0.036), metal(3), s.index(shin), custom, "knee")
    bones, roots = doc.add_skeleton(s)
    skin = doc.add_skin(s, bones, PIECE + "_skin")
    mesh = doc.add_mesh(PIECE, [(m, mat)], skinned=True, custom=True)
    node = doc.add_node(PIECE, mesh=mesh, skin=skin)
    doc.add_root(doc.add_node(PIECE + "_piece", children=roots + [node]))
    return doc.bytes()

"""A small modelling library for the project's 3D content, written as binary glTF (.glb).

    mesh.py   MeshData: boxes, cylinders, spheres, vertex colours, one custom float channel,
              skin weights and blend shapes, built up part by part.
    rig.py    Skeleton (named bones with rest places) and Clip (keyframed bone and weight tracks).
    glb.py    Document: nodes, meshes, materials, pictures, skins, clips, node extras, and the
              byte-exact .glb writer.
    quat.py   Rotations as quaternions (x, y, z, w).

Axes: x grows to the model's left, y up, z toward the viewer (the model faces +z). Units: one
map pixel is 0.01. Everything is deterministic: the same script writes the same bytes.
"""

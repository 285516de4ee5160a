"""Skeletons and clips.

A Skeleton is a list of named bones, each with a parent (an earlier bone) and a rest place
relative to it. A Clip holds tracks of keys for bones (position, rotation, scale) and for blend
shape weights of a mesh node; Document.add_clip turns it into a glTF animation.
"""

from . import quat


class Bone:
    def __init__(self, name, parent, position, rotation=quat.IDENTITY):
        self.name = name
        self.parent = parent
        self.position = tuple(float(c) for c in position)
        self.rotation = rotation


class Skeleton:
    def __init__(self):
        self.bones = []

    def add(self, name, parent, position, rotation=quat.IDENTITY):
        """Adds a bone; parent is None or the name of an earlier bone."""
        assert parent is None or self.index(parent) >= 0, parent
        self.bones.append(Bone(name, parent, position, rotation))
        return name

    def index(self, name):
        for i, b in enumerate(self.bones):
            if b.name == name:
                return i
        return -1

    def global_rest(self, name):
        """The bone's rest origin in model space (rest rotations applied down the chain)."""
        chain = []
        b = self.bones[self.index(name)]
        while b is not None:
            chain.append(b)
            b = self.bones[self.index(b.parent)] if b.parent else None
        pos = (0.0, 0.0, 0.0)
        rot = quat.IDENTITY
        for b in reversed(chain):
            off = quat.rotate(rot, b.position)
            pos = (pos[0] + off[0], pos[1] + off[1], pos[2] + off[2])
            rot = quat.multiply(rot, b.rotation)
        return pos, rot


class Clip:
    """Named keyframes; interpolation "LINEAR" or "STEP" per track."""

    def __init__(self, name):
        self.name = name
        self.tracks = []  # (target name, path, interpolation, [(time, value)])

    def rotate(self, bone, keys, interpolation="LINEAR"):
        """keys: [(seconds, quaternion)]"""
        self.tracks.append((bone, "rotation", interpolation, keys))
        return self

    def move(self, bone, keys, interpolation="LINEAR"):
        """keys: [(seconds, (x, y, z))], the bone's position relative to its parent."""
        self.tracks.append((bone, "translation", interpolation, keys))
        return self

    def scale(self, bone, keys, interpolation="LINEAR"):
        self.tracks.append((bone, "scale", interpolation, keys))
        return self

    def weigh(self, mesh_node, keys, interpolation="LINEAR"):
        """keys: [(seconds, (w0, w1, ...))], one weight per blend shape of the node's mesh."""
        self.tracks.append((mesh_node, "weights", interpolation, keys))
        return self

    def length(self):
        return max(k[0] for t in self.tracks for k in t[3])

"""Document: a glTF scene assembled in memory and written as one .glb file.

Every list keeps the order things were added in, numbers are packed little-endian as 32-bit
floats or unsigned integers, the description is JSON with fixed separators, and both chunks are
padded to four bytes, so the same calls always give the same bytes.

    doc = Document()
    mat = doc.add_material("cloth", base_colour=(1, 1, 1, 1))
    mesh = doc.add_mesh("body", [(mesh_data, mat)])
    root = doc.add_node("figure", mesh=mesh, extras={"frames": 8})
    doc.add_root(root)
    doc.write("figure.glb")
"""

import json
import struct

FLOAT = 5126
UNSIGNED_BYTE = 5121
UNSIGNED_SHORT = 5123
UNSIGNED_INT = 5125
ARRAY_BUFFER = 34962
ELEMENT_ARRAY_BUFFER = 34963


def _f32(values):
    return struct.pack("<%df" % len(values), *values)


class Document:
    def __init__(self, generator="Mirelands content tools"):
        self.gl = {"asset": {"version": "2.0", "generator": generator}, "scene": 0,
                   "scenes": [{"nodes": []}]}
        self.binary = bytearray()

    def _list(self, key):
        return self.gl.setdefault(key, [])

    def _view(self, data, target=None):
        while len(self.binary) % 4:
            self.binary.append(0)
        view = {"buffer": 0, "byteOffset": len(self.binary), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.binary += data
        views = self._list("bufferViews")
        views.append(view)
        return len(views) - 1

    def _accessor(self, values, kind, width, component=FLOAT, target=None, bounds=False, normalized=False):
        flat = [c for v in values for c in (v if isinstance(v, (tuple, list)) else (v,))]
        if component == FLOAT:
            data = _f32(flat)
        elif component == UNSIGNED_SHORT:
            data = struct.pack("<%dH" % len(flat), *flat)
        elif component == UNSIGNED_BYTE:
            data = struct.pack("<%dB" % len(flat), *flat)
        else:
            data = struct.pack("<%dI" % len(flat), *flat)
        acc = {"bufferView": self._view(data, target), "componentType": component,
               "count": len(flat) // width, "type": kind}
        if normalized:
            acc["normalized"] = True
        if bounds:
            # Bounds as the stored 32-bit floats, so readers that check them agree exactly.
            stored = struct.unpack("<%df" % len(flat), data)
            acc["min"] = [min(stored[i::width]) for i in range(width)]
            acc["max"] = [max(stored[i::width]) for i in range(width)]
        accessors = self._list("accessors")
        accessors.append(acc)
        return len(accessors) - 1

    # --- pictures and materials -----------------------------------------------------------

    def add_picture(self, png_bytes, name=""):
        """A PNG picture as a texture; gives the texture index."""
        images = self._list("images")
        images.append({"name": name, "bufferView": self._view(png_bytes), "mimeType": "image/png"})
        if not self.gl.get("samplers"):
            self.gl["samplers"] = [{"magFilter": 9728, "minFilter": 9728}]  # nearest
        textures = self._list("textures")
        textures.append({"sampler": 0, "source": len(images) - 1})
        return len(textures) - 1

    def add_material(self, name, base_colour=(1.0, 1.0, 1.0, 1.0), albedo=None, normal=None, emission=None,
                     emissive=None, strength=None, blend=False, double_sided=False, unlit=False):
        pbr = {"baseColorFactor": [float(c) for c in base_colour], "metallicFactor": 0.0, "roughnessFactor": 1.0}
        if albedo is not None:
            pbr["baseColorTexture"] = {"index": albedo}
        m = {"name": name, "pbrMetallicRoughness": pbr}
        if normal is not None:
            m["normalTexture"] = {"index": normal}
        if emission is not None:
            m["emissiveTexture"] = {"index": emission}
        if emissive is not None:
            m["emissiveFactor"] = [float(c) for c in emissive]
        ext = {}
        if strength is not None:
            ext["KHR_materials_emissive_strength"] = {"emissiveStrength": float(strength)}
        if unlit:
            ext["KHR_materials_unlit"] = {}
        if ext:
            m["extensions"] = ext
            used = self._list("extensionsUsed")
            for k in ext:
                if k not in used:
                    used.append(k)
        if blend:
            m["alphaMode"] = "BLEND"
        if double_sided:
            m["doubleSided"] = True
        materials = self._list("materials")
        materials.append(m)
        return len(materials) - 1

    # --- meshes ---------------------------------------------------------------------------

    def add_mesh(self, name, surfaces, skinned=False, custom=False, weights=None):
        """surfaces: [(MeshData, material index or None)]; every surface needs the same blend
        shape names. `custom` writes the custom channel as the "_CUSTOM" attribute."""
        prims = []
        shape_names = [n for n, _ in surfaces[0][0].shapes]
        for data, material in surfaces:
            assert [n for n, _ in data.shapes] == shape_names
            attrs = {
                "POSITION": self._accessor(data.positions, "VEC3", 3, target=ARRAY_BUFFER, bounds=True),
                "NORMAL": self._accessor(data.normals, "VEC3", 3, target=ARRAY_BUFFER),
                "TEXCOORD_0": self._accessor(data.uvs, "VEC2", 2, target=ARRAY_BUFFER),
                "COLOR_0": self._accessor(data.colours, "VEC4", 4, target=ARRAY_BUFFER),
            }
            if custom:
                attrs["_CUSTOM"] = self._accessor(data.custom, "SCALAR", 1, target=ARRAY_BUFFER)
            if skinned:
                attrs["JOINTS_0"] = self._accessor(data.joints, "VEC4", 4, UNSIGNED_SHORT, ARRAY_BUFFER)
                attrs["WEIGHTS_0"] = self._accessor(data.weights, "VEC4", 4, target=ARRAY_BUFFER)
            prim = {"attributes": attrs, "mode": 4}
            prim["indices"] = self._accessor(data.indices, "SCALAR", 1, UNSIGNED_INT if len(data.positions) > 65535
                                             else UNSIGNED_SHORT, ELEMENT_ARRAY_BUFFER)
            if material is not None:
                prim["material"] = material
            if data.shapes:
                prim["targets"] = [{"POSITION": self._accessor(offsets, "VEC3", 3, target=ARRAY_BUFFER, bounds=True)}
                                   for _, offsets in data.shapes]
            prims.append(prim)
        mesh = {"name": name, "primitives": prims}
        if shape_names:
            mesh["extras"] = {"targetNames": shape_names}
            mesh["weights"] = [float(w) for w in (weights or [0.0] * len(shape_names))]
        meshes = self._list("meshes")
        meshes.append(mesh)
        return len(meshes) - 1

    # --- nodes ----------------------------------------------------------------------------

    def add_node(self, name, position=None, rotation=None, scale=None, mesh=None, skin=None, children=(),
                 extras=None):
        n = {"name": name}
        if position is not None and tuple(position) != (0, 0, 0):
            n["translation"] = [float(c) for c in position]
        if rotation is not None and tuple(rotation) != (0, 0, 0, 1):
            n["rotation"] = [float(c) for c in rotation]
        if scale is not None and tuple(scale) != (1, 1, 1):
            n["scale"] = [float(c) for c in scale]
        if mesh is not None:
            n["mesh"] = mesh
        if skin is not None:
            n["skin"] = skin
        if children:
            n["children"] = list(children)
        if extras:
            n["extras"] = extras
        nodes = self._list("nodes")
        nodes.append(n)
        return len(nodes) - 1

    def add_child(self, parent, child):
        self.gl["nodes"][parent].setdefault("children", []).append(child)

    def add_root(self, node):
        self.gl["scenes"][0]["nodes"].append(node)

    def add_skeleton(self, skeleton):
        """The skeleton's bones as nodes; gives {bone name: node index} and the root bone nodes."""
        index = {}
        roots = []
        for b in skeleton.bones:
            index[b.name] = self.add_node(b.name, position=b.position, rotation=b.rotation)
            if b.parent:
                self.add_child(index[b.parent], index[b.name])
            else:
                roots.append(index[b.name])
        return index, roots

    def add_skin(self, skeleton, bone_nodes, name="skin"):
        """A skin over every bone, with inverse binds from the rest places (no rest scale)."""
        ibms = []
        for b in skeleton.bones:
            (px, py, pz), q = skeleton.global_rest(b.name)
            x, y, z, w = (-q[0], -q[1], -q[2], q[3])  # the inverse rotation
            # Column-major rotation matrix of the inverse, then its translation -R^-1 * p.
            m = [1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                 2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                 2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0]
            tx = -(m[0] * px + m[4] * py + m[8] * pz)
            ty = -(m[1] * px + m[5] * py + m[9] * pz)
            tz = -(m[2] * px + m[6] * py + m[10] * pz)
            ibms.append(m + [tx, ty, tz, 1])
        skin = {"name": name, "joints": [bone_nodes[b.name] for b in skeleton.bones],
                "inverseBindMatrices": self._accessor(ibms, "MAT4", 16)}
        skins = self._list("skins")
        skins.append(skin)
        return len(skins) - 1

    # --- clips ----------------------------------------------------------------------------

    def add_clip(self, clip, node_index):
        """clip: a rig.Clip; node_index maps its target names to node indices."""
        samplers, channels = [], []
        for target, path, interpolation, keys in clip.tracks:
            times = [float(t) for t, _ in keys]
            values = [v for _, v in keys]
            width = {"translation": 3, "scale": 3, "rotation": 4}.get(path, 1)
            kind = {1: "SCALAR", 3: "VEC3", 4: "VEC4"}[width]
            inp = self._accessor(times, "SCALAR", 1, bounds=True)
            out = self._accessor(values, kind, width)
            samplers.append({"input": inp, "output": out, "interpolation": interpolation})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": node_index[target], "path": path}})
        anims = self._list("animations")
        anims.append({"name": clip.name, "channels": channels, "samplers": samplers})

    # --- writing --------------------------------------------------------------------------

    def bytes(self):
        while len(self.binary) % 4:
            self.binary.append(0)
        self.gl["buffers"] = [{"byteLength": len(self.binary)}]
        text = json.dumps(self.gl, separators=(",", ":"), ensure_ascii=True).encode("ascii")
        text += b" " * (-len(text) % 4)
        total = 12 + 8 + len(text) + 8 + len(self.binary)
        return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(text), b"JSON") + text +
                struct.pack("<I4s", len(self.binary), b"BIN\0") + bytes(self.binary))

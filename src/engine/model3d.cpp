/*
 * Turns a glTF file, text or binary, into a model with materials, meshes, a node tree with
 * skeletons, and clips. The bytes pass a header check, then the tinygltf parser, which reaches
 * other files and pictures only through the callbacks here, and then a chain of readers that stops
 * at the first problem. The order of that chain matters: buffer ranges and the node graph are
 * checked first, since later steps index into them directly; materials and skins come before the
 * meshes that refer to them, and meshes before the tree and the clips. The readers share one build
 * record, which carries the names, bone marks and meshes from step to step. Failures, exceptions
 * included, come back as a problem text beside a null model.
 */
#include "engine/model3d.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "engine/files.h"
#include "engine/png.h"

// Sections: the model · checks of the file · arrays · materials · skeletons and the tree ·
// clips · reading

namespace engine {

// --- the model ---------------------------------------------------------------------------

std::unique_ptr<Node3D> Model3D::instantiate() const {
    // A model without a tree yields an empty node, so callers need not test for null.
    if (!root) return std::make_unique<Node3D>();
    std::unique_ptr<Node3D> copy = root->duplicate();
    ClipPlayer& player = copy->set_clips(std::make_unique<ClipPlayer>());
    // Copies the list of pointers, not the clips, so all instances play the same clip data while
    // each has its own player.
    player.clips = clips;
    return copy;
}

const Clip* Model3D::clip(std::string_view clip_name) const {
    // If two clips have the same name, the first in file order is found. The model keeps ownership
    // of the clip returned.
    for (const auto& c : clips)
        if (c->name == clip_name) return c.get();
    return nullptr;
}

namespace {

namespace tg = tinygltf;

// A problem found while reading; the first one is kept.
struct Reader {
    // Held by reference, so the parsed file must outlive the reader.
    const tg::Model& gl;
    std::string problem;
    // Returns false in every case, so that a check can report and leave in one statement. Keeping
    // the first text matters because it names the cause closest to the fault.
    bool fail(const std::string& why) {
        if (problem.empty()) problem = why;
        return false;
    }
};

// --- checks of the file ------------------------------------------------------------------

bool check_views(Reader& r) {
    // Proves that each buffer view lies in its buffer and each accessor in its view. read_floats
    // and read_uints do pointer arithmetic on the strength of this and do not repeat it, so it has
    // to run before them.
    const tg::Model& m = r.gl;
    for (size_t i = 0; i < m.bufferViews.size(); ++i) {
        const tg::BufferView& v = m.bufferViews[i];
        if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size())
            return r.fail("buffer view " + std::to_string(i) + " names a missing buffer");
        size_t size = m.buffers[size_t(v.buffer)].data.size();
        // Subtracting after the first comparison avoids the sum of offset and length, which could
        // wrap round. With 100 bytes, an offset of 90 and a length of 20, the test is 20 > 10 and
        // the view is refused.
        if (v.byteOffset > size || v.byteLength > size - v.byteOffset)
            return r.fail("buffer view " + std::to_string(i) + " is past the end of its buffer");
        if (v.byteStride != 0 && (v.byteStride < 4 || v.byteStride > 252))
            return r.fail("buffer view " + std::to_string(i) + " has a bad stride");
    }
    for (size_t i = 0; i < m.accessors.size(); ++i) {
        const tg::Accessor& a = m.accessors[i];
        std::string what = "accessor " + std::to_string(i);
        if (a.sparse.isSparse) return r.fail(what + " is sparse, which is not read");
        if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size())
            return r.fail(what + " names a missing buffer view");
        int comps = tg::GetNumComponentsInType(uint32_t(a.type));
        int bytes = tg::GetComponentSizeInBytes(uint32_t(a.componentType));
        if (comps <= 0 || bytes <= 0) return r.fail(what + " has an unknown type");
        if (a.count > Model3D::MAX_INDICES) return r.fail(what + " holds too many elements");
        const tg::BufferView& v = m.bufferViews[size_t(a.bufferView)];
        size_t element = size_t(comps) * size_t(bytes);
        // A stride of zero means tightly packed, so the step is the size of one element.
        size_t stride = v.byteStride ? v.byteStride : element;
        // An accessor with no elements touches no bytes, and count - 1 below would wrap round for
        // it.
        if (a.count == 0) continue;
        if (a.byteOffset > v.byteLength) return r.fail(what + " is past the end of its buffer view");
        size_t room = v.byteLength - a.byteOffset;
        // The last element needs only its own size, not a full stride, so it is taken off first.
        // With 40 bytes of room, elements of 12 and a stride of 16, (40 - 12) / 16 = 1 allows two
        // elements; a third would end at byte 44. Dividing instead of multiplying keeps a huge
        // count from overflowing.
        if (element > room || (a.count - 1) > (room - element) / stride)
            return r.fail(what + " is past the end of its buffer view");
    }
    return true;
}

// --- arrays ------------------------------------------------------------------------------

// The accessor's elements as floats (normalised integers scaled to 0..1 or -1..1), `comps`
// per element, checked against the wanted shape.
bool read_floats(Reader& r, int index, int want_type, std::vector<float>& out, const std::string& what,
                 size_t want_count = SIZE_MAX) {
    const tg::Model& m = r.gl;
    if (index < 0 || size_t(index) >= m.accessors.size()) return r.fail(what + " names a missing accessor");
    const tg::Accessor& a = m.accessors[size_t(index)];
    if (a.type != want_type) return r.fail(what + " has the wrong shape");
    // SIZE_MAX stands for any count; callers that already know the vertex count pass it, so each
    // channel is sure to match the positions.
    if (want_count != SIZE_MAX && a.count != want_count)
        return r.fail(what + " does not match the positions");
    int comps = tg::GetNumComponentsInType(uint32_t(a.type));
    int bytes = tg::GetComponentSizeInBytes(uint32_t(a.componentType));
    const tg::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    size_t stride = v.byteStride ? v.byteStride : size_t(comps) * size_t(bytes);
    const uint8_t* base = m.buffers[size_t(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
    // The vector is resized, not appended to, so callers can use one buffer for channel after
    // channel. After a failure it may be partly filled and must not be used.
    out.resize(a.count * size_t(comps));
    for (size_t e = 0; e < a.count; ++e) {
        const uint8_t* p = base + e * stride;
        for (int c = 0; c < comps; ++c) {
            const uint8_t* q = p + size_t(c) * size_t(bytes);
            float f = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    // Copied through memcpy because the bytes of a file need not be aligned for a
                    // float.
                    std::memcpy(&f, q, 4);
                    // One NaN or infinity would spread through bounds, normals and transforms, so
                    // the file is refused here.
                    if (!std::isfinite(f)) return r.fail(what + " holds a number that is not finite");
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    f = a.normalized ? float(*q) / 255.0f : float(*q);
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    // Signed integers reach one step further down than up: -128 / 127 is about
                    // -1.008, which the limit brings back to -1.
                    f = a.normalized ? std::max(float(int8_t(*q)) / 127.0f, -1.0f) : float(int8_t(*q));
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t u;
                    std::memcpy(&u, q, 2);
                    f = a.normalized ? float(u) / 65535.0f : float(u);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t s;
                    std::memcpy(&s, q, 2);
                    f = a.normalized ? std::max(float(s) / 32767.0f, -1.0f) : float(s);
                    break;
                }
                default:
                    return r.fail(what + " has a component type that is not read");
            }
            out[e * size_t(comps) + size_t(c)] = f;
        }
    }
    return true;
}

// The counterpart of read_floats for indices and joints: integers of 8, 16 or 32 bits are widened
// to 32. It takes no wanted count, so the caller compares the size itself, and it relies on
// check_views for the ranges in the same way.
bool read_uints(Reader& r, int index, std::vector<uint32_t>& out, const std::string& what, int want_type) {
    const tg::Model& m = r.gl;
    if (index < 0 || size_t(index) >= m.accessors.size()) return r.fail(what + " names a missing accessor");
    const tg::Accessor& a = m.accessors[size_t(index)];
    if (a.type != want_type) return r.fail(what + " has the wrong shape");
    int comps = tg::GetNumComponentsInType(uint32_t(a.type));
    int bytes = tg::GetComponentSizeInBytes(uint32_t(a.componentType));
    // Floats and signed integers have the same byte sizes as the types accepted here and would
    // otherwise be misread as large numbers.
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        return r.fail(what + " is not of unsigned integers");
    const tg::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    size_t stride = v.byteStride ? v.byteStride : size_t(comps) * size_t(bytes);
    const uint8_t* base = m.buffers[size_t(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
    out.resize(a.count * size_t(comps));
    for (size_t e = 0; e < a.count; ++e)
        for (int c = 0; c < comps; ++c) {
            const uint8_t* q = base + e * stride + size_t(c) * size_t(bytes);
            uint32_t u = 0;
            if (bytes == 1) u = *q;
            if (bytes == 2) {
                uint16_t s;
                std::memcpy(&s, q, 2);
                u = s;
            }
            if (bytes == 4) std::memcpy(&u, q, 4);
            out[e * size_t(comps) + size_t(c)] = u;
        }
    return true;
}

std::vector<Vec3> to_vec3(const std::vector<float>& f) {
    std::vector<Vec3> v(f.size() / 3);
    for (size_t i = 0; i < v.size(); ++i) v[i] = {f[i * 3], f[i * 3 + 1], f[i * 3 + 2]};
    return v;
}

// -1 stands for an absent attribute, which the callers treat as an optional channel left out.
int attribute(const std::map<std::string, int>& attrs, const std::string& key) {
    auto it = attrs.find(key);
    return it == attrs.end() ? -1 : it->second;
}

// The extra float channel: the first attribute whose name starts with "_" (an application
// attribute, "_CUSTOM" by our own generator).
int custom_attribute(const std::map<std::string, int>& attrs) {
    // The map is sorted by name, so with several such attributes the alphabetically first one
    // wins, whatever their order in the file.
    for (const auto& [key, index] : attrs)
        if (!key.empty() && key[0] == '_') return index;
    return -1;
}

// Fills the arrays and blend-shape deltas of one surface. The position count n is the measure for
// the other channels, and `joints` is the number of joints allowed, 0 for a mesh used without a
// skin. On success the indices are in range, so the arrays can go straight to smooth_normals.
bool read_surface(Reader& r, const tg::Primitive& prim, size_t shapes, size_t joints, MeshArrays& a,
                  std::vector<MorphDeltas>& morphs, const std::string& what) {
    // A mode of -1 means the file gave none, which is taken as triangles.
    if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES)
        return r.fail(what + " is not made of triangles");
    int pos = attribute(prim.attributes, "POSITION");
    if (pos < 0) return r.fail(what + " has no positions");
    std::vector<float> f;
    if (!read_floats(r, pos, TINYGLTF_TYPE_VEC3, f, what + " positions")) return false;
    size_t n = f.size() / 3;
    if (n > Model3D::MAX_VERTICES) return r.fail(what + " has too many vertices");
    a.positions = to_vec3(f);
    if (int i = attribute(prim.attributes, "NORMAL"); i >= 0) {
        if (!read_floats(r, i, TINYGLTF_TYPE_VEC3, f, what + " normals", n)) return false;
        a.normals = to_vec3(f);
    }
    if (int i = attribute(prim.attributes, "TEXCOORD_0"); i >= 0) {
        if (!read_floats(r, i, TINYGLTF_TYPE_VEC2, f, what + " texture coordinates", n)) return false;
        a.uvs.resize(n);
        for (size_t k = 0; k < n; ++k) a.uvs[k] = {f[k * 2], f[k * 2 + 1]};
    }
    if (int i = attribute(prim.attributes, "COLOR_0"); i >= 0) {
        // Colours may have three or four components. The accessor is looked at before read_floats
        // checks its number, so the range is tested here; a bad number falls through to that check
        // and its message.
        bool rgb = size_t(i) < r.gl.accessors.size() && r.gl.accessors[size_t(i)].type == TINYGLTF_TYPE_VEC3;
        if (!read_floats(r, i, rgb ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC4, f, what + " colours", n))
            return false;
        a.colors.resize(n);
        for (size_t k = 0; k < n; ++k)
            a.colors[k] = rgb ? Vec4{f[k * 3], f[k * 3 + 1], f[k * 3 + 2], 1}
                              : Vec4{f[k * 4], f[k * 4 + 1], f[k * 4 + 2], f[k * 4 + 3]};
    }
    if (int i = custom_attribute(prim.attributes); i >= 0) {
        if (!read_floats(r, i, TINYGLTF_TYPE_SCALAR, a.custom, what + " custom channel", n)) return false;
    }
    int ji = attribute(prim.attributes, "JOINTS_0"), wi = attribute(prim.attributes, "WEIGHTS_0");
    // True when exactly one of the two is present.
    if ((ji >= 0) != (wi >= 0)) return r.fail(what + " has joints without weights or weights without joints");
    if (ji >= 0) {
        if (joints == 0) return r.fail(what + " is skinned but its node has no skin");
        std::vector<uint32_t> j;
        if (!read_uints(r, ji, j, what + " joints", TINYGLTF_TYPE_VEC4)) return false;
        if (j.size() != n * 4) return r.fail(what + " joints do not match the positions");
        if (!read_floats(r, wi, TINYGLTF_TYPE_VEC4, f, what + " weights", n)) return false;
        a.joints.resize(n);
        a.weights.resize(n);
        for (size_t k = 0; k < n; ++k) {
            for (int c = 0; c < 4; ++c) {
                uint32_t joint = j[k * 4 + size_t(c)];
                float w = f[k * 4 + size_t(c)];
                // Unused slots often hold arbitrary joint numbers, so one past the skin is an
                // error only if it has weight; with zero weight it is replaced by joint 0. Each
                // stored joint is therefore below `joints`, the largest skin used with this mesh.
                if (joint >= joints && w != 0) return r.fail(what + " names a joint past its skin");
                a.joints[k][size_t(c)] = uint16_t(joint < joints ? joint : 0);
            }
            a.weights[k] = {f[k * 4], f[k * 4 + 1], f[k * 4 + 2], f[k * 4 + 3]};
        }
    }
    if (prim.indices >= 0) {
        if (!read_uints(r, prim.indices, a.indices, what + " indices", TINYGLTF_TYPE_SCALAR)) return false;
        if (a.indices.size() % 3 != 0) return r.fail(what + " indices are not whole triangles");
        // smooth_normals and face_normals use indices without checking, so they must be proved
        // here.
        for (uint32_t i : a.indices)
            if (i >= n) return r.fail(what + " has an index past its accessor");
    } else if (n % 3 != 0) {
        return r.fail(what + " vertices are not whole triangles");
    }
    // Blend-shape names belong to the whole mesh, so its surfaces must agree on their number.
    if (prim.targets.size() != shapes) return r.fail(what + " has a different number of blend shapes");
    // Each shape gets an entry, even if the file moves neither its positions nor its normals;
    // empty vectors mean no change.
    morphs.assign(shapes, {});
    for (size_t s = 0; s < shapes; ++s) {
        const auto& target = prim.targets[s];
        if (int i = attribute(target, "POSITION"); i >= 0) {
            if (!read_floats(r, i, TINYGLTF_TYPE_VEC3, f, what + " blend shape", n)) return false;
            morphs[s].positions = to_vec3(f);
        }
        if (int i = attribute(target, "NORMAL"); i >= 0) {
            if (!read_floats(r, i, TINYGLTF_TYPE_VEC3, f, what + " blend shape normals", n)) return false;
            morphs[s].normals = to_vec3(f);
        }
    }
    return true;
}

// --- materials ---------------------------------------------------------------------------

float srgb_channel(double v) {
    // Limits the value to 0..1 and converts nothing; the emission colour it feeds is linear
    // already.
    return float(std::clamp(v, 0.0, 1.0));
}

// Pictures are cached by image number, not by texture number, so two textures showing the same
// picture share one Texture. A missing or empty picture gives null, which leaves the material
// without that texture and does not fail the file.
std::shared_ptr<Texture> texture_of(Reader& r, int index, std::vector<std::shared_ptr<Texture>>& cache) {
    const tg::Model& m = r.gl;
    if (index < 0 || size_t(index) >= m.textures.size()) return nullptr;
    int source = m.textures[size_t(index)].source;
    if (source < 0 || size_t(source) >= m.images.size()) return nullptr;
    if (cache[size_t(source)]) return cache[size_t(source)];
    const tg::Image& im = m.images[size_t(source)];
    // The pixels are four bytes each because decode_image stored them that way.
    Image pic = Image::from_bytes(im.width, im.height, PixelFormat::RGBA8, im.image.data(), im.image.size());
    if (pic.empty()) return nullptr;
    cache[size_t(source)] = std::shared_ptr<Texture>(Texture::from_image(std::move(pic)));
    return cache[size_t(source)];
}

bool read_materials(Reader& r, Model3D& model) {
    const tg::Model& m = r.gl;
    std::vector<std::shared_ptr<Texture>> cache(m.images.size());
    for (size_t i = 0; i < m.materials.size(); ++i) {
        const tg::Material& g = m.materials[i];
        auto s = std::make_shared<StandardMaterial>();
        s->name = g.name;
        const auto& bc = g.pbrMetallicRoughness.baseColorFactor;
        // A colour with another number of components is ignored and the material stays white.
        if (bc.size() == 4) s->base_color = {float(bc[0]), float(bc[1]), float(bc[2]), float(bc[3])};
        s->albedo = texture_of(r, g.pbrMetallicRoughness.baseColorTexture.index, cache);
        // Pixel art asks for nearest sampling through its sampler's magnification filter.
        int t = g.pbrMetallicRoughness.baseColorTexture.index;
        if (t >= 0 && size_t(t) < m.textures.size()) {
            int smp = m.textures[size_t(t)].sampler;
            if (smp >= 0 && size_t(smp) < m.samplers.size() && m.samplers[size_t(smp)].magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST)
                s->filter = TextureFilter::NEAREST;
        }
        s->normal = texture_of(r, g.normalTexture.index, cache);
        s->emission = texture_of(r, g.emissiveTexture.index, cache);
        if (g.emissiveFactor.size() == 3)
            s->emissive = {srgb_channel(g.emissiveFactor[0]), srgb_channel(g.emissiveFactor[1]),
                           srgb_channel(g.emissiveFactor[2])};
        auto ext = g.extensions.find("KHR_materials_emissive_strength");
        if (ext != g.extensions.end() && ext->second.Has("emissiveStrength"))
            s->emissive_strength = float(ext->second.Get("emissiveStrength").GetNumberAsDouble());
        s->unshaded = g.extensions.count("KHR_materials_unlit") > 0;
        // Other alpha modes are drawn as solid surfaces.
        s->transparent = g.alphaMode == "BLEND";
        s->double_sided = g.doubleSided;
        // One material is added for each in the file, in the same order, because surfaces find
        // theirs by number.
        model.materials.push_back(std::move(s));
    }
    return true;
}

// --- extras ------------------------------------------------------------------------------

void read_extras(const tg::Value& v, NodeExtras& out) {
    // Extras that are not an object carry no keys, so `out` stays as it was.
    if (!v.IsObject()) return;
    for (const std::string& key : v.Keys()) {
        const tg::Value& e = v.Get(key);
        ExtraValue x;
        if (e.IsNumber()) {
            x.kind = ExtraValue::Kind::NUMBER;
            x.number = e.GetNumberAsDouble();
            x.integral = e.IsInt();
        } else if (e.IsBool()) {
            x.kind = ExtraValue::Kind::NUMBER;
            x.number = e.Get<bool>() ? 1 : 0;
            // A boolean is stored as the whole number 1 or 0, so readers of extras need no
            // separate kind for it.
            x.integral = true;
        } else if (e.IsString()) {
            x.kind = ExtraValue::Kind::TEXT;
            x.text = e.Get<std::string>();
        } else if (e.IsArray()) {
            // Longer arrays are cut to this many entries without an error.
            size_t n = std::min(e.ArrayLen(), Model3D::MAX_KEYS);
            bool pairs = n > 0;
            for (size_t i = 0; i < n && pairs; ++i) {
                const tg::Value& p = e.Get(int(i));
                // An array counts as pairs only if each entry considered is two numbers: [[0, 1],
                // [2, 3]] gives two pairs, while [[0, 1], 5] becomes a list holding just 5. An
                // empty array becomes an empty list.
                pairs = p.IsArray() && p.ArrayLen() == 2 && p.Get(0).IsNumber() && p.Get(1).IsNumber();
            }
            if (pairs) {
                x.kind = ExtraValue::Kind::PAIRS;
                for (size_t i = 0; i < n; ++i) {
                    const tg::Value& p = e.Get(int(i));
                    x.pairs.push_back({float(p.Get(0).GetNumberAsDouble()), float(p.Get(1).GetNumberAsDouble())});
                }
            } else {
                x.kind = ExtraValue::Kind::LIST;
                x.integral = true;
                for (size_t i = 0; i < n; ++i) {
                    const tg::Value& p = e.Get(int(i));
                    if (!p.IsNumber()) continue;
                    double d = p.GetNumberAsDouble();
                    x.numbers.push_back(d);
                    // The list is marked whole only if each number has no fraction and fits a
                    // signed 32-bit range. [1, 2, 3.5] keeps its three numbers but loses the mark.
                    if (!(d == std::floor(d) && std::fabs(d) <= 2147483647.0)) x.integral = false;
                }
            }
        } else {
            continue;  // objects and nulls: nothing this engine reads
        }
        out.values[key] = std::move(x);
    }
}

// --- skeletons and the tree --------------------------------------------------------------

Transform3D local_of(const tg::Node& n) {
    // A matrix takes precedence over separate parts. glTF stores it by columns, as Mat4 does, so
    // the numbers are copied straight; from_matrix then splits it, because nodes and bones keep
    // position, rotation and scale apart.
    if (n.matrix.size() == 16) {
        Mat4 m;
        for (int i = 0; i < 16; ++i) m.m[i] = float(n.matrix[size_t(i)]);
        return Transform3D::from_matrix(m);
    }
    // Parts the file leaves out keep the defaults: no offset, no turn, scale 1.
    Transform3D t;
    if (n.translation.size() == 3)
        t.position = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
    if (n.rotation.size() == 4)
        t.rotation = Quat{float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]),
                          float(n.rotation[3])}.normalized();
    if (n.scale.size() == 3) t.scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
    return t;
}

struct TreeBuild {
    // Working state handed from one reading step to the next. The vectors from `parent` to
    // `bone_index` are indexed by node number; `meshes` and `skins` follow the file's own
    // numbering.
    Reader& r;
    Model3D& model;
    std::vector<int> parent;         // per node, -1 for roots
    std::vector<std::string> names;  // unique per file
    std::vector<bool> is_bone;
    std::vector<Skeleton3D*> skeleton_of;  // per bone node
    std::vector<int> bone_index;           // per bone node
    std::vector<std::shared_ptr<Mesh>> meshes;  // per glTF mesh
    std::vector<std::shared_ptr<const Skin>> skins;
    // Points at nodes owned by the tree being built; entry k belongs with entry k of
    // `skinned_skin`, so the two must be filled together.
    std::vector<MeshInstance3D*> skinned;
    std::vector<int> skinned_skin;
};

// Proves that the nodes form trees and gives each a name. The recursive builders depend on it:
// with a loop they would not end, and a node with two parents would be built twice.
bool check_tree(TreeBuild& b) {
    const tg::Model& m = b.r.gl;
    size_t n = m.nodes.size();
    if (n > Model3D::MAX_NODES) return b.r.fail("the file has too many nodes");
    b.parent.assign(n, -1);
    for (size_t i = 0; i < n; ++i)
        for (int c : m.nodes[i].children) {
            if (c < 0 || size_t(c) >= n) return b.r.fail("node " + std::to_string(i) + " names a missing child");
            // Also catches a child listed twice by the same node, since its parent is already set
            // the second time.
            if (b.parent[size_t(c)] != -1 || size_t(c) == i)
                return b.r.fail("node " + std::to_string(c) + " has more than one parent");
            b.parent[size_t(c)] = int(i);
        }
    // A loop has no root above it: walking up from any node must end within n steps.
    for (size_t i = 0; i < n; ++i) {
        // Two nodes that are each other's child have one parent each and pass the check above.
        // Walking up from either never reaches -1, so the step count passes n and the loop is
        // found.
        size_t steps = 0;
        for (int p = int(i); p >= 0; p = b.parent[size_t(p)])
            if (++steps > n) return b.r.fail("the nodes form a loop");
    }
    std::set<std::string> taken;
    b.names.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const tg::Node& node = m.nodes[i];
        // -1 means the node has no mesh. Later steps index meshes and skins by these numbers
        // without checking again.
        if (node.mesh >= int(m.meshes.size()) || node.mesh < -1)
            return b.r.fail("node " + std::to_string(i) + " names a missing mesh");
        if (node.skin >= int(m.skins.size()) || node.skin < -1)
            return b.r.fail("node " + std::to_string(i) + " names a missing skin");
        std::string name = node.name.empty() ? "node_" + std::to_string(i) : node.name;
        // Bones, attachments and clip tracks refer to nodes by name, so a repeated name gets the
        // node's number: if nodes 3 and 7 are both called arm, the second becomes arm_7.
        if (taken.count(name)) name += "_" + std::to_string(i);
        taken.insert(name);
        b.names[i] = name;
    }
    return true;
}

// Reads the joints and inverse binds of each skin and marks which nodes are bones. It needs the
// names and parents from check_tree, and the tree builder needs the marks complete before it
// places a single node.
bool read_skins(TreeBuild& b) {
    const tg::Model& m = b.r.gl;
    size_t n = m.nodes.size();
    b.is_bone.assign(n, false);
    for (size_t s = 0; s < m.skins.size(); ++s) {
        const tg::Skin& skin = m.skins[s];
        // Refusing an empty skin also lets build_tree look up a skin's first joint directly.
        if (skin.joints.empty() || skin.joints.size() > size_t(Skeleton3D::MAX_BONES))
            return b.r.fail("skin " + std::to_string(s) + " has no joints or too many");
        auto out = std::make_shared<Skin>();
        for (int j : skin.joints) {
            if (j < 0 || size_t(j) >= n) return b.r.fail("skin " + std::to_string(s) + " names a missing joint");
            b.is_bone[size_t(j)] = true;
            out->joint_names.push_back(b.names[size_t(j)]);
        }
        // Starts with identities, which stay in place if the file gives no matrices.
        out->inverse_binds.assign(skin.joints.size(), Mat4{});
        if (skin.inverseBindMatrices >= 0) {
            std::vector<float> f;
            if (!read_floats(b.r, skin.inverseBindMatrices, TINYGLTF_TYPE_MAT4, f,
                             "skin " + std::to_string(s) + " inverse binds"))
                return false;
            // Extra matrices are tolerated and ignored; too few would leave joints without one.
            if (f.size() / 16 < skin.joints.size())
                return b.r.fail("skin " + std::to_string(s) + " has fewer inverse binds than joints");
            for (size_t j = 0; j < skin.joints.size(); ++j)
                std::memcpy(out->inverse_binds[j].m, f.data() + j * 16, sizeof(float) * 16);
        }
        b.skins.push_back(std::move(out));
    }
    // Nodes between a joint and a joint below it are bones too, so that the bones form trees.
    for (size_t i = 0; i < n; ++i) {
        if (!b.is_bone[i]) continue;
        std::vector<int> path;
        // Climbs from a bone through plain nodes until it meets a bone or runs out of parents.
        for (int p = b.parent[i]; p >= 0 && !b.is_bone[size_t(p)]; p = b.parent[size_t(p)]) path.push_back(p);
        // The node where the climb stopped, or -1. For hip, spacer, knee with hip and knee as
        // joints, the path from knee is the spacer and top is hip, so the spacer becomes a bone.
        // If no bone is above, the nodes on the path stay plain.
        int top = path.empty() ? b.parent[i] : b.parent[size_t(path.back())];
        if (top >= 0 && b.is_bone[size_t(top)])
            for (int p : path) b.is_bone[size_t(p)] = true;
    }
    return true;
}

// Builds one shared mesh per mesh in the file, including those without surfaces, so that the
// numbers used by nodes and clips still fit. Materials must have been read already.
bool read_meshes(TreeBuild& b) {
    const tg::Model& m = b.r.gl;
    // The largest skin used with each mesh bounds its joint indices.
    std::vector<size_t> joints(m.meshes.size(), 0);
    // A mesh that no skinned node uses keeps a limit of 0, and read_surface then refuses joints on
    // it.
    for (const tg::Node& node : m.nodes)
        if (node.mesh >= 0 && node.skin >= 0)
            joints[size_t(node.mesh)] = std::max(joints[size_t(node.mesh)], m.skins[size_t(node.skin)].joints.size());
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        const tg::Mesh& g = m.meshes[i];
        auto mesh = std::make_shared<Mesh>();
        mesh->name = g.name;
        // The first surface sets the number of blend shapes; read_surface holds the others to it.
        size_t shapes = g.primitives.empty() ? 0 : g.primitives[0].targets.size();
        if (shapes > Mesh::MAX_BLEND_SHAPES) return b.r.fail("mesh \"" + g.name + "\" has too many blend shapes");
        // Names are optional in glTF and kept in the mesh's extras. A list that is too short, or
        // an entry that is not text, gets a numbered name for that shape instead.
        if (g.extras.Has("targetNames")) {
            const tg::Value& names = g.extras.Get("targetNames");
            for (size_t k = 0; k < shapes; ++k)
                mesh->blend_shapes.push_back(k < names.ArrayLen() && names.Get(int(k)).IsString()
                                                 ? names.Get(int(k)).Get<std::string>()
                                                 : "shape_" + std::to_string(k));
        } else {
            for (size_t k = 0; k < shapes; ++k) mesh->blend_shapes.push_back("shape_" + std::to_string(k));
        }
        for (size_t p = 0; p < g.primitives.size(); ++p) {
            const tg::Primitive& prim = g.primitives[p];
            std::string what = "mesh \"" + g.name + "\" surface " + std::to_string(p);
            MeshArrays arrays;
            std::vector<MorphDeltas> morphs;
            if (!read_surface(b.r, prim, shapes, joints[i], arrays, morphs, what)) return false;
            std::shared_ptr<StandardMaterial> mat;
            if (prim.material >= 0) {
                if (size_t(prim.material) >= b.model.materials.size())
                    return b.r.fail(what + " names a missing material");
                mat = b.model.materials[size_t(prim.material)];
            }
            // Has to happen before the arrays are moved into the surface. The indices were checked
            // by read_surface, as the helper requires.
            if (arrays.normals.empty()) MeshBuilder::smooth_normals(arrays);
            Surface& s = mesh->add_surface(std::move(arrays), mat);
            // Takes the place of the empty delta sets that add_surface made from the shape names.
            s.morphs = std::move(morphs);
        }
        // The same mesh goes into both lists: this one serves nodes and clips while reading, the
        // other stays with the model.
        b.meshes.push_back(mesh);
        b.model.meshes.push_back(mesh);
    }
    return true;
}

std::unique_ptr<Node3D> mesh_node(TreeBuild& b, int i) {
    const tg::Node& node = b.r.gl.nodes[size_t(i)];
    auto mi = std::make_unique<MeshInstance3D>(b.names[size_t(i)], b.meshes[size_t(node.mesh)]);
    // Weights on the node override those of the mesh, so instances of one mesh can start with
    // different shapes.
    const auto& w = node.weights.empty() ? b.r.gl.meshes[size_t(node.mesh)].weights : node.weights;
    for (size_t k = 0; k < w.size(); ++k) mi->set_blend_weight(k, float(w[k]));
    if (node.skin >= 0) {
        mi->set_skin(b.skins[size_t(node.skin)]);
        // The skeleton may not exist yet, so the instance is noted here and bound at the end of
        // build_tree. The plain pointer stays good, since only the ownership moves into the tree.
        b.skinned.push_back(mi.get());
        b.skinned_skin.push_back(node.skin);
    }
    return mi;
}

// Declared ahead because the two builders call each other: bones can carry plain nodes, and plain
// nodes can have bones below them.
void build_node(TreeBuild& b, int i, Node3D& parent);

// Adds the bones of the tree under bone node `i` to the skeleton; nodes hanging under bones
// that are not bones themselves become attachments following their bone.
void build_bones(TreeBuild& b, int i, int parent_bone, Skeleton3D& sk) {
    const tg::Node& node = b.r.gl.nodes[size_t(i)];
    // A bone is added before its children, so that they can name it as their parent by index; -1
    // marks a topmost bone.
    int bone = sk.add_bone(b.names[size_t(i)], parent_bone, local_of(node));
    b.skeleton_of[size_t(i)] = &sk;
    b.bone_index[size_t(i)] = bone;
    // A bone is an entry in the skeleton, not a node, so a mesh or extras on it need an attachment
    // to hold them.
    if (node.mesh >= 0 || node.extras.IsObject()) {
        auto& at = sk.add(std::make_unique<BoneAttachment3D>(b.names[size_t(i)] + "_attachment", b.names[size_t(i)]));
        read_extras(node.extras, at.extras);
        if (node.mesh >= 0) at.add(mesh_node(b, i));
    }
    for (int c : node.children) {
        if (b.is_bone[size_t(c)]) {
            build_bones(b, c, bone, sk);
        } else {
            // The attachment follows bone i, and the child is built beneath it with its own local
            // transform.
            auto& at = sk.add(std::make_unique<BoneAttachment3D>(b.names[size_t(c)] + "_at_bone", b.names[size_t(i)]));
            build_node(b, c, at);
        }
    }
}

// Builds plain node i and what hangs below it. Children that are bones go into a skeleton under
// this node, the others become nodes by recursion.
void build_node(TreeBuild& b, int i, Node3D& parent) {
    const tg::Node& node = b.r.gl.nodes[size_t(i)];
    std::unique_ptr<Node3D> n;
    if (node.mesh >= 0) n = mesh_node(b, i);
    else n = std::make_unique<Node3D>(b.names[size_t(i)]);
    n->set_transform(local_of(node));
    read_extras(node.extras, n->extras);
    Node3D& self = parent.add(std::move(n));
    Skeleton3D* sk = nullptr;
    for (int c : node.children) {
        if (!b.is_bone[size_t(c)]) {
            build_node(b, c, self);
            continue;
        }
        // Made when the first bone child turns up and then used for its bone siblings too, so that
        // a skin spanning several of them finds its joints in one skeleton.
        if (!sk) sk = &self.add(std::make_unique<Skeleton3D>(b.names[size_t(i)] + "_skeleton"));
        build_bones(b, c, -1, *sk);
    }
}

// Assembles the tree under a new root and then ties skinned meshes to their skeletons. The meshes,
// skins and bone marks must all be ready.
bool build_tree(TreeBuild& b) {
    const tg::Model& m = b.r.gl;
    b.skeleton_of.assign(m.nodes.size(), nullptr);
    b.bone_index.assign(m.nodes.size(), -1);
    b.model.root = std::make_unique<Node3D>(b.model.name);
    std::vector<int> roots;
    if (!m.scenes.empty()) {
        // A missing or invalid default scene falls back to the first. Nodes outside the chosen
        // scene are not built.
        int s = m.defaultScene >= 0 && size_t(m.defaultScene) < m.scenes.size() ? m.defaultScene : 0;
        for (int n : m.scenes[size_t(s)].nodes) {
            if (n < 0 || size_t(n) >= m.nodes.size()) return b.r.fail("the scene names a missing node");
            if (b.parent[size_t(n)] != -1) return b.r.fail("the scene lists a node that has a parent");
            // A root listed twice would otherwise be built twice, with the same names.
            if (std::find(roots.begin(), roots.end(), n) != roots.end())
                return b.r.fail("the scene lists a node twice");
            roots.push_back(n);
        }
    } else {
        // Without scenes, each node that has no parent counts as a root.
        for (size_t i = 0; i < m.nodes.size(); ++i)
            if (b.parent[i] == -1) roots.push_back(int(i));
    }
    Skeleton3D* top = nullptr;
    for (int n : roots) {
        if (b.is_bone[size_t(n)]) {
            // Topmost bones in the scene share this one skeleton, for the same reason as bone
            // siblings under a node.
            if (!top) top = &b.model.root->add(std::make_unique<Skeleton3D>("skeleton"));
            build_bones(b, n, -1, *top);
        } else {
            build_node(b, n, *b.model.root);
        }
    }
    // Runs after the whole tree stands, because a skinned mesh can come before its joints in the
    // file. The skeleton is found through the skin's first joint, and a result other than 0 from
    // the binding is reported as joints spread over several skeletons.
    for (size_t k = 0; k < b.skinned.size(); ++k) {
        const tg::Skin& skin = m.skins[size_t(b.skinned_skin[k])];
        Skeleton3D* sk = b.skeleton_of[size_t(skin.joints[0])];
        if (b.skinned[k]->bind_skeleton(sk) != 0) return b.r.fail("a skin's joints are not in one skeleton");
    }
    return true;
}

// --- clips -------------------------------------------------------------------------------

bool read_clips(TreeBuild& b) {
    // Turns each animation into a clip with one track per channel. Tracks aim at nodes by the
    // names from check_tree, and the width of a weights track comes from the meshes, so both must
    // exist.
    const tg::Model& m = b.r.gl;
    for (size_t ai = 0; ai < m.animations.size(); ++ai) {
        const tg::Animation& g = m.animations[ai];
        auto clip = std::make_shared<Clip>();
        clip->name = g.name.empty() ? "clip_" + std::to_string(ai) : g.name;
        std::string what = "clip \"" + clip->name + "\"";
        for (const tg::AnimationChannel& ch : g.channels) {
            if (ch.sampler < 0 || size_t(ch.sampler) >= g.samplers.size())
                return b.r.fail(what + " names a missing sampler");
            if (ch.target_node < 0 || size_t(ch.target_node) >= m.nodes.size())
                return b.r.fail(what + " names a missing node");
            const tg::AnimationSampler& s = g.samplers[size_t(ch.sampler)];
            Track t;
            t.target = b.names[size_t(ch.target_node)];
            // Position and scale have three numbers per key; the branches below change the type
            // for rotation and weights.
            int type = TINYGLTF_TYPE_VEC3;
            if (ch.target_path == "translation") t.path = Track::Path::POSITION;
            else if (ch.target_path == "rotation") t.path = Track::Path::ROTATION, t.width = 4, type = TINYGLTF_TYPE_VEC4;
            else if (ch.target_path == "scale") t.path = Track::Path::SCALE;
            else if (ch.target_path == "weights") {
                t.path = Track::Path::WEIGHTS;
                type = TINYGLTF_TYPE_SCALAR;
                int mesh = m.nodes[size_t(ch.target_node)].mesh;
                if (mesh < 0) return b.r.fail(what + " weighs the blend shapes of a node without a mesh");
                // One weight per blend shape is stored for each key, although the file lists them
                // as single numbers in a row.
                t.width = int(b.meshes[size_t(mesh)]->blend_shapes.size());
                if (t.width == 0) return b.r.fail(what + " weighs a mesh without blend shapes");
            } else {
                continue;  // a path this engine does not animate
            }
            // Other interpolation names leave the track at its default.
            if (s.interpolation == "STEP") t.interpolation = Track::Interpolation::STEP;
            else if (s.interpolation == "CUBICSPLINE") t.interpolation = Track::Interpolation::CUBIC;
            std::vector<float> times;
            if (!read_floats(b.r, s.input, TINYGLTF_TYPE_SCALAR, times, what + " times")) return false;
            if (times.size() > Model3D::MAX_KEYS) return b.r.fail(what + " has too many keys");
            // Equal neighbouring times are allowed; only a step backwards is refused.
            for (size_t k = 1; k < times.size(); ++k)
                if (times[k] < times[k - 1]) return b.r.fail(what + " has times out of order");
            if (!read_floats(b.r, s.output, type, t.values, what + " values")) return false;
            // A cubic key holds three sets of values: the tangent in, the value and the tangent
            // out. Five rotation keys need 5 * 4 = 20 numbers, or 60 when cubic.
            size_t per_key = size_t(t.width) * (t.interpolation == Track::Interpolation::CUBIC ? 3 : 1);
            if (t.values.size() != times.size() * per_key)
                return b.r.fail(what + " has values that do not match its times");
            t.times = std::move(times);
            // The clip lasts as long as its longest track, judged by the last key, which is the
            // latest because the times are in order.
            if (!t.times.empty()) clip->length = std::max(clip->length, t.times.back());
            clip->tracks.push_back(std::move(t));
        }
        b.model.clips.push_back(std::move(clip));
    }
    return true;
}

// --- reading -----------------------------------------------------------------------------

// Other files a .gltf names (its buffers and pictures) are read only from inside its folder;
// with no folder, none are read.
struct Beside {
    // Kept in normal form, as inside() compares it piece by piece; empty means no other file may
    // be read.
    std::filesystem::path folder;
    std::string refused;  // the first name refused, for the problem text
};

// Decides from the text of the path alone, without asking the disk. With the folder models,
// models/tex/a.png becomes tex/a.png and passes, while models/../x.bin becomes ../x.bin and is
// refused. A result of a single dot would be the folder itself and is refused too.
bool inside(Beside& b, const std::string& path) {
    bool ok = false;
    if (!b.folder.empty()) {
        std::filesystem::path rel = std::filesystem::path(path).lexically_normal().lexically_relative(b.folder);
        ok = !rel.empty() && rel.is_relative() && *rel.begin() != ".." && *rel.begin() != ".";
    }
    // Remembered so that parse_checked can name the file in its message, where the parser's own
    // text would be less clear.
    if (!ok && b.refused.empty()) b.refused = path;
    return ok;
}

bool beside_exists(const std::string& path, void* user) {
    Beside& b = *static_cast<Beside*>(user);
    // With an error code the query does not throw; a file that cannot be examined counts as
    // absent.
    std::error_code ec;
    return inside(b, path) && std::filesystem::is_regular_file(path, ec);
}
// Hands the path back unchanged, so nothing in a file name is expanded.
std::string keep_path(const std::string& p, void*) {
    return p;
}
// Repeats the folder test itself and does not count on beside_exists having been called first.
bool beside_read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    Beside& b = *static_cast<Beside*>(user);
    if (!inside(b, path)) {
        if (err) *err = "the file refers to a file outside its folder";
        return false;
    }
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    // The size is tested before reading, so an oversized file is never loaded into memory. The
    // error comes first because the size means nothing after a failed query.
    if (ec || size > Model3D::MAX_FILE_BYTES) {
        if (err) *err = ec ? "cannot read " + path : path + " is too large";
        return false;
    }
    FileRead f = Files::read_all(path);
    if (!f.ok) {
        if (err) *err = f.error;
        return false;
    }
    out->assign(f.bytes.begin(), f.bytes.end());
    return true;
}
// Loading has no reason to write, so each attempt is turned down.
bool refuse_write(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// The parser hands a picture held in a buffer view over as a pointer into the buffer without
// checking that the view lies inside it, so such pictures are read here from the model's own
// buffers, after that check, and the pointer it passes is never touched.
bool decode_image(tg::Image* image, const int, std::string* err, std::string*, int, int,
                  const unsigned char* bytes, int size, void* loading) {
    if (image->bufferView >= 0) {
        // The loader was given the very model it is filling as user data, which makes the buffers
        // read so far reachable here.
        const tg::Model& gl = *static_cast<const tg::Model*>(loading);
        // Cleared first, so a view or buffer that does not exist ends as an empty picture below.
        bytes = nullptr;
        size = 0;
        if (size_t(image->bufferView) < gl.bufferViews.size()) {
            const tg::BufferView& view = gl.bufferViews[size_t(image->bufferView)];
            if (view.buffer >= 0 && size_t(view.buffer) < gl.buffers.size()) {
                const std::vector<unsigned char>& data = gl.buffers[size_t(view.buffer)].data;
                // The same overflow-proof range test as in check_views, needed here because
                // pictures are decoded during parsing, before that check runs. The last condition
                // keeps the length within an int.
                if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset ||
                    view.byteLength > size_t(INT32_MAX)) {
                    if (err) *err = "picture buffer view " + std::to_string(image->bufferView) +
                                    " is past the end of its buffer";
                    return false;
                }
                bytes = data.data() + view.byteOffset;
                size = int(view.byteLength);
            }
        }
    }
    PngLimits limits;
    // The limits go into the decoder, so that a small file cannot ask for an enormous picture.
    limits.max_side = Model3D::MAX_TEXTURE_SIDE;
    limits.max_pixels = int64_t(Model3D::MAX_TEXTURE_SIDE) * Model3D::MAX_TEXTURE_SIDE;
    if (!bytes || size <= 0) {
        if (err) *err = "an empty picture";
        return false;
    }
    PngResult png = Png::decode(std::string_view(reinterpret_cast<const char*>(bytes), size_t(size)),
                                PixelFormat::RGBA8, limits);
    if (!png.ok()) {
        if (err) *err = png.error;
        return false;
    }
    image->width = png.image.width();
    image->height = png.image.height();
    // Describes the pixels as four channels of 8 bits, the layout texture_of expects when it makes
    // the texture.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image.assign(png.image.data(), png.image.data() + png.image.size_bytes());
    return true;
}

// Assembles the number byte by byte, lowest first, so the host's byte order does not matter: 02 00
// 00 00 gives 2. The casts to uint8_t stop a negative char from filling the upper bits. The caller
// must make sure that four bytes are there.
uint32_t le32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// Makes the parser's message fit on one line: line ends and spaces at the end go, line ends inside
// become spaces.
std::string tidy(std::string err) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    for (char& c : err)
        if (c == '\n') c = ' ';
    return err;
}

// Does the whole reading: container check, parsing, then the chain of readers. It may throw, which
// parse() catches.
ModelResult parse_checked(std::string_view bytes, const std::string& name, const std::string& folder) {
    ModelResult out;
    // Puts the file's name in front of the reason. The model in `out` is still null whenever this
    // is called.
    auto failed = [&](const std::string& why) {
        out.problem = name + ": " + why;
        return std::move(out);
    };
    if (bytes.size() > Model3D::MAX_FILE_BYTES) return failed("the file is too large");
    // Text is recognised by an opening brace after optional white space; everything else has to be
    // the binary container.
    size_t first = bytes.find_first_not_of(" \t\r\n");
    bool text = first != std::string_view::npos && bytes[first] == '{';
    if (!text) {
        // The container's header, checked before the parser sees the bytes.
        if (bytes.size() < 20 || bytes.substr(0, 4) != "glTF") return failed("not a glTF file");
        if (le32(bytes, 4) != 2)
            return failed("glTF version " + std::to_string(le32(bytes, 4)) + " is not read");
        // Catches files cut short as well as those with bytes added at the end.
        if (le32(bytes, 8) != bytes.size()) return failed("the file's length does not match its header");
        size_t json_len = le32(bytes, 12);
        if (le32(bytes, 16) != 0x4E4F534Au || json_len > bytes.size() - 20)
            return failed("the file's first chunk is not its description");
    }

    // An empty folder is left empty, because inside() takes that as a ban on reading other files.
    Beside beside{folder.empty() ? std::filesystem::path() : std::filesystem::path(folder).lexically_normal(), {}};
    tg::TinyGLTF loader;
    // The callbacks keep plain pointers to `beside` and `gl`, so both have to live until loading
    // is over.
    tg::FsCallbacks fs{&beside_exists, &keep_path, &beside_read, &refuse_write, &beside};
    loader.SetFsCallbacks(fs);
    tg::Model gl;
    loader.SetImageLoader(&decode_image, &gl);
    std::string err, warn;
    bool loaded = text ? loader.LoadASCIIFromString(&gl, &err, &warn, bytes.data(), unsigned(bytes.size()),
                                                     beside.folder.string())
                       : loader.LoadBinaryFromMemory(&gl, &err, &warn,
                                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                                     unsigned(bytes.size()), beside.folder.string());
    if (!loaded) {
        // Asked before the parser's message, since a refused name explains the failure better.
        if (!beside.refused.empty())
            return failed("the file names " + beside.refused + ", which is not beside it");
        err = tidy(err);
        return failed(err.empty() ? "the file cannot be read" : "the file cannot be read (" + err + ")");
    }
    auto model = std::make_unique<Model3D>();
    model->name = name;
    Reader r{gl, {}};
    TreeBuild b{r, *model, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    // The && chain fixes the order and stops at the first step that fails, leaving its reason in
    // r.problem. The model is handed over only after the last step, so a half-read one is never
    // returned.
    if (check_views(r) && check_tree(b) && read_materials(r, *model) && read_skins(b) && read_meshes(b) &&
        build_tree(b) && read_clips(b)) {
        out.model = std::move(model);
        return out;
    }
    return failed(r.problem);
}

}  // namespace

// The outer wall for exceptions: whatever the parser, the file system or a failed allocation
// throws becomes a problem text, so callers have a single way to learn of failure.
ModelResult ModelFile::parse(std::string_view bytes, const std::string& name, const std::string& folder) {
    try {
        return parse_checked(bytes, name, folder);
    } catch (const std::exception& e) {
        return {nullptr, name + ": the file cannot be read (" + e.what() + ")"};
    } catch (...) {
        return {nullptr, name + ": the file cannot be read"};
    }
}

ModelResult ModelFile::load(const std::string& path) {
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return {nullptr, "cannot read " + path + " (" + ec.message() + ")"};
    // Tested on disk before the file is read; parse() tests again for callers that bring their own
    // bytes.
    if (size > Model3D::MAX_FILE_BYTES) return {nullptr, path + ": the file is too large"};
    FileRead f = Files::read_all(path);
    if (!f.ok) return {nullptr, f.error};
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent path. It becomes a dot, the current folder, because an empty
    // folder would stop the model from reading its own buffers and pictures.
    return parse(f.bytes, path, folder.empty() ? std::string(".") : folder.string());
}

}  // namespace engine

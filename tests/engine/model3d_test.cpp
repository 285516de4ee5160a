// Reading model files: every part the generated models carry comes through, a .gltf reads its
// buffer from beside it and nowhere else, and damaged files give their problem, never a crash.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "engine/files.h"
#include "engine/model3d.h"
#include "engine/scene3d.h"
#include "temp_dir.h"

using namespace engine;

namespace {

// Builds the path from the source folder, so the tests do not depend on the directory they are run
// from.
std::string model_path(const std::string& name) {
    return std::string(GAME_SOURCE_DIR) + "/assets/models/" + name;
}

// Copies the bytes because the offset may not be aligned for a uint32_t. They are taken in the
// machine's own order, which matches the file's on a little-endian machine. The caller must leave
// four bytes after the offset.
uint32_t le32(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void put32(std::string& b, uint32_t v) {
    b.append(reinterpret_cast<const char*>(&v), 4);
}

// A .glb split into its description and its binary chunk, to damage and pack again.
struct Glb {
    // The JSON is kept as text rather than parsed, so a test can also break its syntax. The binary
    // part is empty when the file has no second chunk.
    std::string json, bin;

    static Glb read(const std::string& name) {
        FileRead f = Files::read_all(model_path(name));
        EXPECT_TRUE(f.ok) << f.error;
        Glb g;
        // A 12-byte header comes first, then each chunk as length, type and data. The JSON length
        // is therefore at 12 and its data at 20; with n bytes of JSON, the next length is at 20 +
        // n and its data at 28 + n.
        uint32_t n = le32(f.bytes, 12);
        g.json = f.bytes.substr(20, n);
        if (f.bytes.size() > 28 + n) g.bin = f.bytes.substr(28 + n, le32(f.bytes, 20 + n));
        return g;
    }
    // Packs both parts with fresh lengths, so an edit that grows or shrinks the JSON still gives a
    // well-formed container and the reader gets as far as the damage itself. Padding to four bytes
    // is done on copies and before any length is written: 101 bytes of JSON become 104 and 50 of
    // binary become 52, a total of 12 + 8 + 104 + 8 + 52 = 184.
    std::string bytes() const {
        std::string j = json, b = bin;
        while (j.size() % 4) j += ' ';
        while (b.size() % 4) b += '\0';
        std::string out = "glTF";
        put32(out, 2);
        put32(out, uint32_t(12 + 8 + j.size() + (b.empty() ? 0 : 8 + b.size())));
        put32(out, uint32_t(j.size()));
        put32(out, 0x4E4F534Au);
        out += j;
        // An empty binary part leaves out the whole chunk, header included, as the total above
        // already assumes.
        if (!b.empty()) {
            put32(out, uint32_t(b.size()));
            put32(out, 0x004E4942u);
            out += b;
        }
        return out;
    }
    // Replaces the first match only. A text that is not found fails the test, so a regenerated
    // model cannot quietly turn a damage case into an undamaged one. The assertion leaves this
    // function only; the calling test goes on.
    void edit(const std::string& from, const std::string& to) {
        size_t at = json.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        json.replace(at, from.size(), to);
    }
    // Overwrites bytes in place, so the size of the binary part stays the same. The type of the
    // value decides how many bytes are written, which is why callers name it.
    template <class T>
    void poke(size_t at, T value) {
        ASSERT_LE(at + sizeof(T), bin.size());
        std::memcpy(bin.data() + at, &value, sizeof(T));
    }
};

}  // namespace

TEST(ModelFile, ReadsEveryPartOfTheFigure) {
    ModelResult r = ModelFile::load(model_path("figure.glb"));
    ASSERT_TRUE(r.ok()) << r.problem;
    const Model3D& m = *r.model;

    // Materials: names, colours and the three kinds of picture.
    ASSERT_EQ(m.materials.size(), 3u);
    // These references rely on the size check above, which stops the test before a missing
    // material could be used.
    const StandardMaterial& cloth = *m.materials[0];
    const StandardMaterial& eyes = *m.materials[1];
    EXPECT_EQ(cloth.name, "figure_cloth");
    ASSERT_TRUE(cloth.albedo && cloth.normal);
    EXPECT_EQ(cloth.albedo->width(), 4);
    EXPECT_EQ(cloth.normal->image().pixel(0, 0), (Color{128, 128, 255, 255}));
    EXPECT_EQ(eyes.name, "figure_eyes");
    ASSERT_TRUE(eyes.emission);
    EXPECT_FLOAT_EQ(eyes.emissive.y, 0.8f);
    // The strength is kept beside the colour and not multiplied into it: green stays 0.8 and does
    // not become 1.6.
    EXPECT_FLOAT_EQ(eyes.emissive_strength, 2.0f);

    // The body: every channel, the custom one included, and indices in file order.
    const Node3D* body_node = m.root->find("figure_body");
    ASSERT_TRUE(body_node);
    // as_mesh takes a mutable node. The cast changes nothing, since the result is held as const
    // again.
    const MeshInstance3D* body = as_mesh(const_cast<Node3D*>(body_node));
    ASSERT_TRUE(body && body->mesh());
    const Mesh& mesh = *body->mesh();
    EXPECT_EQ(mesh.name, "figure_body");
    ASSERT_EQ(mesh.surface_count(), 2u);
    const MeshArrays& a = mesh.surface(0).arrays;
    EXPECT_EQ(a.problem(), "");
    // The per-vertex channels run in parallel, so each must have one entry for each vertex.
    size_t n = a.vertex_count();
    EXPECT_EQ(a.normals.size(), n);
    EXPECT_EQ(a.uvs.size(), n);
    EXPECT_EQ(a.colors.size(), n);
    EXPECT_EQ(a.custom.size(), n);
    EXPECT_EQ(a.joints.size(), n);
    // Six indices must exist before the iterator range below is formed. They are two triangles, 0
    // 1 2 and 0 2 3, which share an edge.
    ASSERT_GE(a.indices.size(), 6u);
    EXPECT_EQ(std::vector<uint32_t>(a.indices.begin(), a.indices.begin() + 6),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh.surface(0).material, m.materials[0]);
    EXPECT_EQ(mesh.blend_shapes, std::vector<std::string>{"tuck"});
    // One set of offsets for the one blend shape name, again with an entry for each vertex.
    ASSERT_EQ(mesh.surface(0).morphs.size(), 1u);
    EXPECT_EQ(mesh.surface(0).morphs[0].positions.size(), n);

    // Skins, clips and extras.
    ASSERT_TRUE(body->skin());
    EXPECT_EQ(body->skin()->joint_names.front(), "hips");
    EXPECT_EQ(body->skin()->inverse_binds.size(), 10u);
    std::vector<std::string> names;
    for (const auto& c : m.clips) names.push_back(c->name);
    // Compared as a list, so the order of the clips counts as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"Walking", "stand", "attack", "death", "roll", "run"}));
    ASSERT_TRUE(m.clip("Walking"));
    EXPECT_FLOAT_EQ(m.clip("Walking")->length, 0.8f);
    const Node3D* root = m.root->find("figure");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->extras.integer("frames"), 8);
    EXPECT_EQ(root->extras.numbers("marks"), (std::vector<double>{0.5, 1.25, 2.0}));
    EXPECT_EQ(root->extras.ints("slots"), (std::vector<int32_t>{1, 2, 3}));
    // One fraction refuses the whole list: 2.0 is whole, yet it is not returned alone.
    EXPECT_TRUE(root->extras.ints("marks").empty());  // not whole numbers
    ASSERT_EQ(root->extras.pairs("pivots").size(), 2u);
    EXPECT_FLOAT_EQ(root->extras.pairs("pivots")[1].y, 2.0f);
}

TEST(ModelFile, TextFileReadsItsBufferFromBesideItOnly) {
    TempDir dir;
    Glb g = Glb::read("sword.glb");
    std::string bin = g.bin;
    ASSERT_TRUE(Files::write_atomic(dir.path() + "/sword.bin", bin).empty());
    // In the .glb this buffer has no uri and takes the binary chunk; the text form has to name its
    // file.
    g.edit("\"buffers\":[{", "\"buffers\":[{\"uri\":\"sword.bin\",");
    ASSERT_TRUE(Files::write_atomic(dir.path() + "/sword.gltf", g.json).empty());
    ModelResult r = ModelFile::load(dir.path() + "/sword.gltf");
    ASSERT_TRUE(r.ok()) << r.problem;
    ASSERT_TRUE(r.model->root->find("tip"));
    EXPECT_EQ(r.model->meshes[0]->surface(0).arrays.vertex_count(), 24u);

    // A name reaching out of the folder is refused, and so is any file when read from memory.
    std::filesystem::create_directories(dir.path() + "/inner");
    // This looks for the uri put in by the first edit, so the two must stay in this order. The
    // file exists one folder up, so it is the path that gets refused and not a missing file.
    g.edit("\"uri\":\"sword.bin\"", "\"uri\":\"../sword.bin\"");
    ASSERT_TRUE(Files::write_atomic(dir.path() + "/inner/sword.gltf", g.json).empty());
    r = ModelFile::load(dir.path() + "/inner/sword.gltf");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.problem.find("which is not beside it"), std::string::npos) << r.problem;
    r = ModelFile::parse(g.json, "sword.gltf");
    EXPECT_FALSE(r.ok());
}

TEST(ModelFile, DamagedFilesGiveTheirProblem) {
    struct Case {
        const char* model;
        std::function<void(Glb&)> damage;
        const char* problem;
    };
    // Each edit breaks one rule and leaves the container valid. A count of 2400 runs past its
    // view, while 4294967295 must be caught before a size computed from it can overflow. Index 500
    // is refused because the accessor has only 24 vertices. A skin cut to joints 0 and 1 names
    // real nodes but too few for the vertices, whereas 99 names a node that does not exist.
    const Case cases[] = {
        {"sword.glb", [](Glb& g) { g.edit("\"asset\":", "\"asset\""); }, "the file cannot be read"},
        {"sword.glb", [](Glb& g) { g.edit("\"count\":24,", "\"count\":2400,"); },
         "accessor 0 is past the end of its buffer view"},
        {"sword.glb", [](Glb& g) { g.edit("\"count\":24,", "\"count\":4294967295,"); },
         "accessor 0 holds too many elements"},
        {"sword.glb", [](Glb& g) { g.edit("\"byteOffset\":3684,\"byteLength\":48", "\"byteOffset\":3684,\"byteLength\":4800"); },
         "buffer view 11 is past the end of its buffer"},
        {"sword.glb", [](Glb& g) { g.edit("\"bufferView\":0,", "\"bufferView\":40,"); },
         "accessor 0 names a missing buffer view"},
        {"sword.glb", [](Glb& g) { g.poke<uint16_t>(1152, 500); }, "has an index past its accessor"},
        {"sword.glb", [](Glb& g) { g.poke<float>(0, std::nanf("")); }, "holds a number that is not finite"},
        {"sword.glb", [](Glb& g) { g.poke<float>(3676, 0.9f); }, "clip \"swing\" has times out of order"},
        {"sword.glb", [](Glb& g) { g.edit("\"output\":11", "\"output\":10"); }, "clip \"swing\" values has the wrong shape"},
        {"sword.glb", [](Glb& g) { g.edit("\"mesh\":0", "\"mesh\":7"); }, "node 1 names a missing mesh"},
        {"sword.glb", [](Glb& g) { g.edit("\"name\":\"tip\",", "\"name\":\"tip\",\"children\":[1],"); },
         "the nodes form a loop"},
        {"sword.glb", [](Glb& g) { g.edit("\"children\":[0]", "\"children\":[0,9]"); }, "node 1 names a missing child"},
        {"sword.glb", [](Glb& g) { g.edit("\"nodes\":[1]", "\"nodes\":[1,1]"); }, "the scene lists a node twice"},
        {"sword.glb", [](Glb& g) { g.edit("\"indices\":4,", "\"indices\":2,"); }, "indices has the wrong shape"},
        {"sword.glb", [](Glb& g) { g.edit("\"buffers\":[{", "\"buffers\":[{\"uri\":\"/etc/passwd\","); },
         "which is not beside it"},
        {"figure.glb", [](Glb& g) { g.edit("\"joints\":[0,1,2,3,4,5,6,7,8,9]", "\"joints\":[0,1]"); },
         "names a joint past its skin"},
        {"figure.glb", [](Glb& g) { g.edit("\"joints\":[0,1,2,3,4,5,6,7,8,9]", "\"joints\":[0,1,2,3,4,5,6,7,8,99]"); },
         "skin 0 names a missing joint"},
        {"figure.glb", [](Glb& g) { g.edit(",\"skin\":0}", "}"); }, "is skinned but its node has no skin"},
        {"figure.glb", [](Glb& g) { g.edit("\"material\":0", "\"material\":9"); }, "names a missing material"},
        {"figure.glb", [](Glb& g) { g.edit("\"byteOffset\":0,\"byteLength\":84", "\"byteOffset\":900000,\"byteLength\":84"); },
         "picture buffer view 0 is past the end of its buffer"},
        {"figure.glb", [](Glb& g) { g.edit("\"targets\":[{\"POSITION\":9}]", "\"targets\":[]"); },
         "has a different number of blend shapes"},
    };
    for (const Case& c : cases) {
        // Reads the model anew for each case, so damage does not pile up.
        Glb g = Glb::read(c.model);
        c.damage(g);
        ModelResult r = ModelFile::parse(g.bytes(), c.model);
        EXPECT_FALSE(r.ok()) << c.problem;
        // Only part of the problem is compared, because it may also say which file and which item
        // is at fault.
        EXPECT_NE(r.problem.find(c.problem), std::string::npos) << "wanted \"" << c.problem << "\", got \"" << r.problem << "\"";
    }
    // The container itself.
    std::string good = Glb::read("sword.glb").bytes();
    struct Raw {
        std::string bytes;
        const char* problem;
    };
    std::string v3 = good, shorter = good.substr(0, good.size() - 4), cut = good.substr(0, 100);
    // Byte 4 is the lowest byte of the version, so this turns 2 into 3 and changes nothing else.
    v3[4] = 3;
    // The shortened copies keep their old header, whose total length no longer fits the bytes
    // present. Dropping 4 bytes keeps the size a multiple of four, so the length is the only
    // fault.
    const Raw raws[] = {{"", "not a glTF file"},
                        {"PK\3\4 not a model at all", "not a glTF file"},
                        {v3, "glTF version 3 is not read"},
                        {shorter, "the file's length does not match its header"},
                        {cut, "the file's length does not match its header"}};
    for (const Raw& c : raws) {
        ModelResult r = ModelFile::parse(c.bytes, "x.glb");
        EXPECT_EQ(r.problem, std::string("x.glb: ") + c.problem);
    }
    // A file that is absent gives a failed result like any other problem.
    EXPECT_FALSE(ModelFile::load(model_path("missing.glb")).ok());
}

TEST(ModelFile, RandomDamageIsReadOrRefusedNeverACrash) {
    // The fixed seed gives the same 450 damaged models, 150 for each file, on each run.
    std::mt19937 rng(11);
    // Twenty characters, matching the modulus used below. They are digits and JSON punctuation, so
    // many edits change a number or the structure rather than just a name.
    const char* digits = "0123456789-.e]}[{,\":";
    int refused = 0, read = 0;
    for (const char* name : {"figure.glb", "sword.glb", "cape.glb"}) {
        Glb good = Glb::read(name);
        for (int round = 0; round < 150; ++round) {
            Glb g = good;
            int edits = 1 + int(rng() % 4);
            for (int e = 0; e < edits; ++e) {
                // About one edit in three goes to the binary part. The check for an empty part
                // also keeps the modulus below from being zero.
                if (rng() % 3 == 0 && !g.bin.empty()) {
                    g.bin[rng() % g.bin.size()] = char(rng());
                } else {
                    // Bytes are replaced, not added or removed, so the offsets of the other bytes
                    // stay as they were.
                    g.json[rng() % g.json.size()] = digits[rng() % 20];
                }
            }
            ModelResult r = ModelFile::parse(g.bytes(), name);
            if (!r.ok()) {
                EXPECT_FALSE(r.problem.empty());
                refused++;
                continue;
            }
            read++;
            // Whatever reads must also pose and copy.
            std::unique_ptr<Node3D> copy = r.model->instantiate();
            // Seeking to the middle of each clip samples the damaged keys, which parsing alone
            // does not do.
            for (const auto& clip : r.model->clips)
                if (copy->clips()->set_current(clip->name)) copy->clips()->seek(*copy, clip->length * 0.5f);
            // The box itself does not matter; posing the damaged model only has to finish.
            posed_aabb(*copy);
        }
    }
    // Both counts must be above zero, or the damage was so heavy or so light that one of the two
    // paths was never tried.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

TEST(ModelFile, WorldPiecesAreOneTexturedBodyOnTheirTile) {
    for (const char* name : {"world/barrel.glb", "world/crate.glb", "world/tree.glb"}) {
        ModelResult r = ModelFile::load(model_path(name));
        ASSERT_TRUE(r.ok()) << r.problem;
        MeshInstance3D* body = as_mesh(r.model->root->find("body"));
        ASSERT_TRUE(body && body->mesh()) << name;
        ASSERT_EQ(body->mesh()->surface_count(), 1u) << name;
        const Surface& s = body->mesh()->surface(0);
        ASSERT_TRUE(s.material && s.material->albedo) << name;
        EXPECT_FALSE(s.material->albedo->image().empty());
        EXPECT_EQ(s.arrays.uvs.size(), s.arrays.vertex_count());
        // The box comes from the vertices as stored, so a transform on the node is not counted.
        Aabb box = s.arrays.aabb();
        // The model fills at most one unit towards negative x and z from its origin and stands on
        // y = 0. A piece from -0.8 to -0.2 passes, while one centred on the origin, from -0.3 to
        // 0.3, fails.
        EXPECT_GE(box.position.x, -1.0f) << name;
        EXPECT_GE(box.position.z, -1.0f) << name;
        EXPECT_LE(box.end().x, 0.0f) << name;
        EXPECT_LE(box.end().z, 0.0f) << name;
        EXPECT_NEAR(box.position.y, 0.0f, 1e-6f) << name;
    }
}

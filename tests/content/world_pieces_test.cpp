// Flattening models into world pieces (points, bounds, shadows, regions), the pieces table's
// mirror of the item art, the sway table, the flattened-pieces cache and the default world's
// pieces.

#include <gtest/gtest.h>

#include <cstring>

#include "content/art_catalog.h"
#include "content/world_pieces.h"
#include "content_fixture.h"
#include "engine/log.h"

using engine::Image;
using engine::RectF;
using engine::Vec2;

namespace {

// Packs three bytes into 24 bits and writes them as four 6-bit digits, top bits first. The picture
// and the buffer go through here, since JSON text cannot hold raw bytes.
std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // The test is i + 2 < size rather than i < size - 2, because size is unsigned and an empty or
    // one-byte input would wrap around.
    for (; i + 2 < bytes.size(); i += 3) {
        // The uint8_t cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flood the higher bits.
        const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                           uint8_t(bytes[i + 2]);
        for (int k = 3; k >= 0; k--) out += digits[(v >> (6 * k)) & 63];
    }
    // One or two bytes are left over. One byte gives two digits and "==": "M" is 77, so digits 19
    // and 16 make "TQ==". Two bytes give three digits and a single "=".
    if (i < bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Appends the values' memory as it stands, so T must be a plain number type. glTF buffers are
// little-endian, so this relies on the host being little-endian too.
template <typename T>
void put(std::string& out, const std::vector<T>& values) {
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// u and v are fractions of the picture, not pixels. gltf() splits the fields into separate runs,
// so this struct's layout never reaches the buffer.
struct Vertex {
    float x, y, z, u, v;
};

// A text glTF of one mesh node `node` whose one surface draws from a 64 x 32 picture (when
// `textured`), with its buffer and picture inside as data.
std::string gltf(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices,
                 const std::string& node = "body", bool textured = true) {
    std::vector<float> positions, uvs;
    // glTF requires min and max on a POSITION accessor. The starting values lie far outside any
    // test model, so the first vertex replaces them.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const Vertex& v : vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; k++) {
            positions.push_back(p[k]);
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
        uvs.push_back(v.u);
        uvs.push_back(v.v);
    }
    // The buffer holds all positions, then all uvs, then the indices. The byte offsets printed
    // below assume this order.
    std::string buffer;
    put(buffer, positions);
    put(buffer, uvs);
    std::vector<uint16_t> padded = indices;
    // An odd index count gets one zero so that the buffer ends on a 4-byte boundary: 3 indices are
    // stored as 4 values in 8 bytes. The accessor still states indices.size(), so the filler is
    // never drawn.
    if (padded.size() % 2) padded.push_back(0);
    put(buffer, padded);
    const size_t n = vertices.size();
    // The 64 x 32 size is what turns uvs into pixels in the region checks; the single colour keeps
    // the encoded picture short.
    const std::string picture = engine::Png::encode(Image::make(64, 32, engine::PixelFormat::RGBA8,
                                                                {200, 100, 50, 255}));
    // snprintf cuts whatever does not fit, which would leave broken JSON. The models here are a
    // few vertices each; a much larger one needs a larger array.
    char text[4096];
    // The arguments must follow the placeholders in order. A vertex takes 12 bytes of position and
    // 8 of uv, so for four vertices the uvs start at 48, the indices at 80, and six indices fill
    // 12 bytes.
    std::snprintf(
        text, sizeof text,
        R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "piece", "children": [1]}, {"name": "%s", "mesh": 0}],
  "meshes": [{"name": "m", "primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1},
     "indices": 2, "mode": 4%s}]}],
  "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
  "textures": [{"source": 0}],
  "images": [{"uri": "data:image/png;base64,%s"}],
  "buffers": [{"byteLength": %zu, "uri": "data:application/octet-stream;base64,%s"}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": %zu},
                  {"buffer": 0, "byteOffset": %zu, "byteLength": %zu},
                  {"buffer": 0, "byteOffset": %zu, "byteLength": %zu}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": %zu, "type": "VEC3",
                 "min": [%g, %g, %g], "max": [%g, %g, %g]},
                {"bufferView": 1, "componentType": 5126, "count": %zu, "type": "VEC2"},
                {"bufferView": 2, "componentType": 5123, "count": %zu, "type": "SCALAR"}]})",
        node.c_str(), textured ? R"(, "material": 0)" : "", base64(picture).c_str(),
        buffer.size(), base64(buffer).c_str(), n * 12, n * 12, n * 8, n * 20,
        padded.size() * 2, n, double(lo[0]), double(lo[1]), double(lo[2]), double(hi[0]),
        double(hi[1]), double(hi[2]), n, indices.size());
    return text;
}

// A standing quad: a foot at (1, 0, 1) and a top at height `top`.
std::string post(float top = 1.0f) {
    // Vertices 0 and 1 stand on the ground at z 1, and 2 and 3 are raised at z 0. The two
    // triangles share the diagonal from 0 to 2.
    return gltf({{1, 0, 1, 0.25f, 0.5f}, {0, 0, 1, 0.75f, 0.5f}, {0, top, 0, 0.75f, 1.0f},
                 {1, top, 0, 0.25f, 1.0f}},
                {0, 1, 2, 0, 2, 3});
}

}  // namespace

// Holds an art table that pieces.json has to mirror. Each test writes its own table and models,
// takes a fresh catalog from art() and passes it to load().
class WorldPiecesTest : public ContentFixture {
protected:
    // Built with the fixture object, after the ContentFixture base and before SetUp. art() and
    // load() both dereference it.
    std::unique_ptr<ItemCatalog> catalog = items({100, 101, 102});

    void SetUp() override {
        for (const char* t : {"a0", "a1", "b", "c"}) tile(t, 32, 32);
        // The three entries differ in shape: a list of pieces with "by", a single piece, and a
        // piece with phases. A pieces table is compared with these.
        write("data/item_art.json", R"({"format": 1, "items": {
            "100": {"pieces": ["a0", "a1"], "by": "x"}, "101": {"piece": "b"},
            "102": {"piece": "c", "phases": 1}}})");
        model("post.gltf", post());
        // The quad's top is only 0.05 high, which is low enough to cast no shadow.
        model("flat.gltf", post(0.05f));
    }
    void model(const std::string& name, const std::string& text) {
        write("assets/world3d/" + name, text);
    }
    // The text in more is spliced in right after the items object, so it must begin with a comma,
    // as in , "sway": {...}.
    void table(const std::string& items, const std::string& more = "") {
        write("assets/world3d/pieces.json", R"({"format": 1, "items": )" + items + more + "}");
    }
    std::unique_ptr<ArtCatalog> art() { return ArtCatalog::load_from(*catalog, paths); }
    // Returns the problem as text, where an empty string means success. A load that is not
    // packaged works from the table and models and leaves a cache file behind; a packaged one
    // reads the shipped copy.
    std::string load(ArtCatalog& a, bool packaged = false) {
        WorldPieces::Options options;
        options.packaged = packaged;
        return WorldPieces::load_into(a, *catalog, paths, options);
    }
};

TEST_F(WorldPiecesTest, FlattensPointsBoundsShadowsAndRegion) {
    std::shared_ptr<WorldPiece> p = WorldPieces::piece_of(paths, "post.gltf", false);
    ASSERT_TRUE(p);
    // (1, 0, 1) -> (32, 32), (0, 0, 1) -> (0, 32), (0, 1, 0) -> (-32, -32), (1, 1, 0) -> (0, -32).
    EXPECT_EQ(p->rect, (RectF{-32, -32, 64, 64}));
    // Points count from the rectangle's corner: (32, 32) minus (-32, -32) gives (64, 64). They
    // keep the order of the model's vertices, so its indices stay valid.
    EXPECT_EQ(p->points, (std::vector<Vec2>{{64, 64}, {32, 64}, {0, 0}, {32, 0}}));
    EXPECT_EQ(p->indices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(p->region, (RectF{16, 16, 32, 16}));  // uvs 0.25..0.75 x 0.5..1 of 64 x 32
    // There is one shadow point per vertex, including those on the ground. The assert stops the
    // test before the indexing below could run past the end.
    ASSERT_EQ(p->shade.size(), 4u);
    // The top (0, 1, 0) falls to (0.55, 0.3) tiles: (17.6, 9.6) px, then minus rect's corner.
    EXPECT_FLOAT_EQ(p->shade[2].x, 17.6f + 32);
    EXPECT_FLOAT_EQ(p->shade[2].y, 9.6f + 32);
    EXPECT_FLOAT_EQ(p->shade[0].x, 64);  // the foot casts onto itself

    std::shared_ptr<WorldPiece> front = WorldPieces::piece_of(paths, "post.gltf", true);
    // The last argument of piece_of turns the shadow the other way: -14.4 px is 0.45 tile to the
    // left instead of 0.55 to the right, while the fall of 0.3 tile stays the same.
    EXPECT_FLOAT_EQ(front->shade[2].x, -14.4f + 32);
    EXPECT_FLOAT_EQ(front->shade[2].y, 9.6f + 32);

    EXPECT_TRUE(WorldPieces::piece_of(paths, "flat.gltf", false)->shade.empty());  // y 0.05
    model("low.gltf", post(0.06f));
    // Together with the line on flat.gltf this brackets the limit: a top at 0.05 has no shadow,
    // one at 0.06 has a full set of four points.
    EXPECT_EQ(WorldPieces::piece_of(paths, "low.gltf", false)->shade.size(), 4u);

    // Models that name no usable mesh give nothing, never a crash.
    model("nobody.gltf", gltf({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 0, 1, 0, 1}}, {0, 1, 2}, "trunk"));
    // This one has the node "body" but no material, so there is no picture to draw from.
    // nobody.gltf has the picture, but its mesh node is called "trunk".
    model("plain.gltf", gltf({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 0, 1, 0, 1}}, {0, 1, 2}, "body", false));
    model("broken.gltf", "{\"asset\": ");
    // Besides the three bad models the list tries a file that does not exist, a name that climbs
    // out of the models' folder, and an empty name.
    for (const char* name : {"nobody.gltf", "plain.gltf", "broken.gltf", "missing.gltf",
                             "../data/item_art.json", ""}) {
        EXPECT_EQ(WorldPieces::piece_of(paths, name, false), nullptr) << name;
    }
}

TEST_F(WorldPiecesTest, GivesItemsTheirPiecesOncePerModel) {
    table(R"({"100": {"pieces": ["post.gltf", "flat.gltf"], "by": "x"},
              "101": {"piece": "post.gltf"}})",
          R"(, "sway": {"post.gltf": {"sway": 2, "pivot_px": [16, 48]}})");
    std::unique_ptr<ArtCatalog> a = art();
    ASSERT_TRUE(a);
    ASSERT_EQ(load(*a), "");
    ASSERT_EQ(a->models.size(), 2u);  // post once, though two items name it
    const ArtCatalog::ItemArt* two = a->art_of(100);
    ASSERT_EQ(two->models.size(), 2u);
    // Compares the pointers, not the contents: both items must share a single piece object.
    EXPECT_EQ(two->models[0], a->art_of(101)->models[0]);
    // index is the piece's place in the catalog's models list, in the order the table first names
    // them.
    EXPECT_EQ(two->models[0]->index, 0);
    EXPECT_EQ(two->models[1]->index, 1);
    // With two pieces, the tile at x 1, y 0 takes the second one.
    EXPECT_EQ(two->model_at({1, 0, 7}), two->models[1].get());
    // foot = pivot - (32, 32) - rect's corner = (16, 48); heights 1 - y / 48, clamped.
    const WorldPiece& post = *two->models[0];
    EXPECT_FLOAT_EQ(post.sway_px, 2);
    EXPECT_EQ(post.foot, (Vec2{16, 48}));
    // The foot's y is 48. Points at y 64 give 1 - 64 / 48, which is below zero and is clamped to
    // 0; points at y 0 give 1. So the ground edge stays put and the top edge sways in full.
    EXPECT_EQ(post.heights, (std::vector<float>{0, 0, 1, 1}));
    // flat.gltf has no entry in the sway table, so it carries no heights at all.
    EXPECT_TRUE(two->models[1]->heights.empty());

    // A pivot whose foot lies at or above the top of the rectangle gives every height 0.
    table(R"({"101": {"piece": "post.gltf"}})",
          R"(, "sway": {"post.gltf": {"sway": 1, "pivot_px": [0, 0]}})");
    // Replacing the catalog destroys the first one, so two and post must not be used from here on.
    a = art();
    ASSERT_EQ(load(*a), "");
    // Pivot (0, 0) puts the foot at (0, 0) in the rectangle. Dividing by the foot's y would divide
    // by zero, so this case has to be caught before the heights are worked out.
    EXPECT_EQ(a->art_of(101)->models[0]->heights, (std::vector<float>{0, 0, 0, 0}));
}

// An entry must repeat the item art's shape: the same number of pieces, the same "by" and no phase
// settings the art lacks. The first cases each break one of these, and the later ones break the
// model, frontal and sway checks.
TEST_F(WorldPiecesTest, RefusesEntriesThatDoNotMirrorTheArt) {
    const std::string p = "assets/world3d/pieces.json";
    const struct {
        std::string items, more, problem;
    } cases[] = {
        {R"({"100": {"pieces": ["post.gltf", "flat.gltf"], "by": "y"}})", "",
         "bad entry 100 in " + p},
        {R"({"100": {"pieces": ["post.gltf"]}})", "", "bad entry 100 in " + p},
        {R"({"101": {"piece": "post.gltf", "phase_ms": 100}})", "", "bad entry 101 in " + p},
        {R"({"101": {"piece": ["post.gltf", "flat.gltf"]}})", "", "bad entry 101 in " + p},
        {R"({"999": {"piece": "post.gltf"}})", "", "bad entry 999 in " + p},
        {R"({"x": {"piece": "post.gltf"}})", "", "bad entry x in " + p},
        {R"({"101": "post.gltf"})", "", "bad entry 101 in " + p},
        {R"({"101": {"piece": "missing.gltf"}})", "",
         "no model missing.gltf of entry 101 in " + p},
        {R"({"101": {"piece": "post.gltf"}})", R"(, "frontal": "post.gltf")",
         "bad frontal list in " + p},
        {R"({"101": {"piece": "post.gltf"}})", R"(, "sway": [])", "bad sway table in " + p},
        {R"({"101": {"piece": "post.gltf"}})", R"(, "sway": {"flat.gltf": {"sway": 1, "pivot_px": [0, 0]}})",
         "sway of flat.gltf, no piece in " + p},
        {R"({"101": {"piece": "post.gltf"}})", R"(, "sway": {"post.gltf": {"sway": -1, "pivot_px": [0, 0]}})",
         "bad sway of post.gltf in " + p},
        {R"({"101": {"piece": "post.gltf"}})", R"(, "sway": {"post.gltf": {"sway": 1, "pivot_px": [0]}})",
         "bad sway of post.gltf in " + p},
    };
    // Each case loads into a new catalog, so nothing a refused table may have left behind reaches
    // the next. Messages are compared whole, so a change of wording has to be made here too.
    for (const auto& c : cases) {
        table(c.items, c.more);
        std::unique_ptr<ArtCatalog> a = art();
        ASSERT_TRUE(a);
        EXPECT_EQ(load(*a), c.problem) << c.items << c.more;
    }
    write(p, R"({"format": 2, "items": {}})");
    std::unique_ptr<ArtCatalog> a = art();
    // The format is checked on its own; even an empty item list does not pass under format 2.
    EXPECT_EQ(load(*a), p + " is not world pieces format 1");
    // A table without "frontal" and "sway" loads; so does a packaged build from its shipped copy.
    table(R"({"101": {"piece": "post.gltf"}})");
    a = art();
    // A packaged load does not fall back to the table, although a valid one and its model are in
    // place.
    EXPECT_EQ(load(*a, true), "the game has no data/world_pieces.bin");
}

TEST_F(WorldPiecesTest, KeepsTheFlattenedPiecesInTheCache) {
    table(R"({"100": {"pieces": ["post.gltf", "flat.gltf"], "by": "x"}})");
    std::unique_ptr<ArtCatalog> built = art();
    ASSERT_EQ(load(*built), "");
    const std::string file = WorldPiecesCopy::file_of(paths, WorldPieces::DEFAULT_PATH);
    // The successful load wrote this file by itself. Moving it to the shipped path below also
    // empties the development cache, which the end of the test depends on.
    ASSERT_TRUE(engine::Files::exists(file));
    // Reading back needs no model: a packaged build reads the shipped copy alone.
    ASSERT_EQ(engine::Files::rename(file, paths.data(WorldPiecesCopy::SHIPPED_PATH)), "");
    // With the model gone, the packaged load can succeed only from the copy. The development load
    // at the end fails for the same reason.
    engine::Files::remove(paths.data("assets/world3d/post.gltf"));
    std::unique_ptr<ArtCatalog> shipped = art();
    ASSERT_EQ(load(*shipped, true), "");
    // models[0] is post.gltf in both catalogs: once flattened from the model, once read back from
    // the copy.
    const WorldPiece& a = *built->models[0];
    const WorldPiece& b = *shipped->models[0];
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.shade, b.shade);
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.texture->image(), b.texture->image());

    // A record whose triangles name a point that is not there is refused whole.
    WorldPiecesCopy::Pieces pieces = WorldPiecesCopy::read_packaged(paths);
    ASSERT_EQ(pieces.size(), 2u);
    // Three indices are added so that the count stays a multiple of three. Only the value 40 is
    // wrong, as each quad has just four points.
    pieces.begin()->second->indices.push_back(40);
    pieces.begin()->second->indices.push_back(0);
    pieces.begin()->second->indices.push_back(0);
    CopyValue record = WorldPiecesCopy::to_record(pieces);
    // The other piece in the record is intact, yet it is dropped as well.
    EXPECT_TRUE(WorldPiecesCopy::from_record(record).empty());
    // The development cache is missed and rebuilt when a model is gone: nothing is written.
    std::unique_ptr<ArtCatalog> dev = art();
    // The shipped copy is in place and still holds this piece, but a load that is not packaged
    // does not use it and goes back to the table.
    EXPECT_EQ(load(*dev), "no model post.gltf of entry 100 in assets/world3d/pieces.json");
    // A failed load must not leave a cache file, or a later load could take it for a finished one.
    EXPECT_FALSE(engine::Files::exists(file));
}

TEST_F(WorldPiecesTest, TheDefaultWorldsPiecesStandAndCastShadows) {
    // Reads the game's own source tree instead of the files SetUp wrote, so the item numbers below
    // belong to the default world and change with its data.
    const engine::Paths tree(GAME_SOURCE_DIR, dir.path());
    std::unique_ptr<ItemCatalog> world = ItemCatalog::load_from(tree);
    ASSERT_TRUE(world);
    std::unique_ptr<ArtCatalog> a = ArtCatalog::load_world_without_plates(*world, tree, {});
    ASSERT_TRUE(a);
    const ArtCatalog::ItemArt* bush = a->art_of(404);
    ASSERT_EQ(bush->models.size(), 1u);
    EXPECT_FALSE(bush->models[0]->shade.empty());
    EXPECT_GT(bush->models[0]->sway_px, 0);
    EXPECT_TRUE(bush->regions.empty());  // drawn from its model, not the atlas
    // The trees stand upright as figures: one quad, no shadow of their own.
    const ArtCatalog::ItemArt* oak = a->art_of(400);
    ASSERT_EQ(oak->models.size(), 1u);
    // Six indices are two triangles, which make one quad.
    EXPECT_EQ(oak->models[0]->indices.size(), 6u);
    EXPECT_TRUE(oak->models[0]->shade.empty());
    EXPECT_EQ(a->art_of(300)->models.size(), 2u);
    // A lower bound, so that adding pieces to the world does not break the test.
    EXPECT_GE(a->models.size(), 20u);
}

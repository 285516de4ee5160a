// The shipped looks: the look table loads whole, agrees with the effect art catalog, warms
// without a word, and every look this build plays, built from a rich cue, lasts and draws
// something at half its life. Also the flipbook frames' slots and the flipbook looks' turns.

#include <gtest/gtest.h>

#include <cmath>

#include "content/effect_catalog.h"
#include "engine/log.h"
#include "presentation/effects3d/effect_meshes.h"
#include "presentation/effects3d/looks.h"

namespace {

// Built on the first call and kept for the whole run, so the returned reference stays valid in
// whichever test holds it.
const engine::Paths& shipped() {
    static const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    return paths;
}

// Whether anything below the node would be drawn: a visible mesh or an instanced mesh with
// instances.
bool draws(const engine::Node3D& node) {
    // A hidden node ends the search before its children are visited, so a visible mesh under a
    // hidden parent does not count as drawn.
    if (!node.visible()) return false;
    if (const auto* m = engine::as_mesh(const_cast<engine::Node3D*>(&node)); m && m->mesh()) return true;
    // An instanced node with no instances is not a failure by itself: the search goes on into its
    // children.
    if (const auto* i = engine::as_instanced(const_cast<engine::Node3D*>(&node)); i && i->instance_count() > 0) return true;
    for (size_t c = 0; c < node.child_count(); c++) {
        if (draws(node.child(c))) return true;
    }
    return false;
}

// One cue serves every look, so it fills the fields of missiles, area looks and caster-bound looks
// alike. The pixel offsets count 32 to a tile, so a caster at -96 stands three tiles west; the
// staff tip and hand points are in tiles.
EffectCue rich_cue() {
    EffectCue cue = EffectCue::on(Position{100, 100, 7});
    cue.spell = "Fire Lance";
    cue.facing = Creature::Direction::EAST;
    cue.tiles = {{0, 0}, {1, 0}, {2, 0}};
    cue.from = {-96, -32};
    cue.flight_msec = 300;
    cue.caster = {-96, 0};
    cue.staff_tip = [] { return std::vector<engine::Vec3>{{0.2f, 1.1f, 0}}; };
    cue.hand = [] { return std::vector<engine::Vec3>{{0.2f, 0.9f, 0}}; };
    cue.faces = [] { return Creature::Direction::EAST; };
    cue.among = 1;
    cue.lasts_msec = 3000;
    return cue;
}

}  // namespace

TEST(ShippedLooks, LoadCheckWarmAndDraw) {
    EffectMeshes::use_paths(shipped());  // thrown pieces
    // Capture starts before the table loads, so errors from loading, checking, warming and
    // building the looks all reach the two checks below.
    engine::LogCapture log;
    const EffectLooks looks = EffectLooks::load_from(shipped());
    EXPECT_EQ(looks.problem, "");
    EXPECT_TRUE(looks.skipped.empty());
    std::unique_ptr<EffectCatalog> catalog = EffectCatalog::load_from(shipped());
    ASSERT_TRUE(catalog);
    EXPECT_EQ(looks.check(*catalog), "");
    // The stage gets no canvas: this test inspects nodes and never renders, so it needs no
    // display.
    EffectStage stage(nullptr);
    stage.warm_up(looks);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    // Looks without a factory are skipped silently in the loop, so the tally has to catch lost
    // ones. The terms below add up to 144; it is a lower bound, so new looks do not break it.
    int played = 0;
    for (const auto& [name, class_name] : EffectStage::LOOKS()) {
        const auto factory = stage.classes.find(class_name);
        if (factory == stage.classes.end()) continue;
        const EffectLooks::Art art = looks.art_of(name);
        ASSERT_TRUE(art) << name;
        // The factory is called directly with the art and the cue, so the look is posed by its own
        // age here and not by the stage's clock.
        std::unique_ptr<EffectLook> look = factory->second(art, rich_cue());
        ASSERT_TRUE(look) << name;
        EXPECT_GT(look->duration_msec, 0) << name;
        look->pose(look->duration_msec / 2);
        EXPECT_TRUE(draws(*look)) << name << " draws nothing at half its life";
        played++;
    }
    // ... and the aura, storm, hurricane, shield, mend; the two shouts, the roll and the soul
    // thread; the arrow rain
    EXPECT_GE(played, 35 + 1 + 55 + 30 + 8 + 4 + 1 + 5 + 4 + 1);
    // A count cannot tell which look is absent, so the arrow rain is asked for by name.
    EXPECT_TRUE(looks.art_of("arrow_rain") && stage.classes.count("ArrowRain"));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// Map y grows southward, so north is (0, -1). A positive turn is counter-clockwise seen from
// above: east to north is +90 degrees, east to south is -90, and southwest leaves the book
// unturned.
TEST(FlipbookLooks, TurnsAndMaterials) {
    const engine::Vec2 east{1, 0}, north{0, -1};
    EXPECT_NEAR(Flipbook::turn_to(east, north), engine::PI / 2, 1e-9);
    EXPECT_EQ(Flipbook::turn_to(north, north), 0.0);
    EXPECT_EQ(Flipbook::turn(east, Creature::Direction::SOUTHWEST), 0.0);
    EXPECT_NEAR(Flipbook::turn(east, Creature::Direction::SOUTH), -engine::PI / 2, 1e-9);
    const PieceMaterial* luz = FlipbookFrames::material_of("luz", 2);
    ASSERT_TRUE(luz);
    // The same order gives different priorities: 2 becomes -125 for this piece, while the two
    // pieces below with the third argument (solid) set keep 2 and 0 as given.
    EXPECT_EQ(luz->priority, -125);
    EXPECT_EQ(FlipbookFrames::material_of("luz", 2), luz);  // shared
    EXPECT_EQ(FlipbookFrames::material_of("tras", 2, true)->priority, 2);
    EXPECT_EQ(FlipbookFrames::material_of("luz", 0, true, true)->priority, 0);
    // Null is an ordinary answer for a combination that has no material, so callers must test the
    // pointer before using it.
    EXPECT_FALSE(FlipbookFrames::material_of("luz", 127));
    EXPECT_FALSE(FlipbookFrames::material_of("pedra", 0, true, true, false, true));
    EXPECT_EQ(FlipbookFrames::layer_of("tras"), EffectLook::GROUND);
}

TEST(FlipbookLooks, FramesLayAndHideTheirSlots) {
    const EffectLooks looks = EffectLooks::load_from(shipped());
    const auto* plain = looks.art_as<FlipbookArt>("mend");
    ASSERT_TRUE(plain);
    // The slot counts below hold for an unpacked book, where each piece of the shown frame takes
    // one slot.
    ASSERT_EQ(plain->pack, 0);
    // The cast shares ownership of the art, while the raw pointer above relies on the table
    // staying alive.
    FlipbookFrames frames(std::dynamic_pointer_cast<const FlipbookArt>(looks.art_of("mend")));
    EXPECT_EQ(int(frames.slots()), plain->most_pieces);
    const auto visible = [&frames] {
        int n = 0;
        for (size_t i = 0; i < frames.slots(); i++) n += frames.slot(i).visible();
        return n;
    };
    EXPECT_EQ(visible(), 0);
    frames.show_frame(0);
    EXPECT_EQ(visible(), int(plain->pieces[0].size()));
    // Frames run from 0 to frames - 1, so this is the first index past the end: it hides every
    // slot and resets shown() to -1. Hiding is not final, as frame 1 shows again afterwards.
    frames.show_frame(plain->frames);
    EXPECT_EQ(frames.shown(), -1);
    EXPECT_EQ(visible(), 0);
    frames.show_frame(1);
    EXPECT_EQ(visible(), int(plain->pieces[1].size()));
    // A packed book lays a window once and steps the frame within it.
    for (const auto& [name, art] : looks.arts) {
        const auto* book = dynamic_cast<const FlipbookArt*>(art.get());
        // Windows must follow each other without overlap (stride equal to pack), and the book must
        // outlast its first window so that f == pack is still a real frame. With a pack of 4,
        // frames 0 to 4 give 0, 1, 2, 3, 0.
        if (!book || book->pack <= 0 || book->stride != book->pack || book->frames <= book->pack) continue;
        FlipbookFrames packed(std::dynamic_pointer_cast<const FlipbookArt>(art));
        for (int f = 0; f <= book->pack; f++) {
            packed.show_frame(f);
            // The step is set on the slot and not on its material, which other pieces may share.
            const engine::Material::Param* p = packed.slot(0).instance_params.find("frame_in_pack");
            ASSERT_TRUE(p) << name;
            EXPECT_EQ(p->ints[0], f % book->pack) << name;
        }
        break;
    }
}

// A packed book whose pivots are real ground points (a rain's arrows) draws with its own copy
// of the packed material, made once per pivot list and carrying the pivots; the one point
// (0, 0) or none keeps the shared packed material.
TEST(FlipbookLooks, PackedBooksWithPivotsGetTheirOwnMaterial) {
    using V = std::vector<engine::Vec2>;
    // These two are the shared bases the cases compare against. The third argument is solid, the
    // fifth shown_colors, the sixth packed, and the pivot list comes last.
    const PieceMaterial* packed = FlipbookFrames::material_of("luz", 1, false, false, true, true);
    const PieceMaterial* solid = FlipbookFrames::material_of("pedra", 1, true, false, false, true);
    ASSERT_TRUE(packed);
    ASSERT_TRUE(solid);
    struct Case {
        const char* name;
        bool solid;
        V pivots;
        bool own;
    };
    // The last field tells whether a separate copy is expected. A (0, 0) among several pivots
    // still counts, as in the row of three arrows; only standing alone does it mean no pivots.
    const Case cases[] = {
        {"no pivots", false, {}, false},
        {"the one point (0, 0)", false, {{0, 0}}, false},
        {"one arrow off the tile", false, {{2, -1}}, true},
        {"three arrows", false, {{0, 0}, {1, 2}, {-3, 1}}, true},
        {"solid arrows", true, {{1, 2}, {-3, 1}}, true},
    };
    for (const Case& c : cases) {
        const PieceMaterial* base = c.solid ? solid : packed;
        const PieceMaterial* m = c.solid ? FlipbookFrames::material_of("pedra", 1, true, false, false, true, c.pivots)
                                         : FlipbookFrames::material_of("luz", 1, false, false, true, true, c.pivots);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(FlipbookFrames::pivoted(c.pivots), c.own) << c.name;
        EXPECT_EQ(m != base, c.own) << c.name;
        EXPECT_EQ(m->priority, base->priority) << c.name;
        // Comparing addresses shows that the copy reuses the base's shader and differs in its
        // parameters only.
        EXPECT_EQ(&m->material->shader(), &base->material->shader()) << c.name;
        if (!c.own) continue;
        const engine::Material::Param* pivots = m->material->find("pivots");
        ASSERT_TRUE(pivots) << c.name;
        // Pivots are flattened to x, y pairs: three arrows make 6 floats, and index 5 holds the
        // last arrow's y, 1.
        ASSERT_EQ(pivots->floats.size(), c.pivots.size() * 2) << c.name;
        EXPECT_EQ(pivots->floats[2 * c.pivots.size() - 1], c.pivots.back().y) << c.name;
        EXPECT_EQ(m->material->find("pivot_count")->ints[0], int(c.pivots.size())) << c.name;
        EXPECT_EQ(m->material->find("shown_colors")->ints[0], c.solid ? 0 : 1) << c.name;  // the base's values
        // Made once per list; another list gets another copy.
        const PieceMaterial* again = c.solid ? FlipbookFrames::material_of("pedra", 1, true, false, false, true, c.pivots)
                                             : FlipbookFrames::material_of("luz", 1, false, false, true, true, c.pivots);
        EXPECT_EQ(again, m) << c.name;
        // The changed list keeps its length, (2, -1) becoming (3, -1), so a lookup by count alone
        // would wrongly return the same copy.
        V other = c.pivots;
        other.back().x += 1;
        EXPECT_NE(FlipbookFrames::material_of(c.solid ? "pedra" : "luz", 1, c.solid, false, !c.solid, true, other), m)
            << c.name;
    }
    // Pivots do not make a refused order valid.
    EXPECT_FALSE(FlipbookFrames::material_of("luz", 127, false, false, false, true, {{1, 1}}));

    // A shipped packed book given pivots lays its pieces with the pivoted copy.
    const EffectLooks looks = EffectLooks::load_from(shipped());
    for (const auto& [name, art] : looks.arts) {
        const auto* book = dynamic_cast<const FlipbookArt*>(art.get());
        if (!book || book->pack <= 0 || book->stride != book->pack || book->one_render) continue;
        // The table's art is const and shared, so the pivots go onto a copy of the book.
        auto arrows = std::make_shared<FlipbookArt>(*book);
        arrows->pivots = {{1, 0}, {-1, 2}};
        FlipbookFrames frames(arrows);
        frames.show_frame(0);
        const auto* slot = engine::as_mesh(&frames.slot(0));
        ASSERT_TRUE(slot) << name;
        const FlipbookArt::Piece& piece = arrows->pieces[0][0];
        const PieceMaterial* want = FlipbookFrames::material_of(piece.layer, 0, piece.solid, false,
                                                                arrows->shown_colors, true, arrows->pivots);
        // Address equality works because a pivot list gets its material once: the slot and this
        // lookup must meet in the same copy.
        EXPECT_EQ(slot->active_material(0), want->material.get()) << name;
        break;
    }
}

// Shared solids are compared by pointer, since a second request must return the same mesh and not
// an equal one.
TEST(EffectMeshesTest, SolidsAreMadeOnceAndSketchesRebuild) {
    const std::shared_ptr<engine::Mesh> rock = EffectMeshes::rock();
    EXPECT_EQ(EffectMeshes::rock(), rock);
    for (const engine::Vec3& p : rock->surface(0).arrays.positions) {
        EXPECT_GE(p.length(), 0.78f - 1e-4f);
        EXPECT_LE(p.length(), 1.22f + 1e-4f);
    }
    const engine::MeshArrays thorn = EffectMeshes::tube(0.18, 0.22, 0);
    EXPECT_EQ(thorn.positions.size(), size_t(7 * 6 * 6));
    const engine::Vec3 foot = EffectMeshes::branch()->surface(0).arrays.positions.front();
    // The branch grows along y, so the distance in x and z is its radius.
    EXPECT_NEAR(std::hypot(foot.x, foot.z), 0.09, 1e-5);  // the first ring at the foot's radius
    EXPECT_EQ(foot.y, 0.0f);
    EffectMeshes::use_paths(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    engine::LogCapture log;
    const auto centred = EffectMeshes::piece("tunic", true), hanging = EffectMeshes::piece("tunic");
    ASSERT_TRUE(centred && hanging);
    EXPECT_NE(centred, hanging);
    // The two variants are separate meshes: the hanging one has its top at y = 0 and reaches
    // downward, the centred one has its middle there.
    EXPECT_NEAR(hanging->aabb().end().y, 0.0f, 1e-5);
    const engine::Aabb box = centred->aabb();
    EXPECT_NEAR(box.position.y + box.size.y / 2, 0.0f, 1e-5);
    // A name that steps out of the piece folder yields null and one logged error, not a mesh.
    EXPECT_FALSE(EffectMeshes::piece("../secret"));
    EXPECT_EQ(log.errors().back(), "EffectMeshes: no piece ../secret");

    EffectSketch sketch(EffectLook::AIR, 3);
    EXPECT_EQ(sketch.drawn->layers, EffectLook::AIR);
    EXPECT_EQ(sketch.drawn->render_priority(), 3);
    // Four steps round the ring at two triangles each make 8.
    sketch.ring({0, 0, 0}, 0, 1, {1, 1, 1, 1}, 1, 0, 4);
    EXPECT_EQ(sketch.triangles(), 8u);
    sketch.ribbon({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0.1f, 0.1f, 0.1f}, {1, 1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(sketch.triangles(), 10u);  // the segment along "up" draws nothing
    // Sketched triangles reach the mesh only on commit, with three positions each and no sharing:
    // 10 triangles give 30.
    sketch.commit();
    EXPECT_EQ(sketch.drawn->mesh()->surface(0).arrays.positions.size(), 30u);
    sketch.clear();
    // Clearing needs a commit too. An empty commit still leaves surface 0 in place, with no
    // positions, so readers may index it.
    sketch.commit();
    EXPECT_TRUE(sketch.drawn->mesh()->surface(0).arrays.positions.empty());
}

// The shipped look file gives the rampart, taunt, roll, roll shot, roots, sprout, shapeshift and
// soul thread looks entries their readers take without a word, whose books draw in their middle
// and whose runs and choices cover what the looks ask of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/druid_art.h"
#include "content/effect_looks.h"
#include "content/rampart_art.h"
#include "content/roll_art.h"
#include "engine/log.h"

namespace {

bool draws_midway(const FlipbookArt& book) {
    const int frame = std::clamp(book.frame_at(book.ends_msec() / 2), 0, book.frames - 1);
    return size_t(frame) < book.pieces.size() && !book.pieces[size_t(frame)].empty();
}

}  // namespace

TEST(KnightDruidLooksContentTest, TheShippedEntriesReadWholeAndDraw) {
    engine::LogCapture log;
    const EffectLooks looks = EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, GAME_SOURCE_DIR));
    EXPECT_EQ(looks.problem, "");
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    std::vector<std::pair<std::string, const FlipbookArt*>> books;
    const auto book = [&books](const std::string& name, const std::shared_ptr<const FlipbookArt>& b) {
        books.emplace_back(name, b.get());
    };

    const auto* rampart = looks.art_as<RampartArt>("rampart");
    ASSERT_TRUE(rampart);
    book("rampart shout", rampart->shout);
    book("rampart dust", rampart->dust);
    const auto* taunt = looks.art_as<TauntArt>("taunt");
    ASSERT_TRUE(taunt);
    book("taunt shout", taunt->shout);
    const auto* wall = looks.art_as<RampartWallArt>("rampart_aura");
    ASSERT_TRUE(wall);
    EXPECT_GE(wall->plate->ends_msec(), 3000);  // a wall stands through a rampart aura
    book("wall plate", wall->plate);
    book("wall ring", wall->ring);
    const auto* blow = looks.art_as<RampartBlowArt>("rampart_blow");
    ASSERT_TRUE(blow);
    EXPECT_FALSE(blow->arrows.empty());
    const auto* roll = looks.art_as<RollArt>("roll");
    ASSERT_TRUE(roll);
    for (const auto& c : roll->cards) book("roll card", c);
    const auto* shots = looks.art_as<RollShotArt>("roll_shot");
    ASSERT_TRUE(shots);
    for (const auto& [piece, shot] : shots->shafts) {
        book(piece + " mouth", shot.mouth);
        book(piece + " hit", shot.hit);
        EXPECT_EQ(shot.missile->frames - 1, int(std::lround(shot.final_progress / shot.progress_per_frame))) << piece;
    }
    const auto* roots = looks.art_as<RootsArt>("roots");
    ASSERT_TRUE(roots);
    book("roots leaves", roots->leaves);
    // Every foe within three tiles has its crack, and the holds the server gives have roots.
    for (int e = -3; e <= 3; e++) {
        for (int s = -3; s <= 3; s++) {
            if (e != 0 || s != 0) {
                EXPECT_TRUE(roots->crack_for(e, s)) << e << ", " << s;
            }
        }
    }
    for (int msec : {1000, 2000, 3000, 4000, 5000}) EXPECT_EQ(roots->held.count(msec), 1u) << msec;
    for (const auto& [key, crack] : roots->cracks) book("crack " + key, crack);
    for (const auto& [msec, held] : roots->held) book("held " + std::to_string(msec), held);
    EXPECT_TRUE(looks.art_as<SproutArt>("thornbush"));
    const auto* shape = looks.art_as<ShapeshiftArt>("shapeshift");
    ASSERT_TRUE(shape);
    EXPECT_GE(shape->swap->ends_msec(), shape->swap_msec + 840);  // the roar plays out
    book("swap", shape->swap);
    const auto* thread = looks.art_as<SoulThreadArt>("soul_leech_thread");
    ASSERT_TRUE(thread);
    book("thread", thread->thread);
    for (const auto& [name, b] : books) EXPECT_TRUE(draws_midway(*b)) << name << " draws nothing midway";
}

// A roller shoots with a piece it holds: every shaft of the shipped roll shot is keyed by a
// shipped held piece that shoots, and the shipped bow has one.
TEST(KnightDruidLooksContentTest, TheRollShotsShaftsAreKeyedByShippedPiecesThatShoot) {
    engine::LogCapture log;
    const EffectLooks looks =
        EffectLooks::load_from(engine::Paths(GAME_SOURCE_DIR, GAME_SOURCE_DIR));
    const auto* shots = looks.art_as<RollShotArt>("roll_shot");
    ASSERT_TRUE(shots);
    std::string problem;
    const auto outfits =
        engine::Json::load_file(std::string(GAME_SOURCE_DIR) + "/data/outfits.json", &problem);
    ASSERT_TRUE(outfits) << problem;
    const engine::Json& models = (*outfits)["models"];
    for (const auto& [piece, shot] : shots->shafts) {
        EXPECT_TRUE(models["equipment"].has(piece)) << piece << " is no shipped piece";
        EXPECT_TRUE(models["shoots"].has(piece)) << piece << " shoots nothing";
    }
    EXPECT_TRUE(shots->shot_of("arco"));
}

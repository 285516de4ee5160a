// The HUD's tabs and battle list with the shipped theme, items and pictures: repainting the bag
// tab with 40 items (reduced pictures cached, as between two model changes), and refreshing the
// battle list over 100 creatures sorted by health with the NPC filter on, after the player
// stepped and every creature's health changed (so every row is judged, compared and resorted),
// and the battle list panel refreshing and painting its rows after the same change (figures as
// the neutral body, names, marks and health bars on a canvas without a display).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/item_catalog.h"
#include "content/item_pictures.h"
#include "engine/files.h"
#include "engine/json.h"
#include "presentation/frame_painter.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/tabs/bag_painter.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/tabs/battle_list.h"
#include "presentation/ui/tabs/battle_list_view.h"

namespace {

const engine::Paths PATHS(GAME_SOURCE_DIR, "/tmp");

engine::Json bag_layout() {
    std::string problem;
    return *engine::Json::parse(R"({
      "bags": {"buttons": [[8, 6, 52, 18], [64, 6, 52, 18], [120, 6, 52, 18]],
               "labels": ["Bag", "Loot", "Keys"], "active": 0},
      "inventory": {"at": [8, 30], "cell": [36, 36], "pitch": [41, 41], "columns": 4, "rows": 10,
                    "item": 32}})",
                                &problem);
}

void BM_BagRepaint40(benchmark::State& run) {
    auto theme = FrameTheme::load_from(PATHS);
    auto items = ItemCatalog::load_from(PATHS);
    auto pictures = ItemPictures::load_from(*items, PATHS);
    FramePainter painter(*theme);
    painter.start_frame(180, 450, 1.0);
    BagPainter bag(painter, *pictures);
    const int kinds[] = {652, 781, 907, 901, 915, 653, 656, 751, 903, 910};
    std::vector<ItemPtr> things;
    for (int i = 0; i < 40; ++i) {
        auto item = std::make_shared<Item>(*items->get_type(kinds[i % 10]), 1 + i * 7);
        item->rarity = Item::Rarity(i % 5);
        things.push_back(item);
    }
    ItemContainer box(0, things[0], "bag", 40, false, things);
    const engine::Json layout = bag_layout();
    for (auto _ : run) {
        painter.begin({0, 0, 180, 450});
        bag.paint(layout, &box, {3, 9});
        benchmark::DoNotOptimize(painter.finish());
    }
}
BENCHMARK(BM_BagRepaint40)->Unit(benchmark::kMicrosecond);

void BM_BattleList100(benchmark::State& run) {
    GameState state;
    state.player.id = 1;
    auto own = state.get_or_add_creature(1);
    own->kind = Creature::Kind::PLAYER;
    own->health_percent = 100;
    state.add_thing({100, 100, 7}, own);
    std::vector<CreaturePtr> all;
    for (uint32_t i = 0; i < 100; ++i) {
        auto c = state.get_or_add_creature(10 + i);
        c->name = "creature " + std::to_string(i);
        c->kind = i % 10 == 0 ? Creature::Kind::NPC : Creature::Kind::MONSTER;
        c->health_percent = 1 + int(i % 100);
        state.add_thing({92 + int(i % 17), 94 + int(i / 17) * 2, 7}, c);
        all.push_back(c);
    }
    BattleList list(state);
    list.choose_sort(BattleList::ASC_HEALTH);
    list.toggle_filter("npcs");
    int step = 0;
    for (auto _ : run) {
        step ^= 1;
        state.add_thing({100 + step, 100, 7}, own);
        for (const CreaturePtr& c : all) {
            c->health_percent = 1 + (c->health_percent + 37) % 100;
            state.creature_changed.emit(c);
        }
        list.refresh();
        benchmark::DoNotOptimize(list.shown_rows().size());
    }
}
BENCHMARK(BM_BattleList100)->Unit(benchmark::kMicrosecond);

// A fight as the list meets it: N monsters in view sorted by health, and between two refreshes
// one of them is hit. The refresh's cost an entry stays level as N grows when it is linear.
void BM_BattleListOneHit(benchmark::State& run) {
    const int count = int(run.range(0));
    GameState state;
    state.player.id = 1;
    auto own = state.get_or_add_creature(1);
    own->kind = Creature::Kind::PLAYER;
    own->health_percent = 100;
    state.add_thing({100, 100, 7}, own);
    std::vector<CreaturePtr> all;
    for (int i = 0; i < count; ++i) {
        auto c = state.get_or_add_creature(uint32_t(10 + i));
        c->name = "creature " + std::to_string(i);
        c->kind = Creature::Kind::MONSTER;
        c->health_percent = 1 + i % 100;
        state.add_thing({93 + i % 15, 95 + (i / 15) % 11, 7}, c);
        all.push_back(c);
    }
    BattleList list(state);
    list.choose_sort(BattleList::ASC_HEALTH);
    size_t next = 0;
    for (auto _ : run) {
        const CreaturePtr& c = all[next];
        next = (next + 7) % all.size();
        c->health_percent = 1 + (c->health_percent + 37) % 100;
        state.creature_changed.emit(c);
        list.refresh();
        benchmark::DoNotOptimize(list.shown_rows().size());
    }
    run.SetItemsProcessed(int64_t(run.iterations()) * count);  // entries refreshed a second
}
BENCHMARK(BM_BattleListOneHit)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_BattleListView100(benchmark::State& run) {
    auto theme = FrameTheme::load_from(PATHS);
    auto texts = HudTexts::load_from(PATHS);
    std::string problem;
    const std::optional<engine::Json> file = engine::Json::load_file(PATHS.data("data/ui/frame_layout.json"), &problem);
    engine::Json battle = (*file)["battle"];
    battle.set("rect", *engine::Json::parse("[5, 5, 150, 400]", &problem));
    GameState state;
    state.player.id = 1;
    state.player.has_position = true;
    auto own = state.get_or_add_creature(1);
    own->kind = Creature::Kind::PLAYER;
    own->health_percent = 100;
    state.add_thing({100, 100, 7}, own);
    state.player.server_position = {100, 100, 7};
    std::vector<CreaturePtr> all;
    for (uint32_t i = 0; i < 100; ++i) {
        auto c = state.get_or_add_creature(10 + i);
        c->name = "creature " + std::to_string(i);
        c->kind = i % 10 == 0 ? Creature::Kind::NPC : Creature::Kind::MONSTER;
        c->health_percent = 1 + int(i % 100);
        state.add_thing({92 + int(i % 17), 94 + int(i / 17) * 2, 7}, c);
        all.push_back(c);
    }
    engine::Canvas canvas(400, 420);
    BattleList list(state);
    BattleListView::Pictures none;
    MenuView menu;
    TooltipView tooltip;
    CreatureFigure figure(nullptr, nullptr);
    BattleListView view;
    view.setup(state, list, *theme, none, none, texts->section("battle"), menu, tooltip, figure, canvas.root());
    view.place(battle, 1.0);
    list.choose_sort(BattleList::ASC_HEALTH);
    view.update(0);
    int64_t now = 0;
    for (auto _ : run) {
        for (const CreaturePtr& c : all) {
            c->health_percent = 1 + (c->health_percent + 37) % 100;
            state.creature_changed.emit(c);
        }
        ++state.revision;
        view.update(now += 16);
        benchmark::DoNotOptimize(view.rows().size());
    }
}
BENCHMARK(BM_BattleListView100)->Unit(benchmark::kMicrosecond);

}  // namespace

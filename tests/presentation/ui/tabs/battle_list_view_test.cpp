// The battle list panel's geometry, pointer rules, hover, filters and sort menu, over the
// shipped theme, texts and layout, and the creature figure's fallbacks.

#include "presentation/ui/tabs/battle_list_view.h"

#include <gtest/gtest.h>

#include "../../../actions/recording_protocol.h"
#include <map>

#include "engine/canvas.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/hud_texts.h"
#include "tab_fixture.h"

namespace {

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::Vec2;

engine::Json battle_table() {
    std::string problem;
    const std::optional<engine::Json> file =
        engine::Json::load_file(tab_fixture::paths().data("data/ui/frame_layout.json"), &problem);
    EXPECT_TRUE(file) << problem;
    engine::Json battle = (*file)["battle"];
    battle.set("rect", *engine::Json::parse("[10, 10, 150, 200]", &problem));
    return battle;
}

struct Panel {
    Panel() : protocol(&state), attack(state, protocol), list(state), figure(nullptr, nullptr) {
        state.player.id = 1;
        state.player.server_position = {100, 100, 7};
        state.player.has_position = true;
        add(1, "Hero", {100, 100, 7}, Creature::Kind::PLAYER);
        texts = HudTexts::load_from(tab_fixture::paths());
        menu.setup(*tab_fixture::content().theme, {});
        tooltip.setup(*tab_fixture::content().theme, {});
        view.setup(state, list, *tab_fixture::content().theme, pictures, pictures, texts->section("battle"), menu,
                   tooltip, figure, canvas.root());
        view.use_attack(attack);
        view.screen = {400, 300};
        view.hovered_changed.connect([this](uint32_t id) { hovers.push_back(id); });
        view.menu_requested.connect([this](const Creature& c, Vec2 at) {
            asked = c.id;
            asked_at = at;
        });
        view.place(battle_table(), 1.0);
    }
    CreaturePtr add(uint32_t id, const std::string& name, Position at, Creature::Kind kind = Creature::Kind::MONSTER) {
        CreaturePtr c = state.get_or_add_creature(id);
        c->name = name;
        c->kind = kind;
        c->health_percent = 80;
        state.add_thing(at, c);
        return c;
    }
    void monsters(int count) {
        for (int i = 0; i < count; ++i) add(uint32_t(10 + i), "Rat " + std::to_string(i), {101 + i % 6, 99 + i / 6, 7});
        ++state.revision;
        view.update(0);
    }
    // The centre of row i's figure square, in screen px.
    Vec2 row(size_t i) const {
        const engine::RectF r = view.row_square(i);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    static Vec2 centre(const engine::RectF& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    bool send(InputType type, Vec2 at, MouseButton button = MouseButton::NONE, bool shift = false) {
        InputEvent e;
        e.type = type;
        e.x = at.x;
        e.y = at.y;
        e.button = button;
        e.modifiers.shift = shift;
        return view.handle(e, 0);
    }
    void click(Vec2 at, MouseButton button = MouseButton::LEFT, bool shift = false) {
        send(InputType::MOUSE_DOWN, at, button, shift);
        send(InputType::MOUSE_UP, at, button, shift);
    }

    GameState state;
    RecordingProtocol protocol;
    AttackAction attack;
    BattleList list;
    CreatureFigure figure;
    std::unique_ptr<HudTexts> texts;
    BattleListView::Pictures pictures;
    MenuView menu;
    TooltipView tooltip;
    engine::Canvas canvas{400, 300};
    BattleListView view;
    std::vector<uint32_t> hovers;
    uint32_t asked = 0;
    Vec2 asked_at{};
};

TEST(BattleListView, GeometryAndScroll) {
    Panel p;
    p.monsters(3);
    ASSERT_EQ(p.view.rows().size(), 3u);
    // The filter grid is centred; the list starts under the divider.
    const engine::RectF first = p.view.filter_cell(0), last = p.view.filter_cell(6);
    EXPECT_NEAR((first.x - 10) - (10 + 150 - (last.x + last.w)), 0, 1);
    EXPECT_GT(p.view.list_area().y, first.y + first.h);
    EXPECT_EQ(p.view.creature_at(p.row(1))->id, p.view.rows()[1]->id);
    // Fewer rows than fit: nothing to scroll, the thumb fills the track, the wheel does nothing.
    EXPECT_EQ(p.view.greatest_scroll(), 0);
    EXPECT_EQ(p.view.thumb().h, p.view.list_area().h);
    EXPECT_TRUE(p.send(InputType::MOUSE_DOWN, p.row(0), MouseButton::WHEEL_DOWN));
    EXPECT_EQ(p.view.scroll(), 0);
    // The band between two rows hits nothing.
    const engine::RectF sq = p.view.row_square(0);
    EXPECT_EQ(p.view.creature_at({sq.x + 2, sq.y + sq.h + 2}), nullptr);
    // Many rows: the wheel scrolls by its step, and the thumb drags the list to its end.
    Panel many;
    many.monsters(24);
    ASSERT_GT(many.view.greatest_scroll(), 0);
    many.send(InputType::MOUSE_DOWN, many.row(0), MouseButton::WHEEL_DOWN);
    EXPECT_EQ(many.view.scroll(), 24);
    const Vec2 thumb = Panel::centre(many.view.thumb());
    many.send(InputType::MOUSE_DOWN, thumb, MouseButton::LEFT);
    many.send(InputType::MOUSE_MOTION, {thumb.x, thumb.y + 500});
    many.send(InputType::MOUSE_UP, {thumb.x, thumb.y + 500}, MouseButton::LEFT);
    EXPECT_EQ(many.view.scroll(), many.view.greatest_scroll());
    EXPECT_TRUE(many.protocol.take().empty());
}

TEST(BattleListView, ClicksOnRows) {
    Panel p;
    p.monsters(2);
    const uint32_t rat = p.view.rows()[0]->id, other = p.view.rows()[1]->id;
    p.click(p.row(0), MouseButton::LEFT, true);  // Shift: nothing
    EXPECT_EQ(p.state.targets.attacking, 0u);
    p.click(p.row(0));
    EXPECT_EQ(p.state.targets.attacking, rat);
    p.click(p.row(1));
    EXPECT_EQ(p.state.targets.attacking, other);
    p.click(p.row(1));  // the attacked one again stops the attack
    EXPECT_EQ(p.state.targets.attacking, 0u);
    // A left press, the right button pressed too, the left released: nothing, then or later.
    p.send(InputType::MOUSE_DOWN, p.row(0), MouseButton::LEFT);
    p.send(InputType::MOUSE_DOWN, p.row(0), MouseButton::RIGHT);
    p.send(InputType::MOUSE_UP, p.row(0), MouseButton::LEFT);
    p.send(InputType::MOUSE_UP, p.row(0), MouseButton::RIGHT);
    EXPECT_EQ(p.state.targets.attacking, 0u);
    EXPECT_EQ(p.asked, 0u);
    // A right press on a row released outside the panel asks for the menu at the release point.
    p.send(InputType::MOUSE_DOWN, p.row(1), MouseButton::RIGHT);
    EXPECT_TRUE(p.send(InputType::MOUSE_UP, {350, 280}, MouseButton::RIGHT));
    EXPECT_EQ(p.asked, other);
    EXPECT_EQ(p.asked_at.x, 350);
    // A release for a creature the model no longer knows does nothing.
    p.asked = 0;
    p.send(InputType::MOUSE_DOWN, p.row(0), MouseButton::RIGHT);
    p.state.forget_creature(rat);
    p.send(InputType::MOUSE_UP, p.row(0), MouseButton::RIGHT);
    EXPECT_EQ(p.asked, 0u);
    // Outside the panel, with nothing pressed, events are left to others.
    EXPECT_FALSE(p.send(InputType::MOUSE_DOWN, {350, 280}, MouseButton::LEFT));
}

TEST(BattleListView, HoverFiltersAndSortMenu) {
    Panel p;
    p.monsters(2);
    const uint32_t first = p.view.rows()[0]->id;
    p.send(InputType::MOUSE_MOTION, p.row(0));
    p.send(InputType::MOUSE_MOTION, {p.row(0).x, p.row(0).y + 12});  // the gap under the row
    EXPECT_EQ(p.hovers, (std::vector<uint32_t>{first, 0}));
    // The hovered creature leaving the list un-hovers it.
    p.send(InputType::MOUSE_MOTION, p.row(0));
    p.state.forget_creature(first);
    ++p.state.revision;
    p.view.update(1);
    EXPECT_EQ(p.hovers.back(), 0u);
    // A filter's hint shows while no button is held.
    const Vec2 players = Panel::centre(p.view.filter_cell(0)), npcs = Panel::centre(p.view.filter_cell(1));
    p.send(InputType::MOUSE_MOTION, players);
    EXPECT_TRUE(p.tooltip.shown);
    EXPECT_EQ(p.tooltip.text, "Hide players");
    p.send(InputType::MOUSE_DOWN, players, MouseButton::LEFT);
    p.send(InputType::MOUSE_MOTION, npcs);
    EXPECT_FALSE(p.tooltip.shown);
    // Pressing one filter and releasing over another toggles nothing; a click toggles it.
    p.send(InputType::MOUSE_UP, npcs, MouseButton::LEFT);
    EXPECT_FALSE(p.list.hidden("players"));
    EXPECT_FALSE(p.list.hidden("npcs"));
    p.click(npcs);
    EXPECT_TRUE(p.list.hidden("npcs"));
    // The sort menu: one entry per mode, the current one ticked; an entry chooses its mode.
    p.click(Panel::centre(p.view.sort_button()));
    ASSERT_TRUE(p.menu.is_open());
    ASSERT_EQ(p.menu.entries.size(), 8u);
    EXPECT_EQ(p.menu.entries[0]->check, 1);
    EXPECT_EQ(p.menu.entries[5]->check, 0);
    p.menu.entries[5]->run();
    EXPECT_EQ(p.list.sort(), BattleList::DESC_HEALTH);
}

// A name longer than its row is cut to end where the health bar ends, with an ellipsis; a
// short one stands whole; a name of 60 kB is cut the same way.
TEST(BattleListView, LongNamesAreCutWithAnEllipsis) {
    Panel p;
    p.add(20, "Rat", {101, 100, 7});
    p.add(21, "Brisa The Peddler Of Fernhollow Market", {102, 100, 7});
    p.add(22, std::string(60000, 'N'), {103, 100, 7});
    ++p.state.revision;
    p.view.update(0);
    ScreenPen pen(*tab_fixture::content().theme);
    std::map<std::string, std::string> shown;
    for (size_t i = 0; !p.view.row_name(i).empty(); ++i) {
        const std::string name = p.view.row_name(i);
        const engine::RectF sq = p.view.row_square(i);
        EXPECT_LE(pen.text_width(name, "list_name"), p.view.name_right() - (sq.x + sq.w)) << name;
        shown[name.substr(0, 4)] = name;
    }
    EXPECT_EQ(shown["Rat"], "Rat");
    ASSERT_EQ(shown.size(), 3u);
    const std::string& brisa = shown["Bris"];
    ASSERT_TRUE(brisa.ends_with(BattleListView::ELLIPSIS)) << brisa;
    EXPECT_EQ(std::string("Brisa The Peddler Of Fernhollow Market").find(
                  brisa.substr(0, brisa.size() - BattleListView::ELLIPSIS.size())),
              0u);
    EXPECT_TRUE(shown["NNNN"].ends_with(BattleListView::ELLIPSIS));
    EXPECT_LT(shown["NNNN"].size(), 200u);
}

TEST(CreatureFigure, FallsBackWithoutSheetsOrPictures) {
    engine::Canvas canvas{64, 64};
    CreatureFigure figure(nullptr, nullptr);
    GameState state;
    Creature c(7);
    c.outfit.look_type = 128;
    EXPECT_FALSE(figure.draw(canvas.root(), {0, 0, 32, 32}, c, state, 0));  // the neutral body
    const ItemType* type = tab_fixture::content().items->get_type(907);
    ASSERT_NE(type, nullptr);
    c.item_look = type;
    EXPECT_FALSE(figure.draw(canvas.root(), {0, 0, 32, 32}, c, state, 0));
    EXPECT_FALSE(figure.image_of(128));
    EXPECT_EQ(figure.face_of(c.outfit), nullptr);
}

}  // namespace

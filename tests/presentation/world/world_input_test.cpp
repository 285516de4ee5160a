// The world input without a display: what a click on the world would do, a map drag that
// never hears its release, and the touches of further fingers seen as mouse events.

#include <gtest/gtest.h>

#include <memory>

#include "../../actions/recording_protocol.h"
#include "actions/use_actions.h"
#include "actions/walk_action.h"
#include "actions/walk_keys_action.h"
#include "engine/canvas.h"
#include "engine/key_names.h"
#include "model/game_state.h"
#include "presentation/world/world_input.h"
#include "presentation/world/world_view.h"

namespace {

// The player stands on this tile and the grass patch is laid around it, so moving it moves the
// whole scene together.
constexpr Position CAMERA = {100, 100, 7};

// The signal handlers connected in the constructor hold this object's address, so a Scene must
// stay where it was built and not be copied or moved. State, canvas and view are declared before
// the input that is set up on them, so the input is destroyed first.
struct Scene {
    ItemType grass;
    GameState state;
    engine::Canvas canvas{800, 600};
    WorldView view;
    WorldInput input;
    int drags_started = 0;
    int drags_cancelled = 0;

    Scene() {
        grass.id = 100;
        grass.flags = ItemType::GROUND;
        // Lays 18 rows by 20 columns, y 92 to 109 and x 91 to 110, reaching one tile further south
        // and east of the player than north and west.
        for (int y = CAMERA.y - 8; y <= CAMERA.y + 9; y++) {
            for (int x = CAMERA.x - 9; x <= CAMERA.x + 10; x++) {
                state.map.add_thing({x, y, CAMERA.z}, Thing(std::make_shared<Item>(grass, 0)));
            }
        }
        // Tests that need the player's own creature must give it this same id, 7.
        state.player.id = 7;
        state.player.server_position = CAMERA;
        state.player.has_position = true;
        view.set_rect({0, 0, 800, 600});
        view.setup(state, nullptr, canvas, canvas.root());
        view.update(1000);
        // The actions are left empty here, so a test that needs one calls setup again with its
        // own, or sets up a separate input.
        input.setup(view, {}, state);
        input.map_drag_started.connect([this](Position, engine::Vec2) { drags_started++; });
        input.map_drag_cancelled.connect([this]() { drags_cancelled++; });
    }
    static engine::InputEvent mouse(engine::InputType type, float x, float y) {
        engine::InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.button = engine::MouseButton::LEFT;
        return e;
    }
    // As the game's views pass an event: the first look, the view, the last look.
    void send(const engine::InputEvent& e, int64_t now) {
        // The order matters: an event taken by one stage is never offered to the next, so the view
        // can keep a click from the last look.
        if (input.first_look(e, now)) return;
        if (view.on_input(e)) return;
        input.last_look(e, now);
    }
    // The press alone is not yet a drag; the motion, 30 px to the right and 20 ms later with no
    // release sent, is what makes it one. The button stays down as far as the input knows.
    void start_drag() {
        send(mouse(engine::InputType::MOUSE_DOWN, 400, 300), 1100);
        send(mouse(engine::InputType::MOUSE_MOTION, 430, 300), 1120);
    }
};

TEST(WorldInput, AClickOnTheWorldTalksAttacksOrWalks) {
    Scene s;
    Creature npc(50), monster(51), own(7);
    npc.kind = Creature::Kind::NPC;
    monster.kind = Creature::Kind::MONSTER;
    own.kind = Creature::Kind::PLAYER;
    using C = WorldInput::Click;
    // A talk or an attack comes from either button, but a left click on a monster attacks only
    // with attack_on_click set and otherwise walks. The own creature is never a target: a left
    // click walks even with that option on, and a right click does nothing.
    const struct {
        const Creature* creature;
        bool left;
        bool attack_on_click;
        C kind;
    } cases[] = {
        {&npc, true, false, C::TALK},       {&npc, false, false, C::TALK},
        {&monster, true, false, C::WALK},   {&monster, true, true, C::ATTACK},
        {&monster, false, false, C::ATTACK}, {&own, false, false, C::NONE},
        {&own, true, true, C::WALK},        {nullptr, true, false, C::WALK},
        {nullptr, false, false, C::NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.creature ? c.creature->id : 0) << " left " << c.left);
        s.input.attack_on_click = c.attack_on_click;
        EXPECT_EQ(s.input.click_kind({101, 100, 7}, c.creature, c.left), c.kind);
    }
}

TEST(WorldInput, ADragWithoutItsReleaseEndsOnFocusLossOrWhenNoButtonIsHeld) {
    Scene s;
    s.start_drag();
    ASSERT_EQ(s.drags_started, 1);
    ASSERT_TRUE(s.input.dragging());
    s.input.buttons_held(true);  // still held: the drag goes on
    EXPECT_TRUE(s.input.dragging());
    s.input.on_focus_changed();
    EXPECT_FALSE(s.input.dragging());
    EXPECT_EQ(s.drags_cancelled, 1);

    s.start_drag();
    ASSERT_EQ(s.drags_started, 2);
    // The counters run on through the test, so the second drag brings each to 2.
    s.input.buttons_held(false);  // released outside the window
    EXPECT_FALSE(s.input.dragging());
    EXPECT_EQ(s.drags_cancelled, 2);
    // A later motion with no button does not start anything again.
    s.send(Scene::mouse(engine::InputType::MOUSE_MOTION, 480, 320), 1200);
    EXPECT_EQ(s.drags_started, 2);
}

TEST(WorldInput, NothingIsTakenOnceTheConnectionEnded) {
    Scene s;
    // The same gesture starts a drag in the test above, so a count of 0 here comes from the stop.
    s.input.stop();
    s.start_drag();
    EXPECT_EQ(s.drags_started, 0);
}

// The arrow keys through the world input: a held arrow walks at once and again as each step
// ends, and its release stops the walking.
TEST(WorldInput, AHeldArrowKeyWalksUntilItIsReleased) {
    Scene s;
    CreaturePtr own = s.state.get_or_add_creature(7);
    own->kind = Creature::Kind::PLAYER;
    own->speed = 220;
    own->health_percent = 100;
    own->position = CAMERA;
    own->is_on_map = true;
    s.state.map.add_thing(CAMERA, Thing(own));
    RecordingProtocol protocol(&s.state);
    WalkAction walk(s.state, protocol);
    WalkKeysAction keys(s.state, walk);
    // A separate input is used because the scene's own has no walking action. It is declared after
    // the actions it points to, so it goes before they do.
    WorldInput input;
    input.setup(s.view, {&keys, nullptr}, s.state);
    const auto key = [&](engine::InputType type, const char* name, int64_t now) {
        engine::InputEvent e;
        e.type = type;
        e.key_code = engine::KeyNames::code_of(name);
        // The view is left out of the path here; the key goes straight from the first look to the
        // last.
        if (!input.first_look(e, now)) input.last_look(e, now);
    };
    std::vector<std::string> sent;
    const auto frames = [&](int64_t from, int64_t to) {
        // Time is handed in, so nothing waits: both ends are included, and 2000 to 2050 makes six
        // updates. The protocol's calls are collected after each one, in order.
        for (int64_t now = from; now <= to; now += 10) {
            input.update(now);
            for (std::string& call : protocol.take()) sent.push_back(call);
        }
    };
    key(engine::InputType::KEY_DOWN, "Up", 2000);
    frames(2000, 2050);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "walk NORTH");
    const size_t first = sent.size();
    frames(2060, 4000);  // held on: the steps go on
    EXPECT_GT(sent.size(), first);
    for (const std::string& call : sent) EXPECT_EQ(call, "walk NORTH");
    key(engine::InputType::KEY_UP, "Up", 4000);
    // Steps sent before the release are dropped, so whatever is found after two more seconds of
    // frames was sent after it.
    sent.clear();
    frames(4010, 6000);
    EXPECT_TRUE(sent.empty());  // released: no more steps
}

TEST(WorldInput, ADoubleTapUsesOnlyOnAPhoneWithTheOptionOn) {
    // Two taps within 200 ms and 30 px: the tile is used only when both hold; else a walk.
    const struct {
        bool phone, option;
        WorldInput::Click kind;
    } cases[] = {{true, true, WorldInput::Click::USE},
                 {true, false, WorldInput::Click::WALK},
                 {false, true, WorldInput::Click::WALK},
                 {false, false, WorldInput::Click::WALK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "phone " << c.phone << " option " << c.option);
        // A fresh scene for each case keeps the taps of one from counting towards the next.
        Scene s;
        CreaturePtr own = s.state.get_or_add_creature(7);
        own->health_percent = 100;
        RecordingProtocol protocol(&s.state);
        UseAction use(s.state, protocol);
        WorldInput::Actions actions;
        actions.use = &use;
        s.input.setup(s.view, actions, s.state);
        s.input.on_phone = c.phone;
        s.input.double_tap_use = c.option;
        const engine::Vec2 at = {400, 300};
        const Position tile = s.view.position_at(at);
        // Were the tile not usable, a walk in the last three cases would prove nothing about the
        // phone or the option.
        ASSERT_TRUE(use.can_use(tile));
        s.send(Scene::mouse(engine::InputType::MOUSE_DOWN, at.x, at.y), 2000);
        s.send(Scene::mouse(engine::InputType::MOUSE_UP, at.x, at.y), 2050);
        // The second press comes 150 ms after the first press and 10 px beside it, inside both
        // limits. Its release is not sent, so the click is judged while the finger is still down.
        s.send(Scene::mouse(engine::InputType::MOUSE_DOWN, at.x + 10, at.y), 2150);
        EXPECT_EQ(s.input.click_kind(tile, nullptr, true), c.kind);
    }
}

TEST(FingerMouse, FurtherFingersActAsTheMouse) {
    FingerMouse fingers;
    engine::InputEvent first;
    first.type = engine::InputType::TOUCH_DOWN;
    first.finger = 0;
    // Each event is tracked before it is asked about, since the answer depends on which fingers
    // are already down.
    fingers.track(first);
    engine::InputEvent out;
    EXPECT_FALSE(fingers.as_mouse(first, out));  // the platform makes its mouse events already
    EXPECT_EQ(fingers.finger_of(first), FingerMouse::NONE);

    engine::InputEvent second = first;
    second.finger = 1;
    second.x = 40;
    second.y = 50;
    fingers.track(second);
    EXPECT_EQ(fingers.finger_of(second), 1);
    ASSERT_TRUE(fingers.as_mouse(second, out));
    EXPECT_EQ(out.type, engine::InputType::MOUSE_DOWN);
    EXPECT_EQ(out.button, engine::MouseButton::LEFT);
    EXPECT_EQ(out.x, 40);

    // Once the first finger lifts, the next one put down takes the mouse role.
    engine::InputEvent up = first;
    up.type = engine::InputType::TOUCH_UP;
    fingers.track(up);
    // Copied from the first finger's event, which is still a touch down; only the copy above was
    // turned into a lift.
    engine::InputEvent third = first;
    third.finger = 2;
    fingers.track(third);
    EXPECT_FALSE(fingers.as_mouse(third, out));
    // The second finger never lifted, so it keeps acting as the mouse although a newer finger now
    // has the platform's mouse events.
    EXPECT_TRUE(fingers.as_mouse(second, out));
}

}  // namespace

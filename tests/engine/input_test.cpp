/*
 * Feeds made-up events into engine::Input and checks what its `event` signal sends out. deliver()
 * handles an event at once, inject() queues it for the next deliver_injected(), and the last test
 * goes the whole way through an offscreen display and begin_frame(). Input adds events of its own,
 * such as wheel buttons, drags and pinches, and keeps the held keys, buttons and fingers between
 * calls, so the order of the delivered events matters. A Recorder collects everything that comes
 * out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display_fixture.h"
#include "engine/input.h"
#include "engine/key_names.h"

using namespace engine;

namespace {

// Keeps each event in order of arrival. The handler holds `this`, so a Recorder must stay where it
// was built; `events` stands before `c`, so it exists before the handler is connected and is
// destroyed after it.
struct Recorder {
    std::vector<InputEvent> events;
    ScopedConnection c;
    explicit Recorder(Input& input)
        : c(input.event.connect([this](const InputEvent& e) { events.push_back(e); })) {}
    // Returns copies, so a list taken earlier does not grow or move when more events arrive.
    std::vector<InputEvent> of(InputType t) const {
        std::vector<InputEvent> out;
        for (const InputEvent& e : events)
            if (e.type == t) out.push_back(e);
        return out;
    }
};

InputEvent event(InputType type, float x = 0, float y = 0, int finger = 0) {
    InputEvent e;
    e.type = type;
    e.x = x, e.y = y;
    e.finger = finger;
    return e;
}

TEST(KeyNames, TheTableGivesTheNamesTheSettingsStore) {
    struct Case {
        const char* name;
        bool round_trip;
    };
    const Case cases[] = {{"L", true},      {"7", true},         {"F4", true},       {"F12", true},
                          {"Escape", true}, {"Enter", true},     {"Kp Enter", true}, {"Kp 7", true},
                          {"Tab", true},    {"Backspace", true}, {"Delete", true},   {"Home", true},
                          {"End", true},    {"Num Lock", true},  {"Up", true},       {"Ctrl", true},
                          {"Shift", true},  {"Alt", true}};
    for (const Case& c : cases) {
        int32_t code = KeyNames::code_of(c.name);
        // Code 0 means that the name is unknown, so no real key may have it.
        EXPECT_NE(code, 0) << c.name;
        EXPECT_EQ(KeyNames::name_of(code), c.name);
    }
    EXPECT_EQ(KeyNames::name_of('l'), "L");  // letters by the layout's key, as capitals
    // The lookup is exact about case: only the capital is a name.
    EXPECT_EQ(KeyNames::code_of("l"), 0);
    EXPECT_EQ(KeyNames::code_of("Nonsense"), 0);
    EXPECT_EQ(KeyNames::name_of(0x7FFFFFF0), "");
    EXPECT_TRUE(KeyNames::is_modifier("Ctrl"));
    EXPECT_FALSE(KeyNames::is_modifier("L"));
    std::vector<std::string> all = KeyNames::all_names();
    // Compares each pair once. A name given twice could not lead back to one key.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]);
}

TEST(Input, TheWheelAlsoPressesWheelButtons) {
    struct Case {
        float dx, dy;
        MouseButton button;
        int presses;
    };
    // Each whole step is one press and release, so dy 2 gives two pairs. The sign picks the
    // button: up and right are positive, and no movement presses nothing.
    const Case cases[] = {{0, 2, MouseButton::WHEEL_UP, 2},
                          {0, -1, MouseButton::WHEEL_DOWN, 1},
                          {3, 0, MouseButton::WHEEL_RIGHT, 3},
                          {0, 0, MouseButton::NONE, 0}};
    for (const Case& c : cases) {
        Input input;
        Recorder r(input);
        InputEvent w = event(InputType::WHEEL, 5, 6);
        w.dx = c.dx, w.dy = c.dy;
        input.deliver(w);
        auto downs = r.of(InputType::MOUSE_DOWN);
        auto ups = r.of(InputType::MOUSE_UP);
        ASSERT_EQ(int(downs.size()), c.presses);
        ASSERT_EQ(int(ups.size()), c.presses);
        // The wheel event itself comes first, ahead of the buttons made from it.
        ASSERT_EQ(r.events.front().type, InputType::WHEEL);
        for (const InputEvent& d : downs) {
            EXPECT_EQ(d.button, c.button);
            EXPECT_EQ(d.x, 5);
        }
    }
}

TEST(Input, ModifiersComeFromKeyEventsAndHeldStateIsTracked) {
    Input input;
    Recorder r(input);
    InputEvent ctrl = event(InputType::KEY_DOWN);
    ctrl.key = "Ctrl";
    input.deliver(ctrl);
    InputEvent click = event(InputType::MOUSE_DOWN, 3, 4);
    click.button = MouseButton::LEFT;
    click.modifiers.shift = true;  // a mouse event's own idea of modifiers is not trusted
    input.deliver(click);
    // Ctrl was never set on the click; it comes from the key event before it, and the click's own
    // shift is gone.
    EXPECT_TRUE(r.events.back().modifiers.ctrl);
    EXPECT_FALSE(r.events.back().modifiers.shift);
    EXPECT_TRUE(input.button_held(MouseButton::LEFT));
    EXPECT_TRUE(input.key_held("Ctrl"));
    EXPECT_EQ(input.mouse_x(), 3);
    // The same event, turned into the release.
    ctrl.type = InputType::KEY_UP;
    input.deliver(ctrl);
    EXPECT_FALSE(input.modifiers().ctrl);
    // The left button was never released, so only reset() can have let it go.
    input.reset();
    EXPECT_FALSE(input.button_held(MouseButton::LEFT));
}

TEST(Input, OneFingerDragsAndTwoFingersPinch) {
    Input input;
    Recorder r(input);
    input.deliver(event(InputType::TOUCH_DOWN, 100, 100, 0));
    input.deliver(event(InputType::TOUCH_MOTION, 103, 100, 0));  // under the threshold
    EXPECT_TRUE(r.of(InputType::DRAG).empty());
    input.deliver(event(InputType::TOUCH_MOTION, 120, 100, 0));
    auto drags = r.of(InputType::DRAG);
    // The one motion past the threshold sends both BEGIN and MOVE.
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_EQ(drags[0].phase, GesturePhase::BEGIN);
    EXPECT_EQ(drags[1].phase, GesturePhase::MOVE);
    // Measured from the touch at 100, not from the last motion at 103, so the px used up by the
    // threshold are not lost.
    EXPECT_FLOAT_EQ(drags[1].dx, 20);

    // A second finger ends the drag and starts a pinch; spreading doubles the scale.
    input.deliver(event(InputType::TOUCH_DOWN, 220, 100, 1));
    // The first finger rests at 120, so the gap grows from 100 to 200 and the scale is 2. The
    // middle, (120 + 320) / 2, is the 220 checked below.
    input.deliver(event(InputType::TOUCH_MOTION, 320, 100, 1));
    auto pinches = r.of(InputType::PINCH);
    ASSERT_EQ(pinches.size(), 2u);
    EXPECT_EQ(r.of(InputType::DRAG).back().phase, GesturePhase::END);
    EXPECT_FLOAT_EQ(pinches[1].scale, 2.0f);
    EXPECT_FLOAT_EQ(pinches[1].x, 220);
    input.deliver(event(InputType::TOUCH_UP, 320, 100, 1));
    EXPECT_EQ(r.of(InputType::PINCH).back().phase, GesturePhase::END);
    // Lifting one finger ends the pinch, but the other is still counted as down.
    EXPECT_EQ(input.fingers_down(), 1);
}

TEST(Input, InjectedEventsArriveAtTheNextPollMarkedSynthetic) {
    Input input;
    Recorder r(input);
    bool again = true;
    ScopedConnection c = input.event.connect([&](const InputEvent&) {
        // Injects while the queue is being delivered. Were it sent in the same round, a handler
        // that keeps injecting would never let the round end; `again` limits it to one here.
        if (again) input.inject(event(InputType::MOUSE_MOTION, 9, 9));  // waits a frame
        again = false;
    });
    input.inject(event(InputType::MOUSE_MOTION, 1, 2));
    EXPECT_TRUE(r.events.empty());
    input.deliver_injected();
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_TRUE(r.events[0].synthetic);
    // The event from the handler is still waiting, and the next round delivers it.
    EXPECT_EQ(input.queued(), 1u);
    input.deliver_injected();
    EXPECT_EQ(r.events.size(), 2u);
    for (size_t i = 0; i < Input::MAX_QUEUED + 10; ++i) input.inject(event(InputType::TEXT));
    // The queue was empty before the loop, so the ten events past the limit were dropped and not
    // stored.
    EXPECT_EQ(input.queued(), Input::MAX_QUEUED);
}

TEST(Input, PlatformEventsComeThroughTheDisplay) {
    auto d = test_display::open_offscreen(200, 100);
    ASSERT_TRUE(d);
    Recorder r(d->input());
    InputEvent key = event(InputType::KEY_DOWN);
    key.key = "Kp Enter";
    // A key event does keep its own modifiers, unlike the mouse events above.
    key.modifiers.ctrl = true;
    key.repeat = true;
    InputEvent text = event(InputType::TEXT);
    text.code_point = 0xE9;  // é
    InputEvent touch = event(InputType::TOUCH_DOWN, 50, 25);
    InputEvent touch2 = event(InputType::TOUCH_DOWN, 150, 75, 1);
    InputEvent click = event(InputType::MOUSE_DOWN, 7, 8);
    click.button = MouseButton::RIGHT;
    click.clicks = 2;
    for (const InputEvent& e : {key, text, touch, touch2, click})
        ASSERT_TRUE(d->post_platform_event(e));
    // Queued before the frame begins, yet it has to come out behind the platform's events.
    d->input().inject(event(InputType::MOUSE_MOTION, 1, 1));
    FakeClock clock;
    // Taken before the move below, which leaves `d` empty; from then on the display is reached
    // through this reference.
    VideoDisplay& display = *d;
    FrameLoop loop(clock, std::move(d));
    display.begin_frame(loop);

    auto keys = r.of(InputType::KEY_DOWN);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, "Kp Enter");
    EXPECT_TRUE(keys[0].modifiers.ctrl);
    EXPECT_TRUE(keys[0].repeat);
    EXPECT_FALSE(keys[0].synthetic);
    auto texts = r.of(InputType::TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].code_point, 0xE9u);
    auto touches = r.of(InputType::TOUCH_DOWN);
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_NEAR(touches[0].x, 50, 0.5);
    EXPECT_NEAR(touches[1].y, 75, 0.5);
    EXPECT_EQ(touches[0].finger, 0);
    EXPECT_EQ(touches[1].finger, 1);
    // The second finger alone starts the pinch, with no motion needed.
    EXPECT_EQ(r.of(InputType::PINCH).size(), 1u);
    auto clicks = r.of(InputType::MOUSE_DOWN);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].button, MouseButton::RIGHT);
    // Follows from clicks being 2, which has to survive the trip through the platform's queue.
    EXPECT_TRUE(clicks[0].double_click());
    // back() on an empty vector is undefined, so the test stops here if nothing arrived.
    ASSERT_FALSE(r.events.empty());
    EXPECT_TRUE(r.events.back().synthetic);  // injected ones come after the platform's
}

}  // namespace

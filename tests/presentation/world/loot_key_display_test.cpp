// The loot key from the settings file to the take it sends, through the platform's own key
// events: each kept choice (Space, Tab, G as the settings file has always written them) loots
// when its key is pressed, and only then; with the chat line on only Tab loots.

#include <gtest/gtest.h>

#include <memory>

#include "../../actions/action_fixture.h"
#include "../../engine/display_fixture.h"
#include "../../engine/temp_dir.h"
#include "actions/loot_action.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "platform/client_settings.h"
#include "presentation/world/world_input.h"
#include "presentation/world/world_view.h"

namespace {

using T = ActionTypes;

TEST(LootKey, EachKeptChoiceLootsThroughThePlatformsKeyEvents) {
    std::unique_ptr<engine::VideoDisplay> owned = test_display::open_offscreen(320, 240);
    ASSERT_TRUE(owned);
    engine::VideoDisplay& display = *owned;
    engine::FakeClock clock;
    engine::FrameLoop loop(clock, std::move(owned));
    struct Case {
        const char* kept;     // the settings file's line
        const char* pressed;  // the key the player presses
        bool chat_on;         // the chat line takes the typing
        bool loots;
    };
    const Case cases[] = {
        {"loot_key = 71", "G", false, true},      {"loot_key = 32", "Space", false, true},
        {"loot_key = 9", "Tab", false, true},     {"loot_key = 9", "Tab", true, true},
        {"loot_key = 71", "G", true, false},      {"loot_key = 32", "Space", true, false},
        {"loot_key = 71", "Space", false, false}, {"loot_key = 32", "G", false, false},
        {"loot_key = 0", "G", false, false},      {"", "Space", false, false},  // no key kept
    };
    int64_t now = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kept) + ", " + c.pressed + (c.chat_on ? ", chat on" : ""));
        TempDir dir;
        engine::Files::write_atomic(dir.file("settings.cfg"), std::string("[options]\n") + c.kept + "\n");
        const ClientSettings settings = ClientSettings::load_from(dir.file("settings.cfg"));

        ActionWorld w;
        w.state.player.server_position = HOME;
        w.state.player.has_position = true;
        w.wear(LocalPlayerBase::Slot::BACKPACK, T::BACKPACK);
        w.put({101, 100, 7}, w.item(T::FOOD));
        w.protocol.take();
        LootAction loot(w.state, w.protocol);
        WorldView view;
        view.set_rect({0, 0, 320, 240});
        view.setup(w.state, nullptr, display.canvas(), display.canvas().root());
        WorldInput input;
        input.setup(view, {}, w.state);
        input.use_loot(&loot);
        input.apply_settings(settings);
        input.on_chat_switched(c.chat_on);
        engine::ScopedConnection listening = display.input().event.connect([&](const engine::InputEvent& e) {
            if (!input.first_look(e, now)) input.last_look(e, now);
        });

        for (engine::InputType type : {engine::InputType::KEY_DOWN, engine::InputType::KEY_UP}) {
            engine::InputEvent key;
            key.type = type;
            key.key = c.pressed;
            ASSERT_TRUE(display.post_platform_event(key));
        }
        display.begin_frame(loop);
        input.update(now += 16);
        const std::vector<std::string> sent = w.protocol.take();
        if (c.loots)
            EXPECT_EQ(sent, (std::vector<std::string>{"equip_map_item (101, 100, 7) 1 430 1 BACKPACK"}));
        else
            EXPECT_TRUE(sent.empty()) << sent.front();
    }
}

}  // namespace

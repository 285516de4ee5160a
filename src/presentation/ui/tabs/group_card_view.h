#pragma once
// Group invitations, known only through the shield the server gives each creature.
// GroupInvitations follows the shields and keeps the open invitations in the order they came;
// GroupCardView shows one of them over the top of the world view (received: join or decline;
// sent: take back) and turns the choice into a request of the group action.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actions/small_actions.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "model/game_state.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/page_ink.h"

class GroupInvitations {
public:
    enum class Kind { NONE, RECEIVED, SENT };

    engine::Signal<> changed;

    explicit GroupInvitations(GameState& state);
    Kind kind() const;
    uint32_t shown_id() const;
    std::string player_name() const;
    static Kind kind_of(Creature::Shield shield);

private:
    void enter(uint32_t id, Kind kind);

    GameState& _state;
    engine::ConnectionGroup _connections;
    std::vector<std::pair<uint32_t, Kind>> _table;  // in the order ids first entered
};

class GroupCardView {
public:
    enum class Choice { NONE, ACCEPT, DECLINE, CANCEL };
    struct Button {
        Choice choice;
        engine::RectF rect;  // card interface px
    };
    static constexpr double WIDTH = 300, RECEIVED_HEIGHT = 177, SENT_HEIGHT = 204, RADIUS = 6;
    static constexpr double TOP = 62;
    static constexpr double TEXT_LEFT = 15, TEXT_WIDTH = 270;  // the card's lines stay within
    static constexpr std::string_view ELLIPSIS = "\u2026";     // ends a name cut to fit its line

    std::unique_ptr<GroupInvitations> invitations;

    void setup(GameState& state, const Theme& theme, HudTextSection texts, engine::CanvasItem& parent);
    void use_group(GroupAction& group) { _group = &group; }
    void place(const engine::RectF& world, double scale);
    bool shown() const { return _shown; }
    bool holds(engine::Vec2 point) const;  // over the shown card
    std::vector<Button> buttons() const;
    Choice button_at(engine::Vec2 point) const;  // card-local screen px
    void press(Choice choice);
    bool handle(const engine::InputEvent& event);  // pointer and keys; true when taken
    engine::Vec2 corner() const { return _corner; }  // screen px
    Choice hovered() const { return _hovered; }

private:
    void refresh();
    void paint();
    engine::RectF card_area() const;  // screen px

    std::unique_ptr<PageInk> _ink;
    HudTextSection _texts;
    GroupAction* _group = nullptr;
    engine::CanvasItem* _item = nullptr;
    engine::ConnectionGroup _connections;
    engine::RectF _world;
    double _scale = 1.0;
    bool _shown = false;
    engine::Vec2 _corner = {0, 0};
    Choice _hovered = Choice::NONE;
};

/*
 * Turns creature shields into a list of open group invitations and draws a card for one of them,
 * with buttons and keys to answer it. Signals of the game state feed GroupInvitations::enter,
 * which changes the table and emits `changed`; the card's refresh then decides visibility, corner
 * and hover, and paints. Input takes the other way: handle finds the choice and press hands it to
 * the group action. An answer does not touch the table, so the card stays until a new shield or a
 * forgotten creature changes the entry. setup must come before place, which uses the ink made
 * there.
 */
#include "presentation/ui/tabs/group_card_view.h"

#include <algorithm>
#include <cmath>

using engine::Color;
using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::RectF;
using engine::Vec2;
using Kind = GroupInvitations::Kind;

namespace {

// The right and bottom edges lie outside, so a point on the border of two touching boxes belongs
// to one of them only.
bool inside(const RectF& r, Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

bool plain(const engine::Modifiers& m) { return !m.ctrl && !m.alt && !m.shift && !m.meta; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// GroupInvitations

GroupInvitations::GroupInvitations(GameState& state) : _state(state) {
    // The player's own shield is passed over, as it is no invitation from or to someone else.
    _connections.add(state.creature_changed.connect([this](const CreaturePtr& c) {
        if (c && c->id != _state.player.id) enter(c->id, kind_of(c->shield));
    }));
    // Ids that never had an entry are harmless here: NONE equals what enter finds for them, and it
    // returns early.
    _connections.add(state.creature_forgotten.connect([this](uint32_t id) { enter(id, Kind::NONE); }));
}

GroupInvitations::Kind GroupInvitations::kind_of(Creature::Shield shield) {
    if (shield == Creature::Shield::WHITE_YELLOW) return Kind::RECEIVED;
    if (shield == Creature::Shield::WHITE_BLUE) return Kind::SENT;
    return Kind::NONE;
}

// An id without an entry counts as NONE. The early return therefore also covers NONE for an absent
// id, and the erase below it never receives end(). An entry that changes kind keeps its place in
// the order.
void GroupInvitations::enter(uint32_t id, Kind kind) {
    auto it = std::find_if(_table.begin(), _table.end(), [&](const auto& e) { return e.first == id; });
    const Kind had = it == _table.end() ? Kind::NONE : it->second;
    if (had == kind) return;
    if (kind == Kind::NONE) _table.erase(it);
    else if (it != _table.end()) it->second = kind;
    else _table.emplace_back(id, kind);
    changed.emit();
}

// Received invitations go before sent ones, the oldest first within each kind. With the table 7
// sent, 9 received, 12 received, the card shows 9, then 12 once 9 is gone, then 7. The result 0
// stands for no invitation, and press relies on that.
uint32_t GroupInvitations::shown_id() const {
    for (Kind wanted : {Kind::RECEIVED, Kind::SENT})
        for (const auto& [id, kind] : _table)
            if (kind == wanted) return id;
    return 0;
}

GroupInvitations::Kind GroupInvitations::kind() const {
    const uint32_t id = shown_id();
    for (const auto& [entry, kind] : _table)
        if (entry == id) return kind;
    return Kind::NONE;
}

// The creature can be unknown to the state by now; the name is then empty.
std::string GroupInvitations::player_name() const {
    const CreaturePtr c = _state.get_creature(shown_id());
    return c ? c->name : "";
}

// ---------------------------------------------------------------------------------------------
// GroupCardView

void GroupCardView::setup(GameState& state, const Theme& theme, HudTextSection texts,
                          engine::CanvasItem& parent) {
    invitations = std::make_unique<GroupInvitations>(state);
    _ink = std::make_unique<PageInk>(theme);
    _texts = std::move(texts);
    _item = &parent.add_child();
    _item->set_visible(false);
    // Connected after `invitations` exists, since the signal belongs to it. A change of an entry
    // that is not shown repaints as well.
    _connections.add(invitations->changed.connect([this] { refresh(); }));
}

void GroupCardView::place(const RectF& world, double scale) {
    _world = world;
    _scale = scale;
    _ink->pen.scale = scale;
    refresh();
}

// The card needs both an invitation and a group action, because without the latter no button could
// send anything. The hover is cleared since the buttons under the pointer may be different ones
// now; the next mouse motion finds it again.
void GroupCardView::refresh() {
    _shown = invitations && invitations->kind() != Kind::NONE && _group;
    if (_item) _item->set_visible(_shown);
    if (!_shown) return;
    // Rounded to whole screen pixels. A world at x 100, 1000 wide, at scale 1.5 gives 100 + (1000
    // - 450) / 2 = 375.
    _corner = {float(std::round(_world.x + (_world.w - WIDTH * _scale) / 2)),
               float(std::round(_world.y + TOP * _scale))};
    _hovered = Choice::NONE;
    paint();
}

// Rectangles are unscaled and relative to the card. Both layouts run from x 15 to 285, the pair
// with a gap of 8 between 146 and 154. paint and button_at share this list, so what is drawn is
// what can be clicked.
std::vector<GroupCardView::Button> GroupCardView::buttons() const {
    if (!invitations) return {};
    switch (invitations->kind()) {
        case Kind::RECEIVED: return {{Choice::ACCEPT, {15, 113, 131, 28}}, {Choice::DECLINE, {154, 113, 131, 28}}};
        case Kind::SENT: return {{Choice::CANCEL, {15, 140, 270, 28}}};
        default: return {};
    }
}

// The boxes are scaled up to the point, not the point down: at scale 2 the accept button covers x
// 30 to 292 and y 226 to 282.
GroupCardView::Choice GroupCardView::button_at(Vec2 point) const {
    for (const Button& b : buttons()) {
        const RectF r = {float(b.rect.x * _scale), float(b.rect.y * _scale), float(b.rect.w * _scale),
                         float(b.rect.h * _scale)};
        if (inside(r, point)) return b.choice;
    }
    return Choice::NONE;
}

// The id is read at the moment of the press, so the request concerns the invitation then on the
// card. NONE, from a click beside the buttons, sends nothing.
void GroupCardView::press(Choice choice) {
    const uint32_t id = invitations ? invitations->shown_id() : 0;
    if (!_group || id == 0) return;
    switch (choice) {
        case Choice::ACCEPT: _group->ask(GroupAction::Choice::JOIN, id); break;
        case Choice::DECLINE: _group->ask(GroupAction::Choice::DECLINE, id); break;
        case Choice::CANCEL: _group->ask(GroupAction::Choice::REVOKE, id); break;
        default: break;
    }
}

// Dereferences `invitations`; callers check _shown first, which is true only when it exists.
RectF GroupCardView::card_area() const {
    const double height = invitations->kind() == Kind::SENT ? SENT_HEIGHT : RECEIVED_HEIGHT;
    return {_corner.x, _corner.y, float(WIDTH * _scale), float(height * _scale)};
}

bool GroupCardView::holds(Vec2 p) const {
    if (!_shown) return false;
    const RectF card = card_area();
    return p.x >= card.x && p.y >= card.y && p.x < card.x + card.w && p.y < card.y + card.h;
}

bool GroupCardView::handle(const InputEvent& event) {
    if (!_shown) return false;
    const RectF card = card_area();
    const Vec2 local = {event.x - _corner.x, event.y - _corner.y};
    switch (event.type) {
        case InputType::KEY_DOWN: {
            if (!plain(event.modifiers)) return false;
            const Kind kind = invitations->kind();
            // Enter accepts a received invitation; on a sent one it is left for others to handle.
            if ((event.key == "Enter" || event.key == "Kp Enter") && kind == Kind::RECEIVED) {
                press(Choice::ACCEPT);
                return true;
            }
            // Escape does more than hide the card: it sends a decline or a revoke.
            if (event.key == "Escape") {
                press(kind == Kind::RECEIVED ? Choice::DECLINE : Choice::CANCEL);
                return true;
            }
            return false;
        }
        case InputType::MOUSE_MOTION: {
            const Choice now = inside(card, {event.x, event.y}) ? button_at(local) : Choice::NONE;
            // Repaints only when the pointer enters or leaves a button, not on each motion.
            if (now != _hovered) {
                _hovered = now;
                paint();
            }
            return inside(card, {event.x, event.y});
        }
        case InputType::MOUSE_DOWN:
        case InputType::MOUSE_UP:
            // Presses and releases anywhere on the card are taken, even between buttons and with
            // other mouse buttons; only the left press acts.
            if (!inside(card, {event.x, event.y})) return false;
            if (event.type == InputType::MOUSE_DOWN && event.button == MouseButton::LEFT) press(button_at(local));
            return true;
        default:
            return false;
    }
}

void GroupCardView::paint() {
    if (!_item || !_ink) return;
    _item->clear();
    PageInk& ink = *_ink;
    ink.item = _item;
    // The ink measures in interface pixels, so the screen corner is divided by the scale.
    ink.origin = {float(_corner.x / _scale), float(_corner.y / _scale)};
    const bool received = invitations->kind() == Kind::RECEIVED;
    const double height = received ? RECEIVED_HEIGHT : SENT_HEIGHT;
    _item->rounded_box(ink.area({0, 0, float(WIDTH), float(height)}), float(RADIUS * _scale),
                       ink.pen.colour("page_card"), ink.pen.colour("page_card_edge"), float(ink.pen.line_width()));
    Color hair = ink.pen.colour("gold");
    hair.a = uint8_t(std::lround(hair.a * 0.45));
    _item->rect(ink.area({14, 0, 272, 1}), hair);
    const RectF well = ink.area({15, 13, 52, 52});
    _item->rounded_box(well, float(4 * _scale), ink.pen.colour("page_well"), ink.pen.colour("page_well_edge"),
                       float(ink.pen.line_width()));
    // Two people: the one behind, then the one in front.
    const Color outline = ink.pen.colour("text_page_cta");
    // The figures are centred at x 47 and 37, the front one 5 lower, and drawn second so that it
    // overlaps the other.
    for (int i = 0; i < 2; ++i) {
        const Color fill = ink.pen.colour(i == 0 ? "page_cta_top" : "gold_light");
        const float cx = float(15 + (i == 0 ? 32 : 22)), top = float(13 + (i == 0 ? 12 : 17));
        const RectF head = ink.area({cx - 6, top, 12, 12});
        _item->rounded_box(head, head.w / 2, fill, outline, float(ink.pen.line_width()));
        const RectF body = ink.area({cx - 11, top + 14, 22, 18});
        _item->rounded_box(body, float(9 * _scale), fill, outline, float(ink.pen.line_width()));
    }
    ink.text(78, 26, _texts.text(received ? "received_title" : "sent_title"), "page_look_title", "gold_light");
    ink.text(78, 47.5, _texts.text("system"), "page_caps", "text_page_faint");
    // The message line with the player's name in its own role; the template is split at its
    // mark, never used as a format.
    const std::string line = _texts.text(received ? "received" : "sent");
    const std::string full_name = invitations->player_name();
    const size_t mark = line.find("%s");
    // A text without the mark still works: the name follows the whole line after a space.
    const std::string before = mark == std::string::npos ? line + " " : line.substr(0, mark);
    const std::string after = mark == std::string::npos ? "" : line.substr(mark + 2);
    // A long name is cut, whole characters at a time, so that the line ends inside the card.
    const double room = TEXT_WIDTH - ink.width(before, "page_body") - ink.width(after, "page_body");
    std::string name = full_name;
    if (ink.width(name, "page_choice") > room) {
        while (!name.empty() && ink.width(name + std::string(ELLIPSIS), "page_choice") > room) {
            // Steps back over UTF-8 continuation bytes: for a final C3 A9 the loop moves from A9
            // to C3, and both bytes go. With no room at all the name ends up empty and only the
            // ellipsis remains.
            size_t end = name.size() - 1;
            while (end > 0 && (uint8_t(name[end]) & 0xC0) == 0x80) --end;
            name.resize(end);
        }
        name += ELLIPSIS;
    }
    double x = TEXT_LEFT;
    ink.text(x, 79, before, "page_body", "text_page_text");
    x += ink.width(before, "page_body");
    // The name shares the line's baseline.
    const double rise = (ink.pen.cap_height("page_choice") - ink.pen.cap_height("page_body")) / _scale;
    ink.text(x, 79 - rise, name, "page_choice", "gold_light");
    x += ink.width(name, "page_choice");
    ink.text(x, 79, after, "page_body", "text_page_text");
    Color rule = ink.pen.colour("gold");
    rule.a = uint8_t(std::lround(rule.a * 0.22));
    if (!received) ink.text(15, 107.5, _texts.text("waiting"), "page_note", "text_page_dim");
    // The sent card has the extra waiting line, so its rule, buttons and hint sit 27 lower, the
    // same 27 by which its height exceeds the received card's.
    _item->rect(ink.area({15, float(received ? 103 : 130), 270, 1}), rule);
    for (const Button& b : buttons()) {
        if (b.choice == Choice::ACCEPT) {
            ink.button(b.rect, _texts.text("accept"), "page_card_cta", 5);
        } else {
            const RectF r = ink.area(b.rect);
            _item->rounded_box(r, float(5 * _scale), ink.pen.colour("page_button"), ink.pen.colour("page_button_edge"),
                               float(ink.pen.line_width()));
            ink.centred(r, _texts.text(b.choice == Choice::DECLINE ? "decline" : "cancel"), "page_card_cta",
                        "text_page_dim");
        }
        // Laid over the finished button, so the highlight lightens the label too.
        if (b.choice == _hovered)
            _item->rounded_box(ink.area(b.rect), float(5 * _scale), {255, 255, 255, 18});
    }
    const std::string hint = _texts.text(received ? "received_hint" : "sent_hint");
    ink.text(15 + (270 - ink.width(hint, "page_hint")) / 2, received ? 154 : 181, hint, "page_hint", "text_page_faint");
}

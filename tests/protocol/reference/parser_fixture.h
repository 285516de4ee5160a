/*
 * Lets parser tests skip the wire format: they build ops from plain fields, have them wrapped as a
 * decoded message and applied, and then look at the outcome and the model. The thing and record
 * builders supply the larger fields that such ops carry. Parser, recorder and tests all share the
 * one model of the fixture, which is new for each test. The recorder hears only what fires after
 * it was made, so it has to be created before the message of interest is applied. Creatures a test
 * needs beforehand are put into the model directly, without a message.
 */
#pragma once
// A model, a small item catalog, a fake clock and a parser on them; builders for op arrays; and
// a recorder that writes every model notification as one line, in the order they fire.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/item_catalog.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/signal.h"
#include "engine/text.h"
#include "model/game_state.h"
#include "protocol/reference/incoming_ops.h"
#include "protocol/reference/reference_game_parser.h"
#include "protocol/reference/wire_codes.h"

using Codes = ReferenceCodes;
using Record = ReferenceCreatureRecord;
using Outcome = ReferenceGameParser::Outcome;

// The item types the tests may name by id: 100 is ground with speed 150, 140 has no flags, 141 can
// be picked up and 150 is a container.
struct ParserTypes {
    // Only ground passes a speed; the other types keep 0.
    static ItemType make(int id, uint64_t flags, int ground_speed = 0) {
        ItemType t;
        t.id = id;
        t.flags = flags;
        t.ground_speed = ground_speed;
        return t;
    }
    static std::vector<ItemType> all() {
        return {make(100, ItemType::GROUND, 150), make(140, 0), make(141, ItemType::PICKUPABLE),
                make(150, ItemType::CONTAINER)};
    }
};

// Every notification of the model as a line such as "creature_changed 7".
class ModelEvents {
public:
    // Subscribes one handler per signal, and each adds its line at once, so the list shows the
    // order across different signals too. Tests compare these lines as text, so changing a format
    // here breaks their expectations.
    explicit ModelEvents(GameState& s) {
        using engine::Text;
        // The handlers below hold copies of this lambda, and with it a pointer to this recorder. A
        // copied or moved recorder would leave them writing into the old one, so keep it where it
        // was made.
        auto line = [this](std::string text) { _lines.push_back(std::move(text)); };
        // A null creature is written as -1. The 64-bit type keeps that apart from every 32-bit id,
        // and large ids such as 0x10000005 stay positive.
        auto id_of = [](const CreaturePtr& c) { return c ? int64_t(c->id) : int64_t(-1); };
        auto pos = [](const Position& p) { return Text::format("(%d, %d, %d)", p.x, p.y, p.z); };
        _c.add(s.outfit_changed.connect(
            [=](const CreaturePtr& c) { line(Text::format("outfit_changed %d", id_of(c))); }));
        _c.add(s.creature_changed.connect(
            [=](const CreaturePtr& c) { line(Text::format("creature_changed %d", id_of(c))); }));
        _c.add(s.creature_forgotten.connect(
            [=](uint32_t id) { line(Text::format("creature_forgotten %d", id)); }));
        // The position comes with the signal and is written as sent, not looked up on the map.
        _c.add(s.creature_died.connect([=](const CreaturePtr& c, Position p) {
            line(Text::format("creature_died %d %s", id_of(c), pos(p)));
        }));
        _c.add(s.item_added.connect([=](Position p, const ItemPtr& i) {
            line(Text::format("item_added %s %d", pos(p), i->type->id));
        }));
        _c.add(s.message_added.connect([=](const GameMessage& m) {
            line(Text::format("message_added %s %s", GameMessage::name_of(m.kind), m.text));
        }));
        _c.add(s.text_animated.connect([=](Position p, FloatingText::Kind k, const std::string& t) {
            line(Text::format("text_animated %s %s %s", pos(p), FloatingText::name_of(k), t));
        }));
        _c.add(s.effect_shown.connect([=](Position p, MagicEffect::Kind k) {
            line(Text::format("effect_shown %s %s", pos(p), MagicEffect::name_of(k)));
        }));
        _c.add(s.missile_shot.connect([=](Position a, Position b, Missile::Kind k) {
            line(Text::format("missile_shot %s %s %s", pos(a), pos(b), Missile::name_of(k)));
        }));
        _c.add(s.npc_window_opened.connect(
            [=](const NpcWindow& w) { line(Text::format("npc_window_opened %d", w.npc_id)); }));
        _c.add(s.body_asked.connect(
            [=](const Outfit& o) { line(Text::format("body_asked %d", o.look_type)); }));
        _c.add(s.npc_window_closed.connect(
            [=](uint32_t id) { line(Text::format("npc_window_closed %d", id)); }));
        _c.add(s.tasks_changed.connect(
            [=](const TasksState& t) { line(Text::format("tasks_changed %d", t.streak)); }));
        _c.add(s.cooldowns_changed.connect([=]() { line("cooldowns_changed"); }));
        _c.add(s.item_looked.connect(
            [=](const ItemLook& l) { line(Text::format("item_looked %d", l.type->id)); }));
        _c.add(s.ride_changed.connect(
            [=](uint32_t m, uint32_t r) { line(Text::format("ride_changed %d %d", m, r)); }));
        _c.add(s.trade_changed.connect(
            [=](const Trade& t) { line("trade_changed " + t.partner_name); }));
        // Written as a digit: 1 when the signal carries true, 0 otherwise.
        _c.add(s.trade_closed.connect(
            [=](bool done) { line(Text::format("trade_closed %d", done ? 1 : 0)); }));
        _c.add(s.barrier_changed.connect(
            [=](const CreaturePtr& c) { line(Text::format("barrier_changed %d", id_of(c))); }));
        _c.add(s.worn_changed.connect(
            [=](const CreaturePtr& c) { line(Text::format("worn_changed %d", id_of(c))); }));
        _c.add(s.aura_shown.connect([=](const CreaturePtr& c, CreatureAura::Kind k, int64_t ms) {
            line(Text::format("aura_shown %d %s %d", id_of(c), CreatureAura::name_of(k), ms));
        }));
        _c.add(s.creature_struck.connect(
            [=](const CreaturePtr& c) { line(Text::format("creature_struck %d", id_of(c))); }));
        _c.add(s.container_changed.connect(
            [=](int64_t id) { line(Text::format("container_changed %d", id)); }));
        // The item may be null here and then shows as -1. Quoting the name keeps an empty one, or
        // one with spaces, visible in the line.
        _c.add(s.item_named.connect([=](const ItemPtr& i, const std::string& name) {
            line(Text::format("item_named %d %s", i ? i->type->id : -1, Text::quoted(name)));
        }));
        // The player has signals of its own, apart from those of the model. The slot is written as
        // its number, so reordering that enum changes the expected lines.
        _c.add(s.player.inventory_changed.connect([=](LocalPlayer::Slot slot) {
            line(Text::format("inventory_changed %d", int(slot)));
        }));
        _c.add(s.player.health_changed.connect(
            [=](int64_t h, int64_t m) { line(Text::format("health_changed %d %d", h, m)); }));
        _c.add(s.player.mana_changed.connect(
            [=](int64_t v, int64_t m) { line(Text::format("mana_changed %d %d", v, m)); }));
        _c.add(s.player.level_changed.connect(
            [=](int64_t l) { line(Text::format("level_changed %d", l)); }));
        _c.add(s.player.capacity_changed.connect(
            [=](int64_t c) { line(Text::format("capacity_changed %d", c)); }));
        _c.add(s.player.magic_level_changed.connect([=]() { line("magic_level_changed"); }));
        _c.add(s.player.skills_changed.connect([=]() { line("skills_changed"); }));
        _c.add(s.player.conditions_changed.connect([=]() { line("conditions_changed"); }));
        // The new id comes first: a change from 5 to 7 reads "attacking_changed 7 5".
        _c.add(s.targets.attacking_changed.connect([=](uint32_t now, uint32_t old) {
            line(Text::format("attacking_changed %d %d", now, old));
        }));
    }

    // Hands over the lines and leaves the list empty, so a second call returns only what fired
    // since the first. Calling it after the setup drops the lines the setup caused.
    std::vector<std::string> take() { return std::exchange(_lines, {}); }

private:
    std::vector<std::string> _lines;
    // Declared after the lines and therefore destroyed before them, while the list the handlers
    // write to still exists.
    engine::ConnectionGroup _c;
};

// Builds one op from its opcode and fields.
template <typename... Fields>
IncomingOp op_of(int opcode, Fields&&... fields) {
    // The comma fold below adds the fields from left to right, so the arguments must be in the
    // order of the op's fields. With no arguments it expands to nothing and the op stays bare, as
    // for a ping.
    IncomingOp op(opcode);
    (op.add(std::forward<Fields>(fields)), ...);
    return op;
}

// Fixes the type that op_of passes on: a bare 5 would arrive as an int, and n(5) arrives as
// int64_t.
inline int64_t n(int64_t value) {
    return value;
}  // an integer field

// The test framework builds a new object of this class for each test, so no model, clock or parser
// carries over.
class ParserTest : public ::testing::Test {
protected:
    // The parser is made in the body, when the clock, catalog and model it is given all exist.
    ParserTest() : catalog(ItemCatalog::from_types(ParserTypes::all())) {
        ReferenceGameParser::Setup setup;
        setup.clock = &clock;
        // The source directory comes from the build as a macro, so the tests don't depend on where
        // they are started.
        setup.data_root = GAME_SOURCE_DIR;
        parser = std::make_unique<ReferenceGameParser>(state, *catalog, setup);
    }

    // The result of the lookup is dereferenced unchecked, so the id must be one of those in
    // ParserTypes.
    const ItemType& type(int id) const { return *catalog->get_type(id); }
    ItemPtr item(int id, int count = 0) const { return std::make_shared<Item>(type(id), count); }

    // Applies one message made of the given ops.
    template <typename... Ops>
    Outcome apply(Ops&&... ops) {
        // The ops are added in argument order, which is the order they are applied in. Both
        // problem texts stay unset, as for a message that was read without trouble.
        ReferenceMessageReader::Decoded decoded;
        (decoded.ops.push_back(std::forward<Ops>(ops)), ...);
        // The pointer must still be set: a test whose listener dropped the parser can't apply
        // another message this way.
        return parser->apply(std::move(decoded));
    }
    // For ops built in a loop or list, and for messages where the reader failed: the problem
    // stands for what it reported after these ops.
    Outcome apply_list(std::vector<IncomingOp> ops, std::string problem = "") {
        ReferenceMessageReader::Decoded decoded;
        decoded.ops = std::move(ops);
        decoded.problem = std::move(problem);
        return parser->apply(std::move(decoded));
    }

    // A creature record of a new creature with plain values.
    static std::unique_ptr<Record> new_record(uint32_t id, std::string name = "Someone",
                                              uint32_t removed = 0) {
        auto r = std::make_unique<Record>();
        r->kind = Record::Kind::NEW;
        r->id = id;
        // 0 means that no other creature is replaced, and the record then names its own id:
        // new_record(7) removes 7, while new_record(7, "Someone", 5) removes 5. A removed id of 0
        // therefore has to be set by hand afterwards.
        r->removed_id = removed == 0 ? id : removed;
        r->name = std::move(name);
        r->health_percent = 100;
        r->direction = 2;
        r->look.outfit.look_type = 128;
        r->speed = 220;
        return r;
    }
    // Starts from a new record, so the name, look and speed are filled in here too, and only the
    // kind and the health differ.
    static std::unique_ptr<Record> known_record(uint32_t id, int health = 100) {
        auto r = new_record(id);
        r->kind = Record::Kind::KNOWN;
        r->health_percent = health;
        return r;
    }
    // Sets the creature and leaves the item empty; item_thing does the reverse. The record is
    // owned by the thing from here on.
    static WireThing creature_thing(std::unique_ptr<Record> record) {
        WireThing t;
        t.creature = std::move(record);
        return t;
    }
    WireThing item_thing(int id) const {
        WireThing t;
        t.item = item(id);
        return t;
    }
    // Names a thing by its tile and place in the stack; creature_ref names a creature by id
    // instead and leaves the position unset.
    static MappedThing at(Position p, int stack_pos) {
        MappedThing m;
        m.position = p;
        m.stack_pos = stack_pos;
        return m;
    }
    static MappedThing creature_ref(uint32_t id) {
        MappedThing m;
        m.by_creature_id = true;
        m.creature_id = id;
        return m;
    }
    // Puts a known creature on the map directly.
    CreaturePtr place(uint32_t id, Position p, int health = 100) {
        // An id the model already knows gives the same creature again, with its health
        // overwritten. Other values, such as the speed, are left alone.
        CreaturePtr c = state.get_or_add_creature(id);
        c->health_percent = health;
        state.map.add_thing(p, c);
        return c;
    }

    // Stands still unless a test moves it, so results that depend on time can be repeated.
    engine::FakeClock clock{1000};
    std::unique_ptr<ItemCatalog> catalog;
    GameState state;
    // Last of the members, so it is destroyed first, before the model, catalog and clock it was
    // given. Being a pointer, it can also be dropped by a test in the middle of a message.
    std::unique_ptr<ReferenceGameParser> parser;
};

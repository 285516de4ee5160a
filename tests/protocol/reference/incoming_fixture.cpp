/*
 * Decodes raw message bytes with ReferenceMessageReader and turns the result into one line of
 * text, so a test can compare a whole message with an expected string. Small text functions for
 * positions, items, looks and creatures feed those for things and areas, and field_text picks
 * among them by the type an operation's field holds. render joins the fields into operations and
 * the operations into a message, and check runs decode and render over a table of cases. The exact
 * spacing and wording are part of what the expected strings must match.
 */
#include "incoming_fixture.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace incoming_fixture {

namespace {

using engine::Text;

std::string pos_text(const Position& p) {
    return Text::format("(%d, %d, %d)", p.x, p.y, p.z);
}

// Joins the elements in order with ", " between them, so an empty vector gives "[]". The callable
// is used once per element and is therefore not forwarded, which could leave it moved from after
// the first.
template <typename T, typename F>
std::string list_text(const std::vector<T>& items, F&& each) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); i++) {
        if (i > 0) out += ", ";
        out += each(items[i]);
    }
    return out + "]";
}

// Optional parts appear only when they carry something, which keeps plain items short. A type 100
// with count bytes and a count of 5 gives "item 100 x5"; without count bytes it gives "item 100",
// so a stray count does not show.
std::string item_text(const ItemPtr& item) {
    if (!item) return "no item";
    std::string out = Text::format("item %d", item->type->id);
    if (item->type->count_bytes() > 0) out += Text::format(" x%d", item->count);
    if (item->rarity != Item::Rarity::COMMON) out += Text::format(" rarity%d", int(item->rarity));
    if (item->fallen) {
        out +=
            Text::format(" fallen %d dir%d", item->fallen->look_type, int(item->fallen_direction));
    }
    return out;
}

// The order decides when several parts are set: invisible hides the rest, and an item look wins
// over the outfit. A look type of 0 means there is no outfit to print.
std::string look_text(const CreatureLook& look) {
    if (look.invisible) return "invisible";
    if (look.item_look) return Text::format("item-look %d", look.item_look->id);
    const Outfit& o = look.outfit;
    if (o.look_type == 0) return "no look";
    return Text::format("outfit %d %d %d %d %d %d %d %d", o.look_type, o.head, o.body, o.legs,
                        o.feet, o.emblem, o.wrist, o.skin);
}

std::string creature_text(const ReferenceCreatureRecord& c) {
    using Kind = ReferenceCreatureRecord::Kind;
    // A turn record prints its id and direction and nothing else, so it returns before the fields
    // the other kinds share.
    if (c.kind == Kind::TURN) return Text::format("TURN %d dir%d", c.id, c.direction);
    // A new creature also shows the id it replaces and its name. A known one shows its id alone
    // before the common part.
    std::string out = c.kind == Kind::NEW ? Text::format("NEW %d gone %d %s", c.id, c.removed_id,
                                                         Text::quoted(c.name))
                                          : Text::format("KNOWN %d", c.id);
    return out + Text::format(" hp%d dir%d %s light%d/%d speed%d skull%d shield%d",
                              c.health_percent, c.direction, look_text(c.look), c.light_intensity,
                              c.light_color, c.speed, c.skull, c.shield);
}

// The creature wins if there is one. Otherwise item_text also covers a thing with neither, as "no
// item".
std::string thing_text(const WireThing& t) {
    if (t.creature) return creature_text(*t.creature);
    return item_text(t.item);
}

std::string area_text(const MapArea& a) {
    auto ints = [](int v) { return Text::format("%d", v); };
    std::string out =
        Text::format("area (%d, %d) %dx%d floors %s offsets %s tiles ", a.x, a.y, a.width, a.height,
                     list_text(a.floors, ints), list_text(a.offsets, ints));
    out += list_text(a.tiles, [](const AreaTile& t) {
        // An area tile is printed from its built tile when it has one, and otherwise from its list
        // of wire things. The words "tile" and "things" keep the two forms apart in the expected
        // text.
        if (t.tile) {
            return pos_text(t.position) + " tile" +
                   list_text(t.tile->things, [](const Thing& th) { return item_text(th.item); });
        }
        return pos_text(t.position) + " things" + list_text(t.things, thing_text);
    });
    // The minimap is shown by its number of entries, so a test on this text does not notice a
    // change in their contents.
    const size_t writes = a.minimap.size();
    return out + Text::format(" minimap %d", int64_t(writes));
}

std::string message_text(const GameMessage& m) {
    // The kind is used as an index into the table of names, so it must be one of the values the
    // table covers.
    return Text::format("message{%s %s %s %s ch%d age%d}", GameMessage::UPPER_NAMES[int(m.kind)],
                        Text::quoted(m.author), Text::quoted(m.text), pos_text(m.position),
                        m.channel_id, m.report_age);
}

std::string field_text(const OpField& field) {
    // The visitor is instantiated for each type the field can hold, and if constexpr keeps only
    // the matching branch. The return type is spelled out because some branches return a string
    // literal and others a std::string. A type added to the variant without a branch here lands in
    // the last else, which compiles only if its elements unpack into a slot and a type pointer.
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "?";
            } else if constexpr (std::is_same_v<T, int64_t>) {
                return Text::format("%d", v);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return Text::quoted(v);
            } else if constexpr (std::is_same_v<T, Position>) {
                return pos_text(v);
            } else if constexpr (std::is_same_v<T, ItemPtr>) {
                return item_text(v);
            } else if constexpr (std::is_same_v<T, WireThing>) {
                return thing_text(v);
            } else if constexpr (std::is_same_v<T, ThingList>) {
                return list_text(v, thing_text);
            } else if constexpr (std::is_same_v<T, MappedThing>) {
                // A thing is named either by creature id or by its place, for example "creature
                // 70" or "at (50, 50, 7) #1", and the flag tells which members count.
                if (v.by_creature_id) return Text::format("creature %d", v.creature_id);
                return Text::format("at %s #%d", pos_text(v.position), v.stack_pos);
            } else if constexpr (std::is_same_v<T, CreatureLook>) {
                return look_text(v);
            } else if constexpr (std::is_same_v<T, MapAreaPtr>) {
                return v ? area_text(*v) : "no area";
            } else if constexpr (std::is_same_v<T, IntList>) {
                return list_text(v, [](int64_t i) { return Text::format("%d", i); });
            } else if constexpr (std::is_same_v<T, Creature::Direction>) {
                // Enum fields carry a prefix, so a direction of 3 reads "dir:3" and cannot pass
                // for the plain number 3 or for another enum.
                return Text::format("dir:%d", int(v));
            } else if constexpr (std::is_same_v<T, Creature::Skull>) {
                return Text::format("skull:%d", int(v));
            } else if constexpr (std::is_same_v<T, Creature::Shield>) {
                return Text::format("shield:%d", int(v));
            } else if constexpr (std::is_same_v<T, LocalPlayerBase::Slot>) {
                return Text::format("slot:%d", int(v));
            } else if constexpr (std::is_same_v<T, Cooldowns::Group>) {
                return Text::format("group:%d", int(v));
            } else if constexpr (std::is_same_v<T, ContainerPtr>) {
                return Text::format("container{%d %s %s %d %s %s}", v->id, item_text(v->item),
                                    Text::quoted(v->name), v->capacity,
                                    v->has_parent ? "parent" : "top",
                                    list_text(v->items, item_text));
            } else if constexpr (std::is_same_v<T, StatsPtr>) {
                return Text::format("stats{%d %d %d %d %d %d %d %d %d %d %d}", v->health,
                                    v->max_health, v->free_capacity, v->experience, v->level,
                                    v->level_percent, v->mana, v->max_mana, v->magic_level,
                                    v->magic_level_percent, v->soul);
            } else if constexpr (std::is_same_v<T, MessagePtr>) {
                return message_text(*v);
            } else if constexpr (std::is_same_v<T, VipPtr>) {
                return Text::format("vip{%d %s %s}", v->id, Text::quoted(v->name),
                                    v->is_online ? "online" : "offline");
            } else if constexpr (std::is_same_v<T, NpcWindowPtr>) {
                return Text::format(
                    "npc{%d kind%d %s %d %d %s}", v->npc_id, int(v->kind), Text::quoted(v->title),
                    v->money, v->balance, list_text(v->pages, [](const NpcWindow::Page& p) {
                        return Text::quoted(p.name) +
                               list_text(p.entries, [](const NpcWindow::Entry& e) {
                                   // An entry without an item prints 0 in the last place, so the
                                   // number of columns stays the same.
                                   return Text::format("%d %s %d %d", e.id, Text::quoted(e.name),
                                                       e.price, e.item ? e.item->id : 0);
                               });
                    }));
            } else if constexpr (std::is_same_v<T, TradePtr>) {
                auto offer = [](const Trade::Offer& o) {
                    return Text::format("%s %d %d", list_text(o.items, item_text), o.gold, o.bank);
                };
                return Text::format("trade{%s %d %d by%d %d %d %s / %s}",
                                    Text::quoted(v->partner_name), int(v->own_state),
                                    int(v->partner_state), int(v->changed_by), v->money, v->balance,
                                    offer(v->own_offer), offer(v->partner_offer));
            } else if constexpr (std::is_same_v<T, TasksPtr>) {
                // Shows how many tasks there are of each sort, not what they hold; a test that
                // cares about their contents has to look at the record itself.
                return Text::format("tasks{dailies %d weeklies %d quests %d}",
                                    int64_t(v->dailies.size()), int64_t(v->weeklies.size()),
                                    int64_t(v->quests.size()));
            } else if constexpr (std::is_same_v<T, ItemLookPtr>) {
                return Text::format("look{%d rarity%d %s}", v->type->id, int(v->rarity),
                                    list_text(v->lines, [](const ItemLook::Line& l) {
                                        return Text::format("%d %s", int(l.kind),
                                                            Text::quoted(l.text));
                                    }));
            } else if constexpr (std::is_same_v<T, ItemNames>) {
                std::string out = "{";
                for (const auto& [id, name] : v) {
                    // The text starts as "{", so a size above 1 means an entry has been written
                    // and a separator is due.
                    if (out.size() > 1) out += ", ";
                    out += Text::format("%d: %s", id, Text::quoted(name));
                }
                return out + "}";
            } else {  // WornItems
                std::string out = "{";
                for (const auto& [slot, type] : v) {
                    if (out.size() > 1) out += ", ";
                    out += Text::format("slot:%d=%d", int(slot), type->id);
                }
                return out + "}";
            }
        },
        field);
}

}  // namespace

// The opcode is printed in decimal, so 0xA0 appears as 160. Fields are counted from 1 but stored
// from 0: a field_count of 2 reads fields[0] and fields[1], and a count of 0 gives just "[160]".
std::string render(const IncomingOp& op) {
    std::string out = Text::format("[%d", op.opcode);
    for (int slot = 1; slot <= op.field_count; slot++) {
        out += ", " + field_text(op.fields[size_t(slot - 1)]);
    }
    return out + "]";
}

// Operations come first, separated by single spaces, and a message with no operations, problem or
// discarded part gives an empty string.
std::string render(const ReferenceMessageReader::Decoded& decoded) {
    std::string out;
    for (const IncomingOp& op : decoded.ops) {
        if (!out.empty()) out += " ";
        out += render(op);
    }
    // The operations read before a problem stay in the text, so a case can state how far decoding
    // got: "[160] ! reason" after one operation, "! reason" after none.
    if (!decoded.problem.empty()) out += (out.empty() ? "! " : " ! ") + decoded.problem;
    if (!decoded.discarded.empty()) out += "discarded: " + decoded.discarded;
    return out;
}

ReferenceMessageReader::Decoded decode(const std::vector<uint8_t>& payload,
                                       ReferenceMessageReader::DecodeContext* context) {
    // Built on the first call and then shared by the later ones. It stays alive after the call
    // returns, while the caller still uses the decoded items.
    static const std::unique_ptr<ItemCatalog> CATALOG = catalog();
    // Without a context from the caller the message is decoded from a blank one. A test that needs
    // state to carry over between messages passes the same context to each call.
    ReferenceMessageReader::DecodeContext fresh;
    return ReferenceMessageReader::read(payload, *CATALOG, context ? *context : fresh);
}

void check(const std::vector<Case>& cases) {
    // Cases get no shared context, so their order does not matter. A mismatch is reported with the
    // case's name and the remaining cases still run.
    for (const Case& c : cases) EXPECT_EQ(render(decode(c.payload)), c.expected) << c.name;
}

}  // namespace incoming_fixture

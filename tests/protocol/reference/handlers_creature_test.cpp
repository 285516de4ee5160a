// The creature and world handlers: single creature values, effects, texts and messages.

#include "parser_fixture.h"

namespace {

using CreatureHandlers = ParserTest;
using WorldHandlers = ParserTest;

// The cases run in order on one creature and build on each other, so "same worn" has to come
// before "new worn". The checks after the loop read the sum of all updates.
TEST_F(CreatureHandlers, UpdatesChangeTheCreatureAndAnnounceByKind) {
    CreaturePtr c = place(8, {4, 4, 7});
    // Set directly, without an update, so that the "same worn" case finds an equal set already in
    // place.
    c->worn[LocalPlayer::Slot::HEAD] = &type(141);
    ModelEvents events(state);
    CreatureLook same;
    // Copied from the creature, because an outfit equal to the current one must be applied without
    // an event.
    same.outfit = c->outfit;
    CreatureLook other;
    other.outfit.look_type = 130;
    WornItems same_worn = {{LocalPlayer::Slot::HEAD, &type(141)}};
    WornItems new_worn = {{LocalPlayer::Slot::HEAD, &type(140)}};
    struct Case {
        const char* name;
        std::function<IncomingOp()> make;
        std::vector<std::string> events;
    };
    // Health, skull and shield share creature_changed, while outfit, barrier, worn items and
    // strikes have events of their own. Light and speed change silently; a listener that shows
    // them has to read the values itself.
    const Case cases[] = {
        {"health 0",
         [] { return op_of(Codes::CREATURE_HEALTH, n(8), n(0)); },
         {"creature_changed 8"}},
        {"light", [] { return op_of(Codes::CREATURE_LIGHT, n(8), n(7), n(215)); }, {}},
        {"speed", [] { return op_of(Codes::CREATURE_SPEED, n(8), n(300)); }, {}},
        {"same outfit", [&] { return op_of(Codes::CREATURE_OUTFIT, n(8), same); }, {}},
        {"other outfit",
         [&] { return op_of(Codes::CREATURE_OUTFIT, n(8), other); },
         {"outfit_changed 8"}},
        {"skull",
         [] { return op_of(Codes::CREATURE_SKULL, n(8), Creature::Skull::WHITE); },
         {"creature_changed 8"}},
        {"shield",
         [] { return op_of(Codes::CREATURE_SHIELD, n(8), Creature::Shield::YELLOW); },
         {"creature_changed 8"}},
        {"barrier",
         [] { return op_of(Codes::CREATURE_BARRIER, n(8), n(500), n(40)); },
         {"barrier_changed 8"}},
        {"same worn", [&] { return op_of(Codes::CREATURE_WORN, n(8), same_worn); }, {}},
        {"new worn",
         [&] { return op_of(Codes::CREATURE_WORN, n(8), new_worn); },
         {"worn_changed 8"}},
        {"strike", [] { return op_of(Codes::CREATURE_MARK, n(8)); }, {"creature_struck 8"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(apply(k.make()).problem, "");
        // Taking the events also empties the recorder, so each case is compared with its own
        // events only.
        EXPECT_EQ(events.take(), k.events);
    }
    EXPECT_EQ(c->health_percent, 0);
    EXPECT_TRUE(c->is_on_map);  // a health of 0 takes nobody off the map
    EXPECT_EQ(c->light_intensity, 7);
    EXPECT_EQ(c->light_color, 215);
    EXPECT_EQ(c->speed, 300);
    EXPECT_EQ(c->outfit.look_type, 130);
    EXPECT_EQ(c->skull, Creature::Skull::WHITE);
    EXPECT_EQ(c->shield, Creature::Shield::YELLOW);
    EXPECT_EQ(c->barrier, 500);
    EXPECT_EQ(c->barrier_percent, 40);
    EXPECT_EQ(c->worn, new_worn);
}

// An update for an unknown id is logged and skipped, and is not a problem that ends the message:
// the ping behind the two updates is still counted. Each id gets its own line.
TEST_F(CreatureHandlers, UpdateForAnUnknownCreatureIsWarnedAndTheMessageGoesOn) {
    ModelEvents events(state);
    engine::LogCapture log;
    const Outcome outcome = apply(op_of(Codes::CREATURE_MARK, n(66)),
                                  op_of(Codes::CREATURE_HEALTH, n(67), n(10)), op_of(Codes::PING));
    EXPECT_EQ(outcome.pings, 1);
    EXPECT_EQ(events.take(), std::vector<std::string>{});
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"Reference game: update for unknown creature 66",
                                        "Reference game: update for unknown creature 67"}));
}

// Codes missing from the effect tables show nothing, as with effect 250 and missile 240. Text is
// treated differently: colour 3 has no entry either, yet both texts appear, as plain.
TEST_F(WorldHandlers, EffectsMissilesAurasAndTextsThroughTheTables) {
    ModelEvents events(state);
    engine::LogCapture log;
    place(8, {4, 4, 7});
    const Position p(4, 4, 7);
    const Position q(6, 4, 7);
    // The repeats of effect 250 and colour 3 are there for the warnings, which must come once for
    // each. Creature 99 was not placed, so its aura has nobody to show on.
    apply(op_of(Codes::WORLD_LIGHT, n(40), n(215)), op_of(Codes::MAGIC_EFFECT, p, n(1)),
          op_of(Codes::MAGIC_EFFECT, p, n(250)), op_of(Codes::MAGIC_EFFECT, p, n(250)),
          op_of(Codes::MISSILE, p, q, n(3)), op_of(Codes::MISSILE, p, q, n(240)),
          op_of(Codes::CREATURE_AURA, n(8), n(1), n(1500)),
          op_of(Codes::CREATURE_AURA, n(99), n(1), n(1500)),
          op_of(Codes::ANIMATED_TEXT, p, n(180), std::string("12")),
          op_of(Codes::ANIMATED_TEXT, p, n(3), std::string("7")),
          op_of(Codes::ANIMATED_TEXT, p, n(3), std::string("8")));
    EXPECT_EQ(state.world_light_intensity, 40);
    EXPECT_EQ(state.world_light_color, 215);
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{
                  "effect_shown (4, 4, 7) blood", "missile_shot (4, 4, 7) (6, 4, 7) arrow",
                  "aura_shown 8 stunned 1500", "text_animated (4, 4, 7) physical 12",
                  "text_animated (4, 4, 7) plain 7", "text_animated (4, 4, 7) plain 8"}));
    // Each missing code is warned about once; an aura for nobody is dropped silently.
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "Reference effect codes: effect 250 is not in data/reference/effects.json",
                  "Reference effect codes: missile 240 is not in data/reference/effects.json",
                  "Reference text colours: colour 3 is not in data/reference/text_colors.json"}));
}

// The second op names the target already recorded, so it gives no event. The test adds no creature
// 12: the id is recorded all the same.
TEST_F(WorldHandlers, AttackSwitchRecordsTheTargetAndAnnouncesOnlyAChange) {
    ModelEvents events(state);
    apply(op_of(Codes::ATTACK_SWITCHED, n(12)), op_of(Codes::ATTACK_SWITCHED, n(12)));
    EXPECT_EQ(state.targets.attacking, 12u);
    EXPECT_EQ(events.take(), std::vector<std::string>{"attacking_changed 12 0"});
}

TEST_F(WorldHandlers, SaidSpellWordsBecomeSpellMessages) {
    struct Case {
        GameMessage::Kind kind;
        const char* text;
        GameMessage::Kind result;
        const char* shown;
    };
    using K = GameMessage::Kind;
    // Only a SAY whose whole text is spell words turns into a SPELL, and it then shows the spell's
    // name in place of the words. A quote starts the parameter, which is dropped from the shown
    // text: Ana is missing from "Heal Friend". Without a quote, as in "vael sa hello", the extra
    // word keeps the text ordinary speech. A monster's words are left as they are.
    const Case cases[] = {
        {K::SAY, "vael sa", K::SPELL, "Heal Self"},
        {K::SAY, "  VAEL Sa dor ", K::SPELL, "Strong Heal"},
        {K::SAY, "vael ten \"Ana", K::SPELL, "Heal Friend"},
        {K::SAY, "vael sa hello", K::SAY, "vael sa hello"},
        {K::SAY, "vael sax", K::SAY, "vael sax"},
        {K::MONSTER_SAY, "vael sa", K::MONSTER_SAY, "vael sa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto message = std::make_unique<GameMessage>(c.kind, "Ana", c.text);
        message->position = {5, 6, 7};
        apply(op_of(Codes::TALK, std::move(message)));
        ASSERT_FALSE(state.messages.empty());
        const GameMessage& added = state.messages.back();
        EXPECT_EQ(added.kind, c.result);
        EXPECT_EQ(added.text, c.shown);
        // Author and position have to survive the change of kind and text.
        EXPECT_EQ(added.author, "Ana");
        EXPECT_EQ(added.position, Position(5, 6, 7));
    }
}

// The answer is plain text that does not say what was looked at, so the handler pairs it with the
// request in state.look_asked. The subject then decides whether the message carries a look, and a
// quiet request turns the answer into an item name without any message.
TEST_F(WorldHandlers, LookAnswersFollowTheRecordedRequest) {
    ModelEvents events(state);
    CreaturePtr player = state.get_or_add_creature(0x10000009);
    player->kind = Creature::Kind::PLAYER;
    player->name = "Ana Vell";
    const ItemPtr loot = item(141);   // pickupable: wants a card
    const ItemPtr fixed = item(140);  // not pickupable
    struct Case {
        const char* name;
        std::optional<LookSubject> asked;
        const char* text;
        std::vector<std::string> events;
        // The three flags tell whether the text joins state.messages, whether that message carries
        // a look, and whether the request is still waiting afterwards.
        bool added;
        bool with_look;
        bool still_asked;
        const char* look_name;
    };
    LookSubject quiet = LookSubject::of_item(loot, LookSubject::Place::CONTAINER);
    quiet.quiet = true;
    // Names are cut out of the sentence: "You see 3 iron keys (Vol:2)." gives "iron keys", and
    // "You see an amber ring." gives "amber ring". A quiet request is used up by any LOOK text,
    // with an empty name for "Nothing.", while a normal one keeps waiting after "Odd.", which does
    // not read as a look answer.
    const Case cases[] = {
        {"quiet",
         quiet,
         "You see 3 iron keys (Vol:2).",
         {"item_named 141 \"iron keys\""},
         false,
         false,
         false,
         ""},
        {"quiet without a description",
         quiet,
         "Nothing.",
         {"item_named 141 \"\""},
         false,
         false,
         false,
         ""},
        {"player",
         LookSubject::of_creature(player),
         "You see Ana Vell (Level 80). She is a bard.",
         {"message_added look You see Ana Vell (Level 80). She is a bard."},
         true,
         true,
         false,
         "Ana Vell"},
        {"fixed item",
         LookSubject::of_item(fixed, LookSubject::Place::GROUND),
         "You see a stone altar.",
         {"message_added look You see a stone altar."},
         true,
         false,
         false,
         ""},
        {"pickupable item",
         LookSubject::of_item(loot, LookSubject::Place::GROUND),
         "You see an amber ring.\nIt weighs 1.00 oz.",
         {"message_added look You see an amber ring.\nIt weighs 1.00 oz."},
         true,
         true,
         false,
         "amber ring"},
        {"not a look text",
         LookSubject::of_item(loot, LookSubject::Place::GROUND),
         "Odd.",
         {"message_added look Odd."},
         true,
         false,
         true,
         ""},
        {"no request",
         std::nullopt,
         "You see a stone altar.",
         {"message_added look You see a stone altar."},
         true,
         false,
         false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew each time, since an answer clears the request and "not a look text" leaves one
        // behind that would spill into the last case.
        state.look_asked = c.asked;
        // Messages pile up over the cases, so only the growth is compared.
        const size_t before = state.messages.size();
        apply(op_of(Codes::TEXT_MESSAGE,
                    std::make_unique<GameMessage>(GameMessage::Kind::LOOK, "", c.text)));
        EXPECT_EQ(events.take(), c.events);
        EXPECT_EQ(state.messages.size(), before + (c.added ? 1 : 0));
        EXPECT_EQ(state.look_asked.has_value(), c.still_asked);
        if (c.added) {
            const GameMessage& m = state.messages.back();
            EXPECT_EQ(m.look.has_value(), c.with_look);
            // The check above does not stop the test on failure, so the look is tested again
            // before it is read.
            if (m.look) {
                EXPECT_EQ(m.look->name, c.look_name);
            }
        }
    }
}

}  // namespace

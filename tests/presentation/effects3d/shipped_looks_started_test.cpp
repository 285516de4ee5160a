// Every look of the effect stage's table is started by something the game ships: an effect,
// missile or aura entry of the effect art, a spell cone, nova, wave, burst or landing, a held
// piece's replacement of the look table, or one of the code paths that name looks themselves
// (the flash for each body the outfits show, the rolls' shot, the wand auras of the wands the
// spells tab knows, held in hand).
// A look that nothing starts is art no player sees.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/aura_art.h"
#include "content/effect_catalog.h"
#include "content/effect_looks.h"
#include "content/item_catalog.h"
#include "content/outfit_catalog.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/text.h"
#include "presentation/effects3d/effect_stage.h"
#include "presentation/effects3d/looks.h"
#include "presentation/world/first_blows.h"

namespace {

using engine::Text;

const engine::Paths& shipped() {
    static const engine::Paths paths(GAME_SOURCE_DIR, "/tmp");
    return paths;
}

// Looks that nothing in the shipped game starts yet, each with its reason (none now).
const std::set<std::string>& left_out() {
    static const std::set<std::string> names = {};
    return names;
}

// The elements of the wands the spells tab knows. The world shows a wand's aura only for a wand
// in hand: the bare hand's element colours the spells tab, and starts no look.
std::vector<std::string> wand_elements() {
    const engine::FileRead file = engine::Files::read_all(shipped().data("data/ui/spells.json"));
    std::string problem;
    const std::optional<engine::Json> table = engine::Json::parse(file.bytes, &problem);
    EXPECT_TRUE(table) << problem;
    std::vector<std::string> out;
    const engine::Json* wand = table ? table->find("wand") : nullptr;
    if (!wand) return out;
    if (const engine::Json* elements = wand->find("elements")) {
        for (const auto& [item, element] : elements->members()) out.push_back(element.as_string());
    }
    return out;
}

// The outfit pieces that the shipped item types show when held or worn.
std::set<std::string> shipped_pieces() {
    std::set<std::string> pieces;
    const std::unique_ptr<ItemCatalog> items = ItemCatalog::load_from(shipped());
    const std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(shipped());
    EXPECT_TRUE(items && outfits);
    if (!items || !outfits) return pieces;
    for (const ItemType* type : items->get_types_by_id()) {
        if (type) pieces.insert(outfits->equipment_of(type->id));
    }
    pieces.erase("");
    return pieces;
}

std::set<std::string> started_names(EffectCatalog& catalog, const EffectLooks& looks,
                                    const OutfitCatalog& outfits) {
    std::set<std::string> started;
    for (int k = 0; k < MagicEffect::COUNT; k++) {
        const EffectCatalog::EffectArt& art = catalog.effect_art(k);
        started.insert(art.look);
        started.insert(art.shielded);
    }
    for (int k = 0; k < Missile::COUNT; k++) started.insert(catalog.missile_art(k).look);
    for (int k = 0; k < CreatureAura::COUNT; k++) {
        started.insert(catalog.aura_art(k).look);
        started.insert(catalog.aura_art(k).held_in);
    }
    for (const EffectCatalog::WaveArt& wave : catalog.wave_arts()) started.insert(wave.look);
    for (const EffectCatalog::BurstArt& burst : catalog.burst_arts()) started.insert(burst.look);
    for (const EffectCatalog::LandingArt& landing : catalog.landing_arts())
        started.insert(landing.look);
    // A held look plays in place of a look started above, for a caster holding its piece: a
    // piece that some shipped item shows.
    const std::set<std::string> shown = shipped_pieces();
    for (const auto& [look, replacements] : looks.held) {
        for (const auto& [piece, replacement] : replacements) {
            if (started.count(look) && shown.count(piece)) started.insert(replacement);
        }
    }
    // Looks whose art names the looks they start: the blight storm's marks on its targets.
    for (const auto& [name, look_class] : EffectStage::LOOKS()) {
        if (const BlightStormArt* storm = looks.art_as<BlightStormArt>(name)) {
            started.insert(storm->target_look);
            started.insert(storm->tick_look);
        }
    }
    // Code paths: the flash's gesture, its going and coming, each as the mage's body plays it
    // (every outfit the game ships), and the tear it leaves 1 to 3 tiles long; the shot of a
    // roll; the aura of each wand's element.
    for (const int look_type : outfits.look_types()) {
        for (const std::string_view flash : {FlashLooks::GESTURE, FlashLooks::OUT, FlashLooks::IN})
            started.insert(FlashLooks::by_body(flash, outfits.name_of(look_type)));
    }
    for (int d = 1; d <= 3; d++) started.insert(Text::format(FlashLooks::TEAR, d));
    started.insert("roll_shot");
    for (const std::string& element : wand_elements())
        started.insert(Text::format(WandAura::LOOK, element));
    started.erase("");
    return started;
}

}  // namespace

TEST(ShippedLooksStarted, EveryLookOfTheTableIsStartedOrListedWithItsReason) {
    std::unique_ptr<EffectCatalog> catalog = EffectCatalog::load_from(shipped());
    ASSERT_TRUE(catalog);
    const EffectLooks looks = EffectLooks::load_from(shipped());
    ASSERT_EQ(looks.problem, "");
    const std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(shipped());
    ASSERT_TRUE(outfits);
    ASSERT_EQ(outfits->problem, "");
    const std::set<std::string> started = started_names(*catalog, looks, *outfits);
    std::string never, listed_but_started;
    for (const auto& [name, look_class] : EffectStage::LOOKS()) {
        const std::string look(name);
        const bool is_started = started.count(look) > 0, is_left = left_out().count(look) > 0;
        if (!is_started && !is_left) never += " " + look;
        if (is_started && is_left) listed_but_started += " " + look;
    }
    EXPECT_EQ(never, "") << "looks of the table that nothing starts";
    EXPECT_EQ(listed_but_started, "") << "looks listed as left out that something starts";
    // Every name started is a look the stage can play: a row of its table (or a part of one).
    for (const std::string& name : started) {
        const std::string whole = name.substr(0, name.find('.'));
        EXPECT_TRUE(!EffectStage::class_of(name).empty() || !EffectStage::class_of(whole).empty())
            << name << " is started but the stage has no look of that name";
    }
}

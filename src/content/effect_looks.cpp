// The look table: reading the look file, the held replacements, the check against the effect
// art catalog, and the fixed table of readers.

#include "content/effect_looks.h"

#include "content/aura_art.h"
#include "content/area_art.h"
#include "content/arrow_rain_art.h"
#include "content/beam_art.h"
#include "content/charge_art.h"
#include "content/effect_catalog.h"
#include "content/missile_art.h"
#include "content/druid_art.h"
#include "content/flipbook_art.h"
#include "content/particle_look_art.h"
#include "content/rampart_art.h"
#include "content/roll_art.h"
#include "content/ways_art.h"
#include "engine/log.h"
#include "engine/text.h"
#include "model/kinds.h"

using engine::Json;
using engine::Text;

// --- readers -------------------------------------------------------------------------------

const std::map<std::string_view, std::string_view>& EffectLooks::READERS() {
    // Built once, on the first call. Keys and values are views of string literals, which live as
    // long as the program, so nothing is copied. A value has to be spelled exactly like a key of
    // built_readers(): read() goes from look name to reader name here and from reader name to
    // function there, so "blast" gives "ParticleLookArt" and that gives
    // ParticleLookArt::from_entry. A look of the file whose name has no line here gets no art and
    // ends up in `skipped`.
    static const std::map<std::string_view, std::string_view> table = {
    {"arrow_fan", "FlipbookArt"},
    {"arrow_fan_crossbow", "FlipbookArt"},
    {"chain_hit_death", "FlipbookArt"},
    {"chain_hit_energy", "FlipbookArt"},
    {"chain_hit_fire", "FlipbookArt"},
    {"chain_hit_ice", "FlipbookArt"},
    {"cleanse", "FlipbookArt"},
    {"conjure_blast_arrows", "FlipbookArt"},
    {"conjure_forge_arrows", "FlipbookArt"},
    {"conjure_forge_bolts", "FlipbookArt"},
    {"conjure_storm_bolts", "FlipbookArt"},
    {"conjure_venom_arrows", "FlipbookArt"},
    {"druid_barkskin", "FlipbookArt"},
    {"druid_bone_host", "FlipbookArt"},
    {"druid_call_beast", "FlipbookArt"},
    {"druid_green_rings", "FlipbookArt"},
    {"druid_mimic", "FlipbookArt"},
    {"druid_ration", "FlipbookArt"},
    {"druid_shackle", "FlipbookArt"},
    {"druid_tame", "FlipbookArt"},
    {"druid_thicket", "FlipbookArt"},
    {"earthquake", "FlipbookArt"},
    {"field_energy", "FlipbookArt"},
    {"field_poison", "FlipbookArt"},
    {"fire_bomb_burst", "FlipbookArt"},
    {"mend", "FlipbookArt"},
    {"mend_greater", "FlipbookArt"},
    {"rod_earth_hit", "FlipbookArt"},
    {"rod_holy_hit", "FlipbookArt"},
    {"rod_nature_hit", "FlipbookArt"},
    {"rod_wind_hit", "FlipbookArt"},
    {"sorc_burst_hit", "FlipbookArt"},
    {"sorc_cinder_hit", "FlipbookArt"},
    {"sorc_crumble", "FlipbookArt"},
    {"sorc_doom_hit", "FlipbookArt"},
    {"sorc_heavy_dart_hit", "FlipbookArt"},
    {"sorc_imbue", "FlipbookArt"},
    {"sorc_light_dart_hit", "FlipbookArt"},
    {"sorc_quench", "FlipbookArt"},
    {"sorc_reveal", "FlipbookArt"},
    {"sorc_soulburn_hit", "FlipbookArt"},
    {"sorc_static_hit", "FlipbookArt"},
    {"sorc_vanish", "FlipbookArt"},
    {"soul_leech_heal", "FlipbookArt"},
    {"soul_mark", "FlipbookArt"},
    {"soul_mark_burst", "FlipbookArt"},
    {"steady_aim_aura", "FlipbookArt"},
    {"ultimate_pulse_death", "FlipbookArt"},
    {"util_bright_glow", "FlipbookArt"},
    {"util_daybreak", "FlipbookArt"},
    {"util_float", "FlipbookArt"},
    {"util_gale_step", "FlipbookArt"},
    {"util_glow", "FlipbookArt"},
    {"util_seek", "FlipbookArt"},
    {"util_skyrope", "FlipbookArt"},
    {"util_swift_step", "FlipbookArt"},
    {"whirlwind", "FlipbookArt"},
    {"smite_death", "WaysFlipbookArt"},
    {"smite_energy", "WaysFlipbookArt"},
    {"smite_fire", "WaysFlipbookArt"},
    {"smite_ice", "WaysFlipbookArt"},
    {"fan_death", "WaysFlipbookArt"},
    {"fan_energy", "WaysFlipbookArt"},
    {"fan_fire", "WaysFlipbookArt"},
    {"fan_ice", "WaysFlipbookArt"},
    {"flash_gesture_female", "WaysFlipbookArt"},
    {"flash_gesture_male", "WaysFlipbookArt"},
    {"flash_in_female", "WaysFlipbookArt"},
    {"flash_in_male", "WaysFlipbookArt"},
    {"flash_out_female", "WaysFlipbookArt"},
    {"flash_out_male", "WaysFlipbookArt"},
    {"flash_tear_1", "WaysFlipbookArt"},
    {"flash_tear_2", "WaysFlipbookArt"},
    {"flash_tear_3", "WaysFlipbookArt"},
    {"great_fan_death", "WaysFlipbookArt"},
    {"great_fan_energy", "WaysFlipbookArt"},
    {"great_fan_fire", "WaysFlipbookArt"},
    {"great_fan_ice", "WaysFlipbookArt"},
    {"great_lance_death", "WaysFlipbookArt"},
    {"great_lance_energy", "WaysFlipbookArt"},
    {"great_lance_fire", "WaysFlipbookArt"},
    {"great_lance_ice", "WaysFlipbookArt"},
    {"lance_death", "WaysFlipbookArt"},
    {"lance_energy", "WaysFlipbookArt"},
    {"lance_fire", "WaysFlipbookArt"},
    {"lance_ice", "WaysFlipbookArt"},
    {"manashield_break", "WaysFlipbookArt"},
    {"wand_aura_death", "WaysFlipbookArt"},
    {"wand_aura_earth", "WaysFlipbookArt"},
    {"wand_aura_energy", "WaysFlipbookArt"},
    {"wand_aura_fire", "WaysFlipbookArt"},
    {"wand_aura_holy", "WaysFlipbookArt"},
    {"wand_aura_ice", "WaysFlipbookArt"},
    {"wand_aura_nature", "WaysFlipbookArt"},
    {"wand_aura_wind", "WaysFlipbookArt"},
    {"blast", "ParticleLookArt"},
    {"blast_area", "ParticleLookArt"},
    {"blessing_tick", "ParticleLookArt"},
    {"block", "ParticleLookArt"},
    {"blood", "ParticleLookArt"},
    {"death_area", "ParticleLookArt"},
    {"energy", "ParticleLookArt"},
    {"energy_impact", "ParticleLookArt"},
    {"energy_strike", "ParticleLookArt"},
    {"fire", "ParticleLookArt"},
    {"fire_area", "ParticleLookArt"},
    {"fire_impact", "ParticleLookArt"},
    {"frost_impact", "ParticleLookArt"},
    {"hit_area", "ParticleLookArt"},
    {"level_up", "ParticleLookArt"},
    {"life_potion", "ParticleLookArt"},
    {"magic_level_up", "ParticleLookArt"},
    {"mana_loss", "ParticleLookArt"},
    {"mana_potion", "ParticleLookArt"},
    {"poison", "ParticleLookArt"},
    {"poison_area", "ParticleLookArt"},
    {"poison_impact", "ParticleLookArt"},
    {"puff", "ParticleLookArt"},
    {"rings_yellow", "ParticleLookArt"},
    {"shield_sparks", "ParticleLookArt"},
    {"skill_up", "ParticleLookArt"},
    {"sound_blue", "ParticleLookArt"},
    {"sound_green", "ParticleLookArt"},
    {"sound_purple", "ParticleLookArt"},
    {"sound_red", "ParticleLookArt"},
    {"sound_white", "ParticleLookArt"},
    {"sound_yellow", "ParticleLookArt"},
    {"sparkle_blue", "ParticleLookArt"},
    {"sparkle_green", "ParticleLookArt"},
    {"sparkle_red", "ParticleLookArt"},
    {"teleport", "ParticleLookArt"},
    {"chain_death", "ChainMissileArt"},
    {"chain_energy", "ChainMissileArt"},
    {"chain_fire", "ChainMissileArt"},
    {"chain_ice", "ChainMissileArt"},
    {"rod_earth_missile", "ChainMissileArt"},
    {"rod_holy_missile", "ChainMissileArt"},
    {"rod_nature_missile", "ChainMissileArt"},
    {"rod_wind_missile", "ChainMissileArt"},
    {"thrown_knife", "ThrownArt"},
    {"thrown_rock", "ThrownArt"},
    {"thrown_snowball", "ThrownArt"},
    {"thrown_spear", "ThrownArt"},
    {"thrown_star", "ThrownArt"},
    {"thrown_stone", "ThrownArt"},
    {"poison_storm_target", "CrownArt"},
    {"poison_storm_tick", "CrownArt"},
    {"rampart_target", "CrownArt"},
    {"taunt_target", "CrownArt"},
    {"sorc_doom_missile", "HandMissileArt"},
    {"sorc_fire_missile", "HandMissileArt"},
    {"sorc_static_missile", "HandMissileArt"},
    {"sorc_ward_missile", "HandMissileArt"},
    {"ultimate_death", "NovaArt"},
    {"ultimate_energy", "NovaArt"},
    {"ultimate_fire", "NovaArt"},
    {"ultimate_ice", "NovaArt"},
    {"rain_death", "SkyRainArt"},
    {"rain_energy", "SkyRainArt"},
    {"rain_fire", "SkyRainArt"},
    {"rain_ice", "SkyRainArt"},
    {"energy_beam", "BeamArt"},
    {"energy_wave", "BeamArt"},
    {"great_energy_beam", "BeamArt"},
    {"death_missile", "MissileFlightArt"},
    {"energy_missile", "MissileFlightArt"},
    {"poison_missile", "MissileFlightArt"},
    {"arrow_rain", "ArrowRainArt"},
    {"druid_vital_leaves", "AuraFlipbookArt"},
    {"stunned", "AuraLookArt"},
    {"blessing", "BlessingArt"},
    {"poison_storm", "BlightStormArt"},
    {"charge", "ChargeArt"},
    {"crystal_arrow", "CrystalArrowArt"},
    {"fire_orb", "FireOrbArt"},
    {"hurricane", "HurricaneArt"},
    {"magic_shield", "ManaShieldArt"},
    {"restoration", "MendArt"},
    {"meteor_rain", "MeteorRainArt"},
    {"rampart", "RampartArt"},
    {"rampart_blow", "RampartBlowArt"},
    {"rampart_aura", "RampartWallArt"},
    {"roll", "RollArt"},
    {"roll_shot", "RollShotArt"},
    {"roots", "RootsArt"},
    {"shapeshift", "ShapeshiftArt"},
    {"soul_leech_thread", "SoulThreadArt"},
    {"thornbush", "SproutArt"},
    {"storm_nova", "StormArt"},
    {"taunt", "TauntArt"},
    };
    return table;
}

// Maps a reader's name to the format of its messages. The texts are written out because they can't
// be derived from the names by one rule: "CrystalArrowArt" gives "Crystal Arrow art" with a
// capital in the second word, while "FireOrbArt" gives "Fire orb art".
const std::map<std::string_view, std::string_view>& EffectLooks::MESSAGE_FORMS() {
    // Each reader name used in READERS() has a form here, and each form holds exactly one %s for
    // the message. A new reader needs a line in this table as well as in the other two.
    static const std::map<std::string_view, std::string_view> forms = {
        {"FlipbookArt","Flipbook art: %s"},
        {"WaysFlipbookArt","Ways flipbook art: %s"},
        {"ParticleLookArt","Particle look art: %s"},
        {"ChainMissileArt","Chain missile art: %s"},
        {"ThrownArt","Thrown art: %s"},
        {"CrownArt","Crown art: %s"},
        {"HandMissileArt","Hand missile art: %s"},
        {"NovaArt","Nova art: %s"},
        {"SkyRainArt","Sky rain art: %s"},
        {"BeamArt","Beam art: %s"},
        {"MissileFlightArt","Missile flight art: %s"},
        {"ArrowRainArt","Arrow rain art: %s"},
        {"AuraFlipbookArt","Aura flipbook art: %s"},
        {"AuraLookArt","Aura look art: %s"},
        {"BlessingArt","Blessing art: %s"},
        {"BlightStormArt","Blight Storm art: %s"},
        {"ChargeArt","Charge art: %s"},
        {"CrystalArrowArt","Crystal Arrow art: %s"},
        {"FireOrbArt","Fire orb art: %s"},
        {"HurricaneArt","Hurricane art: %s"},
        {"ManaShieldArt","Mana shield art: %s"},
        {"MendArt","Mend art: %s"},
        {"MeteorRainArt","Meteor rain art: %s"},
        {"RampartArt","Rampart art: %s"},
        {"RampartBlowArt","Rampart blow art: %s"},
        {"RampartWallArt","Rampart wall art: %s"},
        {"RollArt","Roll art: %s"},
        {"RollShotArt","Roll shot art: %s"},
        {"RootsArt","Roots art: %s"},
        {"ShapeshiftArt","Shapeshift art: %s"},
        {"SoulThreadArt","Soul thread art: %s"},
        {"SproutArt","Sprout art: %s"},
        {"StormArt","Storm art: %s"},
        {"TauntArt","Taunt art: %s"},
    };
    return forms;
}

// The functions behind the reader names, used by read() when its caller gives no table of its own.
// Each takes one look's entry and the files shared by the whole load, and answers with the art, or
// with an empty one that makes read() skip the look.
const EffectLooks::Readers& EffectLooks::built_readers() {
    // Each lambda spells out its return type Art, so the differing results of the from_entry
    // functions turn into the one type that `arts` holds. None of them captures anything, so the
    // table can be kept for the whole run.
    static const Readers readers = {
        {"ParticleLookArt",
         [](const Json& e, LookFiles& f) -> Art { return ParticleLookArt::from_entry(e, f); }},
        {"FlipbookArt", [](const Json& e, LookFiles& f) -> Art { return FlipbookArt::from_entry(e, f); }},
        {"WaysFlipbookArt",
         [](const Json& e, LookFiles& f) -> Art { return WaysFlipbookArt::from_entry(e, f); }},
        {"AuraFlipbookArt",
         [](const Json& e, LookFiles& f) -> Art { return AuraFlipbookArt::from_entry(e, f); }},
        {"CrownArt", [](const Json& e, LookFiles& f) -> Art { return CrownArt::from_entry(e, f); }},
        {"AuraLookArt", [](const Json& e, LookFiles& f) -> Art { return AuraLookArt::from_entry(e, f); }},
        {"BlightStormArt", [](const Json& e, LookFiles& f) -> Art { return BlightStormArt::from_entry(e, f); }},
        {"HurricaneArt", [](const Json& e, LookFiles& f) -> Art { return HurricaneArt::from_entry(e, f); }},
        {"ManaShieldArt", [](const Json& e, LookFiles& f) -> Art { return ManaShieldArt::from_entry(e, f); }},
        {"MendArt", [](const Json& e, LookFiles& f) -> Art { return MendArt::from_entry(e, f); }},
        {"MissileFlightArt", [](const Json& e, LookFiles& f) -> Art { return MissileFlightArt::from_entry(e, f); }},
        {"ChainMissileArt", [](const Json& e, LookFiles& f) -> Art { return ChainMissileArt::from_entry(e, f); }},
        {"HandMissileArt", [](const Json& e, LookFiles& f) -> Art { return HandMissileArt::from_entry(e, f); }},
        {"ThrownArt", [](const Json& e, LookFiles& f) -> Art { return ThrownArt::from_entry(e, f); }},
        {"NovaArt", [](const Json& e, LookFiles& f) -> Art { return NovaArt::from_entry(e, f); }},
        {"MeteorRainArt", [](const Json& e, LookFiles& f) -> Art { return MeteorRainArt::from_entry(e, f); }},
        {"SkyRainArt", [](const Json& e, LookFiles& f) -> Art { return SkyRainArt::from_entry(e, f); }},
        {"StormArt", [](const Json& e, LookFiles& f) -> Art { return StormArt::from_entry(e, f); }},
        {"RampartArt", [](const Json& e, LookFiles& f) -> Art { return RampartArt::from_entry(e, f); }},
        {"RampartWallArt", [](const Json& e, LookFiles& f) -> Art { return RampartWallArt::from_entry(e, f); }},
        {"RampartBlowArt", [](const Json& e, LookFiles& f) -> Art { return RampartBlowArt::from_entry(e, f); }},
        {"TauntArt", [](const Json& e, LookFiles& f) -> Art { return TauntArt::from_entry(e, f); }},
        {"RollArt", [](const Json& e, LookFiles& f) -> Art { return RollArt::from_entry(e, f); }},
        {"RollShotArt", [](const Json& e, LookFiles& f) -> Art { return RollShotArt::from_entry(e, f); }},
        {"RootsArt", [](const Json& e, LookFiles& f) -> Art { return RootsArt::from_entry(e, f); }},
        {"SproutArt", [](const Json& e, LookFiles& f) -> Art { return SproutArt::from_entry(e, f); }},
        {"ShapeshiftArt", [](const Json& e, LookFiles& f) -> Art { return ShapeshiftArt::from_entry(e, f); }},
        {"SoulThreadArt", [](const Json& e, LookFiles& f) -> Art { return SoulThreadArt::from_entry(e, f); }},
        {"BeamArt", [](const Json& e, LookFiles& f) -> Art { return BeamArt::from_entry(e, f); }},
        {"BlessingArt", [](const Json& e, LookFiles& f) -> Art { return BlessingArt::from_entry(e, f); }},
        {"ChargeArt", [](const Json& e, LookFiles& f) -> Art { return ChargeArt::from_entry(e, f); }},
        {"CrystalArrowArt",
         [](const Json& e, LookFiles& f) -> Art { return CrystalArrowArt::from_entry(e, f); }},
        {"FireOrbArt", [](const Json& e, LookFiles& f) -> Art { return FireOrbArt::from_entry(e, f); }},
        {"ArrowRainArt", [](const Json& e, LookFiles& f) -> Art { return ArrowRainArt::from_entry(e, f); }},
    };
    return readers;
}

// --- the table -----------------------------------------------------------------------------

EffectLooks EffectLooks::load_from(const engine::Paths& paths, std::string_view path,
                                   const Readers* readers) {
    // The loader's own account of a failure is dropped: a file that can't be loaded is reported
    // with the same words as one of another format, so callers see a single message for both.
    std::string ignored;
    const std::optional<Json> root = Json::load_file(paths.data(path), &ignored);
    if (!root) {
        // The table comes back without looks and with `problem` set. Failure is told only through
        // that field, so a caller has to look at it.
        EffectLooks t;
        t.problem = Text::format("%s is not effect look format %d", path, FORMAT_VERSION);
        return t;
    }
    // One LookFiles serves all the entries of this load. It and the parsed file end with this
    // function while the arts live on in the returned table, so a reader must not leave a
    // reference to its entry or to `files` in the art it makes.
    LookFiles files(paths);
    return read(*root, path, files, readers);
}

// Fills the table in two passes, the looks and then the held replacements. Only a wrong head of
// the file stops it; any later trouble costs just the entry concerned, and the table comes back
// with what was good.
EffectLooks EffectLooks::read(const Json& root, std::string_view path, LookFiles& files,
                              const Readers* readers) {
    EffectLooks t;
    // A null table means the built-in readers. A caller may hand in its own, even one with few
    // names; looks whose reader isn't in it are logged and skipped.
    if (!readers) readers = &built_readers();
    // The order of the tests matters: the root is known to be an object before it is indexed, and
    // "format" to be a number before its value is taken. The version is compared as a real number,
    // so a fractional one is refused instead of being rounded to a match.
    if (!root.is_object() || !root["format"].is_number() ||
        root["format"].as_real() != FORMAT_VERSION || !root["looks"].is_object()) {
        t.problem = Text::format("%s is not effect look format %d", path, FORMAT_VERSION);
        return t;
    }
    // Keeps the first problem only. With two bad looks and a bad "held", `problem` names the first
    // bad look; the names of both looks are still found in `skipped`.
    const auto note = [&t](const std::string& problem) {
        if (t.problem.empty()) t.problem = problem;
    };
    for (const Json::Member& m : root["looks"].members()) {
        const std::string& name = m.first;
        Art art;
        // The look's name alone chooses its reader; nothing inside the entry is consulted for
        // that. A name unknown to READERS() leaves `art` empty and falls through to the skip
        // below, without a log line.
        const auto reader_name = READERS().find(name);
        if (reader_name != READERS().end()) {
            const auto reader = readers->find(reader_name->second);
            if (reader != readers->end()) {
                art = reader->second(m.second, files);
            } else {
                // This goes to the log because the message noted below speaks only of a look that
                // isn't good and wouldn't tell that its reader was absent from the table in use.
                engine::Log::error(Text::format("EffectLooks: %s is read by %s, which this build lacks",
                                                name, reader_name->second));
            }
        }
        // Three cases meet here: no reader, a reader that returned nothing, and a name already
        // taken. For a repeated name the first art stays and the later one is dropped, so that
        // name stands in both `order` and `skipped`.
        if (!art || t.arts.count(name)) {
            // A bad entry costs only its own look: the rest of the file is still read.
            note(Text::format("%s has no good look %s", path, name));
            t.skipped.push_back(name);
            continue;
        }
        // `arts` and `order` grow together, so `order` lists exactly the names in `arts`, once
        // each and in the order of the file.
        t.arts.emplace(name, std::move(art));
        t.order.push_back(name);
    }
    // Must come after the loop over the looks, since each held entry is checked against the
    // finished `arts`. The key is optional: without it there are no replacements and no problem is
    // noted.
    const Json* held = root.find("held");
    if (held) {
        const std::string problem = t._read_held(*held);
        if (!problem.empty()) note(Text::format("%s: %s", path, problem));
    }
    return t;
}

// Reads a table of the shape look, then piece, then replacement look. Good entries go into `held`
// even when others are bad; the answer is the problem of the first bad one, or empty when there
// was none.
std::string EffectLooks::_read_held(const Json& entry) {
    if (!entry.is_object()) return "held is not a table";
    std::string first;
    for (const Json::Member& m : entry.members()) {
        const std::string& look = m.first;
        std::string problem;
        // The look must have been read successfully, so one that read() skipped also loses its
        // held entry. An empty table of pieces counts as a problem too, which keeps every list in
        // `held` non-empty.
        if (!arts.count(look) || !m.second.is_object() || m.second.size() == 0) {
            problem = Text::format("held names %s, no look with pieces", look);
        } else {
            // Collected aside and stored only when all of its pieces are good. If the second of
            // three pieces names no look, the first isn't kept either and the look has no
            // replacements at all.
            std::vector<std::pair<std::string, std::string>> pieces;
            for (const Json::Member& p : m.second.members()) {
                // A replacement has to be a key of `arts` by its whole name. That is what lets
                // look_held() hand out a replacement without checking it again.
                if (!p.second.is_string() || !arts.count(p.second.as_string())) {
                    problem = Text::format("the look %s held with %s is no look", look, p.first);
                    break;
                }
                pieces.emplace_back(p.first, p.second.as_string());
            }
            // Assignment, not insertion: should a look come twice under "held", the later good
            // entry replaces the earlier one, unlike among the looks, where the first wins. The
            // list keeps the file's order of pieces.
            if (problem.empty()) held[look] = std::move(pieces);
        }
        if (!problem.empty() && first.empty()) first = problem;
    }
    return first;
}

// Finds the art by the part of the name before the first dot, so "roll.x" and "roll" give the same
// art. What follows the dot isn't examined here. An unknown name gives an empty art, which callers
// have to test for.
EffectLooks::Art EffectLooks::art_of(std::string_view look_name) const {
    // Without a dot this is npos, and substr(0, npos) is then the whole name, so plain names need
    // no case of their own.
    const size_t dot = look_name.find('.');
    const auto it = arts.find(look_name.substr(0, dot));
    return it == arts.end() ? nullptr : it->second;
}

// Gives the look to show in place of `look_name` for someone with these pieces, or the name itself
// when nothing applies. The name is matched whole here, with no cut at a dot as in art_of().
std::string EffectLooks::look_held(const std::string& look_name,
                                   const std::vector<std::string>& pieces) const {
    const auto it = held.find(look_name);
    if (it == held.end()) return look_name;
    // The caller's order of pieces decides, not the file's. If the file lists A before B and the
    // caller passes B, A, then B's replacement is returned. A replacement isn't looked up again in
    // `held`, so replacements don't chain.
    for (const std::string& piece : pieces) {
        for (const auto& [held_piece, replacement] : it->second) {
            if (held_piece == piece) return replacement;
        }
    }
    return look_name;
}

// Compares the looks named by the effect catalog with the looks read here and returns a message
// for the first one without art: effects first, then missiles, bursts and auras. An empty answer
// means each named look has an art. A look that read() skipped shows up here as soon as the
// catalog names it.
std::string EffectLooks::check(EffectCatalog& catalog) const {
    // The messages name the default path, whatever path the table was actually read from.
    const std::string path(DEFAULT_PATH);
    // An empty name means that the entry asks for no look, and passes. Others go through art_of(),
    // so only the part before a dot is checked: "roll.x" passes whenever "roll" was read.
    const auto lacks = [this](const std::string& look) { return !look.empty() && !art_of(look); };
    // Relies on the kinds being numbered from 0 to COUNT - 1 without gaps, as each number is also
    // turned into a Kind for its name. The missiles and auras below depend on the same.
    for (int k = 0; k < MagicEffect::COUNT; k++) {
        const std::string& look = catalog.effect_art(k).look;
        if (lacks(look)) {
            return Text::format("the effect %s names the look %s, which %s lacks",
                                MagicEffect::name_of(MagicEffect::Kind(k)), look, path);
        }
    }
    for (int k = 0; k < Missile::COUNT; k++) {
        const std::string& look = catalog.missile_art(k).look;
        if (lacks(look)) {
            return Text::format("the missile %s names the look %s, which %s lacks",
                                Missile::name_of(Missile::Kind(k)), look, path);
        }
    }
    // Bursts are walked as a list and not by kind, so the message has no name to give and
    // identifies the entry by its look alone.
    for (const EffectCatalog::BurstArt& burst : catalog.burst_arts()) {
        if (lacks(burst.look)) {
            return Text::format("a burst names the look %s, which %s lacks", burst.look, path);
        }
    }
    for (int k = 0; k < CreatureAura::COUNT; k++) {
        const std::string& look = catalog.aura_art(k).look;
        if (lacks(look)) {
            return Text::format("the aura %s names the look %s, which %s lacks",
                                CreatureAura::name_of(CreatureAura::Kind(k)), look, path);
        }
    }
    return "";
}

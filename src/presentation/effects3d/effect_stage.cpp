/*
 * Plays effect looks in one shared 3D scene and renders them into two pictures, ground and air,
 * which are laid over the view. add() puts a look into the scene and into _played, expire() takes
 * it out of both, and show() places, poses and clips what is playing, then settles which part of
 * each picture is drawn anew. draw_pictures() relies on the view rectangle, layers and filter that
 * the last show() left behind. The scene owns the looks and _played only borrows them, so the two
 * must change together. warm_up() draws the looks ahead of play, and frame() counts that down and
 * clears them away.
 */
#include "presentation/effects3d/effect_stage.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/text.h"
#include "presentation/effects3d/effect_particles.h"
#include "presentation/effects3d/effect_shaders.h"
#include "presentation/effects3d/flipbook_frames.h"
#include "presentation/effects3d/looks.h"
#include "presentation/effects3d/missile_looks.h"
#include "presentation/effects3d/spray_merge.h"
#include "presentation/world/light_map.h"
#include "presentation/world/video_camera.h"

using engine::Text;
using engine::Vec2;
using engine::Vec3;

// --- constants and records -------------------------------------------------------------------

const std::vector<std::pair<std::string_view, std::string_view>>& EffectStage::LOOKS() {
    // Pairs a look's name with the key of its class in `classes`; many names share a class and
    // differ by their art. A name that is absent here has no class, so add() refuses it, and
    // warm_up() goes through the table in this order.
    static const std::vector<std::pair<std::string_view, std::string_view>> table = {
        {"conjure_forge_arrows", "Flipbook"},
        {"conjure_venom_arrows", "Flipbook"},
        {"conjure_forge_bolts", "Flipbook"},
        {"conjure_blast_arrows", "Flipbook"},
        {"conjure_storm_bolts", "Flipbook"},
        {"util_glow", "Flipbook"},
        {"util_bright_glow", "Flipbook"},
        {"util_seek", "Flipbook"},
        {"util_swift_step", "Flipbook"},
        {"util_skyrope", "Flipbook"},
        {"util_float", "Flipbook"},
        {"sorc_reveal", "Flipbook"},
        {"sorc_imbue", "Flipbook"},
        {"sorc_vanish", "Flipbook"},
        {"util_gale_step", "Flipbook"},
        {"util_daybreak", "Flipbook"},
        {"druid_ration", "Flipbook"},
        {"sorc_static_hit", "Flipbook"},
        {"sorc_doom_hit", "Flipbook"},
        {"sorc_light_dart_hit", "Flipbook"},
        {"sorc_heavy_dart_hit", "Flipbook"},
        {"sorc_cinder_hit", "Flipbook"},
        {"sorc_burst_hit", "Flipbook"},
        {"sorc_soulburn_hit", "Flipbook"},
        {"sorc_quench", "Flipbook"},
        {"sorc_crumble", "Flipbook"},
        {"druid_call_beast", "Flipbook"},
        {"druid_bone_host", "Flipbook"},
        {"druid_green_rings", "Flipbook"},
        {"druid_shackle", "Flipbook"},
        {"druid_thicket", "Flipbook"},
        {"druid_barkskin", "Flipbook"},
        {"druid_tame", "Flipbook"},
        {"druid_mimic", "Flipbook"},
        {"soul_mark_burst", "Flipbook"},
        {"soul_mark", "Flipbook"},
        {"ultimate_pulse_death", "Flipbook"},
        {"soul_leech_heal", "Flipbook"},
        {"fire_bomb_burst", "Flipbook"},
        {"chain_hit_ice", "Flipbook"},
        {"rod_earth_hit", "Flipbook"},
        {"rod_nature_hit", "Flipbook"},
        {"rod_holy_hit", "Flipbook"},
        {"rod_wind_hit", "Flipbook"},
        {"chain_hit_death", "Flipbook"},
        {"chain_hit_energy", "Flipbook"},
        {"chain_hit_fire", "Flipbook"},
        {"arrow_fan", "Flipbook"},
        {"arrow_fan_crossbow", "Flipbook"},
        {"steady_aim_aura", "Flipbook"},
        {"cleanse", "Flipbook"},
        {"earthquake", "Flipbook"},
        {"mend", "Flipbook"},
        {"mend_greater", "Flipbook"},
        {"whirlwind", "Flipbook"},
        {"blast", "ParticleLook"},
        {"blast_area", "ParticleLook"},
        {"frost_impact", "ParticleLook"},
        {"blessing_tick", "ParticleLook"},
        {"block", "ParticleLook"},
        {"blood", "ParticleLook"},
        {"death_area", "ParticleLook"},
        {"energy", "ParticleLook"},
        {"energy_impact", "ParticleLook"},
        {"fire", "ParticleLook"},
        {"fire_area", "ParticleLook"},
        {"fire_impact", "ParticleLook"},
        {"hit_area", "ParticleLook"},
        {"level_up", "ParticleLook"},
        {"life_potion", "ParticleLook"},
        {"magic_level_up", "ParticleLook"},
        {"mana_loss", "ParticleLook"},
        {"mana_potion", "ParticleLook"},
        {"poison", "ParticleLook"},
        {"poison_area", "ParticleLook"},
        {"poison_impact", "ParticleLook"},
        {"puff", "ParticleLook"},
        {"rings_yellow", "ParticleLook"},
        {"shield_sparks", "ParticleLook"},
        {"skill_up", "ParticleLook"},
        {"sound_blue", "ParticleLook"},
        {"sound_green", "ParticleLook"},
        {"sound_purple", "ParticleLook"},
        {"sound_red", "ParticleLook"},
        {"sound_white", "ParticleLook"},
        {"sound_yellow", "ParticleLook"},
        {"sparkle_blue", "ParticleLook"},
        {"sparkle_green", "ParticleLook"},
        {"sparkle_red", "ParticleLook"},
        {"teleport", "ParticleLook"},
        {"great_fan_ice", "WaysFlipbook"},
        {"great_fan_death", "WaysFlipbook"},
        {"great_fan_fire", "WaysFlipbook"},
        {"fan_ice", "WaysFlipbook"},
        {"great_lance_ice", "WaysFlipbook"},
        {"great_lance_death", "WaysFlipbook"},
        {"lance_ice", "WaysFlipbook"},
        {"manashield_break", "WaysFlipbook"},
        {"flash_gesture_male", "WaysFlipbook"},
        {"flash_gesture_female", "WaysFlipbook"},
        {"flash_out_male", "WaysFlipbook"},
        {"flash_out_female", "WaysFlipbook"},
        {"flash_in_male", "WaysFlipbook"},
        {"flash_in_female", "WaysFlipbook"},
        {"flash_tear_1", "WaysFlipbook"},
        {"flash_tear_2", "WaysFlipbook"},
        {"flash_tear_3", "WaysFlipbook"},
        {"fan_death", "WaysFlipbook"},
        {"great_lance_fire", "WaysFlipbook"},
        {"lance_death", "WaysFlipbook"},
        {"fan_fire", "WaysFlipbook"},
        {"smite_death", "WaysFlipbook"},
        {"smite_ice", "WaysFlipbook"},
        {"smite_fire", "WaysFlipbook"},
        {"lance_fire", "WaysFlipbook"},
        {"smite_energy", "WaysFlipbook"},
        {"great_fan_energy", "WaysFlipbook"},
        {"fan_energy", "WaysFlipbook"},
        {"great_lance_energy", "WaysFlipbook"},
        {"lance_energy", "WaysFlipbook"},
        {"chain_energy", "ChainMissile"},
        {"chain_fire", "ChainMissile"},
        {"chain_death", "ChainMissile"},
        {"chain_ice", "ChainMissile"},
        {"rod_earth_missile", "ChainMissile"},
        {"rod_nature_missile", "ChainMissile"},
        {"rod_holy_missile", "ChainMissile"},
        {"rod_wind_missile", "ChainMissile"},
        {"wand_aura_fire", "WandAura"},
        {"wand_aura_energy", "WandAura"},
        {"wand_aura_death", "WandAura"},
        {"wand_aura_ice", "WandAura"},
        {"wand_aura_earth", "WandAura"},
        {"wand_aura_nature", "WandAura"},
        {"wand_aura_holy", "WandAura"},
        {"wand_aura_wind", "WandAura"},
        {"thrown_knife", "ThrownFlight"},
        {"thrown_rock", "ThrownFlight"},
        {"thrown_snowball", "ThrownFlight"},
        {"thrown_spear", "ThrownFlight"},
        {"thrown_star", "ThrownFlight"},
        {"thrown_stone", "ThrownFlight"},
        {"sorc_static_missile", "HandMissile"},
        {"sorc_doom_missile", "HandMissile"},
        {"sorc_ward_missile", "HandMissile"},
        {"sorc_fire_missile", "HandMissile"},
        {"ultimate_death", "Nova"},
        {"ultimate_energy", "Nova"},
        {"ultimate_fire", "Nova"},
        {"ultimate_ice", "Nova"},
        {"rain_ice", "SkyRain"},
        {"rain_death", "SkyRain"},
        {"rain_fire", "SkyRain"},
        {"rain_energy", "SkyRain"},
        {"poison_storm_target", "TargetCrown"},
        {"poison_storm_tick", "TargetCrown"},
        {"rampart_target", "TargetCrown"},
        {"taunt_target", "TargetCrown"},
        {"energy_beam", "BeamLook"},
        {"energy_wave", "BeamLook"},
        {"great_energy_beam", "BeamLook"},
        {"death_missile", "MissileFlight"},
        {"energy_missile", "MissileFlight"},
        {"poison_missile", "MissileFlight"},
        {"arrow_rain", "ArrowRain"},
        {"druid_vital_leaves", "AuraFlipbook"},
        {"stunned", "AuraLook"},
        {"blessing", "Blessing"},
        {"poison_storm", "BlightStorm"},
        {"charge", "Charge"},
        {"charge.hit", "ChargeHit"},
        {"crystal_arrow", "CrystalArrow"},
        {"fire_orb", "FireOrb"},
        {"fire_orb.flight", "FireOrbFlight"},
        {"hurricane", "Hurricane"},
        {"magic_shield", "ManaShield"},
        {"restoration", "Mend"},
        {"meteor_rain", "MeteorRain"},
        {"rampart_blow", "RampartBlow"},
        {"rampart", "RampartShout"},
        {"rampart_aura", "RampartWall"},
        {"roll", "Roll"},
        {"roll_shot", "RollShot"},
        {"roots", "Roots"},
        {"shapeshift", "Shapeshift"},
        {"soul_leech_thread", "SoulThread"},
        {"thornbush", "Sprouts"},
        {"storm_nova", "StormLook"},
        {"energy_strike", "StrikeLook"},
        {"taunt", "TauntShout"},
    };
    return table;
}

std::string_view EffectStage::class_of(std::string_view look_name) {
    // Indexed once, on the first call. The views point at string literals, so they stay valid for
    // the run; if a name stood in the table twice, the first entry would win.
    static const std::map<std::string_view, std::string_view> by_name(LOOKS().begin(), LOOKS().end());
    const auto it = by_name.find(look_name);
    return it == by_name.end() ? std::string_view() : it->second;
}

// A new effect named on the left is first offered to a playing look named on the right, on the
// same floor. If that look's cut() takes it, no look of its own is made.
const std::map<std::string_view, std::string_view>& EffectStage::STRUCK() {
    static const std::map<std::string_view, std::string_view> t = {
        {"charge.hit", "charge"}, {"fire", "ultimate_fire"}, {"energy", "ultimate_energy"}};
    return t;
}
// Like STRUCK(), but the playing look must stand on the very tile of the new effect, and its cut()
// is told where the caster is instead of which tile was hit.
const std::map<std::string_view, std::string_view>& EffectStage::BLOWS() {
    static const std::map<std::string_view, std::string_view> t = {{"mana_loss", "magic_shield"}};
    return t;
}
// The effect on the left ends the look on the right that stands on the same tile, and still plays
// itself.
const std::map<std::string_view, std::string_view>& EffectStage::ENDS() {
    static const std::map<std::string_view, std::string_view> t = {{"manashield_break", "magic_shield"}};
    return t;
}
// The effect on the left is passed on to the look on the right at the caster's tile, and plays as
// well whatever that look answers.
const std::map<std::string_view, std::string_view>& EffectStage::TELLS() {
    static const std::map<std::string_view, std::string_view> t = {{"rampart_blow", "rampart_aura"}};
    return t;
}
// Looks that go from target to target: _apply_rules() numbers their legs through the cue's
// `among`.
const std::vector<std::string_view>& EffectStage::HOPS() {
    static const std::vector<std::string_view> t = {"chain_energy", "chain_fire", "chain_death", "chain_ice"};
    return t;
}

// The size in pixels of a picture that covers `view`: a part pixel counts as a whole one and
// neither side falls below 1. A width of 101 at density 1 and scale 0.5 is 50.5, so 51. The height
// is also stretched by DEPTH_SCALE before it is rounded.
std::pair<int, int> EffectStage::picture_size(Vec2 view, int density, double scale) {
    const double w = double(view.x) * density, h = double(view.y) * density * DEPTH_SCALE;
    // A hair under the exact product first, so that 416 x 0.809017 stays 337 and not 338.
    const auto up = [](double v) { return std::max(1, int(std::ceil(v - 1e-6))); };
    return {up(w * scale), up(h * scale)};
}

// --- set-up ----------------------------------------------------------------------------------

EffectStage::EffectStage(engine::Canvas* canvas) : classes(built_look_classes()), _canvas(canvas) {
    // Both cameras look at the same scene, and the cull mask alone splits it into two pictures.
    // The scene owns the cameras, the light, the depth bodies and the merge node; the members are
    // borrowed pointers into it.
    auto ground_camera = std::make_unique<engine::Camera3D>("EffectsGroundCamera");
    ground_camera->cull_mask = EffectLook::GROUND;
    _ground_camera = &_world.add(std::move(ground_camera));
    auto air_camera = std::make_unique<engine::Camera3D>("EffectsAirCamera");
    air_camera->cull_mask = EffectLook::AIR;
    _air_camera = &_world.add(std::move(air_camera));
    auto light = std::make_unique<engine::DirectionalLight3D>("EffectsLight");
    light->set_rotation(engine::Quat::euler_degrees(LIGHT_ROTATION[0], LIGHT_ROTATION[1], LIGHT_ROTATION[2]));
    light->energy = LIGHT_ENERGY;
    _light = &_world.add(std::move(light));
    _depth = &_world.add(std::make_unique<DepthBodies>());
    _merge = &_world.add(std::make_unique<SprayMerge>());
    // Without a canvas there are no views: looks can still be added, posed, cut and asked for
    // lights, and show() stops before its picture work. The views start at 1 x 1 and are not
    // updated until show() or warm_up() asks for it.
    if (_canvas) {
        _ground = std::make_unique<engine::View3D>(*_canvas, 1, 1);
        _air = std::make_unique<engine::View3D>(*_canvas, 1, 1);
        _ground->name = "EffectsGround";
        _air->name = "EffectsAir";
        for (auto [view, camera] : {std::pair{_ground.get(), _ground_camera}, std::pair{_air.get(), _air_camera}}) {
            view->scene = &_world;
            view->camera = camera;
            view->light = _light;
            view->ambient_color = {1, 1, 1};
            view->ambient_energy = AMBIENT;
            view->set_update(engine::TargetUpdate::NEVER);
            view->clear_beyond_regions = true;  // each show's region holds what was and is drawn
        }
        // Comes after the views are made, because it writes its settings onto them.
        set_quality(quality);
    }
    _aim(VIEW_PX.y);
}

EffectStage::~EffectStage() = default;

void EffectStage::set_quality(const Quality& q) {
    quality = q;
    // The caller's scale is held between 0.05 and 1, so a picture is never larger than the exact
    // size of the view. The stored copy is the held one, which show() reads.
    quality.effects_scale = std::clamp(q.effects_scale, 0.05, 1.0);
    // A static setting of the particle class, not one of this stage, so it also goes through when
    // there are no views.
    EffectParticles::set_density(q.particle_density);
    for (engine::View3D* view : {_ground.get(), _air.get()}) {
        if (!view) continue;
        view->msaa = quality.multisample ? 4 : 0;
        view->hdr = quality.float_buffer;
    }
}

// Both cameras get the same aim, so that the ground and air pictures line up when one is drawn
// over the other.
void EffectStage::_aim(double depth_px) {
    VideoCamera::aim(*_ground_camera, {0, 0, 0}, depth_px);
    VideoCamera::aim(*_air_camera, {0, 0, 0}, depth_px);
}

// Builds one look for each name in the table, posed half-way through its life at the scene's
// origin, and has both views draw them. These looks are kept in _warm and not in _played, so
// expire() and the rules do not see them; frame() takes them out.
void EffectStage::warm_up(const EffectLooks& looks) {
    _warmed_twins.clear();  // each warm-up builds every twin once (a new display has none)
    for (const auto& [name, class_name] : LOOKS()) {
        const auto factory = classes.find(class_name);
        if (factory == classes.end()) continue;  // a class this build does not play yet
        const EffectLooks::Art art = looks.art_of(name);
        if (!art) {
            // One look without art is reported and passed over, and the others are still warmed.
            engine::Log::error(Text::format("EffectStage: no art to warm %s", name));
            continue;
        }
        EffectCue cue = EffectCue::on(Position{0, 0, 0});
        cue.tiles = {{0, 0}};
        std::unique_ptr<EffectLook> look = factory->second(art, cue);
        if (!look) continue;
        look->pose(look->duration_msec / 2);
        look->set_visible(true);
        // Done while the look is still held here. The copies become its children, so they leave
        // the scene with it.
        _warm_sightless(*look);
        _warm.push_back(&_world.add(std::move(look)));
    }
    // The cameras are opened to WARM_TILES for the warm-up; frame() sets them back to the usual
    // depth when it is done.
    _aim(WARM_TILES * TILE);
    for (engine::View3D* view : {_ground.get(), _air.get()}) {
        if (view) view->set_update(engine::TargetUpdate::ONCE), view->draw_again();
    }
    _warm_frames = WARM_FRAMES;
}

// The merged pieces of looks whose sight hides nothing draw with the sightless twins of their
// shaders: a copy of one piece of each such shader, with the twin, is drawn in the warm-up too,
// so that no twin is first built in play.
void EffectStage::_warm_sightless(EffectLook& look) {
    // The copies are gathered first and added after the walk, so that the look's tree does not
    // change while each() goes through it.
    std::vector<std::unique_ptr<engine::Node3D>> copies;
    look.each([&](engine::Node3D& n) {
        // Only particle batches and the direct children of flipbook frames pass; other pieces get
        // no copy here.
        if (!EffectParticles::is_batch(n) && !dynamic_cast<const FlipbookFrames*>(n.parent())) return;
        engine::MeshInstance3D* one = engine::as_mesh(&n);
        engine::InstancedMesh3D* many = engine::as_instanced(&n);
        // A mesh piece is asked for its material only when it has a mesh. Pieces of neither kind,
        // or with no material, end up with null and are left out below.
        engine::Material* material = one ? (one->mesh() ? one->active_material(0) : nullptr) : many ? many->material.get() : nullptr;
        engine::Shader* twin = material ? EffectShaders::sightless(material->shader()) : nullptr;
        // insert() reports whether the twin is new, so one piece is copied for each twin in the
        // whole warm-up, however many looks share the shader.
        if (!twin || !_warmed_twins.insert(twin).second) return;
        std::unique_ptr<engine::Node3D> copy = n.duplicate();
        // Made from the twin alone, with none of the values of the piece's own material: the copy
        // is there to have the program drawn, not to look right.
        auto dressed = std::make_shared<engine::Material>(*twin);
        if (auto* c = engine::as_mesh(copy.get())) c->set_surface_override(0, dressed);
        if (auto* c = engine::as_instanced(copy.get())) c->material = dressed;
        // The copy hangs directly from the look and not from the piece's parent, so the transforms
        // in between are folded into its own and it stays where the piece is.
        copy->set_transform(engine::Transform3D::from_matrix(n.global_matrix()));
        copies.push_back(std::move(copy));
    });
    for (auto& copy : copies) look.add(std::move(copy));
}

// Called once a frame to count the warm-up down. With the count at 3 the first two calls only
// lower it to 2 and 1, and the third reaches 0 and removes the looks. With nothing warming it does
// nothing.
void EffectStage::frame() {
    if (_warm.empty()) return;
    if (--_warm_frames > 0) return;
    for (EffectLook* look : _warm) _world.remove_child(*look);
    _warm.clear();
    // Makes the next show() that gets as far as the regions draw whole pictures, since the warm-up
    // may have left marks outside what the playing looks cover.
    _whole_after_warm = true;
    _aim(VIEW_PX.y);
}

// --- playing ---------------------------------------------------------------------------------


EffectStage::Played* EffectStage::add(const Position& tile, const std::string& look_name,
                                      const Art& art, int64_t now, EffectCue* cue,
                                      Follow follow) {
    // An unknown name gives an empty class name here, and an unknown class or missing art ends in
    // the same error and a null result.
    const auto factory = classes.find(class_of(look_name));
    if (factory == classes.end() || !art) {
        engine::Log::error(Text::format("EffectStage: no look %s", look_name));
        return nullptr;
    }
    // Runs before the limit below, so an effect that a playing look takes in is accepted even when
    // the stage is full. The caller then gets that older look's entry, not a new one.
    if (Played* taken = _apply_rules(tile, look_name, now, cue)) return taken;
    if (_played.size() >= MOST_LOOKS) {
        // Reported once, not for each effect refused; expire() arms the message again when the
        // crowd has thinned.
        if (!_warned_full) {
            engine::Log::error(Text::format("EffectStage: %d looks play at once; more are left out",
                                            int(MOST_LOOKS)));
            _warned_full = true;
        }
        return nullptr;
    }
    EffectCue own = EffectCue::on(tile);
    // The cue is read after the rules have run, because they may have written the leg's number
    // into it. A caller without a cue gets a plain one on the tile.
    std::unique_ptr<EffectLook> look = factory->second(art, cue ? *cue : own);
    if (!look) return nullptr;
    // Hidden until show() has placed and posed it, or it could be drawn at the scene's origin.
    look->set_visible(false);
    Played p;
    p.look = &_world.add(std::move(look));
    p.look_name = look_name;
    p.position = tile;
    p.from = cue ? cue->from : Vec2{};
    p.start_msec = now;
    p.follow = std::move(follow);
    _played.push_back(std::move(p));
    // Points into _played itself, so it is good only until the list next changes; played_of()
    // finds the entry again from its look.
    return &_played.back();
}

EffectStage::Played* EffectStage::played_of(const EffectLook* look) const {
    for (const Played& p : _played) {
        if (p.look == look) return const_cast<Played*>(&p);
    }
    return nullptr;
}

// Drops the looks that are over. One that started at 1000 and lasts 600 stays at 1599 and goes at
// 1600.
void EffectStage::expire(int64_t now) {
    for (auto it = _played.begin(); it != _played.end();) {
        // Only an absent place means that what the look follows is gone. A place that is there but
        // not seen keeps the look, which show() merely hides.
        const bool gone = it->follow && !it->follow();
        if (gone || now - it->start_msec >= it->look->duration_msec) {
            // Taken out of the scene first, because the entry erased next holds the pointer to the
            // look.
            _world.remove_child(*it->look);
            it = _played.erase(it);
        } else {
            ++it;
        }
    }
    // Waits for the count to fall below half, so that a stage hovering at its limit does not log
    // again and again.
    if (_played.size() < MOST_LOOKS / 2) _warned_full = false;
}

bool EffectStage::near_a_look(const Position& tile) const {
    for (const Played& p : _played) {
        // The larger of the two distances counts, so three tiles across and one down is 3, and the
        // area round a look is a square. The position is the one stored, which for a following
        // look is that of the last show().
        if (p.position.z == tile.z && std::max(std::abs(p.position.x - tile.x), std::abs(p.position.y - tile.y)) <=
                                          OCCLUDING_TILES) {
            return true;
        }
    }
    return false;
}

// --- showing ---------------------------------------------------------------------------------

void EffectStage::show(const engine::RectF& view, int z, const OriginOf& origin, int64_t now) {
    _view_rect = view;
    const Vec2 centre = {view.x + view.w / 2, view.y + view.h / 2};
    const auto in_world = [&](const Position& tile, Vec2 offset) {
        // The middle of the view becomes the scene's origin and the screen's y becomes z, with all
        // looks at height 0. A tile whose middle lies 32 pixels right of the view's centre gets x
        // = 32 * UNIT_PER_PX.
        const Vec2 o = origin(tile);
        return Vec3{float((o.x + TILE_MIDDLE + offset.x - centre.x) * EffectLook::UNIT_PER_PX), 0.0f,
                    float((o.y + TILE_MIDDLE + offset.y - centre.y) * EffectLook::UNIT_PER_PX)};
    };
    bool showed = false;
    for (Played& p : _played) {
        bool seen = true;
        if (p.follow) {
            const std::optional<Place> place = p.follow();
            // With no place at all the look is hidden but keeps its last position, until expire()
            // removes it.
            if (!place || !place->seen) seen = false;
            if (place) {
                p.position = place->tile;
                p.offset = place->offset;
            }
        }
        // A look may be added with a start still to come; it stays hidden until then, so it is not
        // posed at a negative age.
        const bool shows = seen && p.position.z == z && now >= p.start_msec;
        p.look->set_visible(shows);
        if (!shows) continue;
        showed = true;
        // `began` is called once for each look, the first time it really shows, and after a
        // followed position has been taken over.
        if (!p.shown && began) began(p);
        p.shown = true;
        p.look->set_position(in_world(p.position, p.offset));
        if (p.follow) {
            // Given in map pixels and not relative to the view, so that a scrolling view is not
            // taken for movement of what the look follows. It comes before pose(), which can then
            // use it.
            p.look->followed({float((p.position.x * TILE + p.offset.x) * EffectLook::UNIT_PER_PX), 0.0f,
                              float((p.position.y * TILE + p.offset.y) * EffectLook::UNIT_PER_PX)},
                             int(now - p.start_msec));
        }
        p.look->pose(int(now - p.start_msec));
        // Measured from the tile's middle without the offset, because the sight mask counts whole
        // tiles from the look's own. It must follow pose(): the sightless twins copy the values
        // that the pose has just set.
        _clip(p, in_world(p.position, {}));
    }
    std::vector<DepthBodies::Body> placed;
    // With no look showing, an empty list is placed, which leaves no bodies from the last show.
    // The bodies are used up by each show, so they have to be handed in again for the next.
    if (showed) {
        for (const Body& b : _bodies) placed.push_back({b.creature_id, b.source, b.transform, in_world(b.tile, b.offset)});
    }
    _depth->place(placed);
    _bodies.clear();
    if (!showed) _merge->clear();
    _shown = showed;
    // A view that no showing piece draws on is not rendered at all.
    _used = 0;
    if (showed) {
        // The particle batches of every showing look drawn together, by shader, values and layer.
        std::vector<SprayMerge::Shown> all;
        // Every playing look gets an entry, hidden ones too; only those that show have their sight
        // filled in.
        all.reserve(_played.size());
        for (Played& p : _played) {
            SprayMerge::Shown s;
            s.look = p.look;
            s.clips = bool(sight_of);
            if (s.clips && p.look->visible()) {
                s.sight_at = in_world(p.position, {});
                // The mask is eight words: the first four go to `low` and the rest to `high`,
                // matching the two vectors that the shader reads.
                std::copy(p.sight.begin(), p.sight.begin() + 4, s.low.begin());
                std::copy(p.sight.begin() + 4, p.sight.end(), s.high.begin());
            }
            all.push_back(s);
        }
        _merge->gather(all, _used);
        for (Played& p : _played) {
            if (!p.look->visible()) continue;
            p.look->each([this](engine::Node3D& n) {
                // A piece whose layers are all marked already can add nothing and is passed over.
                // Instanced pieces without instances do not count, and the check up through the
                // parents is left for last.
                if (!n.visible() || (_used | n.layers) == _used) return;
                const engine::InstancedMesh3D* many = engine::as_instanced(&n);
                if (engine::as_mesh(&n) || (many && many->instance_count() > 0)) {
                    if (n.visible_in_tree()) _used |= n.layers;
                }
            });
        }
    }
    // Posing, clipping and merging are done by now, so a stage without views has still brought its
    // looks up to date.
    if (!_ground || !_air) return;
    const auto [w, h] = picture_size({view.w, view.h}, density, quality.effects_scale);
    const auto exact = picture_size({view.w, view.h}, density, 1.0);
    // True only when the picture has exactly one pixel for each of the view's, so it can be drawn
    // unsmoothed; at a reduced scale draw_pictures() smooths it.
    _nearest = w == exact.first && h == exact.second;
    for (auto [v, layer] : {std::pair{_ground.get(), EffectLook::GROUND}, std::pair{_air.get(), EffectLook::AIR}}) {
        if (showed && (_used & layer)) {
            v->set_size(w, h);
            v->set_update(engine::TargetUpdate::ALWAYS);
        } else if (_warm.empty()) {
            v->set_size(1, 1);
            v->set_update(engine::TargetUpdate::NEVER);
        }
    }
    // Forgets the earlier rectangles, as nothing drawn before now has to be cleared. During a
    // warm-up it also leaves before the cameras are aimed, so the wide aim holds.
    if (!showed || !_warm.empty()) {
        _drawn_at = {};
        return;
    }
    _aim(view.h);
    // Only what the pieces cover now, and what they covered before (to clear it), is drawn
    // anew; the picture's first drawing at a size is whole all the same.
    for (int k = 0; k < 2; k++) {
        engine::View3D& v = k == 0 ? *_ground : *_air;
        const uint32_t layer = k == 0 ? EffectLook::GROUND : EffectLook::AIR;
        engine::Camera3D& camera = k == 0 ? *_ground_camera : *_air_camera;
        v.regions.clear();
        if (!(_used & layer)) {
            // The unused view was cut to 1 x 1 above, so its old rectangle means nothing any more.
            _drawn_at[size_t(k)] = {};
            continue;
        }
        const engine::Rect now_at = _covered(layer, camera, w, h);
        engine::Rect& before = _drawn_at[size_t(k)];
        engine::Rect both = now_at;
        if (before.w > 0 && before.h > 0) {
            if (both.w <= 0 || both.h <= 0) {
                // The pieces are gone or out of the picture, but the place where they were must
                // still be drawn over to clear it.
                both = before;
            } else {
                // The smallest rectangle round both. {10, 10, 20, 20} now and {25, 5, 10, 10}
                // before run from (10, 5) to (35, 30), which gives {10, 5, 25, 25}.
                const int x0 = std::min(both.x, before.x), y0 = std::min(both.y, before.y);
                const int x1 = std::max(both.x + both.w, before.x + before.w);
                const int y1 = std::max(both.y + both.h, before.y + before.h);
                both = {x0, y0, x1 - x0, y1 - y0};
            }
        }
        // `before` is a reference into _drawn_at, so this keeps the rectangle for the next show.
        // Keeping `both` instead would let it grow for as long as something moves.
        before = now_at;
        if (_whole_after_warm) continue;  // no regions: the whole picture is drawn anew
        if (both.w > 0 && both.h > 0) v.regions.push_back({both, nullptr});
        else v.regions.push_back({{0, 0, 1, 1}, nullptr});  // nothing to draw: a corner stays clear
    }
    // Cleared only down here, past the early returns, so the request waits for a show that really
    // draws.
    _whole_after_warm = false;
}

// Finds the rectangle of a picture that a layer's pieces cover, by projecting the corners of their
// boxes. An empty rectangle means that nothing of the layer falls inside the picture.
engine::Rect EffectStage::_covered(uint32_t layer, engine::Camera3D& camera, int w, int h) const {
    const engine::Mat4 to_picture = camera.projection(float(w) / float(h)) * camera.view_matrix();
    // The limits start inside out, so the first corner sets all four; if x1 is still below x0 at
    // the end, no box was added.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    const auto add_box = [&](const engine::Aabb& box, const engine::Mat4& m) {
        if (box.empty()) return;
        for (int c = 0; c < 8; c++) {
            // The three bits of c pick the near or far side on each axis: c = 5 is far in x, near
            // in y and far in z.
            const Vec3 corner = {c & 1 ? box.position.x + box.size.x : box.position.x,
                                 c & 2 ? box.position.y + box.size.y : box.position.y,
                                 c & 4 ? box.position.z + box.size.z : box.position.z};
            const Vec3 p = to_picture.point(m.point(corner));
            // Turns -1 to 1 into pixels, with y flipped because the picture counts from the top.
            // In a picture 400 wide, x = 0 falls at 200; y = 1 falls at the top edge, 0.
            const float px = (p.x * 0.5f + 0.5f) * float(w), py = (0.5f - p.y * 0.5f) * float(h);
            x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        }
    };
    const auto add_node = [&](engine::Node3D& n) {
        if (!(n.layers & layer) || !n.visible_in_tree()) return;
        if (engine::MeshInstance3D* one = engine::as_mesh(&n)) {
            if (one->mesh()) add_box(one->mesh()->aabb(), n.global_matrix());
        } else if (engine::InstancedMesh3D* many = engine::as_instanced(&n)) {
            if (!many->mesh() || many->instance_count() == 0) return;
            if (ArrowVolley::is_volley(n))
                return add_box(ArrowVolley::reach(*many), n.global_matrix());
            const engine::Aabb box = many->mesh()->aabb();
            const engine::Mat4 g = n.global_matrix();
            const std::vector<float>& rows = many->buffer();
            // Each instance's row starts with a 3 x 4 matrix, stored row by row, and what follows
            // it is skipped. The bound leaves out an incomplete row at the end.
            for (size_t i = 0; i + engine::InstancedMesh3D::FLOATS_PER_INSTANCE <= rows.size();
                 i += engine::InstancedMesh3D::FLOATS_PER_INSTANCE) {
                engine::Mat4 m;
                for (int r = 0; r < 3; r++)
                    for (int c = 0; c < 4; c++) m.at(r, c) = rows[i + size_t(r) * 4 + size_t(c)];
                add_box(box, g * m);
            }
        }
    };
    // The merged batches belong to no single look, so the walk over the looks below would miss
    // them.
    const_cast<SprayMerge&>(*_merge).each(add_node);
    for (const Played& p : _played) {
        if (p.look->visible()) p.look->each(add_node);
    }
    if (x1 < x0) return {};
    const int margin = 2 * density;  // edge smoothing and rounding
    // Rounded outward, widened by the margin and cut to the picture. At density 1, x from 10.6 to
    // 20.2 becomes 8 to 23.
    const int l = std::max(0, int(std::floor(x0)) - margin), t = std::max(0, int(std::floor(y0)) - margin);
    const int r = std::min(w, int(std::ceil(x1)) + margin), b = std::min(h, int(std::ceil(y1)) + margin);
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
}

// Gives a look's pieces the sight mask of its tile, with `middle` as the point that the shader
// counts tiles from. Without a sight_of the test is switched off and the pieces are dressed as if
// nothing were hidden.
void EffectStage::_clip(Played& p, const Vec3& middle) {
    // Every piece gets every sight value each show: a shader keeps a value it is not given from
    // the last piece it drew.
    if (!sight_of) {
        p.look->each([this](engine::Node3D& n) {
            if (EffectParticles::is_batch(n)) return;  // drawn merged, with its own values
            if (engine::as_mesh(&n) || engine::as_instanced(&n)) {
                n.instance_params.set("sight_clips", int32_t(0));
                n.instance_params.set("sight_many", int32_t(0));
                _dress_sight(n, false);
            }
        });
        return;
    }
    // The mask is asked for when the look comes to another tile and is reused while it stays
    // there.
    if (!(p.sight_from == p.position)) {
        p.sight = sight_of(p.position);
        p.sight_from = p.position;
    }
    // The mask holds one bit for each of 15 x 15 tiles, row by row, and a set bit means seen. The
    // look's own tile is bit 7 * 15 + 7 = 112, which is bit 16 of word 3, the last word of `low`.
    const int32_t* low = p.sight.data();
    const int32_t* high = p.sight.data() + 4;
    const bool clips = !SprayMerge::hides_nothing(p.sight.data());
    p.look->each([&](engine::Node3D& n) {
        if (!engine::as_mesh(&n) && !engine::as_instanced(&n)) return;
        if (EffectParticles::is_batch(n)) return;  // drawn merged, with its own values
        _dress_sight(n, clips);
        // Set on the piece and not on its material, so the values stay when _dress_sight() swaps
        // the material.
        n.instance_params.set("sight_clips", int32_t(1));
        n.instance_params.set("sight_many", int32_t(0));
        n.instance_params.set("sight_at", middle);
        n.instance_params.set_ints("sight_low", {low, 4}, 4);
        n.instance_params.set_ints("sight_high", {high, 4}, 4);
    });
}

// An instanced piece the merge does not draw (nova cells and the like) takes the sightless twin
// of its material while its look's sight hides nothing (the same picture without the sight test
// at every pixel), its own again once the sight hides a tile; the twin's values follow the
// material's, the look having posed.
void EffectStage::_dress_sight(engine::Node3D& n, bool clips) {
    engine::InstancedMesh3D* many = engine::as_instanced(&n);
    // Plain meshes and the children of flipbook frames keep the material they have; only the other
    // instanced pieces are swapped.
    if (!many || !many->material || dynamic_cast<const FlipbookFrames*>(n.parent())) return;
    // The piece's own material: what the twin it wears stands for, or what it wears.
    std::shared_ptr<engine::Material> own = many->material;
    // A piece may still wear the twin from an earlier show, and _twin_of leads back from the twin
    // to the material it stands for. That link is weak and does not keep the material alive; once
    // it has gone, the piece is left as it is.
    if (auto worn = _twin_of.find(many->material.get()); worn != _twin_of.end()) {
        own = worn->second.lock();
        if (!own) return;
    }
    // Asked for on every show, even when the twin is worn already, because this call also brings
    // the twin's values up to date. A material whose shader has no twin comes back as itself.
    std::shared_ptr<engine::Material> dressed = clips ? own : EffectShaders::sightless(own);
    if (dressed == many->material) return;
    if (dressed != own) {
        // Once the map has grown past 4096 entries, those whose material is gone are swept out
        // before another is noted.
        if (_twin_of.size() > 4096) std::erase_if(_twin_of, [](const auto& t) { return t.second.expired(); });
        _twin_of[dressed.get()] = own;
    }
    many->material = dressed;
}

// Lays the pictures over the rectangle given to the last show(). A layer that no piece used is
// left out, since its view is only 1 x 1 and holds nothing to draw.
void EffectStage::draw_pictures(engine::CanvasItem& ground, engine::CanvasItem& air) const {
    if (!_shown || !_ground || !_air) return;
    const engine::TextureFilter filter = _nearest ? engine::TextureFilter::NEAREST : engine::TextureFilter::LINEAR;
    if (_used & EffectLook::GROUND) ground.whole_texture(_ground->texture(), _view_rect, {255, 255, 255, 255}, filter);
    if (_used & EffectLook::AIR) air.whole_texture(_air->texture(), _view_rect, {255, 255, 255, 255}, filter);
}

// Needs neither the views nor a look being visible: every look on the floor that has started gives
// its lights, even one that show() hides because what it follows is not seen. Positions are pixels
// from view_origin, rounded to the nearest.
void EffectStage::add_lights(LightMap& light_map, int z, const OriginOf& origin, Vec2 view_origin,
                             int64_t now) const {
    for (const Played& p : _played) {
        if (p.position.z != z || p.start_msec > now) continue;
        const Vec2 o = origin(p.position);
        const Vec2 middle = {o.x + TILE_MIDDLE - view_origin.x + p.offset.x,
                             o.y + TILE_MIDDLE - view_origin.y + p.offset.y};
        for (const EffectLight& l : p.look->lights_at(int(now - p.start_msec))) {
            light_map.add_light({int(std::lround(middle.x + l.offset.x)), int(std::lround(middle.y + l.offset.y))},
                                l.intensity, l.color);
        }
    }
}

// --- rules and queries -----------------------------------------------------------------------

Position EffectStage::_place_of(const Played& p) const {
    if (p.follow) {
        // Asks for the place as it is now, because p.position is only as fresh as the last show().
        // The stored position serves when there is no follow or no place.
        if (const std::optional<Place> place = p.follow()) return place->tile;
    }
    return p.position;
}

// Lets a new effect act on what is already playing. A result means that a playing look has taken
// the effect in and nothing new is to be made; null lets add() go on, though a look may have been
// ended or told, or the cue changed, on the way.
EffectStage::Played* EffectStage::_apply_rules(const Position& tile, const std::string& name,
                                               int64_t now, EffectCue* cue) {
    const auto age = [now](const Played& p) { return int(now - p.start_msec); };
    if (const auto it = STRUCK().find(name); it != STRUCK().end()) {
        for (Played& p : _played) {
            if (p.look_name != it->second || p.position.z != tile.z) continue;
            // The offset in pixels from the look to the struck tile: two tiles right and one up is
            // (2 * TILE, -TILE). A look that declines the cut leaves the search going on to the
            // next one.
            const Vec2 struck = {float((tile.x - p.position.x) * TILE), float((tile.y - p.position.y) * TILE)};
            if (p.look->cut(struck, age(p))) return &p;
        }
    }
    if (const auto it = BLOWS().find(name); cue && it != BLOWS().end()) {
        for (Played& p : _played) {
            if (p.look_name == it->second && _place_of(p) == tile && p.look->cut(cue->caster, age(p))) return &p;
        }
    }
    if (const auto it = ENDS().find(name); it != ENDS().end()) {
        for (Played& p : _played) {
            // Its life is cut to its present age, so the next expire() finds it over: at age 250
            // the duration becomes 250. A look that has not started yet would have a negative age,
            // hence the floor of 0.
            if (p.look_name == it->second && _place_of(p) == tile) p.look->duration_msec = std::max(0, age(p));
        }
    }
    const auto caster_tile = [&]() {
        // The caster is given in pixels from the effect's tile, so 2.2 tiles to the right rounds
        // to 2. It reads the cue without a check, so it may be called only where the cue is known
        // to be there.
        return Position{tile.x + int(std::lround(cue->caster.x / TILE)), tile.y + int(std::lround(cue->caster.y / TILE)), tile.z};
    };
    if (const auto it = TELLS().find(name); cue && it != TELLS().end()) {
        const Position from = caster_tile();
        for (Played& p : _played) {
            // Turned about: the cue points from the struck tile to the caster, and the look at the
            // caster's end needs the way to the struck tile. The first look to accept ends the
            // search, but not the new effect.
            if (p.look_name == it->second && p.position == from &&
                p.look->cut({-cue->caster.x, -cue->caster.y}, age(p))) {
                break;
            }
        }
    }
    if (cue && std::find(HOPS().begin(), HOPS().end(), name) != HOPS().end()) {
        const Position from = caster_tile();
        // The legs are counted from 0. When a look of the same name, younger than HOP_MSEC, stands
        // on the tile this one sets out from, this is the next leg: after 0 comes 1, then 2. It is
        // written into the caller's cue, which the new look is made from.
        cue->among = 0;
        for (Played& p : _played) {
            if (p.look_name == name && p.position == from && age(p) < HOP_MSEC) {
                cue->among = p.look->hop() + 1;
                break;
            }
        }
    }
    return nullptr;
}

// Offers a struck tile to the looks of this name whose path passes close to it, the path being the
// straight line from where the look set out to its own tile. True as soon as one of them accepts.
bool EffectStage::cut(const std::string& look_name, const Position& tile, int64_t now) {
    for (Played& p : _played) {
        if (p.look_name != look_name || p.position.z != tile.z) continue;
        const double lx = p.position.x, ly = p.position.y;
        const double fx = lx + p.from.x / TILE, fy = ly + p.from.y / TILE;
        const double dx = lx - fx, dy = ly - fy;
        const double len2 = dx * dx + dy * dy;
        // How far along the path the point nearest to the tile lies, from 0 at the start to 1 at
        // the look's tile. A path of no length would divide by zero, so it counts as 1, the look's
        // own tile.
        double t = len2 > 0 ? ((tile.x - fx) * dx + (tile.y - fy) * dy) / len2 : 1.0;
        t = std::clamp(t, 0.0, 1.0);
        const double nx = fx + t * dx - tile.x, ny = fy + t * dy - tile.y;
        // On a path from (0, 0) to (4, 4), tile (2, 1) is nearest to (1.5, 1.5), about 0.71 away,
        // and counts as on the path. Beside a straight row the neighbour is 1 away and does not.
        // The tiny addition absorbs rounding.
        if (std::hypot(nx, ny) > 0.75 + 1e-9) continue;
        const Vec2 struck = {float((tile.x - lx) * TILE), float((tile.y - ly) * TILE)};
        if (p.look->cut(struck, int(now - p.start_msec))) return true;
    }
    return false;
}

// Goes by the stored position, which for a following look is that of the last show(), and counts a
// look until expire() removes it, shown or not.
bool EffectStage::stands(const std::string& look_name, const Position& tile) const {
    for (const Played& p : _played) {
        if (p.look_name == look_name && p.position == tile) return true;
    }
    return false;
}

// Offers the hold to each look of this name on the floor until one accepts. No distance is tested
// here: the look gets the tile's offset in pixels and its own age, and decides by its answer.
bool EffectStage::hold(const std::string& look_name, const Position& tile, int msec, int64_t now) {
    for (Played& p : _played) {
        if (p.look_name != look_name || p.position.z != tile.z) continue;
        const Vec2 at = {float((tile.x - p.position.x) * TILE), float((tile.y - p.position.y) * TILE)};
        if (p.look->hold(at, msec, int(now - p.start_msec))) return true;
    }
    return false;
}

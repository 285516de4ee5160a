/*
 * Builds particle and flipbook looks from shared art and a cue, and gives the effect stage a table
 * of factories that make looks by class name. A constructor does the lasting work: it adds the
 * nodes as children and settles duration_msec. After that, pose works out what to show from the
 * age it is given and keeps no count between calls. WandAura also asks the cue's callbacks on each
 * pose, so it follows a creature that moves or turns.
 */
#include "presentation/effects3d/looks.h"

#include <cmath>

#include "presentation/effects3d/aura_looks.h"
#include "presentation/effects3d/area_looks.h"
#include "presentation/effects3d/missile_looks.h"
#include "presentation/effects3d/growth_looks.h"
#include "presentation/effects3d/ward_looks.h"
#include "presentation/effects3d/beam_looks.h"
#include "presentation/effects3d/charge_looks.h"
#include "presentation/effects3d/orb_looks.h"
#include "presentation/effects3d/card_looks.h"
#include "presentation/effects3d/arrow_rain_look.h"

// --- particle looks ------------------------------------------------------------------------

ParticleLook::ParticleLook(std::shared_ptr<const ParticleLookArt> art, const EffectCue& cue)
    : EffectLook("ParticleLook"), _art(std::move(art)), _sprays(*_art, cue.seed, {0}, 0, cue.facing) {
    // The nodes become children of the look, while _sprays stays here to age them in pose. _sprays
    // is built from *_art because the argument has been moved from by then, so _art must stay
    // declared before _sprays.
    for (auto& node : _sprays.build()) add(std::move(node));
    duration_msec = _art->msec;
}

void ParticleLook::pose(int age_msec) { _sprays.set_age(age_msec); }

std::vector<EffectLight> ParticleLook::lights_at(int age_msec) const {
    const std::optional<LookLight> light = _art->light_at(age_msec);
    if (!light) return {};
    return {{{0, 0}, light->intensity, light->color}};
}

StrikeLook::StrikeLook(std::shared_ptr<const ParticleLookArt> art, const EffectCue& cue)
    : ParticleLook(std::move(art), cue) {
    // The base has already built the children on the look's own tile; with no struck tile they
    // stay there.
    if (cue.tiles.empty()) return;
    // The offset is kept in pixels, 32 to a tile, so tile (2, -1) gives (64, -32). lights_at adds
    // it as it is, while the child nodes need it in scene units.
    _ahead = {float(cue.tiles.front().x * 32), float(cue.tiles.front().y * 32)};
    for (size_t i = 0; i < child_count(); i++) child(i).set_position(units_of(_ahead));
}

std::vector<EffectLight> StrikeLook::lights_at(int age_msec) const {
    std::vector<EffectLight> lights = ParticleLook::lights_at(age_msec);
    for (EffectLight& l : lights) l.offset = {l.offset.x + _ahead.x, l.offset.y + _ahead.y};
    return lights;
}

// --- flipbook looks ------------------------------------------------------------------------

namespace {

bool forward(Creature::Direction facing, engine::Vec2& out) {
    for (const FlipbookArt::Aim& aim : FlipbookArt::AIMS) {
        if (aim.direction == facing) {
            out = aim.step;
            return true;
        }
    }
    return false;
}

// The tiny slack keeps rounding noise from adding a millisecond: 400.0000000001 stays 400, while
// 400.2 becomes 401.
int ceil_msec(double msec) { return int(std::ceil(msec - 1e-9)); }

}  // namespace

engine::Quat Flipbook::about_up(double radians) { return engine::Quat::axis_angle({0, 1, 0}, float(radians)); }

double Flipbook::turn_to(engine::Vec2 aim, engine::Vec2 way) {
    // Angles on the map with y south: counter-clockwise seen from above with north up is the
    // angle of (x, -y).
    const double a = std::atan2(-aim.y, aim.x), w = std::atan2(-way.y, way.x);
    // With aim east (1, 0) and way north (0, -1), a is 0 and w is pi/2, a quarter turn
    // counter-clockwise. The difference can pass half a circle, so it is wrapped to the short way
    // round: from 170 to -170 degrees is -340, which becomes 20.
    double d = w - a;
    while (d > engine::PI) d -= 2 * engine::PI;
    while (d < -engine::PI) d += 2 * engine::PI;
    return std::abs(d) * 180.0 / engine::PI < STILL_DEGREES ? 0.0 : d;
}

double Flipbook::turn(engine::Vec2 aim, Creature::Direction facing) {
    engine::Vec2 way;
    if (!forward(facing, way)) return 0.0;
    return turn_to(aim, way);
}

Flipbook::Flipbook(std::shared_ptr<const FlipbookArt> art, const EffectCue& cue)
    : EffectLook("Flipbook"), _art(std::move(art)) {
    _frames = &add(std::make_unique<FlipbookFrames>(_art));
    duration_msec = ceil_msec(_art->ends_msec());
    // A way of (0, 0) has no angle to turn to, so the facing decides then.
    const bool has_way = cue.way.x != 0 || cue.way.y != 0;
    _frames->set_rotation(about_up(has_way ? turn_to(_art->aim, cue.way) : turn(_art->aim, cue.facing)));
}

void Flipbook::pose(int age_msec) { _frames->show_frame(_art->frame_at(age_msec)); }

WaysFlipbook::WaysFlipbook(std::shared_ptr<const WaysFlipbookArt> art, const EffectCue& cue)
    : EffectLook("WaysFlipbook"), _art(std::move(art)) {
    const FlipbookArt& way = _art->of(cue.facing);
    // of() gives a plain reference but the frames node takes a shared pointer, so the book is
    // found again in ways by its address. pose relies on this match to have set _frames.
    for (const std::shared_ptr<const FlipbookArt>& book : _art->ways) {
        if (book.get() == &way) _frames = &add(std::make_unique<FlipbookFrames>(book));
    }
    duration_msec = ceil_msec(way.ends_msec());
}

void WaysFlipbook::pose(int age_msec) { _frames->show_frame(_frames->art().frame_at(age_msec)); }

WandAura::WandAura(std::shared_ptr<const WaysFlipbookArt> art, const EffectCue& cue)
    : EffectLook("WandAura"), _art(std::move(art)), _tip(cue.staff_tip), _faces(cue.faces), _facing(cue.facing) {
    // All four ways get their nodes up front because the facing can change while the aura plays;
    // pose then switches between them without building anything.
    for (size_t i = 0; i < 4; i++) _ways[i] = &add(std::make_unique<FlipbookFrames>(_art->ways[i]));
    duration_msec = ENDLESS_MSEC;
}

int WandAura::round_frame(const FlipbookArt& art, int age_msec) {
    if (art.frames <= 1) return 0;  // no loop without a second frame: the one frame shows
    // A negative age counts as 0. With 9 frames at 16 a second, age 600 is 9.6 steps; the loop is
    // 8 long, so 1.6 remains and frame 1 shows.
    const double steps = double(std::max(age_msec, 0)) * art.fps / 1000.0;
    return int(std::floor(std::fmod(steps, double(art.frames - 1))));
}

void WandAura::pose(int age_msec) {
    const Creature::Direction facing = _faces ? _faces() : _facing;
    const FlipbookArt& shown = _art->of(facing);
    for (FlipbookFrames* f : _ways) {
        if (&f->art() != &shown) {
            f->show_frame(-1);
            continue;
        }
        f->show_frame(round_frame(shown, age_msec));
        // The tip is asked for on each pose and comes in tiles. An empty answer hides the card
        // until a later pose gets a tip again.
        if (_tip) {
            const std::vector<engine::Vec3> tip = _tip();
            f->set_visible(!tip.empty());
            if (!tip.empty()) f->set_position(tip.front() * FlipbookFrames::TILE);
        }
    }
}

TargetCrown::TargetCrown(std::shared_ptr<const CrownArt> art, const EffectCue& cue)
    : EffectLook("TargetCrown"), _art(std::move(art)) {
    const size_t mark = _art->mark_of(cue.among);
    _mark = _art->marks[mark].get();
    _frames = &add(std::make_unique<FlipbookFrames>(_art->marks[mark], _art->orders[mark]));
    duration_msec = ceil_msec(_mark->ends_msec());
    // The caster's place is used as a direction from the crown, so (0, 0) gives nothing to turn
    // toward and the mark stays unturned.
    if (_art->turned && (cue.caster.x != 0 || cue.caster.y != 0)) {
        _frames->set_rotation(Flipbook::about_up(Flipbook::turn_to(_mark->aim, cue.caster)));
    }
}

void TargetCrown::pose(int age_msec) { _frames->show_frame(_mark->frame_at(age_msec)); }

AuraFlipbook::AuraFlipbook(std::shared_ptr<const AuraFlipbookArt> art, const EffectCue& cue)
    : EffectLook("AuraFlipbook"), _art(std::move(art)) {
    _start = &add(std::make_unique<FlipbookFrames>(_art->start));
    _loop = &add(std::make_unique<FlipbookFrames>(_art->loop));
    _end = &add(std::make_unique<FlipbookFrames>(_art->end));
    duration_msec = cue.lasts_msec > 0 ? cue.lasts_msec : _art->own_msec();
}

void AuraFlipbook::pose(int age) {
    const FlipbookArt& start = *_art->start;
    const FlipbookArt& loop = *_art->loop;
    const FlipbookArt& end = *_art->end;
    // The end is counted back from the duration and tested first, so a short aura still reaches
    // its end. With a 200 msec start and a 300 msec end, a duration of 1000 loops from 200 to 699;
    // a duration of 400 cuts the start at 100 and never loops.
    const int end_from = duration_msec - end.msec;
    int s = -1, l = -1, e = -1;
    if (age >= end_from) {
        e = std::min(end.frame_at(age - end_from), end.frames - 1);
    } else if (age < start.msec) {
        s = std::min(start.frame_at(age), start.frames - 1);
    } else {
        // The lower limit of 1 msec keeps fmod from a zero divisor. With a 500 msec loop at 20
        // frames a second, 620 msec past the start leaves 120, which is frame 2.
        const double loop_msec = std::max(1.0, _art->loop_msec());
        l = int(std::floor(std::fmod(double(age - start.msec), loop_msec) * loop.fps / 1000.0));
    }
    _start->show_frame(s);
    _loop->show_frame(l);
    _end->show_frame(e);
}

// --- the classes ---------------------------------------------------------------------------

namespace {

// Makes the factory of one look class. The stage passes art by a common type, so the cast checks
// that it is the kind Look needs; null art or another kind yields a null look.
template <class Look, class Art>
EffectStage::Factory factory() {
    return [](const EffectStage::Art& art, const EffectCue& cue) -> std::unique_ptr<EffectLook> {
        std::shared_ptr<const Art> typed = std::dynamic_pointer_cast<const Art>(art);
        if (!typed) return nullptr;
        return std::make_unique<Look>(std::move(typed), cue);
    };
}

}  // namespace

// Each entry ties a class to the art its constructor takes, and two classes may share one art
// type, as Charge and ChargeHit do. std::less<> lets a lookup use a string_view without making a
// string.
std::map<std::string, EffectStage::Factory, std::less<>> built_look_classes() {
    return {
        {"ParticleLook", factory<ParticleLook, ParticleLookArt>()},
        {"StrikeLook", factory<StrikeLook, ParticleLookArt>()},
        {"Flipbook", factory<Flipbook, FlipbookArt>()},
        {"WaysFlipbook", factory<WaysFlipbook, WaysFlipbookArt>()},
        {"WandAura", factory<WandAura, WaysFlipbookArt>()},
        {"TargetCrown", factory<TargetCrown, CrownArt>()},
        {"AuraFlipbook", factory<AuraFlipbook, AuraFlipbookArt>()},
        {"AuraLook", factory<AuraLook, AuraLookArt>()},
        {"BlightStorm", factory<BlightStorm, BlightStormArt>()},
        {"Hurricane", factory<Hurricane, HurricaneArt>()},
        {"ManaShield", factory<ManaShield, ManaShieldArt>()},
        {"Mend", factory<Mend, MendArt>()},
        {"MissileFlight", factory<MissileFlight, MissileFlightArt>()},
        {"ChainMissile", factory<ChainMissile, ChainMissileArt>()},
        {"HandMissile", factory<HandMissile, HandMissileArt>()},
        {"ThrownFlight", factory<ThrownFlight, ThrownArt>()},
        {"StormLook", factory<StormLook, StormArt>()},
        {"MeteorRain", factory<MeteorRain, MeteorRainArt>()},
        {"Nova", factory<Nova, NovaArt>()},
        {"SkyRain", factory<SkyRain, SkyRainArt>()},
        {"RampartWall", factory<RampartWall, RampartWallArt>()},
        {"RampartBlow", factory<RampartBlow, RampartBlowArt>()},
        {"RollShot", factory<RollShot, RollShotArt>()},
        {"Roots", factory<Roots, RootsArt>()},
        {"Shapeshift", factory<Shapeshift, ShapeshiftArt>()},
        {"Sprouts", factory<Sprouts, SproutArt>()},
        {"BeamLook", factory<BeamLook, BeamArt>()},
        {"Blessing", factory<Blessing, BlessingArt>()},
        {"Charge", factory<Charge, ChargeArt>()},
        {"ChargeHit", factory<ChargeHit, ChargeArt>()},
        {"CrystalArrow", factory<CrystalArrow, CrystalArrowArt>()},
        {"FireOrb", factory<FireOrb, FireOrbArt>()},
        {"FireOrbFlight", factory<FireOrbFlight, FireOrbArt>()},
        {"TauntShout", factory<TauntShout, TauntArt>()},
        {"RampartShout", factory<RampartShout, RampartArt>()},
        {"Roll", factory<Roll, RollArt>()},
        {"SoulThread", factory<SoulThread, SoulThreadArt>()},
        {"ArrowRain", factory<ArrowRain, ArrowRainArt>()},
    };
}

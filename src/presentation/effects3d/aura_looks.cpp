/*
 * Builds and poses five looks: a beating spray aura, a ring of vines, a funnel walking a line of
 * tiles, a shield that answers blows, and a healing column of light. Each constructor lays its
 * parts from the cue and sets duration_msec; pose then picks frames or ages from the look's age in
 * milliseconds. The look owns the nodes handed to add, and the raw pointers kept here only refer
 * to them. Hurricane and ManaShield also add parts later, when cut reports a blow.
 */
#include "presentation/effects3d/aura_looks.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "content/nearest_way.h"
#include "engine/log.h"
#include "engine/mesh3d.h"
#include "engine/random.h"
#include "presentation/effects3d/effect_shaders.h"
#include "presentation/effects3d/looks.h"

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// The small step back keeps rounding noise from costing a millisecond: 1200.0000000001 gives 1200,
// while 1200.4 gives 1201.
int ceil_msec(double msec) { return int(std::ceil(msec - 1e-9)); }

// Hands the nodes over to the look and returns plain pointers for switching them. They start
// hidden, so nothing draws before the first pose.
std::vector<engine::Node3D*> laid_in(EffectLook& look, std::vector<std::unique_ptr<engine::InstancedMesh3D>> nodes) {
    std::vector<engine::Node3D*> out;
    for (auto& node : nodes) {
        node->set_visible(false);
        out.push_back(&look.add(std::move(node)));
    }
    return out;
}

void show_all(const std::vector<engine::Node3D*>& nodes, bool shown) {
    for (engine::Node3D* n : nodes) n->set_visible(shown);
}

// Keeps a computed order within 0 to MOST_PARTS - 1, so a long count of vines or tiles shares the
// top order instead of passing it.
int held_order(int order) { return std::clamp(order, 0, FlipbookFrames::MOST_PARTS - 1); }

}  // namespace

// --- aura ----------------------------------------------------------------------------------

AuraLook::AuraLook(std::shared_ptr<const AuraLookArt> art, const EffectCue& cue)
    : EffectLook("AuraLook"), _art(std::move(art)),
      _beat(*_art->beat, cue.seed, {0, _art->every_msec}, 0, Creature::Direction::SOUTH) {
    duration_msec = cue.lasts_msec > 0 ? cue.lasts_msec : _art->own_msec();
    // The beat stops early enough for the closing spray to fit: lasting 5000 with an end of 800
    // stops it at 4200. An end longer than the whole look starts at 0.
    _ends_at = std::max(0, duration_msec - (_art->end ? _art->end->msec : 0));
    const int first = int(_beat.batches().size());
    _beat_nodes = laid_in(*this, _beat.build());
    // Start and end share one batch set, made by whichever comes first. Both must be laid before
    // build below, and each is born on the look's own clock, so one set_age serves them both.
    if (_art->start) _once.emplace(*_art->start, cue.seed, std::vector<int>{0}, first);
    if (_art->end) {
        if (_once) {
            _once->lay(*_art->end, cue.seed, {_ends_at});
        } else {
            _once.emplace(*_art->end, cue.seed, std::vector<int>{_ends_at}, first);
        }
    }
    if (_once) _once_nodes = laid_in(*this, _once->build());
}

void AuraLook::pose(int a) {
    const bool beating = a < _ends_at;
    show_all(_beat_nodes, beating);
    _beat_age = -1;
    if (beating) {
        const int every = _art->every_msec;
        // The beat is laid only twice, at 0 and at every_msec, and later rounds replay the second
        // one. With 1000 between beats, age 400 stays 400 and 2300 becomes 1300, where the first
        // beat's leftovers still show beside the second beat.
        _beat_age = a < every ? a : every + a % every;
        _beat.set_age(_beat_age);
    }
    if (!_once) return;
    // Between the start's time and the end's, the once nodes are hidden and not aged at all.
    const bool starting = _art->start && a < _art->start->msec;
    const bool ending = _art->end && !beating;
    _once_shown = starting || ending;
    show_all(_once_nodes, _once_shown);
    if (_once_shown) _once->set_age(a);
}

// --- blight storm --------------------------------------------------------------------------

BlightStorm::BlightStorm(std::shared_ptr<const BlightStormArt> art, const EffectCue& cue)
    : EffectLook("BlightStorm"), _art(std::move(art)) {
    // The middle stays out of _parts because its frame comes from middle_frame, not from the
    // book's own frame_at. It therefore does not count toward the latest end below either.
    _middle = &add(std::make_unique<FlipbookFrames>(_art->middle, MIDDLE_ORDER));
    _parts.push_back(&add(std::make_unique<FlipbookFrames>(_art->stain, STAIN_ORDER)));
    for (const EffectCue::TileOffset& t : cue.tiles) {
        // The look's own tile gets no vine.
        if (t.x == 0 && t.y == 0) continue;
        const BlightStormArt::Offset offset{t.x, t.y};
        std::shared_ptr<const FlipbookArt> vine = _art->vine_shared(offset);
        if (!vine) {
            // A missing vine is logged and skipped, and the remaining tiles are still laid.
            engine::Log::error("Blight Storm: no vine (" + std::to_string(t.x) + ", " + std::to_string(t.y) +
                               ") from his tile");
            continue;
        }
        // Many vines could count past the flipbooks' highest order: the order is held to it.
        auto frames = std::make_unique<FlipbookFrames>(vine, held_order(VINE_ORDER + _art->order_of(offset)));
        frames->set_position({float(t.x) * FlipbookFrames::TILE, 0, float(t.y) * FlipbookFrames::TILE});
        FlipbookFrames* laid = &add(std::move(frames));
        _parts.push_back(laid);
        _vines.push_back({offset, laid});
    }
    double latest = 0;
    for (const FlipbookFrames* p : _parts) latest = std::max(latest, p->art().ends_msec());
    // The look lasts at least one millisecond past the art's own time, even when every part ends
    // sooner.
    duration_msec = std::max(ceil_msec(latest), int(_art->msec) + 1);
}

const FlipbookFrames* BlightStorm::vine_at(BlightStormArt::Offset offset) const {
    for (const auto& [o, f] : _vines) {
        if (o == offset) return f;
    }
    return nullptr;
}

int BlightStorm::vine_order(BlightStormArt::Offset offset) const {
    // This must stay the same sum as in the constructor, or it would report an order the vine was
    // not laid with.
    return held_order(VINE_ORDER + _art->order_of(offset));
}

void BlightStorm::pose(int a) {
    _middle->show_frame(_art->middle_frame(a));
    for (FlipbookFrames* p : _parts) p->show_frame(p->art().frame_at(a));
}

// --- hurricane -----------------------------------------------------------------------------

double Hurricane::walked_tiles(const HurricaneArt& art, double age, int tiles) {
    // At release the funnel is already one tile out: with release at 300 and 100 a tile, age 500
    // gives 3. The upper bound is applied last, so a line shorter than least_tiles still stops at
    // its end.
    const double out = 1 + (age - art.release_msec) / art.tile_msec;
    return std::min(std::max(out, art.least_tiles), double(tiles));
}

double Hurricane::on_grid_msec(const FlipbookArt& book, double age) {
    // Turns the frame shown at this age back into that frame's start time, so the result moves in
    // frame steps: frame 3 at 20 fps with no phase is 150.
    return book.phase_msec + book.frame_at(age) * 1000.0 / book.fps;
}

std::vector<Hurricane::Tile> Hurricane::line_tiles(Tile to) {
    std::vector<Tile> line = {{0, 0}};
    // One step per tile of the longer axis, so the line has no gaps: (3, 1) gives (0, 0), (1, 0),
    // (2, 1), (3, 1). Halves round up, toward east and south, so opposite lines need not mirror
    // each other.
    const int m = std::max(std::abs(to.east), std::abs(to.south));
    for (int i = 1; i <= m; i++) {
        line.push_back({int(std::floor(double(to.east) * i / m + 0.5)), int(std::floor(double(to.south) * i / m + 0.5))});
    }
    return line;
}

Hurricane::Hurricane(std::shared_ptr<const HurricaneArt> art, const EffectCue& cue)
    : EffectLook("Hurricane"), _art(std::move(art)) {
    // Leaves _funnel null and _parts empty, which pose and cut both accept.
    if (cue.caster.x == 0 && cue.caster.y == 0) return;  // the warm-up's bare cue: nothing to walk
    _his = units_of(cue.caster);
    // Caster places are pixels from the look's tile, 32 to a tile, so the negative leads from him
    // to it: (-96, 32) gives (3, -1).
    const Tile away = {int(std::lround(-cue.caster.x / 32.0)), int(std::lround(-cue.caster.y / 32.0))};
    for (const Tile& t : line_tiles(away)) {
        _line.push_back({float(t.east) * FlipbookFrames::TILE, 0, float(t.south) * FlipbookFrames::TILE});
    }
    // The caster's own tile is entry 0 and is not counted, so _tiles is the number of steps and
    // also the index of the last tile.
    _tiles = int(_line.size()) - 1;
    const Vec2 toward = {float(away.east), float(away.south)};
    const Creature::Direction way = _art->way_for(toward, _tiles);
    // The art is drawn for set directions; this is the turn left between the drawn way and the
    // real one. Leaving, funnel and stopped funnel all share it.
    const double turn = Flipbook::turn_to(HurricaneArt::step_of(way), toward);
    const engine::Quat turned = Flipbook::about_up(turn);
    // Whatever is laid here joins _parts, so pose gives it a frame and its end counts toward the
    // duration.
    const auto lay = [this](std::shared_ptr<const FlipbookArt> book, int order, Vec3 at) {
        auto frames = std::make_unique<FlipbookFrames>(std::move(book), held_order(order));
        frames->set_position(at);
        FlipbookFrames* laid = &add(std::move(frames));
        _parts.push_back(laid);
        return laid;
    };
    lay(_art->leavings.at(way), LEAVING_ORDER, _his)->set_rotation(turned);
    const std::shared_ptr<const FlipbookArt> stop = _art->stop_for(way, _tiles);
    // Without a stop for this distance, or with too few marks, only the leaving plays. _funnel
    // stays null, and that is how pose and cut know.
    if (!stop || _tiles > int(_art->marks.size())) {
        std::string name(HurricaneArt::name_of(way));
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        engine::Log::error("Hurricane: no funnel stopped " + std::to_string(_tiles) + " tiles " + name);
    } else {
        _funnel = lay(_art->funnels.at(way), FUNNEL_ORDER, _his);
        _funnel->set_rotation(turned);
        // The stopped funnel stands at the origin, the look's own tile, where the walk ends.
        _stopped = lay(stop, FUNNEL_ORDER, {});
        _stopped->set_rotation(turned);
        // Tiles count from 1 and marks from 0. Farther marks get higher orders.
        for (int k = 1; k <= _tiles; k++) lay(_art->marks[size_t(k - 1)], MARK_ORDER + k, _at(k));
    }
    double latest = 0;
    for (const FlipbookFrames* p : _parts) latest = std::max(latest, p->art().ends_msec());
    duration_msec = ceil_msec(latest);
}

void Hurricane::pose(int a) {
    // Every part gets its frame first; the hiding below must come after, or this loop would show
    // both funnels again.
    for (FlipbookFrames* p : _parts) p->show_frame(p->art().frame_at(a));
    if (!_funnel) return;
    const double walked = walked_tiles(*_art, a, _tiles);
    const Vec3 end = _line[size_t(_tiles)];
    // The funnel glides along the straight line to the end, not over the rounded tiles: 2 of 4
    // tiles walked is half way. With no tiles it stays on the caster.
    _funnel->set_position(_his + end * float(_tiles > 0 ? walked / _tiles : 0.0));
    // Comparing the frame's start time instead of the raw age makes the swap fall on a frame
    // change.
    const bool stopped = on_grid_msec(_funnel->art(), a) > _art->swaps_msec.at(_tiles);
    if (stopped) {
        _funnel->show_frame(-1);
    } else {
        _stopped->show_frame(-1);
    }
}

bool Hurricane::cut(Vec2 struck, int) {
    if (!_funnel) return false;
    const Vec3 p = units_of(struck);
    // The caster's tile is left out, and a blow must land less than half a tile from a tile's
    // middle.
    for (int k = 1; k <= _tiles; k++) {
        const Vec3 at = _at(k);
        if (std::hypot(at.x - p.x, at.z - p.z) >= FlipbookFrames::TILE / 2) continue;
        // A tile gets its struck part once, and further blows there still return true. The part
        // joins _parts, so it plays by the look's age, not from the moment of the blow.
        if (std::find(_struck_on.begin(), _struck_on.end(), k) == _struck_on.end()) {
            _struck_on.push_back(k);
            auto frames = std::make_unique<FlipbookFrames>(_art->struck[size_t(k - 1)], held_order(STRUCK_ORDER + k));
            frames->set_position(at);
            _parts.push_back(&add(std::move(frames)));
        }
        return true;
    }
    return false;
}

// --- mana shield ---------------------------------------------------------------------------

ManaShield::ManaShield(std::shared_ptr<const ManaShieldArt> art, const EffectCue& cue)
    : EffectLook("ManaShield"), _art(std::move(art)) {
    // Rise and loop can share order 0 because pose always hides one of them.
    _rise = &add(std::make_unique<FlipbookFrames>(_art->rise_of(cue.facing), 0));
    _loop = &add(std::make_unique<FlipbookFrames>(_art->loop, 0));
    duration_msec = cue.lasts_msec > 0 ? cue.lasts_msec : LASTS_MSEC;
}

Creature::Direction ManaShield::side_of(Vec2 s) {
    const int i = NearestWay::of(NearestWay::FOUR, s.x, s.y, 2);
    // The index picks from AIMS, so NearestWay::FOUR and AIMS must list the directions in the same
    // order.
    return FlipbookArt::AIMS[size_t(std::clamp(i, 0, 3))].direction;
}

void ManaShield::pose(int a) {
    for (auto it = _blows.begin(); it != _blows.end();) {
        // Each blow plays from its own moment: struck at 500 with a book ending at 300, it is
        // removed once the age passes 800. The node must go before its entry, which holds the only
        // pointer to it here.
        const int since = a - it->second;
        if (since > it->first->art().ends_msec()) {
            remove_child(*it->first);
            it = _blows.erase(it);
        } else {
            it->first->show_frame(it->first->art().frame_at(since));
            ++it;
        }
    }
    const int from = _art->loop_from_msec;
    if (a < from) {
        const FlipbookArt& rise = _rise->art();
        // A rise shorter than loop_from_msec holds its last frame until the loop takes over, so no
        // gap shows.
        _rise->show_frame(std::min(rise.frame_at(a), rise.frames - 1));
        _loop->show_frame(-1);
        return;
    }
    _rise->show_frame(-1);
    const FlipbookArt& loop = _loop->art();
    // One round of the loop in milliseconds. With 8 frames at 10 fps it is 800, so 1000 after the
    // loop's start leaves 200, which is frame 2.
    const double round = loop.frames * 1000.0 / loop.fps;
    _loop->show_frame(int(std::floor(std::fmod(double(a - from), round) * loop.fps / 1000.0)));
}

bool ManaShield::cut(Vec2 striker, int a) {
    // A flood of blows would add a part each without end: past MOST_BLOWS the oldest goes.
    if (_blows.size() >= MOST_BLOWS) {
        remove_child(*_blows.front().first);
        _blows.erase(_blows.begin());
    }
    const Creature::Direction side = side_of(striker);
    const FlipbookArt& book = _art->blows->of(side);
    // The part needs shared ownership, but of returns a plain reference, so the owning pointer is
    // found by address.
    for (const std::shared_ptr<const FlipbookArt>& way : _art->blows->ways) {
        if (way.get() != &book) continue;
        FlipbookFrames* laid = &add(std::make_unique<FlipbookFrames>(way, BLOW_ORDER));
        laid->show_frame(-1);
        _blows.push_back({laid, a});
        break;
    }
    // A late blow lengthens the look so it can play out: struck at 4900 with a 400 book, a
    // duration of 5000 becomes 5300. It is never shortened.
    duration_msec = std::max(duration_msec, ceil_msec(a + book.ends_msec()));
    return true;
}

// --- mend ----------------------------------------------------------------------------------

namespace {

// times holds rise start, rise end, thin start and thin end in seconds. Fragments above the risen
// height are dropped, and thinning fades the whole column at once. The added 0.001 keeps a ramp
// from having no length. Colour runs from heart in the middle to color at the sides, and the whole
// number of streaks makes the pattern meet at the seam.
const char* COLUMN = R"(
uniform vec4 times;
uniform vec4 color;
uniform vec4 heart;
uniform float strength;
uniform float age;
void main() {
    if (out_of_sight()) discard;
    float h = v_uv.y;
    float risen = ramp(times.x, max(times.y, times.x + 0.001), age);
    float left = 1.0 - ramp(times.z, max(times.w, times.z + 0.001), age);
    if (h > risen || left <= 0.0) discard;
    vec3 n = normalize(v_normal);
    float rim = abs(n.x);
    float streaks = 0.75 + 0.25 * sin(v_uv.x * 6.2832 * 5.0 + h * 7.0 - age * 9.0);
    float top = 1.0 - ramp(max(risen - 0.25, 0.0), risen + 0.0001, h);
    float foot = ramp(0.0, 0.08, h);
    float a = (0.25 + 0.75 * rim * rim) * streaks * top * foot * left;
    vec3 rgb = mix(srgb_to_linear(heart.rgb), srgb_to_linear(color.rgb), rim) * strength;
    a = clamp(a * color.a, 0.0, 1.0);
    if (a <= 0.002) discard;
    vec4 c = finish_quick(vec4(rgb, a));
    frag_color = vec4(c.rgb, c.a * 0.6);
}
)";

}  // namespace

engine::Shader& Mend::column_shader() {
    // Built on first use and shared by all Mend looks. The sight source goes in front because
    // COLUMN calls helpers it does not define itself.
    static auto s = [] {
        auto shader = std::make_unique<engine::Shader>("effect_column", std::string(EffectShaders::sight_source()) + COLUMN);
        shader->transparent = true;
        return shader;
    }();
    return *s;
}

std::shared_ptr<engine::Mesh> Mend::cylinder() {
    // An open tube of radius 1 and height 1, shared by all looks and sized by each node's scale.
    // The last segment's far corners use k = COLUMN_SEGMENTS, so u reaches 1 there instead of
    // jumping back to 0.
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        engine::MeshArrays a;
        const auto corner = [&a](int k, int up) {
            const double angle = 2 * engine::PI * k / COLUMN_SEGMENTS;
            const Vec3 out = {float(std::cos(angle)), 0, float(std::sin(angle))};
            a.positions.push_back({out.x, float(up), out.z});
            a.normals.push_back(out);
            a.uvs.push_back({float(k) / COLUMN_SEGMENTS, float(up)});
            a.colors.push_back({1, 1, 1, 1});
        };
        for (int k = 0; k < COLUMN_SEGMENTS; k++) {
            for (auto [side, up] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) corner(k + side, up);
        }
        return engine::MeshBuilder::mesh_of(std::move(a));
    }();
    return mesh;
}

Mend::Mend(std::shared_ptr<const MendArt> art, const EffectCue& cue) : EffectLook("Mend"), _art(std::move(art)) {
    // Everything below draws from this one generator in turn, so adding, dropping or moving a draw
    // changes every later particle for the same seed.
    engine::SeededRandom random(cue.seed);
    const double r = _art->radius_tiles * TILE_UNITS, h = _art->height_tiles * TILE_UNITS;
    const double rise_from = _art->rise_msec.smallest / 1000, rise_to = _art->rise_msec.biggest / 1000;
    const double thin_from = _art->thin_msec.smallest / 1000, thin_to = _art->thin_msec.biggest / 1000;
    const LookColor light = _art->color("light");
    const auto tint = [](const LookColor& c) { return Vec4{c.r, c.g, c.b, c.a}; };
    const auto draw = [&random](const double (&span)[2]) { return random.next_range(span[0], span[1]); };

    auto ground = std::make_unique<EffectParticles>(true, GROUND_PRIORITY);
    const Vec4 glow = {light.r, light.g, light.b, float(light.a * FLOOR_GLOW_DIM)};
    ground->add(EffectParticles::Kind::GLOW, {}, {}, 0, thin_to, r * FLOOR_GLOW_SIZE, r * FLOOR_GLOW_SIZE, glow,
                random.next_real(), 0, 0, 0, true);
    ground->add(EffectParticles::Kind::RING, {}, {}, 0, _art->ring_msec / 1000.0 + RING_LINGER, r * RING_SIZE[0],
                r * RING_SIZE[1], tint(_art->color("ring")), random.next_real(), 0, 0, 0, true);
    auto motes = std::make_unique<EffectParticles>(true, MOTE_PRIORITY);
    add(ground->build(GROUND));

    _column = material(column_shader(), COLUMN_PRIORITY);
    engine::Material& m = *_column.material;
    m.set("times", float(rise_from), float(rise_to), float(thin_from), float(thin_to));
    m.set("radius", float(r));
    m.set("height", float(h));
    m.set("color", light.r, light.g, light.b, light.a);
    const LookColor heart = _art->color("heart");
    m.set("heart", heart.r, heart.g, heart.b, heart.a);
    m.set("strength", float(_art->strength));
    // Age is the one value pose changes; the others are set once here.
    m.set("age", 0.0f);
    auto column = std::make_unique<engine::MeshInstance3D>("column", cylinder());
    dress(*column, _column);
    column->layers = AIR;
    column->set_scale({float(r), float(h), float(r)});
    add(std::move(column));

    const LookColor mote = _art->color("mote");
    for (int i = 0; i < _art->motes; i++) {
        const double life = draw(MOTE_LIFE);
        // The last birth that still lets a mote finish before thinning starts: thinning from 1.5
        // with a life of 0.5 gives 1.0. If the life is too long for that, the mote is born at
        // rise_from.
        const double latest = std::max(rise_from, thin_from - life);
        // Each mote gets its own slice of the birth span and a random place inside it, so births
        // spread evenly without a visible beat.
        const double birth = rise_from + (latest - rise_from) * (i + random.next_real()) / _art->motes;
        // The speed is set by the life, so a mote climbs 80 to 100 percent of the height before it
        // ends.
        const double climb = h * random.next_range(0.8, 1.0) / life;
        const double reach = r * draw(MOTE_REACH);
        // Drawn on its own line because C++ does not fix the order in which arguments are
        // evaluated, and a second draw sits in the call below.
        const double seed = random.next_real();
        motes->add_orbiting(EffectParticles::Kind::EMBER, h * 0.05, reach, r * MOTE_WIDENING, climb, birth, life,
                            MOTE_SIZE[0], MOTE_SIZE[1], tint(mote), seed, draw(MOTE_TURNING));
    }
    const int dust = int(std::lround(_art->motes * DUST_SHARE));
    for (int i = 0; i < dust; i++) {
        const double angle = random.next_range(0, 2 * engine::PI);
        const double out = r * random.next_range(0.4, 1.1);
        const double up = h * random.next_range(0.3, 1.0);
        // Falls start no later than one shortest life before thin_to, and the next line cuts
        // longer lives, so dust is gone by thin_to.
        const double fall = thin_from + random.next_real() * ((thin_to - DUST_LIFE[0]) - thin_from);
        const double life = std::min(draw(DUST_LIFE), thin_to - fall);
        const Vec3 at = {float(std::cos(angle) * out), float(up), float(std::sin(angle) * out)};
        motes->add(EffectParticles::Kind::GLOW, at, {0, float(-DUST_FALL), 0}, fall, life, DUST_SIZE[0], DUST_SIZE[1],
                   tint(mote), random.next_real());
    }
    add(motes->build(AIR));
    // The nodes already belong to the look; the batches are kept because pose must age them.
    _batches.push_back(std::move(ground));
    _batches.push_back(std::move(motes));
    if (_art->sprays) {
        _sprays.emplace(*_art->sprays, cue.seed, std::vector<int>{0}, 3);
        for (auto& node : _sprays->build()) add(std::move(node));
    }
    // Covers the art's own end and the last particle of both batches; the sprays are not counted.
    double latest = _art->ends_msec / 1000.0;
    for (const auto& b : _batches) latest = std::max(latest, b->lasts);
    duration_msec = ceil_msec(latest * 1000);
}

void Mend::pose(int a) {
    // The column and the batches take seconds, the sprays milliseconds.
    _column.material->set("age", float(a / 1000.0));
    for (const auto& b : _batches) b->set_age(a / 1000.0);
    if (_sprays) _sprays->set_age(a);
}

std::vector<EffectLight> Mend::lights_at(int a) const {
    // The light grows over the ring's time and fades over the thinning span: intensity 8 with a
    // ring of 400 gives 4 at age 200. A ring time of 0 means full light at once, and an empty span
    // switches it off in one step.
    const double up = _art->ring_msec > 0 ? std::clamp(double(a) / _art->ring_msec, 0.0, 1.0) : 1.0;
    const double span = _art->thin_msec.biggest - _art->thin_msec.smallest;
    const double left = span > 0 ? 1 - std::clamp((a - _art->thin_msec.smallest) / span, 0.0, 1.0)
                                 : (a >= _art->thin_msec.smallest ? 0.0 : 1.0);
    const int intensity = int(std::lround(_art->light.intensity * up * left));
    // A light that rounds to 0 is left out altogether.
    if (intensity <= 0) return {};
    return {{{0, 0}, intensity, _art->light.color}};
}

/*
 * `Charge` builds its parts for the longest run and, on the first blow it accepts, turns its
 * holder and builds them again for the shorter distance. `CrystalArrow` makes all its parts at the
 * start and lets `pose` choose which ones show from the flight time, the age of the strike and the
 * time held. `cut` must come before `hold` there, and both work out the duration again. In `pose`,
 * frame -1 hides a part.
 */
#include "presentation/effects3d/charge_looks.h"

#include <algorithm>
#include <cmath>

#include "presentation/effects3d/looks.h"

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float TILE_UNITS = EffectLook::TILE_UNITS;

// Halves round away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3, and mirrored
// offsets count the same number of tiles.
long rounded(double v) { return long(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }
int ceil_msec(double msec) { return int(std::ceil(msec - 1e-6)); }

// Leaves `out` untouched when no aim has this facing, so the caller can choose its own fallback.
bool step_of(Creature::Direction facing, Vec2& out) {
    for (const FlipbookArt::Aim& aim : FlipbookArt::AIMS) {
        if (aim.direction == facing) {
            out = aim.step;
            return true;
        }
    }
    return false;
}

// A vector of no length gives (0, 1), south, instead of dividing by zero.
Vec2 normalised(Vec2 v) {
    const double l = std::hypot(v.x, v.y);
    return l > 0 ? Vec2{float(v.x / l), float(v.y / l)} : Vec2{0, 1};
}

}  // namespace

// --- charges ---------------------------------------------------------------------------------

int Charge::order_of(std::string_view part) {
    // A part's place in `PARTS` is also its draw order; an unknown name gets 0.
    for (size_t i = 0; i < std::size(ChargeArt::PARTS); i++) {
        if (ChargeArt::PARTS[i] == part) return int(i);
    }
    return 0;
}

Charge::Charge(std::shared_ptr<const ChargeArt> art, const EffectCue& cue)
    : EffectLook("Charge"), _art(std::move(art)) {
    _aim = _art->part_of(ChargeArt::MOST_TILES, "leaving").aim;
    // The cue's own way wins over the facing. It need not have unit length, since `_turn`
    // normalises it.
    if (cue.way.x != 0 || cue.way.y != 0) {
        _way = cue.way;
    } else if (!step_of(cue.facing, _way)) {
        // Cutting off the fractions leaves a straight step, so an aim of (0.3, 1) gives (0, 1).
        // When both parts are below 1 nothing is left, and the aim itself serves.
        _way = {std::trunc(_aim.x), std::trunc(_aim.y)};
        if (_way.x == 0 && _way.y == 0) _way = _aim;
    }
    // All parts hang under this one node, so turning it turns the whole run. It must exist before
    // `_turn` and `_build`.
    _holder = &add(std::make_unique<engine::Node3D>("charge_run"));
    _turn();
    _build();
}

void Charge::_turn() {
    _holder->set_rotation(Flipbook::about_up(Flipbook::turn_to(_aim, normalised(_way))));
}

FlipbookFrames* Charge::part(const std::string& name) const {
    const auto it = _parts.find(name);
    return it == _parts.end() ? nullptr : it->second;
}

// Pointers taken from `part` before a rebuild must not be used after it, as every part is removed
// and made anew. The duration is set again too, from the part that ends last.
void Charge::_build() {
    while (_holder->child_count() > 0) _holder->remove_child(_holder->child(_holder->child_count() - 1));
    _parts.clear();
    double ends = 0;
    for (std::string_view name : ChargeArt::PARTS) {
        // Until a cut sets `_blow_tiles`, the blow is left out and does not lengthen the look.
        if (name == "blow" && _blow_tiles == 0) continue;
        const auto book = _art->book_of(_tiles, name);
        if (!book) continue;
        auto frames = std::make_unique<FlipbookFrames>(book, order_of(name));
        // The holder's z axis is turned along the way, so a move in z is a move forward.
        if (name == "blow") frames->set_position({0, 0, float(_reach * TILE_UNITS)});
        ends = std::max(ends, book->ends_msec());
        _parts[std::string(name)] = &_holder->add(std::move(frames));
    }
    duration_msec = ceil_msec(ends);
}

void Charge::pose(int age_msec) {
    for (const auto& [name, frames] : _parts) {
        const int frame = frames->art().frame_at(age_msec);
        frames->show_frame(frame);
        // The body slides only while it shows a frame, so `body_tiles` is not asked about a hidden
        // one.
        if (name == "body" && frames->shown() >= 0) {
            frames->set_position({0, 0, float(_art->body_tiles(_tiles, frame) * TILE_UNITS)});
        }
    }
}

// Takes one blow at most. The offset is rounded to whole tiles and the distance is the larger of
// the two, so a diagonal step counts as one.
bool Charge::cut(Vec2 struck, int) {
    const long x = rounded(struck.x / TILE_PX), y = rounded(struck.y / TILE_PX);
    const long distance = std::max(std::abs(x), std::abs(y));
    if (_blow_tiles > 0 || distance < 1 || distance > MOST_BLOW_TILES) return false;
    // A product of zero or less means the struck tile lies beside or behind the run.
    if (x * double(_way.x) + y * double(_way.y) <= 0) return false;
    _blow_tiles = int(distance);
    _way = normalised({float(x), float(y)});
    _turn();
    _reach = std::hypot(double(x), double(y));
    // The run stops one step short of the struck tile. An offset of (2, 3) tiles has distance 3
    // and reach 3.61, and 3.61 * 2 / 3 rounds to 2 tiles. A neighbouring tile would give 0, so 1
    // is the least.
    _tiles = int(std::clamp<long>(rounded(_reach * (distance - 1) / distance), 1, ChargeArt::MOST_TILES));
    // Comes last because it reads `_tiles`, `_blow_tiles` and `_reach`.
    _build();
    return true;
}

ChargeHit::ChargeHit(std::shared_ptr<const ChargeArt> art, const EffectCue&)
    : EffectLook("ChargeHit"), _art(std::move(art)) {
    const auto blow = _art->book_of(ChargeArt::MOST_TILES, "blow");
    _frames = &add(std::make_unique<FlipbookFrames>(blow, Charge::order_of("blow")));
    // The card is entered at the moment of the blow: with a start of 300 ms and an end of 900 ms,
    // age 0 shows the frame for 300 and the look lasts 600 ms.
    _start = _art->blow_msec();
    duration_msec = std::max(0, ceil_msec(blow->ends_msec()) - _start);
}

void ChargeHit::pose(int age_msec) { _frames->show_frame(_frames->art().frame_at(age_msec + _start)); }

// --- crystal arrows --------------------------------------------------------------------------

FlipbookFrames* CrystalArrow::_make(const std::shared_ptr<const FlipbookArt>& book, Order order, Vec3 at) {
    auto frames = std::make_unique<FlipbookFrames>(book, int(order));
    frames->set_position(at);
    // Reads `_way`, which must be settled before the first part is made.
    frames->set_rotation(Flipbook::about_up(Flipbook::turn_to(book->aim, _way)));
    return &add(std::move(frames));
}

CrystalArrow::CrystalArrow(std::shared_ptr<const CrystalArrowArt> art, const EffectCue& cue)
    : EffectLook("CrystalArrow"), _art(std::move(art)) {
    const CrystalArrowArt& a = *_art;
    const Vec3 caster = {float(cue.caster.x * UNIT_PER_PX), 0, float(cue.caster.y * UNIT_PER_PX)};
    const bool has_caster = cue.caster.x != 0 || cue.caster.y != 0;
    if (cue.flight_msec > 0 && has_caster) {
        _way = normalised({-cue.caster.x, -cue.caster.y});
    } else if (!step_of(cue.facing, _way)) {
        _way = {0, 1};
    }
    // With z pointing south, a way of (0, -1), north, gives a right of (1, 0, 0), east.
    const Vec3 ahead = {_way.x, 0, _way.y}, right = {-_way.y, 0, _way.x}, up = {0, 1, 0};
    _card = &a.card_for(_way);
    _strike = _make(_card->strike, STRIKE, {});
    _held = _make(_card->held, STRIKE, {});
    // Without a flight the arrow counts as struck at age 0, so the strike plays at once. The
    // flight parts stay null; `pose` and `_set_duration` touch them only when `_flight` is above
    // 0.
    if (cue.flight_msec <= 0 || !has_caster) {
        _struck = 0;
        _set_duration();
        return;
    }
    _flight = cue.flight_msec;
    const Vec3 tip = a.tip_from_tiles;
    _tip_start = caster + (ahead * tip.x + up * tip.y + right * tip.z) * TILE_UNITS;
    _tip_end = up * (tip.y * TILE_UNITS);
    _leaves = _make(_card->leaves, LEAVES, caster);
    _flies = _make(_card->flies, FLIES, caster);
    _tail = _make(_card->tail, TAIL, caster);
    _miss = _make(_card->miss, STRIKE, {});
    const double distance = std::hypot(double(caster.x), double(caster.z)) / TILE_UNITS;
    const Vec2 flat = normalised({_tip_end.x - _tip_start.x, _tip_end.z - _tip_start.z});
    // Trails start at the caster and stop short of the target, each born as the flight passes it.
    // At one trail a tile over 4 tiles, with release at 100 ms and a flight of 400 ms, the births
    // are 100, 200, 300 and 400.
    for (int t = 0; a.trail_every_tiles * t < distance; t++) {
        const auto& book = _card->trails[size_t(t) % _card->trails.size()];
        const float along = float(a.trail_every_tiles * t * TILE_UNITS);
        _trails.push_back(_make(book, TRAILS, caster + Vec3{flat.x, 0, flat.y} * along));
        _trail_births.push_back(a.release_msec + _flight * a.trail_every_tiles * t / distance);
    }
    _set_duration();
}

void CrystalArrow::_set_duration() {
    const CrystalArrowArt& a = *_art;
    const bool struck = _struck >= 0;
    double longest = 0;
    if (_flight > 0) {
        longest = std::max(double(_leaves->art().msec), a.release_msec + _flight + (struck ? 0.0 : _miss->art().msec));
        for (size_t i = 0; i < _trails.size(); i++) {
            // Must agree with `cut_off` in `pose`: a trail not yet born when the arrow strikes
            // never shows, so it must not lengthen the look.
            if (!struck || _trail_births[i] <= _struck) {
                longest = std::max(longest, _trail_births[i] + _trails[i]->art().msec);
            }
        }
    }
    // The held time counts from the strike and runs alongside it: struck at 250 with a strike of
    // 400 ms ends at 650, or at 1250 when held for 1000.
    if (struck) longest = std::max(longest, _struck + std::max(a.strike_msec, double(_held_msec)));
    duration_msec = ceil_msec(longest);
}

void CrystalArrow::pose(int age_msec) {
    const CrystalArrowArt& a = *_art;
    const double age = age_msec;
    const bool struck = _struck >= 0;
    if (_flight > 0) {
        _leaves->show_frame(_leaves->art().frame_on_grid(age, 0));
        const double f = (age - a.release_msec) / _flight;
        if (f >= 0 && f < 1 && (!struck || age < _struck)) {
            const Vec3 along = _tip_end - _tip_start;
            const double length = std::sqrt(double(along.x * along.x + along.y * along.y + along.z * along.z));
            const Vec3 dir = length > 0 ? along * float(1 / length) : Vec3{};
            // The point starts `tip_ahead_tiles` ahead and loses that lead evenly, so it still
            // lands exactly on the end. Halfway through 4 tiles with a lead of 0.5 it is at 2 +
            // 0.25 = 2.25 tiles.
            const Vec3 point =
                _tip_start + dir * float(f * length + a.tip_ahead_tiles * TILE_UNITS * (1 - f));
            const Vec3 ground = {point.x, 0, point.z};
            _flies->set_position(ground);
            _tail->set_position(ground);
            _flies->show_frame(_flies->art().frame_on_grid(age, a.release_msec));
            const Vec3 flown = point - _tip_start;
            const double tiles = std::sqrt(double(flown.x * flown.x + flown.y * flown.y + flown.z * flown.z)) / TILE_UNITS;
            // The tail's frames stand for lengths, not times: with a step of 0.25 tiles, 1.1 tiles
            // flown gives 4.4 and so frame 4.
            _tail->show_frame(int(rounded(std::min(a.tail_most_tiles, tiles) / a.tail_step_tiles)));
        } else {
            _flies->show_frame(-1);
            _tail->show_frame(-1);
        }
        for (size_t i = 0; i < _trails.size(); i++) {
            const bool cut_off = struck && _struck < _trail_births[i];
            _trails[i]->show_frame(cut_off ? -1 : _trails[i]->art().frame_on_grid(age, _trail_births[i]));
        }
        _miss->show_frame(struck ? -1 : _miss->art().frame_on_grid(age, a.release_msec + _flight));
    }
    if (!struck) {
        _strike->show_frame(-1);
        _held->show_frame(-1);
        return;
    }
    const double hold_start = _struck + a.strike_msec;
    const FlipbookArt& strike = _strike->art();
    // 500 / fps is half a frame in ms, 25 ms at 20 fps. The strike gives way to the held loop that
    // long after the grid start, so the two never show together.
    if (age < strike.grid_start(hold_start) + 500.0 / strike.fps) {
        _strike->show_frame(strike.frame_on_grid(age, _struck));
        _held->show_frame(-1);
        return;
    }
    _strike->show_frame(-1);
    const FlipbookArt& held = _held->art();
    const int loop = held.frame_on_grid(age, hold_start);
    // The loop leaves out the book's last frame, so 9 frames repeat 0 to 7; the lower bound of 1
    // avoids a remainder by zero for a single frame. An arrow that was not held has a held time of
    // 0 and shows nothing here.
    _held->show_frame(loop >= 0 && age < _struck + _held_msec ? loop % std::max(1, held.frames - 1) : -1);
}

bool CrystalArrow::cut(Vec2 struck, int age_msec) {
    // An arrow can be struck once, and not before it is released.
    if (_struck >= 0 || age_msec < _art->release_msec) return false;
    _struck = age_msec;
    const Vec3 at = units_of(struck);
    _strike->set_position(at);
    _held->set_position(at);
    _set_duration();
    return true;
}

bool CrystalArrow::hold(Vec2 at, int msec, int age_msec) {
    if (_struck < 0 || _was_held) return false;
    const Vec3 p = _strike->transform().position;
    const double px = p.x / UNIT_PER_PX, py = p.z / UNIT_PER_PX;
    // The hold must lie within 16 px of the strike, whose place is turned back from units to map
    // px.
    if (std::hypot(at.x - px, at.y - py) >= 16) return false;
    // The time already gone since the strike is added: struck at 300 and held at 450 for 2000 ms
    // gives 2150, so the loop ends at age 2450.
    _held_msec = int(std::max<long>(0, rounded(age_msec - _struck))) + std::max(msec, 0);
    _was_held = true;
    _set_duration();
    return true;
}

/*
 * Builds the looks of a wall of plates, a blocked blow, a shot in flight and holding roots out of
 * flipbook pieces. Each constructor picks and places its pieces from shared art and the cue and
 * works out duration_msec; pose then only chooses a frame for each piece from the age, with -1 for
 * a piece that shows nothing. Pieces are handed over through add, and the looks keep plain
 * pointers to them for pose. Offsets in a cue are px relative to the look's own tile, x to the
 * east and y to the south. The wall and the blow also answer cut, and RollShot::shoot puts a shot
 * on the stage and then aims it.
 */
#include "presentation/effects3d/ward_looks.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/text.h"
#include "presentation/effects3d/looks.h"

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr double EIGHTH = engine::PI / 4;
constexpr double QUARTER = engine::PI / 2;

// Rounds up so that the last frame is not cut short. The small allowance keeps rounding noise from
// adding a millisecond: 1000.0000000001 gives 1000, not 1001.
int ceil_msec(double msec) { return int(std::ceil(msec - 1e-9)); }

// The test is exact: a zero vector stands for no direction, and the slightest offset counts as
// one.
bool zero(Vec2 v) { return v.x == 0 && v.y == 0; }

engine::Mat4 turned(double radians) { return engine::Mat4::rotation(Flipbook::about_up(radians)); }

}  // namespace

// --- the wall --------------------------------------------------------------------------------

RampartWall::RampartWall(std::shared_ptr<const RampartWallArt> art, const EffectCue& cue)
    : EffectLook("RampartWall"), _art(std::move(art)) {
    // -1 means not struck; 0 can't serve, being the age of a blow that lands as the wall appears.
    _struck.fill(-1);
    // Every plate has a flash piece of its own, as flashes start at different times, while the
    // resting plates share two pieces with a copy per plate.
    for (int p = 0; p < RampartWallArt::PLATES; p++) {
        const bool behind = std::find(FRONT.begin(), FRONT.end(), p) == FRONT.end();
        FlipbookFrames& flash = add(std::make_unique<FlipbookFrames>(_art->flash, PLATES_ORDER + p,
                                                                     std::vector<engine::Mat4>{}, behind));
        flash.set_rotation(Flipbook::about_up(p * EIGHTH));
        _flashes[size_t(p)] = &flash;
    }
    // Copies are numbered by their place in these lists, which pose must match when it hides them.
    // Both are filled in rising plate order.
    std::vector<engine::Mat4> behind, front;
    for (int p = 0; p < RampartWallArt::PLATES; p++) {
        const bool is_front = std::find(FRONT.begin(), FRONT.end(), p) != FRONT.end();
        (is_front ? front : behind).push_back(turned(p * EIGHTH));
    }
    _behind = &add(std::make_unique<FlipbookFrames>(_art->plate, PLATES_ORDER, behind, true));
    _front = &add(std::make_unique<FlipbookFrames>(_art->plate, PLATES_ORDER, front, false));
    _ring = &add(std::make_unique<FlipbookFrames>(_art->ring, RING_ORDER));
    const int ends = ceil_msec(std::max(_art->plate->ends_msec(), _art->ring->ends_msec()));
    // The cue can shorten the wall but not stretch it past its art: with art ending at 6000, a cue
    // of 4000 gives 4000 and one of 9000 gives 6000.
    duration_msec = cue.lasts_msec > 0 ? std::min(cue.lasts_msec, ends) : ends;
}

// Finds the plate nearest to the blow's direction, counting eighths of a turn from east through
// north. The y is negated because it grows to the south: (32, 0) gives 0 and (0, -32) gives 2.
int RampartWall::plate_of(Vec2 struck) {
    const int p = int(std::lround(std::atan2(-double(struck.y), double(struck.x)) / EIGHTH));
    // atan2 gives negative angles for the south and % keeps the sign, so a full round is added:
    // with eight plates, south goes from -2 to 6.
    return ((p % RampartWallArt::PLATES) + RampartWallArt::PLATES) % RampartWallArt::PLATES;
}

// Records the blow at the age of the wall; the flash appears with the next pose. A blow without a
// direction hits no plate and is refused.
bool RampartWall::cut(Vec2 struck, int age_msec) {
    if (zero(struck)) return false;
    _struck[size_t(plate_of(struck))] = age_msec;  // a second blow restarts a running flash
    return true;
}

// The flash art holds one run of flash_frames for each frame of the wall, so that a flash fits the
// plate's present state. With 6 flash frames, wall frame 3 and 2 flash frames gone, the result is
// 3 * 6 + 2 = 20.
int RampartWall::flash_frame(int plate, int age_msec) const {
    const int struck = _struck[size_t(plate)];
    if (struck < 0) return -1;
    const int since = int(std::lround((age_msec - struck) * _art->flash->fps / 1000.0));
    const int w = _art->plate->frame_at(age_msec);
    // Covers a flash that is played out, an age before the blow and a wall outside its frames.
    // Without it the sum below could land in the run of another wall frame.
    if (since < 0 || since >= _art->flash_frames || w < 0 || w >= _art->plate->frames) return -1;
    return w * _art->flash_frames + since;
}

void RampartWall::pose(int age_msec) {
    const int w = _art->plate->frame_at(age_msec);
    _behind->show_frame(w);
    _front->show_frame(w);
    _ring->show_frame(_art->ring->frame_at(age_msec));
    // A plate whose flash shows is hidden in the resting copies, so that the two are not drawn
    // over each other. The lists are made afresh on each pose, which brings plates back once their
    // flash ends.
    std::vector<int> hidden_behind, hidden_front;
    for (int p = 0; p < RampartWallArt::PLATES; p++) {
        const int f = flash_frame(p, age_msec);
        _flashes[size_t(p)]->show_frame(f);
        if (f < 0) continue;
        const auto front = std::find(FRONT.begin(), FRONT.end(), p);
        // A plate behind is hidden by its own number, which equals its copy's place only if the
        // plates in front have the highest numbers. A plate in front is hidden by its place in
        // FRONT, which fits only if FRONT is in rising order. Keep both in mind when changing
        // FRONT.
        if (front == FRONT.end()) hidden_behind.push_back(p);
        else hidden_front.push_back(int(front - FRONT.begin()));
    }
    _behind->hide_copies(hidden_behind);
    _front->hide_copies(hidden_front);
}

// --- the blow --------------------------------------------------------------------------------

RampartBlowArt::Offset RampartBlow::step_of(Vec2 knight) {
    // The knight's position is relative to the struck tile, so the negated vector is the blow's
    // way in whole tiles: a knight at (-32, 0) gives one step east.
    return {int(std::lround(-knight.x / TILE)), int(std::lround(-knight.y / TILE))};
}

RampartBlow::RampartBlow(std::shared_ptr<const RampartBlowArt> art, const EffectCue& cue)
    : EffectLook("RampartBlow"), _art(std::move(art)), _knight(cue.caster) {
    // Without a knight no parts are made, and pose has nothing to show.
    if (zero(_knight)) return;
    const RampartBlowArt::Offset step = step_of(_knight);
    // A knight nearer than half a tile has no side the blow came from: nothing to show.
    if (step.east == 0 && step.south == 0) return;
    // The art holds a run of frames for some steps and covers others by quarter turns of them, so
    // the run and the turn must be used together.
    const auto [run, quarters] = _art->variant_of(step);
    const std::shared_ptr<const FlipbookArt>& block = _art->answers(cue.answered) ? _art->block_arrow : _art->block;
    const int each = _art->each;
    for (auto [card, order] : {std::pair{block, BLOCK_ORDER}, std::pair{_art->back, BACK_ORDER}}) {
        FlipbookFrames& f = add(std::make_unique<FlipbookFrames>(card, order));
        f.set_position(units_of(_knight));
        f.set_rotation(Flipbook::about_up(-quarters * QUARTER));
        // The run's first frame is kept with the piece: run 2 of 12 frames each starts at 24. pose
        // adds the current frame to it.
        _parts.push_back({&f, run * each});
    }
    // The burst stays at the look's own tile and is not turned; its direction is chosen by its run
    // alone.
    FlipbookFrames& burst = add(std::make_unique<FlipbookFrames>(_art->burst, BURST_ORDER));
    _parts.push_back({&burst, _art->way_of(step) * each});
    duration_msec = ceil_msec(each * 1000.0 / _art->block->fps);
}

void RampartBlow::pose(int age_msec) {
    for (const Part& part : _parts) {
        const int f = part.frames->art().frame_at(age_msec);
        // Frames beyond `each` belong to the next run, another direction, so the piece is hidden
        // instead of running on into them.
        part.frames->show_frame(f >= 0 && f < _art->each ? part.first + f : -1);
    }
}

// True only for a blow from the same knight, whose position may differ by less than half a tile.
// The age plays no part.
bool RampartBlow::cut(Vec2 struck, int) {
    if (zero(_knight)) return false;
    return std::hypot(double(struck.x - _knight.x), double(struck.y - _knight.y)) < TILE / 2;
}

// --- the roll shot ---------------------------------------------------------------------------

Vec3 RollShot::turned_mouth(Vec3 m, Vec2 way) {
    // A mouth given for a shot to the south is turned about the vertical; its height stays. For a
    // way to the east the angle is a quarter turn, and a mouth at z = 1 moves to x = 1.
    const double a = std::atan2(double(way.x), double(way.y));  // carries south onto the way
    const double c = std::cos(a), s = std::sin(a);
    return {float(m.x * c + m.z * s), m.y, float(-m.x * s + m.z * c)};
}

// Gives the matrix that lays a flat piece along the ray and turns its face to the camera as far as
// the ray allows. Only the length is stretched: x = 0 lies at `from` and x = `tile` at `to`, so a
// ray of 96 with tiles of 32 has an x column of length 3, while the other two keep length 1.
engine::Mat4 RollShot::line_space(Vec3 from, Vec3 to, Vec3 towards_camera, float tile) {
    static constexpr float SHORTEST = 1e-6f;
    const Vec3 along = to - from;
    const float length = along.length();
    // A ray of no length keeps a direction (east) and a hair of length, so nothing divides by 0.
    const Vec3 ahead = length > SHORTEST ? along * (1.0f / length) : Vec3{1, 0, 0};
    Vec3 left = cross(ahead, towards_camera);
    if (left.length() < SHORTEST) left = cross(ahead, Vec3{0, 1, 0});  // seen end on
    // A ray straight up is parallel to the second choice as well; the third can't be parallel to
    // it.
    if (left.length() < SHORTEST) left = cross(ahead, Vec3{1, 0, 0});
    left = left.normalized();
    const Vec3 up = cross(left, ahead).normalized();
    const Vec3 x = ahead * (std::max(length, SHORTEST) / std::max(tile, SHORTEST));
    engine::Mat4 m;
    const Vec3 columns[4] = {x, up, left, from};
    for (int c = 0; c < 4; c++) {
        m.at(0, c) = columns[c].x;
        m.at(1, c) = columns[c].y;
        m.at(2, c) = columns[c].z;
    }
    return m;
}

RollShot::RollShot(std::shared_ptr<const RollShotArt> art, const EffectCue& cue)
    : EffectLook("RollShot"), _art(std::move(art)), _shooter(units_of(cue.from)) {
    const double length = std::hypot(double(cue.from.x), double(cue.from.y));
    // cue.from is the shooter as seen from the target, so the way is its opposite at length 1. A
    // shooter on the target's tile gets south, which leaves the mouth unturned.
    _way = length > 0 ? Vec2{float(-cue.from.x / length), float(-cue.from.y / length)} : Vec2{0, 1};
    // Starts with the first known shaft, so the pieces exist and pose works even if aim is never
    // called.
    _build(_art->shafts.front().first);
}

// Takes out the old pieces and builds all for the given shaft. The former piece pointers are
// invalid until they are set again below. The name must be one the art knows, as the shot found is
// used without a check.
void RollShot::_build(const std::string& piece) {
    while (child_count() > 0) take_child(child(child_count() - 1));
    _piece = piece;
    _shot = _art->shot_of(piece);
    const float tile = FlipbookFrames::TILE;
    _leaves = _shooter + turned_mouth(_shot->mouth_south, _way) * tile;
    _reaches = {0, float(_art->chest_tiles) * tile, 0};
    // The flight runs from the turned mouth to the chest, not from tile to tile, so it differs a
    // little by shaft. 4.5 tiles at 9 tiles a second take 500 ms.
    _flight_tiles = (_reaches - _leaves).length() / tile;
    _flight_msec = _flight_tiles / _art->speed_tiles * 1000.0;
    _missile = &add(std::make_unique<FlipbookFrames>(_shot->missile, MISSILE_ORDER));
    _missile->set_transform(engine::Transform3D::from_matrix(line_space(_leaves, _reaches, TOWARD_CAMERA, tile)));
    _mouth = &add(std::make_unique<FlipbookFrames>(_shot->mouth, MOUTH_ORDER));
    _mouth->set_position(_leaves);
    _hit = &add(std::make_unique<FlipbookFrames>(_shot->hit, HIT_ORDER));
    // The look lasts until both the missile's last frame and the hit are over; the hit begins only
    // at the end of the flight. With a final progress of 1 and 0.1 a frame, a 500 ms flight shows
    // its missile until 550.
    duration_msec = ceil_msec(std::max((_shot->final_progress + _shot->progress_per_frame) * _flight_msec,
                                       _flight_msec + _shot->hit->ends_msec()));
}

// Only the shaft is changed; the target passed in is ignored, as the ends are fixed by the cue. An
// unknown name leaves the present pieces in place.
void RollShot::aim(Vec3, const std::string& piece_name) {
    if (!_art->shot_of(piece_name)) {
        engine::Log::error("RollShot: no shot for " + piece_name);
        return;
    }
    // Rebuilding the same shaft would only replace the pieces with equal ones.
    if (piece_name == _piece) return;
    _build(piece_name);
}

// Returns true only if a shot was really put on the stage. Other art under the name, an unknown
// shaft, two different floors or a refusal by the stage give false.
bool RollShot::shoot(EffectStage& stage, const EffectLooks& looks, const Position& start,
                     const Position& destination, const std::string& piece, int64_t now) {
    static const std::string NAME = "roll_shot";
    const EffectLooks::Art art = looks.art_of(NAME);
    const auto* shots = dynamic_cast<const RollShotArt*>(art.get());
    if (!shots || !shots->shot_of(piece) || start.z != destination.z) return false;
    EffectCue cue = EffectCue::on(destination);
    // The start is made relative to the destination, where the look stands: three tiles to the
    // west gives (-96, 0).
    cue.from = {float((start.x - destination.x) * 32), float((start.y - destination.y) * 32)};
    EffectStage::Played* played = stage.add(destination, NAME, art, now, &cue);
    auto* look = played ? dynamic_cast<RollShot*>(played->look) : nullptr;
    if (!look) return false;  // refused: not taken
    look->aim(units_of(cue.from), piece);
    return true;
}

int RollShot::missile_frame(int age_msec) const {
    if (age_msec < 0) return -1;
    // A shot whose mouth lies at the chest has no flight: it shows no missile.
    if (_flight_tiles <= 1e-9) return -1;
    // Turns the time flown into frames by way of the progress along the line. At 250 ms, 9 tiles a
    // second, 4.5 tiles and 0.1 progress a frame, half the way is done and f is 5.
    const double f = age_msec / 1000.0 * _art->speed_tiles / (_flight_tiles * _shot->progress_per_frame);
    const int last = _shot->missile->frames - 1;
    const double final = _shot->final_progress / _shot->progress_per_frame;
    // The last frame is kept for the final progress and held for one frame's time; before that the
    // number stops at the one before it. With a final progress of 1 and 0.1 a frame, the last
    // shows from f = 10 until 11.
    if (f < final) return std::max(0, std::min(int(std::lround(f)), last - 1));
    if (f < final + 1) return last;
    return -1;
}

void RollShot::pose(int age_msec) {
    _missile->show_frame(missile_frame(age_msec));
    _mouth->show_frame(age_msec >= 0 ? _shot->mouth->frame_at(age_msec) : -1);
    // The hit counts its age from the missile's arrival, not from the shot.
    _hit->show_frame(age_msec >= _flight_msec ? _shot->hit->frame_at(age_msec - _flight_msec) : -1);
}

// --- roots -----------------------------------------------------------------------------------

Roots::Roots(std::shared_ptr<const RootsArt> art, const EffectCue& cue)
    : EffectLook("Roots"), _art(std::move(art)) {
    double ends = 0;
    // Places one piece and stretches `ends` to cover it, so the look lasts as long as its longest
    // piece.
    const auto place = [&](const std::shared_ptr<const FlipbookArt>& card, int order, Vec3 at, double turn) {
        FlipbookFrames& f = add(std::make_unique<FlipbookFrames>(card, order));
        f.set_position(at);
        f.set_rotation(Flipbook::about_up(turn));
        _parts.push_back(&f);
        ends = std::max(ends, card->ends_msec());
    };
    // Leaves and crack need the caster: both lie at the caster's position and are turned from
    // there towards the foe. Without one only the hold can show.
    if (!zero(cue.caster)) {
        const Vec2 way = {-cue.caster.x, -cue.caster.y};
        const Vec3 at = units_of(cue.caster);
        place(_art->leaves, LEAVES_ORDER, at, Flipbook::turn_to(_art->leaves->aim, way));
        const int east = int(std::lround(way.x / 32.0)), south = int(std::lround(way.y / 32.0));
        // Cracks exist for certain whole-tile steps only: a way of (64, -32) looks for (2, -1). A
        // missing one is logged and left out, and the other pieces still show.
        const auto crack = _art->cracks.find(RootsArt::crack_key(east, south));
        if (crack == _art->cracks.end()) {
            engine::Log::error(engine::Text::format("Roots: no crack for a foe (%d, %d) away", east, south));
        } else {
            place(crack->second, CRACK_ORDER, at, Flipbook::turn_to(crack->second->aim, way));
        }
    }
    if (cue.lasts_msec > 0) {
        // The length must match a key exactly; no nearest one is taken.
        const auto held = _art->held.find(cue.lasts_msec);
        if (held == _art->held.end()) {
            engine::Log::error(engine::Text::format("Roots: no roots for a hold of %d ms", cue.lasts_msec));
        } else {
            place(held->second, HELD_ORDER, {}, 0);
        }
    }
    // With nothing placed the duration is 0.
    duration_msec = ceil_msec(ends);
}

void Roots::pose(int age_msec) {
    for (FlipbookFrames* f : _parts) f->show_frame(f->art().frame_at(age_msec));
}

/*
 * Loads the effect art table into records indexed by kind and answers questions about them: which
 * rectangle of a sheet to draw, which tiles a wave covers, which kinds a spell shape takes over.
 * `load_from` builds the catalog, lets the reader fill it, then lists every distinct sheet once in
 * `_sheets`. The lookups that hand out art first run the sweep, which goes through that list and
 * lets go of pictures not drawn lately. After loading, the record tables no longer change, so
 * references given out hold as long as the catalog lives.
 */
#include "content/effect_catalog.h"

#include <algorithm>
#include <cmath>

#include "content/effect_catalog_reader.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

using Px = EffectCatalog::Px;
using Direction = Creature::Direction;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records

double EffectCatalog::MissileArt::flight_of(Px delta) const {
    // A total time above 0 fixes the flight whatever the distance; 0 means the time grows with it.
    if (total_msec > 0) return total_msec;
    // Straight-line distance times the time for one unit: at 150 ms a delta of (3, 4) takes 750
    // ms. Each product is computed in double, so large deltas don't overflow an int.
    return flight_msec * std::sqrt(double(delta.x) * delta.x + double(delta.y) * delta.y);
}

engine::Rect EffectCatalog::MissileArt::frame(Px pattern, int phase) const {
    // A still missile has a 3 by 3 sheet with one picture a way, so the pattern itself is the
    // column and row.
    if (phases == 0) return {pattern.x * size.x, pattern.y * size.y, size.x, size.y};
    // An animated missile has one row of phases for each of the nine ways: pattern (2, 1) is row 1
    // * 3 + 2 = 5.
    return {phase * size.x, (pattern.y * WAYS + pattern.x) * size.y, size.x, size.y};
}

std::optional<EffectCatalog::AuraFrame> EffectCatalog::AuraArt::picture_at(int64_t elapsed,
                                                                           int64_t msec) const {
    if (elapsed < 0) return std::nullopt;
    const AuraPart* part = nullptr;
    int64_t index = 0;
    // Start is tested before end, so in an aura too short for both, start plays out first.
    if (start && elapsed < int64_t(start->count) * FRAME_MSEC) {
        part = &*start;
        index = elapsed / FRAME_MSEC;
    } else if (end && msec - elapsed <= int64_t(end->count) * FRAME_MSEC) {
        part = &*end;
        // The end part is timed backward from the aura's last moment. With 4 frames and msec 1000
        // it begins at 700, and at 850 shows (850 - 1000 + 300) / 75 = frame 2. Past msec the last
        // frame stays.
        index = std::min<int64_t>((elapsed - msec + int64_t(end->count) * FRAME_MSEC) / FRAME_MSEC,
                                  end->count - 1);
        index = std::max<int64_t>(index, 0);
    } else if (loop) {
        // The loop counts from the aura's beginning, not from the end of start: after a start of 3
        // frames, a loop of 4 enters at its frame 3. The reader refuses a count below 1, so the
        // remainder is defined.
        part = &*loop;
        index = (elapsed / FRAME_MSEC) % loop->count;
    }
    if (!part || !part->sheet) return std::nullopt;
    // `first` shifts into a strip that several parts may share. The frame holds a plain pointer;
    // the sheet stays owned by the art.
    return AuraFrame{part->sheet.get(), {int(part->first + index) * size.x, 0, size.x, size.y}};
}

engine::Rect EffectCatalog::WaveArt::frame(Direction direction, int phase) const {
    auto it = rows.find(direction);
    const int row = it == rows.end() ? 0 : it->second;
    return {phase * size.x, row * size.y, size.x, size.y};
}

int EffectCatalog::WaveArt::frame_index(Direction direction, int phase) const {
    auto it = rows.find(direction);
    // Counts row by row, in the order in which the reader lists a wave's frames for its light
    // centers, so the index fits `Light::centers`.
    return (it == rows.end() ? 0 : it->second) * phases + phase;
}

std::vector<Position> EffectCatalog::WaveArt::tiles_from(const Position& from,
                                                         Direction direction) const {
    std::vector<Position> tiles;
    tiles.reserve(cone.size());
    if (around) {
        // A nova's pairs are map offsets already, so the facing plays no part.
        for (const Px& p : cone) tiles.push_back({from.x + p.x, from.y + p.y, from.z});
        return tiles;
    }
    Px forward;
    switch (direction) {
        case Direction::NORTH:
            forward = {0, -1};
            break;
        case Direction::EAST:
            forward = {1, 0};
            break;
        case Direction::SOUTH:
            forward = {0, 1};
            break;
        case Direction::WEST:
            forward = {-1, 0};
            break;
        default:
            return tiles;
    }
    // Forward turned a quarter clockwise, with y growing south. Facing north, forward is (0, -1)
    // and right is (1, 0), so the pair (2, 1) lands one tile east and two north.
    const Px right{-forward.y, forward.x};
    for (const Px& p : cone) {
        tiles.push_back({from.x + forward.x * p.x + right.x * p.y,
                         from.y + forward.y * p.x + right.y * p.y, from.z});
    }
    return tiles;
}

// ---------------------------------------------------------------------------------------------
// The catalog

EffectCatalog::EffectCatalog(const engine::Paths& paths, SpriteAtlas* atlas,
                             const engine::Clock* clock)
    : _seam(std::make_unique<Seam>(atlas)),
      _files(paths),
      _clock(clock ? clock : &engine::Clock::system()) {
}

EffectCatalog::~EffectCatalog() {
    // The sheets let go of their pieces through the seam, which must outlive them.
    _effects.clear();
    _missiles.clear();
    _auras.clear();
    _glint = EffectArt();
    _waves.clear();
    _sheets.clear();
}

std::unique_ptr<EffectCatalog> EffectCatalog::load_from(const engine::Paths& paths,
                                                        SpriteAtlas* atlas, std::string_view path,
                                                        const engine::Clock* clock) {
    std::unique_ptr<EffectCatalog> catalog(new EffectCatalog(paths, atlas, clock));
    const std::string where(path);
    const std::string full = catalog->_files.path(path);
    std::string reason;
    std::optional<Json> root = full.empty() ? std::nullopt : Json::load_file(full, &reason);
    // The reader writes straight into the new catalog. After a problem the half-filled catalog is
    // dropped and the caller gets null.
    const std::string problem =
        root
            ? Reader(*catalog, where).read(*root)
            : Text::format("Effect catalog: %s is not effect art format %d", where, FORMAT_VERSION);
    if (!problem.empty()) {
        engine::Log::error(problem);
        return nullptr;
    }
    catalog->_gather_sheets();
    return catalog;
}

void EffectCatalog::use_atlas(SpriteAtlas* atlas) {
    // Pieces cut into the former atlas belong to it: let them go first.
    for (const auto& sheet : _sheets) sheet->release_if_unused(INT64_MAX);
    // The sheets were built on this one seam, so changing its atlas serves them all without
    // touching them.
    _seam->use(atlas);
}

void EffectCatalog::_gather_sheets() {
    // Sheets are told apart by address, as entries naming one picture share one object. The set
    // starts empty on each call, so a second call would list the sheets again.
    std::set<const LazySheet*> seen;
    auto keep = [&](const std::shared_ptr<LazySheet>& sheet) {
        if (sheet && seen.insert(sheet.get()).second) _sheets.push_back(sheet);
    };
    for (const EffectArt& art : _effects) keep(art.sheet);
    for (const MissileArt& art : _missiles) keep(art.sheet);
    for (const WaveArt& art : _waves) keep(art.sheet);
    keep(_glint.sheet);
    for (const AuraArt& art : _auras) {
        for (const auto* part : {&art.start, &art.loop, &art.end}) {
            if (*part) keep((*part)->sheet);
        }
    }
}

void EffectCatalog::_sweep() {
    const int64_t now = _clock->now_msec();
    if (now - _swept_msec < SWEEP_MSEC) return;
    release_unused(now);
}

void EffectCatalog::release_unused(int64_t now_msec) {
    // Noting the time here means a direct call also puts off the next sweep by SWEEP_MSEC.
    _swept_msec = now_msec;
    for (const auto& sheet : _sheets) sheet->release_if_unused(now_msec - UNUSED_MSEC);
}

const EffectCatalog::EffectArt& EffectCatalog::effect_art(int kind) {
    static const EffectArt NONE;
    _sweep();
    return kind >= 0 && kind < int(_effects.size()) ? _effects[size_t(kind)] : NONE;
}

const EffectCatalog::MissileArt& EffectCatalog::missile_art(int kind) {
    static const MissileArt NONE;
    _sweep();
    return kind >= 0 && kind < int(_missiles.size()) ? _missiles[size_t(kind)] : NONE;
}

const EffectCatalog::AuraArt& EffectCatalog::aura_art(int kind) {
    static const AuraArt NONE;
    _sweep();
    return kind >= 0 && kind < int(_auras.size()) ? _auras[size_t(kind)] : NONE;
}

const EffectCatalog::EffectArt& EffectCatalog::loot_glint() {
    _sweep();
    return _glint;
}

int EffectCatalog::missile_cut_by(int effect_kind) const {
    for (size_t i = 0; i < _missiles.size(); i++) {
        // -1 marks a missile that nothing cuts, so a negative kind must not be compared: it would
        // match the first such missile.
        if (effect_kind >= 0 && _missiles[i].cut_by == effect_kind) return int(i);
    }
    return -1;
}

int EffectCatalog::missile_ended_by(int effect_kind) const {
    for (size_t i = 0; i < _missiles.size(); i++) {
        if (effect_kind >= 0 && _missiles[i].ended_by == effect_kind) return int(i);
    }
    return -1;
}

const std::vector<EffectCatalog::WaveArt>& EffectCatalog::wave_arts() {
    _sweep();
    return _waves;
}

// The first pair with exactly this name wins, and "" means no gesture. The reader also calls it
// while loading, to find a spell given a gesture twice.
std::string EffectCatalog::gesture_of(const std::string& spell_name) const {
    for (const auto& [spell, word] : _spell_gestures) {
        if (spell == spell_name) return word;
    }
    return "";
}

// Each word comes once, in the order first met: the spell pairs, then effects, then waves.
std::vector<std::string> EffectCatalog::gestures_named() const {
    std::vector<std::string> words;
    auto add = [&](const std::string& word) {
        if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end()) {
            words.push_back(word);
        }
    };
    for (const auto& [spell, word] : _spell_gestures) add(word);
    for (const EffectArt& art : _effects) add(art.gesture);
    for (const WaveArt& art : _waves) add(art.gesture);
    return words;
}

// True when a burst or a wave takes over this effect kind.
bool EffectCatalog::is_formed(int effect_kind) const {
    if (effect_kind < 0) return false;
    for (const BurstArt& b : _bursts) {
        if (b.replaces == effect_kind) return true;
    }
    for (const WaveArt& w : _waves) {
        if (w.replaces == effect_kind) return true;
    }
    return false;
}

bool EffectCatalog::bursts_from(int missile_kind) const {
    if (missile_kind < 0) return false;
    for (const BurstArt& b : _bursts) {
        if (b.missile == missile_kind) return true;
    }
    return false;
}

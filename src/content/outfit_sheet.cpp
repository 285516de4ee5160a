/*
 * Chooses which cells of an outfit's sheet to draw for a moving, striking or dying creature, and
 * cuts them from pictures read a few rows at a time. A sheet has one picture per density; each
 * stacks bands, the first untinted and the others tinted by an outfit colour, and within a band
 * rows stand for clip and facing and columns for frames. An entry should pass problem_of() before
 * from() builds the sheet, since the frame arithmetic relies on those checks. A caller then takes
 * a picture from picture_for(), cells from cells() or died_cells(), and quads from on_atlas().
 * Pixel rows and whole pictures can be let go by age and are read again when needed.
 */
#include "content/outfit_sheet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "content/json_numbers.h"
#include "content/outfit_palette.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

// Picture owners share the atlas with other owners; theirs start well above small ids.
std::atomic<uint64_t> next_owner_id{uint64_t(1) << 30};

// A failed read is tried again only after this long, so a missing file is not read every frame.
constexpr int64_t RETRY_FAILED_MSEC = 2000;

// Plain division cuts toward zero, which would make the ticks on both sides of time 0 share one
// number. This rounds down instead: -7 by 2 gives -4, not -3.
int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t modulo(int64_t a, int64_t b) {  // never negative for b > 0
    if (b <= 0) return 0;
    const int64_t m = a % b;
    return m < 0 ? m + b : m;
}

int sign(int v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// An entry without "aims" counts as having one, so its strike rows are not split by where the
// target stands.
OutfitSheet::Clip clip_of(const Json& c) {
    OutfitSheet::Clip clip;
    clip.row = int(JsonNumbers::whole(c["row"]));
    clip.frames = int(JsonNumbers::whole(c["frames"]));
    clip.frame_ms = JsonNumbers::whole(c["frame_ms"]);
    clip.hit = int(JsonNumbers::whole(c["hit"]));
    clip.aims = int(JsonNumbers::whole(c["aims"], 1));
    clip.clock = c["clock"].as_bool();
    clip.per_step = int(JsonNumbers::whole(c["per_step"]));
    clip.walking = c["walking"].as_bool();
    clip.step_rows = int(JsonNumbers::whole(c["step_rows"]));
    return clip;
}

// Clips that a strike never plays: they need no pace of their own.
bool is_motion_clip(std::string_view name) {
    return name == OutfitSheet::STAND || name == OutfitSheet::WALK || name == OutfitSheet::RUN ||
           name == OutfitSheet::RIDE || name == OutfitSheet::RIDE_WALK ||
           name == OutfitSheet::ALWAYS || name == OutfitSheet::DEATH ||
           name == OutfitSheet::ATTACK_WALK;
}

OutfitSheet::Point point_of(const Json& v) {
    return OutfitSheet::Point{JsonNumbers::real(v.at(0)), JsonNumbers::real(v.at(1))};
}

// Rows of a band that a clip takes from its "row" on.
int rows_used(std::string_view name, const OutfitSheet::Clip& clip, const Json& clips) {
    // The clip holds one block of facings for each foot frame of the walk, step_rows apart. With
    // step_rows 4 and a walk of 3 frames the last block starts 8 rows in, and its facings come on
    // top of that.
    if (name == OutfitSheet::ATTACK_WALK) {
        const int walk_frames = int(JsonNumbers::whole(clips[OutfitSheet::WALK]["frames"], 1));
        return clip.step_rows * std::max(walk_frames - 1, 0) + OutfitSheet::DIRECTIONS;
    }
    return OutfitSheet::DIRECTIONS * (clip.aims == OutfitSheet::AIMS ? OutfitSheet::AIMS : 1);
}

// Frames lie side by side, so this count times the cell size is the least width a picture may
// have.
int widest_clip(const Json& clips) {
    int widest = 1;
    for (const auto& [name, c] : clips.members()) {
        widest = std::max(widest, int(JsonNumbers::whole(c["frames"], 1)));
    }
    return widest;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Picture

OutfitSheet::Picture::Picture(const Size& size, int height, int least_width, Loader loader,
                              const engine::Clock* clock,
                              std::shared_ptr<const ReleaseHook> on_release)
    : _size(size),
      _height(height),
      _least_width(least_width),
      _loader(std::move(loader)),
      _clock(clock ? clock : &engine::Clock::system()),
      _on_release(std::move(on_release)),
      _owner_id(next_owner_id.fetch_add(1)) {
}

OutfitSheet::Picture::~Picture() = default;

// Adapts a reader of complete pictures to the Loader form, which asks for bands of rows. Each call
// reads the picture anew and keeps nothing; a call with no bands still reports the size, which is
// what readable() wants. Bands are converted because hold() accepts RGBA8 only.
OutfitSheet::Loader OutfitSheet::whole(std::function<engine::Image()> read) {
    return [read = std::move(read)](const std::vector<engine::PngBand>& bands) {
        engine::PngRows rows;
        const engine::Image picture = read ? read() : engine::Image();
        if (picture.empty()) {
            rows.error = "the picture cannot be read";
            return rows;
        }
        rows.width = picture.width();
        rows.height = picture.height();
        for (const engine::PngBand& band : bands) {
            rows.bands.push_back(picture.cropped({0, band.first, picture.width(), band.count})
                                     .converted(engine::PixelFormat::RGBA8));
        }
        return rows;
    };
}

void OutfitSheet::Picture::touch() {
    _used_msec = _clock->now_msec();
}

// Leaves _rows without slots, so hold() must size it again before anything indexes it. The known
// width and _held stay as they are.
void OutfitSheet::Picture::_drop_rows() {
    _rows.clear();
    _rows.shrink_to_fit();
    _held_bytes = 0;
}

// Forgets the size as well as the pixels, so the next use reads afresh, at once even after a
// recent failure. The hook hears the owner id only if the picture had been read, and a second
// release in a row does not call it again.
void OutfitSheet::Picture::release() {
    const bool held = _held;
    _held = false;
    _drop_rows();
    _failed_at = NOT_FAILED;
    if (held && _on_release && *_on_release) (*_on_release)(_owner_id);
}

// Drops pixels but keeps the size, so clamped() still answers and pieces the atlas already holds
// can be drawn without another read.
void OutfitSheet::Picture::drop_pixels_unread_before(int64_t msec) {
    if (!has_pixels() || _read_msec >= msec) return;
    _drop_rows();
}

// Judges the result of each read and is the one place that marks the picture as held or stamps a
// failure. A failure after an earlier good read leaves _held and _width alone, so the known size
// stays usable while reads pause.
bool OutfitSheet::Picture::_check(const engine::PngRows& read) {
    if (!read.ok()) {
        engine::Log::error(
            Text::format("Outfit sheet: its picture at density %d cannot be read", _size.density));
    } else if (read.height != _height) {
        // Regions are laid out by the entry's rows; a picture of another height would hand
        // out rectangles that belong to no band, so it is not drawn at all.
        engine::Log::error(Text::format(
            "Outfit sheet: its picture at density %d is %d px tall, its bands' rows of %d px "
            "make %d",
            _size.density, read.height, _size.cell, _height));
    } else if (read.width < _least_width) {
        engine::Log::error(
            Text::format("Outfit sheet: its picture at density %d is %d px wide, its widest clip "
                         "needs %d",
                         _size.density, read.width, _least_width));
    } else if (_held && read.width != _width) {
        // Changed since it was first read: the rows held and the pieces cut were of another.
        engine::Log::error(Text::format(
            "Outfit sheet: its picture at density %d is now %d px wide, not the %d it was read at",
            _size.density, read.width, _width));
    } else {
        // The first accepted width becomes the one that later reads must match, until release()
        // clears _held.
        _failed_at = NOT_FAILED;
        _held = true;
        _width = read.width;
        return true;
    }
    _failed_at = _clock->now_msec();
    return false;
}

// A picture without a loader is never read. After a failure at 10000 ms reads are refused up to
// 11999 and allowed again at 12000.
bool OutfitSheet::Picture::_may_read() const {
    return _loader &&
           (_failed_at == NOT_FAILED || _clock->now_msec() - _failed_at >= RETRY_FAILED_MSEC);
}

// Asks the loader for no bands, so the size becomes known without keeping any pixels.
bool OutfitSheet::Picture::readable() {
    if (_held) return true;
    return _may_read() && _check(_loader({}));
}

// Makes sure the pixel rows under the regions are in memory, as far as they can be read now.
// Pixels are kept in strips one cell tall, and only strips not yet held are asked for, in a single
// loader call. Callers must still check _held and look for empty strips, because a failed read is
// not reported here.
void OutfitSheet::Picture::hold(const std::vector<engine::Rect>& regions) {
    touch();
    _read_msec = _used_msec;
    if (!_held && !_may_read()) return;
    const int cell = std::max(_size.cell, 1);
    // Rounded up so a short last strip gets a slot: 100 px in cells of 32 make 4. Once the picture
    // is held this runs even while reads are paused, since pixels() and is_drawn() index _rows
    // right after this call.
    _rows.resize(size_t((_height + cell - 1) / cell));
    // Before the first read the width is not known: the rows are read with the size.
    const engine::Rect all{0, 0, _held ? _width : engine::Image::MAX_SIDE, _height};
    std::vector<int> missing;
    for (const engine::Rect& region : regions) {
        const engine::Rect inside = region.intersected(all);
        if (inside.empty()) continue;
        // bottom() lies one past the region, hence the - 1: with cells of 64, a region from 120 to
        // 130 needs strips 1 and 2, while one from 64 to 128 needs strip 1 alone.
        for (int r = inside.y / cell; r <= (inside.bottom() - 1) / cell; ++r) {
            if (_rows[size_t(r)].empty()) missing.push_back(r);
        }
    }
    // With no strip to fetch, the size may still be unknown, for instance when each region lies
    // outside the picture, so it is asked for by itself.
    if (missing.empty() || !_may_read()) {
        readable();
        return;
    }
    // Regions side by side name the same strip more than once. Sorting first brings equal numbers
    // together for unique() and hands the loader its bands from top to bottom.
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    std::vector<engine::PngBand> bands;
    for (int r : missing) bands.push_back(engine::PngBand{r * cell, cell});
    engine::PngRows read = _loader(bands);
    // _check() runs first because it sets _width, which the test of each strip below compares
    // with.
    if (!_check(read) || read.bands.size() != bands.size()) return;
    for (size_t i = 0; i < bands.size(); ++i) {
        engine::Image& rows = read.bands[i];
        // The last strip may be shorter: at 100 px in cells of 32 it starts at 96 and has 4 lines.
        // A strip of another size or format is skipped and its slot stays empty, which pixels()
        // treats as unreadable.
        const int expected = std::min(cell, _height - bands[i].first);
        if (rows.width() != _width || rows.height() != expected ||
            rows.format() != engine::PixelFormat::RGBA8) {
            continue;
        }
        _held_bytes += rows.size_bytes();
        _rows[size_t(missing[i])] = std::move(rows);
    }
}

// Returns the part of the region that lies in the picture, or an empty image if any strip under it
// is not held. A half-filled image never leaves here, which matters because the output is made
// without being cleared.
engine::Image OutfitSheet::Picture::pixels(const engine::Rect& region) {
    hold({region});
    if (!_held) return {};
    const engine::Rect inside = region.intersected(engine::Rect{0, 0, _width, _height});
    if (inside.empty()) return {};
    const int cell = std::max(_size.cell, 1);
    engine::Image out = engine::Image::make_for_overwrite(inside.w, inside.h);
    for (int y = inside.y; y < inside.bottom(); ++y) {
        const engine::Image& rows = _rows[size_t(y / cell)];
        if (rows.empty()) return {};  // not readable now
        // y / cell picks the strip and y % cell the line within it; the factor 4 is the bytes of
        // an RGBA8 pixel.
        std::memcpy(out.row(y - inside.y), rows.row(y % cell) + size_t(inside.x) * 4,
                    size_t(inside.w) * 4);
    }
    return out;
}

// hold() comes first because the bounds test needs the width, which may be unknown until then. It
// also touches the picture, so hit tests count as use just as drawing does.
bool OutfitSheet::Picture::is_drawn(int x, int y) {
    hold({engine::Rect{x, y, 1, 1}});
    if (!_held || x < 0 || y < 0 || x >= _width || y >= _height) return false;
    const int cell = std::max(_size.cell, 1);
    const engine::Image& rows = _rows[size_t(y / cell)];
    const int least = int(DRAWN_ALPHA * 255.0);  // alpha above a tenth
    return !rows.empty() && rows.row(y % cell)[x * 4 + 3] > least;
}

engine::Rect OutfitSheet::Picture::clamped(const engine::Rect& region) {
    // The size is known from the first read on, so a region is clamped without the pixels.
    if (!readable()) return {};
    return region.intersected(engine::Rect{0, 0, _width, _height});
}

// The touch is needed even when the atlas already has the piece: no pixels are read then, and a
// picture in steady use would otherwise look idle to release_drawn_before().
SpriteAtlas::Piece OutfitSheet::Picture::piece(const engine::Rect& region, SpriteAtlas& atlas) {
    touch();
    // The region must lie in the picture: its size is known once it was read. The rows are
    // read only to cut a piece the atlas does not hold.
    const engine::Rect inside = clamped(region);
    if (inside.empty()) return nullptr;
    return atlas.piece(int64_t(_owner_id), inside,
                       [this](const engine::Rect& cut) { return pixels(cut); });
}

std::vector<OutfitSheet::Quad> OutfitSheet::on_atlas(Picture& picture,
                                                     const std::vector<Cell>& cells,
                                                     SpriteAtlas& atlas) {
    // The rows of every cell the atlas lacks are read in one pass.
    std::vector<engine::Rect> new_cuts;
    // First pass: collect the cuts the atlas lacks. Without it each piece() below would make its
    // own read for its strip, and the bands of one figure lie in different strips.
    for (const Cell& cell : cells) {
        const engine::Rect inside = picture.clamped(cell.region);
        if (!inside.empty() && !atlas.has_piece(int64_t(picture.owner_id()), inside)) {
            new_cuts.push_back(inside);
        }
    }
    if (!new_cuts.empty()) picture.hold(new_cuts);
    std::vector<Quad> quads;
    quads.reserve(cells.size());
    // Second pass: quads keep the order of the cells, so the untinted band stays beneath the
    // tinted ones. A cell without a piece is left out and the others are still drawn.
    for (const Cell& cell : cells) {
        SpriteAtlas::Piece piece = picture.piece(cell.region, atlas);
        if (!piece) continue;
        RectF dest = cell.dest;
        const engine::Rect inside = picture.clamped(cell.region);
        if (!(inside == cell.region) && cell.region.w > 0 && cell.region.h > 0) {
            // Only part of the cell lies in the picture: draw that part where it belongs.
            const double sx = dest.w / cell.region.w;
            // The factors turn picture pixels into drawn units. A 64 px region drawn 32 wide has a
            // factor of 0.5, so if only its first 48 px lie in the picture, the quad is 24 wide.
            const double sy = dest.h / cell.region.h;
            dest = RectF{dest.x + (inside.x - cell.region.x) * sx,
                         dest.y + (inside.y - cell.region.y) * sy, inside.w * sx, inside.h * sy};
        }
        quads.push_back(Quad{dest, piece->region, cell.tint, piece});
    }
    return quads;
}

// ---------------------------------------------------------------------------------------------
// Building and checks

std::vector<OutfitSheet::Size> OutfitSheet::sizes_of(const Json& entry) {
    // Density 1 comes from the entry itself and goes first. The order is a contract: problem_of()
    // and from() match sources to sizes by index, and picture_for() falls back on the first.
    std::vector<Size> sizes;
    sizes.push_back(Size{1, int(JsonNumbers::whole(entry["cell"])), point_of(entry["anchor"])});
    for (const Json& d : entry["densities"].elements()) {
        sizes.push_back(Size{int(JsonNumbers::whole(d["density"])),
                             int(JsonNumbers::whole(d["cell"])), point_of(d["anchor"])});
    }
    return sizes;
}

// Gives the first problem found, or "" for a sound entry. The order counts: presence and shape are
// tested before the values that are read through them. The pictures are not opened here; only the
// presence of a loader for each size is tested, and Picture checks the real size when it reads.
std::string OutfitSheet::problem_of(const Json& entry, const std::vector<Loader>& sources) {
    if (!entry.is_object()) return "is not an object";
    for (std::string_view key : {"cell", "anchor", "on_tile", "band_rows", "animations"}) {
        if (!entry.has(key)) return Text::format("lacks \"%s\"", key);
    }
    const Json& clips = entry["animations"];
    if (!clips.is_object()) return "lacks \"animations\"";
    if (!JsonNumbers::is_pair(entry["anchor"]) || !JsonNumbers::is_pair(entry["on_tile"])) {
        return "has an \"anchor\" or \"on_tile\" that is not [x, y]";
    }
    const int band_rows = int(JsonNumbers::whole(entry["band_rows"]));
    // A sheet with nothing but a death clip may lack stand and walk; cells() then returns no cells
    // for a living creature.
    const bool only_death = clips.size() == 1 && clips.has(DEATH);
    if (!clips.has(ALWAYS) && !only_death) {
        for (std::string_view name : {STAND, WALK}) {
            if (!clips.has(name)) return Text::format("lacks the \"%s\" clip", name);
        }
    }
    const int64_t bands = JsonNumbers::whole(entry["bands"], BANDS);
    if (bands != BANDS && bands != ALL_BANDS && bands != UNCOLOURED) {
        return Text::format(
            "has %d bands: %d, %d with emblem, wristbands and skin, or %d without "
            "colours",
            bands, BANDS, ALL_BANDS, UNCOLOURED);
    }
    const std::vector<Size> sizes = sizes_of(entry);
    int before = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // As the entry's own density is 1, listed ones must start at 2 or more, and repeats are
        // refused too.
        if (sizes[i].density <= before) {
            return Text::format("lists density %d after %d: they go up", sizes[i].density, before);
        }
        if (i >= sources.size() || !sources[i]) {
            return Text::format("lacks its picture at density %d", sizes[i].density);
        }
        before = sizes[i].density;
    }
    // strike_frame() answers -1 for a sheet without an attack clip, so a lone cast clip could
    // never play.
    if (clips.has(CAST) && !clips.has(ATTACK)) {
        return "has the \"cast\" clip without the \"attack\" clip";
    }
    for (std::string_view name : {ATTACK, CAST, DEATH}) {
        const Json* c = clips.find(name);
        if (!c) continue;
        const Clip clip = clip_of(*c);
        if (clip.frame_ms < 1) return Text::format("its \"%s\" clip lacks \"frame_ms\"", name);
        // A strike starts on its hit frame, so a hit at or past the frame count would end before
        // it showed. Death is exempt because it starts from frame 0.
        if (name != DEATH && (clip.hit < 0 || clip.hit >= clip.frames)) {
            return Text::format("its \"%s\" clip's \"hit\" is not one of its frames", name);
        }
        if (clip.aims != 1 && clip.aims != AIMS) {
            return Text::format("its \"%s\" clip has %d aims: 1 or %d", name, clip.aims, AIMS);
        }
    }
    if (const Json* aw = clips.find(ATTACK_WALK)) {
        const Json* attack = clips.find(ATTACK);
        if (!attack) return "has the \"attack_walk\" clip without the \"attack\" clip it plays";
        const Clip walk_clip = clip_of(*aw);
        // cells() uses the column that strike_frame() counts in the strike's clip to pick a column
        // of this one.
        if (walk_clip.frames != clip_of(*attack).frames) {
            return "its \"attack_walk\" clip has not the \"attack\" clip's frames";
        }
        if (walk_clip.step_rows < 1) return "its \"attack_walk\" clip lacks \"step_rows\"";
        // The row block of attack_walk is chosen by foot_frame(), and the plain walk uses that
        // same clock only when it is marked so. Sharing it keeps the feet in step when a strike
        // begins or ends mid-walk.
        if (!clips[WALK]["clock"].as_bool()) {
            return "its \"attack_walk\" clip needs the \"walk\" clip on the clock";
        }
    }
    // Beyond the checks above: every clip needs a frame (clocks divide by the frame count), a
    // strike or gesture clip needs its pace and hit, and no clip may run past its band, so no
    // region ever leaves the picture.
    for (const Size& size : sizes) {
        if (size.cell < 1 || band_rows < 1) {
            return Text::format("has cells of %d px and %d rows a band: both are 1 or more",
                                size.cell, band_rows);
        }
    }
    for (const auto& [name, c] : clips.members()) {
        if (!c.is_object()) return Text::format("its \"%s\" clip is not an object", name);
        const Clip clip = clip_of(c);
        if (clip.row < 0 || clip.frames < 1) {
            return Text::format("its \"%s\" clip needs a row of 0 or more and 1 frame or more",
                                name);
        }
        // A strike can name any clip of the sheet through played_clip(), so clips outside the
        // motion list must meet the same demands as attack and cast.
        if (!is_motion_clip(name) && name != ATTACK && name != CAST) {
            if (clip.frame_ms < 1) return Text::format("its \"%s\" clip lacks \"frame_ms\"", name);
            if (clip.hit < 0 || clip.hit >= clip.frames) {
                return Text::format("its \"%s\" clip's \"hit\" is not one of its frames", name);
            }
            if (clip.aims != 1 && clip.aims != AIMS) {
                return Text::format("its \"%s\" clip has %d aims: 1 or %d", name, clip.aims, AIMS);
            }
        }
        // Ending exactly at the band's end is fine: a clip at row 8 that takes 4 rows fits a band
        // of 12 but not one of 11, where it would reach into the next band's tinted rows.
        if (clip.row + rows_used(name, clip, clips) > band_rows) {
            return Text::format("its \"%s\" clip's rows run past the %d rows of a band", name,
                                band_rows);
        }
    }
    return "";
}

// Assumes an entry that problem_of() passed and does not test it again. No picture is read here;
// each waits for its first use. A size with no source gets an empty loader and so is never
// readable.
std::unique_ptr<OutfitSheet> OutfitSheet::from(const Json& entry, std::vector<Loader> sources,
                                               const engine::Clock* clock,
                                               std::shared_ptr<const ReleaseHook> on_release) {
    std::unique_ptr<OutfitSheet> sheet(new OutfitSheet());
    sheet->_on_tile = point_of(entry["on_tile"]);
    sheet->_band_rows = int(JsonNumbers::whole(entry["band_rows"]));
    sheet->_bands = int(JsonNumbers::whole(entry["bands"], BANDS));
    const Json& clips = entry["animations"];
    for (const auto& [name, c] : clips.members()) sheet->_clips[name] = clip_of(c);
    const int widest = widest_clip(clips);
    const std::vector<Size> sizes = sizes_of(entry);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Size& size = sizes[i];
        // The height each read must match: 12 rows of 64 px in 5 bands make 3840 px.
        const int height = sheet->_band_rows * size.cell * sheet->_bands;
        Loader loader = i < sources.size() ? std::move(sources[i]) : Loader();
        sheet->_pictures.push_back(std::make_unique<Picture>(size, height, widest * size.cell,
                                                             std::move(loader), clock, on_release));
    }
    // The always clip goes first because cells() lets it replace each other clip, so its pace is
    // the one seen.
    if (const Clip* always = sheet->clip(ALWAYS)) {
        sheet->_phase_ms = frame_ms(always->frames);
    } else if (const Clip* stand = sheet->clip(STAND); stand && stand->frame_ms > 0) {
        sheet->_phase_ms = stand->frame_ms;
    }
    return sheet;
}

const OutfitSheet::Clip* OutfitSheet::clip(std::string_view name) const {
    auto it = _clips.find(name);
    return it == _clips.end() ? nullptr : &it->second;
}

// Picks the densest picture that exceeds neither the scale nor the limit. With densities 1, 2 and
// 4, a scale of 3 takes 2; a scale of 0.5 allows none and keeps the first.
OutfitSheet::Picture& OutfitSheet::picture_for(double scale, int max_density) {
    const double allowed = std::min(scale, double(max_density));
    Picture* best = _pictures.front().get();
    for (const auto& p : _pictures) {
        if (double(p->density()) <= allowed && p->density() >= best->density()) best = p.get();
    }
    return *best;
}

// ---------------------------------------------------------------------------------------------
// Cells

std::vector<OutfitSheet::Cell> OutfitSheet::_cells_at(Picture& picture, const Outfit& outfit,
                                                      Point dest, int row, int frame) const {
    std::vector<Cell> cells;
    const int cell = picture.cell();
    const double density = double(std::max(picture.density(), 1));
    const double side = double(cell) / density;
    // Puts the anchor pixel of the cell on the tile's on_tile point. Picture pixels are divided by
    // the density, so at density 2 a 128 px cell is drawn 64 wide and an anchor at 64, 112 shifts
    // the corner by 32 and 56.
    const RectF rect{dest.x + _on_tile.x * TILE - picture.anchor().x / density,
                     dest.y + _on_tile.y * TILE - picture.anchor().y / density, side, side};
    const auto colours = outfit.colours();
    cells.reserve(size_t(_bands));
    for (int b = 0; b < _bands; ++b) {
        // Band 0 takes white, which leaves it untinted, so band b uses colour b - 1.
        const engine::Color tint = b == 0 ? engine::Color{255, 255, 255, 255}
                                          : OutfitPalette::colour(colours[size_t(b - 1)]);
        // For frame 2, row 5, band 1, 12 rows a band and 64 px cells, the region starts at x 128
        // and y (12 + 5) * 64 = 1088.
        cells.push_back(Cell{
            rect, engine::Rect{frame * cell, (b * _band_rows + row) * cell, cell, cell}, tint});
    }
    return cells;
}

// Settles the clip first, then lets a strike override it, then finds the frame. The always clip
// beats riding, and riding beats running, walking and standing where the sheet has such clips. A
// strike shows only over stand or walk, so it is not seen on a running or riding figure or on one
// with an always clip.
std::vector<OutfitSheet::Cell> OutfitSheet::cells(Picture& picture, const Outfit& outfit,
                                                  const CreatureMotion& motion, Point dest,
                                                  int64_t now_msec, bool riding,
                                                  const CreatureStrike* strike) const {
    std::string_view name = motion.walking ? WALK : STAND;
    if (motion.walking && motion.running && has_clip(RUN)) name = RUN;
    if (has_clip(ALWAYS)) {
        name = ALWAYS;
    } else if (riding && has_clip(RIDE)) {
        name = motion.walking && has_clip(RIDE_WALK) ? RIDE_WALK : RIDE;
    }
    const Clip* chosen = clip(name);
    if (!chosen) return {};  // a dying sheet draws no live creature
    const int facing = direction_row(motion.direction);
    const int strike_at = strike_frame(strike, now_msec);
    // Two clocks meet here: the foot clock picks the row block and the strike picks the column.
    // With step_rows 4, foot 2 and facing 1, the row is 9 below the clip's first.
    if (strike_at >= 0 && name == WALK && has_clip(ATTACK_WALK)) {
        const Clip& aw = *clip(ATTACK_WALK);
        const int foot = foot_frame(chosen->frames, motion.step_msec, now_msec);
        return _cells_at(picture, outfit, dest, aw.row + aw.step_rows * foot + facing, strike_at);
    }
    if (strike_at >= 0) {
        const Clip& played = *clip(played_clip(*strike));
        if (name == STAND || (name == WALK && played.walking)) {
            // aim_of() gives -1, 0 or 1, and adding 1 makes it a block number from 0 to 2. A clip
            // with a single aim keeps to block 0.
            const int block = played.aims == AIMS
                                  ? aim_of(motion.position, motion.direction, strike->target) + 1
                                  : 0;
            return _cells_at(picture, outfit, dest, played.row + DIRECTIONS * block + facing,
                             strike_at);
        }
    }
    int frame = 0;
    if (name == ALWAYS) {
        frame = always_frame(chosen->frames, now_msec);
    } else if (name == STAND && chosen->frame_ms > 0) {
        // Time is counted from the clock's zero, not from when the creature stopped, so figures on
        // this sheet stand in the same phase. At 1300 ms with 500 ms frames this is tick 2.
        frame = int(modulo(floor_div(now_msec, chosen->frame_ms), chosen->frames));
    } else if (chosen->clock) {
        frame = foot_frame(chosen->frames, motion.step_msec, now_msec);
    } else if (chosen->per_step != 0) {
        // The walk offset shrinks to 0 as the creature reaches its tile, so this grows from 0 to
        // TILE over one step.
        const int walked =
            TILE - std::max(std::abs(motion.walk_offset.x), std::abs(motion.walk_offset.y));
        // A step along one axis flips the parity of x + y, so successive steps take alternate
        // parts of the cycle. With per_step 4 and 8 frames, halfway through an odd tile's step
        // gives 4 + 2 = 6.
        const int second = int(modulo(int64_t(motion.position.x) + motion.position.y, 2));
        const int64_t at =
            int64_t(second) * chosen->per_step + int64_t(walked) * chosen->per_step / TILE;
        frame = int(modulo(at, chosen->frames));
    }
    return _cells_at(picture, outfit, dest, chosen->row + facing, frame);
}

// Without a death clip the figure is drawn by cells() with just its direction set. With one, it
// plays once from the moment of death and stays on the last frame.
std::vector<OutfitSheet::Cell> OutfitSheet::died_cells(Picture& picture, const Outfit& outfit,
                                                       Creature::Direction direction, Point dest,
                                                       int64_t died_msec, int64_t now_msec) const {
    const Clip* death = clip(DEATH);
    if (!death) {
        CreatureMotion still;
        still.direction = direction;
        return cells(picture, outfit, still, dest, now_msec);
    }
    // A death time ahead of now counts as just begun. For 4 frames of 150 ms, 1000 ms gives 6,
    // which is held to frame 3.
    const int64_t since = std::max<int64_t>(now_msec - died_msec, 0);
    const int frame = int(std::min<int64_t>(since / death->frame_ms, death->frames - 1));
    return _cells_at(picture, outfit, dest, death->row + direction_row(direction), frame);
}

// The separate dying sheet, when there is one, answers in place of this sheet's own death clip.
int64_t OutfitSheet::death_msec() const {
    if (_dying) return _dying->death_msec();
    const Clip* death = clip(DEATH);
    return death ? int64_t(death->frames) * death->frame_ms : 0;
}

// A clip name the sheet lacks falls back to attack, so callers make sure attack exists before they
// look up the result. The returned view points at the sheet's own key or at the constant, not into
// the strike.
std::string_view OutfitSheet::played_clip(const CreatureStrike& strike) const {
    auto it = _clips.find(strike.clip);
    return it == _clips.end() ? ATTACK : std::string_view(it->first);
}

// Gives the column of a strike, or -1 when it is awaited, not yet begun or over. It begins on the
// hit frame at strike->msec and moves on at whole multiples of frame_ms on the shared clock, so
// the first frame may be cut short. With hit 2, 100 ms frames and a strike at 1050, time 1120
// gives 2 + (11 - 10) = 3.
int OutfitSheet::strike_frame(const CreatureStrike* strike, int64_t now_msec) const {
    if (!has_clip(ATTACK) || !strike || strike->awaited || now_msec < strike->msec) return -1;
    const Clip& played = *clip(played_clip(*strike));
    if (played.frame_ms < 1) return -1;
    const int64_t ticks =
        floor_div(now_msec, played.frame_ms) - floor_div(strike->msec, played.frame_ms);
    const int64_t frame = played.hit + ticks;
    return frame < played.frames ? int(frame) : -1;
}

int64_t OutfitSheet::attack_phase_ms(const CreatureStrike& strike) const {
    if (!has_clip(ATTACK)) return 0;
    return clip(played_clip(strike))->frame_ms;
}

// Looks only at the axis across the facing: x for rows 0 and 2, y for the others. For row 0, a
// target 3 tiles toward larger x gives -1 and one straight ahead gives 0; distance makes no
// difference.
int OutfitSheet::aim_of(const Position& position, Creature::Direction direction,
                        const Position& target) {
    const int row = direction_row(direction);
    const int across = (row == 0 || row == 2) ? target.x - position.x : target.y - position.y;
    return -sign(across);
}

// ---------------------------------------------------------------------------------------------
// Clocks

int64_t OutfitSheet::frame_ms(int frames) {
    const int n = std::max(frames, 1);
    return std::max<int64_t>(1, std::llround(1000.0 / double(n)));
}

// The loop length is t * n, not 1000, so the result stays below n in spite of the rounding. With 8
// frames of 125 ms, 1300 ms leaves 300 and gives frame 2.
int OutfitSheet::always_frame(int frames, int64_t now_msec) {
    const int n = std::max(frames, 1);
    const int64_t t = frame_ms(n);
    return int(modulo(now_msec, t * n) / t);
}

// Divides the step among the frames so that one step shows each once, unless the limits change the
// pace: 4 frames in a 400 ms step change every 100 ms if the limits allow it. Clips of up to two
// frames have their own upper limit.
int OutfitSheet::foot_frame(int frames, int64_t step_msec, int64_t now_msec) {
    const int n = std::max(frames, 1);
    const int64_t most = n <= 2 ? FOOT_MAX_MS : FOOT_MAX_MS_MANY;
    const int64_t delay = std::clamp<int64_t>(step_msec / n, FOOT_MIN_MS, most);
    return int(modulo(floor_div(now_msec, delay), n));
}

// ---------------------------------------------------------------------------------------------
// Hit test

bool OutfitSheet::covers(Picture& picture, const std::vector<Cell>& cells, Point map_px) const {
    if (cells.empty()) return false;
    const RectF& rect = cells.front().dest;
    const double density = double(std::max(picture.density(), 1));
    static constexpr int OFFSETS[3] = {0, -HIT_SLACK_PX, HIT_SLACK_PX};
    for (int ox : OFFSETS) {
        for (int oy : OFFSETS) {
            const double px = map_px.x + ox;
            const double py = map_px.y + oy;
            if (!rect.contains(px, py)) continue;
            // Drawn units become cell pixels by the density: 10.5 units in at density 2 is pixel
            // 21.
            const int lx = int(std::floor((px - rect.x) * density));
            const int ly = int(std::floor((py - rect.y) * density));
            for (const Cell& cell : cells) {
                if (lx >= cell.region.w || ly >= cell.region.h) continue;
                if (picture.is_drawn(cell.region.x + lx, cell.region.y + ly)) return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Picture life

void OutfitSheet::release_drawn_before(int64_t msec) {
    for (auto& p : _pictures) {
        if (p->is_loaded() && p->used_msec() < msec) p->release();
    }
    if (_dying) _dying->release_drawn_before(msec);
}

// The lighter companion of release_drawn_before(): it goes by the last pixel request rather than
// the last use, so a picture drawn wholly from the atlas can lose its rows and go on being drawn.
void OutfitSheet::drop_pixels_unread_before(int64_t msec) {
    for (auto& p : _pictures) p->drop_pixels_unread_before(msec);
    if (_dying) _dying->drop_pixels_unread_before(msec);
}

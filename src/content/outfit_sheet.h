#pragma once
// The 2D look of a look type: a picture of square cells in which each outfit part has a band of
// its own, so one sheet serves every colour combination, with named clips (standing, walking,
// running, riding, strikes, gestures, dying). It answers the cells to draw a creature now (one
// per band, each with its tint), hit-tests a world pixel against them, and lets go of its
// pictures when they are not drawn for a while.
//
// Pictures are read on first use through their loaders and must measure what the entry says
// (height exactly, width enough for the widest clip); a picture of another size is refused and
// not drawn, and every region handed out lies inside its band. A picture holds only the rows of
// cells it was asked for (a whole sheet is many MiB, a creature drawn needs a few rows of it),
// read from its file in one pass for all the cells of a drawing. Main thread only.
//
// Sections: constants and records; building and checks; cells; clocks; hit test; picture life.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/creature_motion.h"
#include "content/creature_strike.h"
#include "content/sprite_atlas.h"
#include "engine/clock.h"
#include "engine/image.h"
#include "engine/json.h"
#include "engine/png.h"
#include "model/outfit.h"

class OutfitSheet {
public:
    static constexpr int TILE = 32;
    static constexpr int HIT_SLACK_PX = 2;
    static constexpr double DRAWN_ALPHA = 0.1;
    static constexpr int BANDS = 5;
    static constexpr int ALL_BANDS = 8;
    static constexpr int UNCOLOURED = 1;
    static constexpr std::string_view STAND = "stand";
    static constexpr std::string_view WALK = "walk";
    static constexpr std::string_view ALWAYS = "always";
    static constexpr std::string_view RUN = "run";
    static constexpr std::string_view RIDE = "ride";
    static constexpr std::string_view RIDE_WALK = "ride_walk";
    static constexpr std::string_view ATTACK = "attack";
    static constexpr std::string_view ATTACK_WALK = "attack_walk";
    static constexpr std::string_view CAST = "cast";
    static constexpr std::string_view CAST_SHOT = "cast_shot";
    static constexpr std::string_view RUNE = "cast_rune";
    static constexpr std::string_view DEATH = "death";
    static constexpr int AIMS = 3;
    static constexpr int DIRECTIONS = 4;
    static constexpr int64_t FOOT_MIN_MS = 20;
    static constexpr int64_t FOOT_MAX_MS = 205;
    static constexpr int64_t FOOT_MAX_MS_MANY = 80;

    // The facing row of each Direction of Creature, by its ordinal.
    static constexpr int DIRECTION_ROWS[Creature::DIRECTION_COUNT] = {0, 1, 2, 3, 3, 1, 3, 1};
    static int direction_row(Creature::Direction d) { return DIRECTION_ROWS[int(d) & 7]; }

    struct Point {
        double x = 0.0;
        double y = 0.0;
    };
    struct RectF {  // map px
        double x = 0.0;
        double y = 0.0;
        double w = 0.0;
        double h = 0.0;
        bool contains(double px, double py) const {
            return px >= x && py >= y && px < x + w && py < y + h;
        }
    };
    struct Cell {
        RectF dest;           // map px
        engine::Rect region;  // px of the picture
        engine::Color tint;
    };
    struct Quad {  // a cell placed on the shared atlas
        RectF dest;
        engine::RectF region;  // px of the atlas texture
        engine::Color tint;
        SpriteAtlas::Piece piece;
    };
    struct Clip {
        int row = 0;
        int frames = 0;
        int64_t frame_ms = 0;
        int hit = 0;
        int aims = 1;
        bool clock = false;
        int per_step = 0;  // 0: not read
        bool walking = false;
        int step_rows = 0;
    };
    struct Size {
        int density = 1;
        int cell = 0;
        Point anchor;
    };
    // Reads bands of rows of one density's picture, and its size; not ok when it cannot be read.
    using Loader = std::function<engine::PngRows(const std::vector<engine::PngBand>& bands)>;
    // A loader of a picture read whole (made in memory); an empty picture when unreadable.
    static Loader whole(std::function<engine::Image()> read);
    // Told the owner id of a picture that lets go of its pixels, so the atlas forgets its pieces.
    using ReleaseHook = std::function<void(uint64_t owner_id)>;

    // One density's picture, read when first needed and let go when unused.
    class Picture {
    public:
        Picture(const Size& size, int height, int least_width, Loader loader,
                const engine::Clock* clock, std::shared_ptr<const ReleaseHook> on_release);
        ~Picture();
        Picture(const Picture&) = delete;
        Picture& operator=(const Picture&) = delete;

        int density() const { return _size.density; }
        int cell() const { return _size.cell; }
        Point anchor() const { return _size.anchor; }
        int height() const { return _height; }
        int64_t used_msec() const { return _used_msec; }
        uint64_t owner_id() const { return _owner_id; }  // unique for the process's run

        // Read and not released since: its size is known, and rows or pieces cut from them may
        // be held.
        bool is_loaded() const { return _held; }
        bool has_pixels() const { return _held_bytes > 0; }
        size_t held_bytes() const { return _held_bytes; }  // of the rows held
        void release();                                    // drops the rows, tells the hook
        // Its size read and found right (read on need; a failed read is tried again later).
        bool readable();
        // The pixels of a region, clamped to the picture; empty when unreadable. Stamps the use
        // and reads the rows on need.
        engine::Image pixels(const engine::Rect& region);
        // Reads the rows of the regions not held yet, all in one pass.
        void hold(const std::vector<engine::Rect>& regions);
        void touch();  // stamps the use (the atlas holds the piece)
        // Lets go of the rows when nothing read them since `msec`; the pieces cut from them stay
        // on the atlas, and rows are read again when a new piece is cut.
        void drop_pixels_unread_before(int64_t msec);
        bool is_drawn(int x, int y);                       // alpha above DRAWN_ALPHA; false outside
        engine::Rect clamped(const engine::Rect& region);  // the part inside the picture
        // The atlas piece of a region, clamped to the picture; nothing when unreadable.
        SpriteAtlas::Piece piece(const engine::Rect& region, SpriteAtlas& atlas);

    private:
        Size _size;
        int _height = 0;
        int _least_width = 0;
        Loader _loader;
        const engine::Clock* _clock;
        std::shared_ptr<const ReleaseHook> _on_release;
        uint64_t _owner_id = 0;
        int64_t _used_msec = 0;
        int64_t _read_msec = 0;  // when the pixels were last asked for
        bool _held = false;
        int _width = 0;  // known once read: a cached piece is found without the pixels
        // The rows of each row of cells (cell px tall); empty where not held.
        std::vector<engine::Image> _rows;
        size_t _held_bytes = 0;
        static constexpr int64_t NOT_FAILED = INT64_MIN;
        int64_t _failed_at = NOT_FAILED;  // when the last read failed

        bool _check(const engine::PngRows& read);  // the size is what the entry says
        bool _may_read() const;                    // a loader, and no read failed just now
        void _drop_rows();
    };

    // --- building and checks
    static std::unique_ptr<OutfitSheet> from(const engine::Json& entry, std::vector<Loader> sources,
                                             const engine::Clock* clock = nullptr,
                                             std::shared_ptr<const ReleaseHook> on_release = {});
    static std::vector<Size> sizes_of(const engine::Json& entry);
    static std::string problem_of(const engine::Json& entry, const std::vector<Loader>& sources);
    static bool is_gesture(std::string_view clip_word) {
        return clip_word != ATTACK && clip_word != CAST;
    }

    // --- what a sheet holds
    std::vector<std::unique_ptr<Picture>>& pictures() { return _pictures; }
    Point on_tile() const { return _on_tile; }
    int band_rows() const { return _band_rows; }
    int bands() const { return _bands; }
    const std::map<std::string, Clip, std::less<>>& clips() const { return _clips; }
    const Clip* clip(std::string_view name) const;
    bool has_clip(std::string_view name) const { return clip(name) != nullptr; }
    int64_t phase_ms() const { return _phase_ms; }
    OutfitSheet* dying() const { return _dying.get(); }
    void set_dying(std::unique_ptr<OutfitSheet> sheet) { _dying = std::move(sheet); }

    // The picture to draw at a render scale, no denser than max_density allows.
    Picture& picture_for(double scale, int max_density = 3);

    // --- cells
    std::vector<Cell> cells(Picture& picture, const Outfit& outfit, const CreatureMotion& motion,
                            Point dest, int64_t now_msec, bool riding = false,
                            const CreatureStrike* strike = nullptr) const;
    std::vector<Cell> died_cells(Picture& picture, const Outfit& outfit,
                                 Creature::Direction direction, Point dest, int64_t died_msec,
                                 int64_t now_msec) const;
    // The cells placed on the atlas; cells of a picture that cannot be read are left out.
    static std::vector<Quad> on_atlas(Picture& picture, const std::vector<Cell>& cells,
                                      SpriteAtlas& atlas);
    std::vector<Quad> quads(SpriteAtlas& atlas, Picture& picture, const Outfit& outfit,
                            const CreatureMotion& motion, Point dest, int64_t now_msec,
                            bool riding = false, const CreatureStrike* strike = nullptr) const {
        return on_atlas(picture, cells(picture, outfit, motion, dest, now_msec, riding, strike),
                        atlas);
    }
    std::vector<Quad> died_quads(SpriteAtlas& atlas, Picture& picture, const Outfit& outfit,
                                 Creature::Direction direction, Point dest, int64_t died_msec,
                                 int64_t now_msec) const {
        return on_atlas(picture, died_cells(picture, outfit, direction, dest, died_msec, now_msec),
                        atlas);
    }
    OutfitSheet& dead_sheet() { return _dying ? *_dying : *this; }
    int64_t death_msec() const;
    std::string_view played_clip(const CreatureStrike& strike) const;
    int strike_frame(const CreatureStrike* strike, int64_t now_msec) const;
    int64_t attack_phase_ms(const CreatureStrike& strike) const;
    static int aim_of(const Position& position, Creature::Direction direction,
                      const Position& target);

    // --- clocks
    static int64_t frame_ms(int frames);
    static int always_frame(int frames, int64_t now_msec);
    static int foot_frame(int frames, int64_t step_msec, int64_t now_msec);

    // --- hit test
    bool covers(Picture& picture, const std::vector<Cell>& cells, Point map_px) const;

    // --- picture life
    void release_drawn_before(int64_t msec);
    void drop_pixels_unread_before(int64_t msec);  // of every picture, the dying sheet's too

private:
    OutfitSheet() = default;
    std::vector<Cell> _cells_at(Picture& picture, const Outfit& outfit, Point dest, int row,
                                int frame) const;

    std::vector<std::unique_ptr<Picture>> _pictures;
    Point _on_tile;
    int _band_rows = 0;
    int _bands = BANDS;
    std::map<std::string, Clip, std::less<>> _clips;
    int64_t _phase_ms = 0;
    std::unique_ptr<OutfitSheet> _dying;
};

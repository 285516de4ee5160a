#pragma once
// Field walls: items lying on a tile (fire, energy and poison fields, vines, force walls) that
// the world draws as a standing look instead of the item's picture. `FieldWallArt` reads
// "data/field_walls.json": named walls, each of one kind and listing the item types it draws.
// The kinds: "force" (a glowing box rising from the ground), "vines" (thorny vines growing from
// the tile), "flipbook" (a flipbook look of the look table looping on the tile) and "sheet" (a
// 2D sprite sheet looping on the tile). Loading never throws: the first problem empties the
// table and is kept in `problem`, and then no item has a wall. Item ids are those the map
// carries (1 to 65535); every path stays inside the data root. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/data_files.h"
#include "content/look_entry.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/json.h"
#include "engine/math3d.h"

class EffectLooks;

class FieldWallArt {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/field_walls.json";
    static constexpr int FORMAT_VERSION = 1;
    static constexpr std::array<std::string_view, 4> KINDS = {"force", "vines", "flipbook", "sheet"};
    static constexpr std::array<std::string_view, 4> FORCE_COLORS = {"core", "edge", "rune", "ground"};
    static constexpr std::array<std::string_view, 4> VINE_COLORS = {"bark", "tip", "venom", "dry"};
    static constexpr int MOST_VINES = 40;
    static constexpr int MOST_CLOSE_MSEC = 1500;
    static constexpr double MOST_SPREAD = 0.45;  // tiles
    static constexpr double MOST_HEIGHT = 2.0;   // tiles
    static constexpr int64_t MOST_ITEM_ID = 65535;  // what a map's item carries

    struct Grid {
        int columns = 1;
        int rows = 1;
    };

    struct Wall {
        std::string name;
        std::string kind;
        LookEntry::Colors colors;
        // force
        double width_tiles = 0;
        double height_tiles = 0;
        int rise_msec = 0;
        int pulse_msec = 0;
        int runes_msec = 0;
        // vines
        int vines = 0;
        LookSpan length_tiles;
        double spread_tiles = 0;
        LookSpan tilt_degrees;
        LookSpan born_msec;
        LookSpan grow_msec;
        int close_msec = 0;
        // flipbook
        std::string look;
        // sheet
        std::string sheet;  // relative to the data root
        std::shared_ptr<const engine::Image> picture;  // the sheet, read once
        Grid grid;
        int frames = 0;
        int fps = 0;
        double tiles = 0;
        engine::Vec2 foot;
    };

    std::string problem;  // empty when all went well
    std::map<uint32_t, std::shared_ptr<const Wall>> walls;  // by item type id

    // Always a table: a problem leaves it without walls.
    static FieldWallArt load_from(const engine::Paths& paths, std::string_view path = DEFAULT_PATH);
    // The same from a parsed file; `path` names it in the problem.
    static FieldWallArt read(const engine::Json& root, std::string_view path, const DataFiles& files);

    // The wall that draws the item type, or null.
    const Wall* wall_of(uint32_t item_id) const;
    // Every "flipbook" wall must name a look whose art is a flipbook; the first that does not
    // sets the problem and empties the table.
    void check_looks(const EffectLooks& looks);

    // A list of numbers as messages print it: "[4, 2]".
    static std::string list_text(std::initializer_list<double> values);

private:
    void _fail(std::string_view wall, std::string_view reason);
    std::vector<std::shared_ptr<const Wall>> _in_order;  // the walls in file order
};

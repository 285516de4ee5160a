/*
 * Loads the item art table, gets its atlas from the shipped file, the user's cache or a fresh
 * build, and turns it into textures and per-item lists of frames. The frames of an item lie
 * variant after variant, phase after phase, and both load_from, which fills the lists, and
 * index_at, which picks from them, depend on that order. The world loaders start from such a
 * catalog and add pieces, figures, ground and plates in turn, giving up at the first problem.
 * Plates are kept in an owning list and also in a chunk index of plain pointers, so that a tile's
 * plate is found without searching them all.
 */
#include "content/art_catalog.h"

#include <algorithm>
#include <set>

#include "content/world_ground.h"
#include "content/world_piece.h"
#include "content/world_pieces.h"
#include "engine/json.h"
#include "engine/key_file.h"
#include "engine/log.h"
#include "engine/png.h"
#include "engine/text.h"

using engine::Image;
using engine::Rect;
using engine::Text;

// --- item art ------------------------------------------------------------------------------

namespace {

// A remainder that is never negative for b above 0, so patterns carry on evenly across coordinate
// 0: -1 with b 4 gives 3, where % alone gives -1.
int floor_mod(int a, int b) {
    const int m = a % b;
    return m < 0 ? m + b : m;
}

}  // namespace

// Picks the variant from the tile and the phase from the clock. With 3 variants by x, 4 phases and
// phase_ms 100, x 5 at 250 ms gives variant 2 and phase 2, so index 2 * 4 + 2 = 10.
int ArtCatalog::ItemArt::index_at(const Position& position, int64_t now_msec) const {
    const int count = variants();
    // Keeps the remainders and the division below from dividing by zero; callers take -1 as no
    // frame.
    if (count <= 0 || phase_ms <= 0) return -1;
    int variant = 0;
    switch (by) {
        case By::X:
            variant = floor_mod(position.x, count);
            break;
        case By::Y:
            variant = floor_mod(position.y, count);
            break;
        case By::XY:
            // The two parities make a 2 x 2 pattern, whatever count is: tile (3, -1) gives 1 + 2 *
            // 1 = 3.
            variant = floor_mod(position.x, 2) + 2 * floor_mod(position.y, 2);
            break;
    }
    // The xy pattern can reach 3 even when there are fewer variants.
    if (variant >= count) return -1;
    int64_t phase = (now_msec / phase_ms) % phases;
    // A clock before zero leaves a negative remainder, which is moved back into the cycle.
    if (phase < 0) phase += phases;
    return variant * phases + int(phase);
}

// Only packed pieces get regions, so an item drawn by a model gets an empty rectangle here.
engine::RectF ArtCatalog::ItemArt::region_at(const Position& position, int64_t now_msec) const {
    const int i = index_at(position, now_msec);
    return i >= 0 && size_t(i) < regions.size() ? regions[size_t(i)] : engine::RectF{};
}

int ArtCatalog::ItemArt::page_at(const Position& position, int64_t now_msec) const {
    const int i = index_at(position, now_msec);
    return i >= 0 && size_t(i) < pages.size() ? pages[size_t(i)] : -1;
}

// Null only when the item has no models, or when the slot picked holds none. An index outside the
// list falls back to the first model.
const WorldPiece* ArtCatalog::ItemArt::model_at(const Position& position,
                                                int64_t now_msec) const {
    if (models.empty()) return nullptr;
    const int i = index_at(position, now_msec);
    if (i >= 0 && size_t(i) < models.size()) return models[size_t(i)].get();
    return models.front().get();  // a standing figure: one model whatever the index
}

// The middle pixel of the frame's drawn part, measured from the frame's own corner. The
// whole-number halving picks the earlier of two middle pixels: x 4 and width 8 give 7.
engine::Vec2 ArtCatalog::ItemArt::light_point_at(const Position& position,
                                                 int64_t now_msec) const {
    const int i = index_at(position, now_msec);
    if (i < 0 || size_t(i) >= drawn.size()) return {};
    const Rect& d = drawn[size_t(i)];
    return engine::Vec2{float(d.x + (d.w - 1) / 2), float(d.y + (d.h - 1) / 2)};
}

// The ground picture repeats every ground_tiles tiles both ways. With 8 tiles of 32 px, x -1 takes
// the cell at 7 * 32 = 224.
engine::RectF ArtCatalog::ItemArt::ground_at(const Position& position) const {
    if (ground_tiles <= 0) return {};
    return engine::RectF{float(floor_mod(position.x, ground_tiles) * SPRITE_SIZE),
                         float(floor_mod(position.y, ground_tiles) * SPRITE_SIZE),
                         float(SPRITE_SIZE), float(SPRITE_SIZE)};
}

engine::Rect ArtCatalog::ItemArt::fringe_at(const Position& position, int side) const {
    // The side is checked here, before it is passed on, and an item without a fringe page gets an
    // empty rectangle.
    if (ground_tiles <= 0 || fringe_page < 0 || side < 0 || side >= int(WorldGround::SIDES.size())) {
        return {};
    }
    return WorldGround::fringe_region(side, floor_mod(position.x, ground_tiles),
                                      floor_mod(position.y, ground_tiles), ground_tiles,
                                      fringe_reach);
}

// A plain piece keeps its whole name. A grid is named after its first sprite, without the prefix
// and the sprite number, so a first sprite wall_sprite_12 gives wall.
std::string ArtCatalog::ItemArt::family() const {
    if (pieces.empty()) return "";
    std::string name = pieces.front();
    if (name.rfind(GRID_PREFIX, 0) != 0) return name;
    name = name.substr(GRID_PREFIX.size());
    const size_t bar = name.find(GRID_JOIN);
    if (bar != std::string::npos) name.resize(bar);
    // Drops a trailing "_sprite_" and its digits.
    size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') end--;
    constexpr std::string_view mark = "_sprite_";
    // At least one digit must have been passed over and the mark must stand right before it:
    // wall_7 and wall_sprite_ both stay as they are.
    if (end < name.size() && end >= mark.size() &&
        name.compare(end - mark.size(), mark.size(), mark) == 0) {
        name.resize(end - mark.size());
    }
    return name;
}

// --- loading -------------------------------------------------------------------------------

namespace {

void fail(std::string_view line) { engine::Log::error(std::string("Art catalog: ") += line); }

// A whole number of at least 1, else 0 (a number with a fraction counts as 0).
int64_t positive_whole(const engine::Json& v) {
    if (!v.is_number() || !v.is_whole()) return 0;
    const int64_t n = v.as_int();
    return n >= 1 ? n : 0;
}

// Names become file paths, so they must pass the relative path check. The join mark is barred
// because a grid's piece name is its sprite names strung together with it, and family cuts at the
// first one.
bool safe_picture_name(const std::string& name) {
    return !name.empty() && engine::Files::is_safe_relative(name) &&
           name.find(ArtCatalog::GRID_JOIN) == std::string::npos;
}

// Reads one variant; false when it is of the wrong kind or size.
bool read_variant(const engine::Json& v, ArtCatalog::Entry& entry) {
    // Zero columns marks a plain picture, whose variant is one name; a grid's variant is an array
    // of sprite names.
    if (entry.columns == 0) {
        if (!v.is_string() || !safe_picture_name(v.as_string())) return false;
        entry.pieces.push_back(v.as_string());
        // An empty list keeps sprites as long as pieces, since sources_of and build_atlas index
        // both with the same number.
        entry.sprites.emplace_back();
        return true;
    }
    // One sprite per cell and phase: 2 columns, 2 rows and 3 phases need exactly 12 names.
    const size_t want = size_t(entry.columns) * size_t(entry.rows) * size_t(entry.phases);
    if (!v.is_array() || v.size() != want) return false;
    std::vector<std::string> names;
    std::string piece(ArtCatalog::GRID_PREFIX);
    for (size_t i = 0; i < v.size(); i++) {
        const engine::Json& s = v.at(i);
        if (!s.is_string() || !safe_picture_name(s.as_string())) return false;
        if (i > 0) piece += ArtCatalog::GRID_JOIN;
        piece += s.as_string();
        names.push_back(s.as_string());
    }
    // The joined name is the grid's key in the atlas, so entries listing the same sprites in the
    // same order share one piece.
    entry.pieces.push_back(std::move(piece));
    entry.sprites.push_back(std::move(names));
    return true;
}

// The entry under `key`; false for a bad one.
bool read_entry(const ItemCatalog& items, const std::string& key, const engine::Json& v,
                ArtCatalog::Entry& entry) {
    using By = ArtCatalog::ItemArt::By;
    if (!v.is_object()) return false;
    // The key: a whole number naming an item type.
    if (key.empty() || key.size() > 5 ||
        !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // At most five digits got this far, so stoi can neither throw nor overflow.
    entry.item_id = std::stoi(key);
    if (!items.get_type(entry.item_id)) return false;
    if (const engine::Json* sprites = v.find("sprites")) {
        if (!sprites->is_array() || sprites->size() != 2) return false;
        const int64_t c = positive_whole(sprites->at(0)), r = positive_whole(sprites->at(1));
        if (c < 1 || r < 1 || c > 64 || r > 64) return false;
        // A 1 x 1 grid leaves the columns untouched, so its variants are read as plain names, as
        // if sprites had not been given.
        if (c != 1 || r != 1) {
            entry.columns = int(c);
            entry.rows = int(r);
        }
    }
    if (const engine::Json* phases = v.find("phases")) {
        const int64_t n = positive_whole(*phases);
        if (n < 1 || n > 1024) return false;
        entry.phases = int(n);
    }
    if (const engine::Json* ms = v.find("phase_ms")) {
        const int64_t n = positive_whole(*ms);
        // Checked before the cast, so that the value fits an int.
        if (n < 1 || n > INT32_MAX) return false;
        entry.phase_ms = int(n);
    }
    // Several pieces need to be told apart by position, so a pieces list without by is refused; a
    // single piece can do without.
    bool by_given = false;
    if (const engine::Json* by = v.find("by")) {
        if (!by->is_string()) return false;
        const std::string& b = by->as_string();
        if (b == "x") {
            entry.by = By::X;
        } else if (b == "y") {
            entry.by = By::Y;
        } else if (b == "xy") {
            entry.by = By::XY;
        } else {
            return false;
        }
        by_given = true;
    }
    // When both piece and pieces are present, piece is taken and the other is not looked at.
    if (const engine::Json* piece = v.find("piece")) {
        if (!read_variant(*piece, entry)) return false;
    } else if (const engine::Json* pieces = v.find("pieces")) {
        if (!by_given || !pieces->is_array() || pieces->size() == 0) return false;
        for (const engine::Json& p : pieces->elements()) {
            if (!read_variant(p, entry)) return false;
        }
    } else {
        return false;
    }
    // index_at works out xy variants from two parities, so the number of pieces has to match that
    // pattern; a single piece given with xy is refused here as well.
    if (entry.by == By::XY && entry.pieces.size() != size_t(ArtCatalog::XY_VARIANTS)) return false;
    return true;
}

std::string picture_path(std::string_view name) {
    return std::string(ArtCatalog::PIECES_DIR) + std::string(name) + ".png";
}

// One plain picture, read once: RGBA8, its alpha edges fixed unless its settings say not.
const Image* read_plain(const engine::Paths& paths, const std::string& name,
                        std::map<std::string, Image>& read) {
    // Sprites shared between grids are loaded once. The returned pointer stays good while the map
    // grows, because a std::map does not move its elements.
    auto known = read.find(name);
    if (known != read.end()) return &known->second;
    const std::string file = paths.data(picture_path(name));
    if (!engine::Files::exists(file)) {
        fail(Text::format("no piece %s", name));
        return nullptr;
    }
    engine::PngResult loaded = engine::Png::load(file);
    if (!loaded.ok()) {
        fail(Text::format("piece %s does not load", name));
        return nullptr;
    }
    engine::KeyFile settings;
    // The settings beside the picture are required even though one value is read from them; a
    // picture without them stops the load.
    if (!settings.load(file + ".import").empty()) {
        fail(Text::format("piece %s is not imported", name));
        return nullptr;
    }
    bool fix = true;
    settings.get_bool("params", "process/fix_alpha_border", fix);
    Image picture = loaded.image.converted(engine::PixelFormat::RGBA8);
    if (fix) picture.bleed_alpha_edges();
    return &read.emplace(name, std::move(picture)).first->second;
}

// A grid's picture: each phase's block filled from its bottom-right cell leftwards, then row
// by row upwards.
std::optional<Image> read_grid(const engine::Paths& paths, const ArtCatalog::Entry& entry,
                               const std::vector<std::string>& sprites,
                               std::map<std::string, Image>& read) {
    const int s = ArtCatalog::SPRITE_SIZE;
    const int c = entry.columns, r = entry.rows;
    // The phases lie side by side in one picture, each a block of c columns and r rows.
    Image grid = Image::make(c * entry.phases * s, r * s, engine::PixelFormat::RGBA8);
    for (size_t i = 0; i < sprites.size(); i++) {
        const Image* sprite = read_plain(paths, sprites[i], read);
        if (!sprite) return std::nullopt;
        if (sprite->width() != s || sprite->height() != s) {
            fail(Text::format("piece %s of a grid is not %d px square", sprites[i], s));
            return std::nullopt;
        }
        // For a 2 x 2 grid, sprite 0 goes to column 1, row 1, sprite 1 to column 0, row 1, and
        // sprite 2 to column 1, row 0. Sprite 5 is cell 1 of phase 1, so it goes to column 2 * 2 -
        // 1 - 1 = 2, row 1.
        const int p = int(i) / (c * r);
        const int k = int(i) % (c * r);
        const int column = c * (p + 1) - (k % c) - 1;
        const int row = r - (k / c) - 1;
        grid.blit(*sprite, column * s, row * s);
    }
    return grid;
}

// The item ids that have models and so need no room in the atlas. A table that does not load gives
// an empty list without a message, and every item is then packed.
std::vector<int> modelled_items(const engine::Paths& paths, std::string_view pieces_path) {
    std::vector<int> ids;
    std::string ignored;
    std::optional<engine::Json> table =
        engine::Json::load_file(paths.data(pieces_path), &ignored);
    if (!table || !table->is_object()) return ids;
    for (const engine::Json::Member& m : (*table)["items"].members()) {
        char* end = nullptr;
        const long id = std::strtol(m.first.c_str(), &end, 10);
        // The whole key has to be a number: 12a is skipped instead of being read as 12.
        if (end && *end == '\0' && !m.first.empty()) ids.push_back(int(id));
    }
    return ids;
}

}  // namespace

std::optional<ArtCatalog::Table> ArtCatalog::read_table(const ItemCatalog& items,
                                                        const engine::Paths& paths,
                                                        const Options& options) {
    const std::string path(options.path);
    // Read once: its bytes parsed here go into the cache key as well.
    engine::FileRead file = engine::Files::read_all(paths.data(path));
    std::optional<engine::Json> root;
    if (file.ok) root = engine::Json::parse(file.bytes, nullptr);
    if (!root || !root->is_object() || !(*root)["format"].is_number() ||
        (*root)["format"].as_real() != FORMAT_VERSION || !(*root)["items"].is_object()) {
        fail(Text::format("%s is not item art format %d", path, FORMAT_VERSION));
        return std::nullopt;
    }
    Table table;
    for (const engine::Json::Member& m : (*root)["items"].members()) {
        Entry entry;
        // One bad entry refuses the whole table, so callers never work with a partly read one.
        if (!read_entry(items, m.first, m.second, entry)) {
            fail(Text::format("bad entry %s in %s", m.first, path));
            return std::nullopt;
        }
        table.entries.push_back(std::move(entry));
    }
    table.modelled = modelled_items(paths, options.pieces_path);
    // Moved only after parsing. The callers hash these same bytes into the cache key, so the key
    // describes exactly what was parsed.
    table.source = std::move(file.bytes);
    return table;
}

// Gives the folders of the pictures instead of the single files. The set leaves each folder once
// and in sorted order, so the list does not depend on the order of the entries.
std::vector<std::string> ArtCatalog::sources_of(const Table& table, const Options& options) {
    std::set<std::string> folders;
    for (const Entry& e : table.entries) {
        for (size_t v = 0; v < e.pieces.size(); v++) {
            if (e.columns == 0) {
                folders.insert(engine::Files::parent(picture_path(e.pieces[v])));
            } else {
                for (const std::string& s : e.sprites[v]) {
                    folders.insert(engine::Files::parent(picture_path(s)));
                }
            }
        }
    }
    std::vector<std::string> written(folders.begin(), folders.end());
    // The pieces table decides which items are modelled and thereby what gets packed, so it counts
    // as a source too.
    written.push_back(std::string(options.pieces_path));
    return written;
}

// Lays the pieces on shelves, left to right and top to bottom, tallest first, with 2 px between
// neighbours. It fills in pages, regions and page_of; build_atlas adds the drawn parts and sizes.
// Names without a picture are passed over.
std::optional<ArtAtlas> ArtCatalog::pack(const std::vector<std::string>& names,
                                         const std::map<std::string, Image>& pictures) {
    std::vector<const std::pair<const std::string, Image>*> order;
    for (const std::string& name : names) {
        auto found = pictures.find(name);
        if (found != pictures.end()) order.push_back(&*found);
    }
    // Equal heights are ordered by name, so the layout depends on the pictures and not on the
    // order in which the names came.
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        if (a->second.height() != b->second.height()) {
            return a->second.height() > b->second.height();
        }
        return a->first < b->first;
    });
    struct Place {
        const std::pair<const std::string, Image>* piece;
        int page, x, y;
    };
    std::vector<Place> places;
    std::vector<int> used_heights;
    // The first shelf starts at x 8 to leave the corner to the white square drawn at 2, 2. Its
    // height starts at 6, so the next shelf lies at y 10 or lower even when the pieces are tiny.
    int cx = 8, cy = 2, shelf = 6;
    int page = 0;
    for (const auto* piece : order) {
        const int w = piece->second.width(), h = piece->second.height();
        // A piece needs 2 px free on each side. This also makes sure that it fits an empty page,
        // which the page change below takes for granted.
        if (w + 4 > PAGE_SIDE || h + 4 > PAGE_SIDE) {
            fail(Text::format("piece %s (%d x %d) does not fit a %d px page", piece->first, w, h,
                              PAGE_SIDE));
            return std::nullopt;
        }
        if (cx + w + 2 > PAGE_SIDE) {
            cx = 2;
            cy += shelf + 2;
            shelf = 0;
        }
        // Heights only fall, so a piece that joins a started shelf fits if the shelf's first one
        // did. A page therefore ends only just after a new shelf was opened, when cy already lies
        // below everything placed on it.
        if (cy + h + 2 > PAGE_SIDE) {
            used_heights.push_back(cy);
            page++;
            cx = 2;
            cy = 2;
            shelf = 0;
        }
        if (page >= ArtAtlas::MAX_PAGES) {
            fail(Text::format("the pieces take more than %d pages", ArtAtlas::MAX_PAGES));
            return std::nullopt;
        }
        places.push_back(Place{piece, page, cx, cy});
        cx += w + 2;
        shelf = std::max(shelf, h);
    }
    // Pushed even when there are no pieces, so there is always a page to carry the white square.
    used_heights.push_back(cy + shelf + 2);

    ArtAtlas atlas;
    for (int used : used_heights) {
        // The height grows to the next power of two and stops at PAGE_SIDE: 300 used rows give a
        // page 512 high.
        int height = 1;
        while (height < used) height *= 2;
        atlas.pages.push_back(Image::make(PAGE_SIDE, std::min(height, PAGE_SIDE)));
    }
    atlas.pages[WHITE_PAGE].fill_rect(Rect{2, 2, WHITE_SIZE, WHITE_SIZE},
                                      engine::Color::rgba(255, 255, 255));
    // Starts one pixel inside the white square, so that filtering at its left and top edges still
    // finds white.
    atlas.white_region = engine::RectF{3, 3, 2, 2};
    for (const Place& p : places) {
        atlas.pages[size_t(p.page)].blit(p.piece->second, p.x, p.y);
        atlas.regions[p.piece->first] =
            engine::RectF{float(p.x), float(p.y), float(p.piece->second.width()),
                          float(p.piece->second.height())};
        atlas.page_of[p.piece->first] = p.page;
    }
    return atlas;
}

bool ArtCatalog::write_shipped(const ItemCatalog& items, const engine::Paths& paths) {
    const Options options;
    const std::optional<Table> table = read_table(items, paths, options);
    if (!table) return false;
    const std::optional<ArtAtlas> atlas = build_atlas(*table, paths);
    if (!atlas) return false;
    // Made from the same sources as the user's cache key, although the packaged load reads the
    // atlas whatever its key.
    const std::string key =
        ContentCopy::key_of_read(paths, table->source, sources_of(*table, options));
    if (!atlas->write_file(paths.data(ArtAtlas::SHIPPED_PATH), key)) {
        fail(Text::format("cannot write %s", ArtAtlas::SHIPPED_PATH));
        return false;
    }
    return true;
}

// The order matters: the atlas is written first because the catalog that pieces and ground are
// added to is loaded from the shipped file.
bool ArtCatalog::write_shipped_world(const ItemCatalog& items, const engine::Paths& paths) {
    if (!write_shipped(items, paths)) return false;
    Options packaged;
    packaged.packaged = true;
    const std::unique_ptr<ArtCatalog> catalog = load_from(items, paths, packaged);
    if (!catalog) return false;
    WorldPieces::Options pieces;
    // The pieces, and the ground below, are loaded with ship set instead of packaged; the packaged
    // option is left for the load at the end.
    pieces.ship = true;
    pieces.path = packaged.pieces_path;
    if (std::string problem = WorldPieces::load_into(*catalog, items, paths, pieces);
        !problem.empty()) {
        engine::Log::error("World pieces: " + problem);
        return false;
    }
    WorldGround::Options ground;
    ground.ship = true;
    if (std::string problem = WorldGround::load_into(*catalog, items, paths, ground);
        !problem.empty()) {
        engine::Log::error("World ground: " + problem);
        return false;
    }
    // Loads the world once more, now with the packaged options, so that true also means the
    // shipped data could be read back.
    return load_world(items, paths, packaged) != nullptr;
}

// Reads every picture the table names, packs those that some item without a model uses, and
// measures each phase of them all. A picture that cannot be read ends the build.
std::optional<ArtAtlas> ArtCatalog::build_atlas(const Table& table, const engine::Paths& paths) {
    const std::set<int> modelled(table.modelled.begin(), table.modelled.end());
    std::map<std::string, Image> plain;     // every plain picture and sprite read, by name
    std::map<std::string, Image> pictures;  // every piece's whole picture
    std::map<std::string, int> phases_of;
    std::vector<std::string> packed;
    std::set<std::string> packed_set;
    for (const Entry& e : table.entries) {
        for (size_t v = 0; v < e.pieces.size(); v++) {
            const std::string& name = e.pieces[v];
            // One list of drawn parts is kept per name, so entries that share a piece must agree
            // on its phases; load_from refuses an entry whose count differs.
            phases_of[name] = e.phases;
            // Has to come before the skip below: a piece first met under a modelled item may be
            // used again by one that needs it packed.
            if (!modelled.count(e.item_id) && packed_set.insert(name).second) {
                packed.push_back(name);
            }
            if (pictures.count(name)) continue;
            if (e.columns == 0) {
                const Image* picture = read_plain(paths, name, plain);
                if (!picture) return std::nullopt;
                pictures.emplace(name, *picture);
            } else {
                std::optional<Image> grid = read_grid(paths, e, e.sprites[v], plain);
                if (!grid) return std::nullopt;
                pictures.emplace(name, std::move(*grid));
            }
        }
    }
    std::optional<ArtAtlas> atlas = pack(packed, pictures);
    if (!atlas) return std::nullopt;
    for (const auto& [name, picture] : pictures) {
        const int phases = phases_of[name];
        const int frame_w = picture.width() / phases;
        std::vector<Rect> drawn;
        for (int p = 0; p < phases; p++) {
            const Rect frame{p * frame_w, 0, frame_w, picture.height()};
            // Cropping first makes the bounds relative to the phase's own corner, which is how
            // from_block checks them and light_point_at uses them.
            Rect bounds = frame_w > 0 ? picture.cropped(frame).alpha_bounds() : Rect{};
            // A fully transparent phase counts as drawn all over, since a stored drawn part must
            // be at least 1 x 1.
            if (bounds.empty()) bounds = Rect{0, 0, std::max(frame_w, 1), picture.height()};
            drawn.push_back(bounds);
        }
        atlas->drawn[name] = std::move(drawn);
        atlas->sizes[name] = {picture.width(), picture.height()};
    }
    return atlas;
}

namespace {

// Whether the atlas holds every piece the table draws (packed ones with their regions).
bool covers(const ArtAtlas& atlas, const ArtCatalog::Table& table, std::string* missing) {
    const std::set<int> modelled(table.modelled.begin(), table.modelled.end());
    for (const ArtCatalog::Entry& e : table.entries) {
        for (const std::string& name : e.pieces) {
            const bool packed = !modelled.count(e.item_id);
            // A modelled item's piece needs just its size, while a packed one needs a region too.
            // Without this check, a changed list of modelled items could leave a piece with
            // nothing to draw from.
            if (!atlas.sizes.count(name) || (packed && !atlas.regions.count(name))) {
                *missing = name;
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// Null when the table, the atlas or a piece's measurements fail. A packaged load never builds an
// atlas; the other kind tries the cache first and builds on any miss.
std::unique_ptr<ArtCatalog> ArtCatalog::load_from(const ItemCatalog& items,
                                                  const engine::Paths& paths,
                                                  const Options& options) {
    std::optional<Table> table = read_table(items, paths, options);
    if (!table) return nullptr;

    std::optional<ArtAtlas> atlas;
    bool from_cache = false;
    std::string missing;
    if (options.packaged) {
        std::string why;
        atlas = ArtAtlas::read_packaged(paths, &why);
        if (atlas && !covers(*atlas, *table, &missing)) {
            why = Text::format("it has no piece %s", missing);
            atlas.reset();
        }
        if (!atlas) {
            fail(Text::format("the game has no %s", ArtAtlas::SHIPPED_PATH) +
                 (why.empty() ? std::string() : " (" + why + ")"));
            return nullptr;
        }
        // A shipped atlas counts as cached, since nothing was built.
        from_cache = true;
    } else {
        const std::string key =
            ContentCopy::key_of_read(paths, table->source, sources_of(*table, options));
        std::string why;
        // A plain miss leaves why empty, so a first start builds the atlas without a warning.
        atlas = ArtAtlas::read(paths, options.path, key, &why);
        if (atlas && !covers(*atlas, *table, &missing)) {
            why = Text::format("it has no piece %s", missing);
            atlas.reset();
        }
        // A record that is there but unusable is rebuilt; say so, since it should not happen.
        if (!atlas && !why.empty()) {
            engine::Log::warning(Text::format("Art catalog: the cached atlas %s is built again (%s)",
                                              ArtAtlas::file_of(paths, options.path), why));
        }
        from_cache = atlas.has_value();
        if (!atlas) {
            atlas = build_atlas(*table, paths);
            if (!atlas) return nullptr;
            // The result is not looked at: the atlas in memory serves this run, and a failed write
            // only means building again next time.
            atlas->write(paths, options.path, key);
        }
    }

    // Each piece measures its item's tiles times 32, times its phases across; a piece is
    // looked up once for its check and its art.
    const std::set<int> modelled(table->modelled.begin(), table->modelled.end());
    auto catalog = std::make_unique<ArtCatalog>();
    catalog->_from_cache = from_cache;
    for (const Entry& e : table->entries) {
        // Not null here, because read_entry refused ids that this same item list does not know.
        const ItemType* type = items.get_type(e.item_id);
        const int w = type->size.x * SPRITE_SIZE, h = type->size.y * SPRITE_SIZE;
        ItemArt art;
        art.phases = e.phases;
        art.phase_ms = e.phase_ms;
        art.pieces = e.pieces;
        art.by = e.by;
        const bool packed = !modelled.count(e.item_id);
        const size_t frames = e.pieces.size() * size_t(e.phases);
        art.drawn.reserve(frames);
        if (packed) {
            art.regions.reserve(frames);
            art.pages.reserve(frames);
        }
        for (const std::string& name : e.pieces) {
            // An atlas can be whole in itself and still not suit the item types. An item of 2 x 1
            // tiles with 3 phases needs a piece of 192 x 32 px with 3 drawn parts.
            const auto size = atlas->sizes.find(name);
            const auto drawn = atlas->drawn.find(name);
            if (size == atlas->sizes.end() || drawn == atlas->drawn.end() ||
                size->second.first != int64_t(w) * e.phases || size->second.second != h ||
                drawn->second.size() != size_t(e.phases)) {
                fail(Text::format("piece %s is not %d phases of its item's %d x %d", name,
                                  e.phases, w, h));
                return nullptr;
            }
            const int frame_w = size->second.first / e.phases;
            // The lookups with [] add nothing here: covers has found the region of a packed piece,
            // or build_atlas has just packed it.
            const engine::RectF region = packed ? atlas->regions[name] : engine::RectF{};
            const int page = packed ? atlas->page_of[name] : 0;
            // Appends in the order index_at counts in, phases within a variant. Frame 2 of a piece
            // at x 8 with frames 64 wide starts at 8 + 2 * 64 = 136.
            for (int p = 0; p < e.phases; p++) {
                art.drawn.push_back(drawn->second[size_t(p)]);
                if (packed) {
                    engine::RectF r = region;
                    r.x += float(p * frame_w);
                    r.w = float(frame_w);
                    art.regions.push_back(r);
                    art.pages.push_back(page);
                }
            }
        }
        catalog->_art[e.item_id] = std::move(art);
    }
    // Empties the atlas's pictures into textures. The page order is kept, because the page numbers
    // stored in the items index this list.
    for (Image& page : atlas->pages) {
        catalog->pages.push_back(
            std::shared_ptr<engine::Texture>(engine::Texture::from_image(std::move(page))));
    }
    catalog->white_region = atlas->white_region;
    return catalog;
}

// Each loader returns an empty string when it succeeds and works on the catalog left by the one
// before. On a failure the half-filled catalog is dropped, so callers get a full one or null.
std::unique_ptr<ArtCatalog> ArtCatalog::load_world_without_plates(const ItemCatalog& items,
                                                                  const engine::Paths& paths,
                                                                  const Options& options) {
    std::unique_ptr<ArtCatalog> catalog = load_from(items, paths, options);
    if (!catalog) return nullptr;
    WorldPieces::Options pieces;
    pieces.packaged = options.packaged;
    pieces.path = options.pieces_path;
    if (std::string problem = WorldPieces::load_into(*catalog, items, paths, pieces);
        !problem.empty()) {
        engine::Log::error("World pieces: " + problem);
        return nullptr;
    }
    // Takes no options, so figures load the same way for packaged and unpackaged worlds.
    if (std::string problem = WorldFigures::load_into(*catalog, items, paths); !problem.empty()) {
        engine::Log::error("World figures: " + problem);
        return nullptr;
    }
    WorldGround::Options ground;
    ground.packaged = options.packaged;
    if (std::string problem = WorldGround::load_into(*catalog, items, paths, ground);
        !problem.empty()) {
        engine::Log::error("World ground: " + problem);
        return nullptr;
    }
    return catalog;
}

// The plates come last, on a catalog that already has its pieces, figures and ground.
std::unique_ptr<ArtCatalog> ArtCatalog::load_world(const ItemCatalog& items,
                                                   const engine::Paths& paths,
                                                   const Options& options) {
    std::unique_ptr<ArtCatalog> catalog = load_world_without_plates(items, paths, options);
    if (!catalog) return nullptr;
    if (std::string problem = WorldPlates::load_into(*catalog, paths); !problem.empty()) {
        engine::Log::error("World plates: " + problem);
        return nullptr;
    }
    return catalog;
}

// --- lookups -------------------------------------------------------------------------------

namespace {
// Division that rounds down, also below zero. If a chunk were 16 tiles, -1 and -16 would fall in
// chunk -1 and -17 in chunk -2, while plain division would put -1 in chunk 0 beside tile 0.
int chunk_of(int v) { return v >= 0 ? v / ArtCatalog::PLATE_CHUNK : -((-v - 1) / ArtCatalog::PLATE_CHUNK) - 1; }
}  // namespace

void ArtCatalog::add_plate(std::shared_ptr<const WorldPlates::Plate> plate) {
    if (!plate) return;
    // Taken before the move, after which the parameter no longer points at the plate.
    const WorldPlates::Plate* p = plate.get();
    plates.push_back(std::move(plate));
    // A plate without tiles is kept and owned but enters no chunk, so plate_at cannot return it.
    if (p->tiles.empty()) return;
    // Lists the plate in every chunk its tiles touch, on its own floor z. The minus 1 keeps a
    // plate that ends on a chunk border out of the next chunk.
    for (int cy = chunk_of(p->tiles.y); cy <= chunk_of(p->tiles.bottom() - 1); cy++) {
        for (int cx = chunk_of(p->tiles.x); cx <= chunk_of(p->tiles.right() - 1); cx++) {
            _chunks[{cx, cy, p->z}].push_back(p);
        }
    }
}

// Goes through all chunks instead of working out the plate's own, and removes those left empty. A
// plate that is not in the list changes nothing.
void ArtCatalog::remove_plate(const WorldPlates::Plate* plate) {
    auto found = std::find_if(plates.begin(), plates.end(),
                              [&](const auto& p) { return p.get() == plate; });
    if (found == plates.end()) return;
    for (auto it = _chunks.begin(); it != _chunks.end();) {
        auto& list = it->second;
        auto at = std::find(list.begin(), list.end(), plate);
        if (at != list.end()) list.erase(at);
        it = list.empty() ? _chunks.erase(it) : std::next(it);
    }
    // Last, because this may free the plate, and the chunks must not hold its pointer by then.
    plates.erase(found);
}

// The chunk only narrows the search and holds decides. Where plates overlap, the one added first
// wins.
const WorldPlates::Plate* ArtCatalog::plate_at(const Position& position) const {
    auto found = _chunks.find({chunk_of(position.x), chunk_of(position.y), position.z});
    if (found == _chunks.end()) return nullptr;
    for (const WorldPlates::Plate* p : found->second) {
        if (p->holds(position)) return p;
    }
    return nullptr;
}

ArtCatalog::ItemArt* ArtCatalog::art_for(int item_id) {
    auto found = _art.find(item_id);
    return found == _art.end() ? nullptr : &found->second;
}

const ArtCatalog::ItemArt* ArtCatalog::art_of(int item_id) const {
    auto found = _art.find(item_id);
    return found == _art.end() ? nullptr : &found->second;
}

// The pointers lead into _art, so they must not outlive the catalog.
std::vector<const ArtCatalog::ItemArt*> ArtCatalog::all_art() const {
    std::vector<const ItemArt*> out;
    out.reserve(_art.size());
    for (const auto& [id, art] : _art) out.push_back(&art);
    return out;
}

// Keeps the order of pages, so an item's page number indexes this list as well; the textures stay
// owned by the catalog.
std::vector<const engine::Texture*> ArtCatalog::page_rids() const {
    std::vector<const engine::Texture*> out;
    for (const auto& page : pages) out.push_back(page.get());
    return out;
}

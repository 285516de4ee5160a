/*
 * Reads the rows of the skills tab from JSON, finds the level each row shows and paints the rows
 * into the tab panel's picture. A row's source decides where its level comes from: the magic
 * level, one of the server skills through skill_named, or nowhere. The loader checks sources with
 * that same lookup, so painting meets no unknown skill in loaded rows. Painting and icon placement
 * share row_rect, which keeps an icon centred on the slab of its row when both pass the same
 * layout and count.
 */
#include "presentation/ui/tabs/skills_art.h"

#include <cmath>

#include "engine/png.h"
#include "engine/text.h"
#include "presentation/ui/tabs/tab_kit.h"

using engine::Json;
using engine::RectF;

namespace {
// The order must follow the values of LocalPlayer::Skill, as skill_named casts the index found
// here straight to that type. The names must stay in upper case, because the source is upper-cased
// before the comparison.
constexpr std::string_view SKILL_NAMES[LocalPlayer::SKILL_COUNT] = {
    "FIST", "CLUB", "SWORD", "AXE", "DISTANCE", "SHIELDING", "FISHING"};
}

// Leaves `out` untouched when it returns false, so a caller must test the result before reading
// it.
bool SkillsArt::skill_named(std::string_view source, LocalPlayer::Skill& out) {
    const std::string upper = engine::Text::upper(source);
    for (int i = 0; i < LocalPlayer::SKILL_COUNT; ++i)
        if (upper == SKILL_NAMES[i]) {
            out = LocalPlayer::Skill(i);
            return true;
        }
    return false;
}

SkillsArt SkillsArt::load_from(const engine::Paths& paths, std::string_view path) {
    SkillsArt art;
    std::string reason;
    std::optional<Json> parsed = Json::load_file(paths.data(path), &reason);
    if (!parsed || !parsed->is_object() || !(*parsed)["rows"].is_array()) {
        art.problem = engine::Text::format("%s is not a JSON object with its rows", path);
        return art;
    }
    for (const Json& entry : (*parsed)["rows"].elements()) {
        Row row;
        row.name = entry["name"].as_string();
        row.source = entry["source"].as_string();
        const std::string& icon = entry["icon"].as_string();
        engine::PngResult png;
        // Counts as a failed load when the path is empty or not safely relative, so those cases
        // leave through the same message as an unreadable picture.
        png.error = "not read";
        if (!icon.empty() && engine::Files::is_safe_relative(icon))
            png = engine::Png::load(paths.data(icon));
        if (!png.ok()) {
            art.problem = engine::Text::format("no icon %s for the skill %s", icon, row.name);
            return art;
        }
        // Serves the check alone: the row keeps its source as text, and level_of looks the skill
        // up again.
        LocalPlayer::Skill skill;
        if (!row.source.empty() && row.source != MAGIC && !skill_named(row.source, skill)) {
            art.problem = engine::Text::format("the skill %s reads %s, no skill of the server",
                                               row.name, row.source);
            return art;
        }
        row.icon = std::move(png.image);
        art.rows.push_back(std::move(row));
    }
    return art;
}

int64_t SkillsArt::level_of(const Row& row, const LocalPlayer& player) {
    if (row.source.empty()) return -1;
    if (row.source == MAGIC) return player.stats.magic_level;
    LocalPlayer::Skill skill;
    if (!skill_named(row.source, skill)) return -1;
    return player.skill_levels[size_t(skill)];
}

// Splits the height into `count` rows with gaps between them, none after the last. Both edges are
// rounded from the exact pitch, so errors do not add up: height 100, gap 4 and 3 rows give a pitch
// of 34.67, tops at 0, 35 and 69, and heights of 31, 30 and 31.
RectF SkillsArt::row_rect(const Json& skills, int index, int count) {
    const RectF rows = TabKit::rect(skills["rows"]);
    const double gap = skills["gap"].as_real();
    const double pitch = count > 0 ? (rows.h + gap) / count : 0;
    const double top = rows.y + std::lround(index * pitch);
    const double bottom = rows.y + std::lround((index + 1) * pitch) - gap;
    return {rows.x, float(top), rows.w, float(bottom - top)};
}

engine::Vec2 SkillsArt::row_icon_centre(const Json& skills, int index, int count) {
    const RectF row = row_rect(skills, index, count);
    return {float(row.x + skills["icon_x"].as_real() + skills["icon"].as_real() / 2),
            row.y + row.h / 2};
}

void SkillsPainter::paint(const Json& skills, const LocalPlayer& player) {
    _panel.follow_detail();
    // The cache key holds just width and height, so slabs stretched at another detail must be
    // dropped before the lookups below.
    if (_slab_detail != _painter.detail) {
        _slabs.clear();
        _slab_detail = _painter.detail;
    }
    if (_art.pillar) _panel.well(skills, *_art.pillar);
    const int count = int(_skills.rows.size());
    const int slab_side = _painter.px(skills["slab"].as_real());
    const int corner = _painter.px(skills["corner"].as_real());
    const HudTextSection names = _texts.section("names");
    auto shown_name = [&](const SkillsArt::Row& row) { return names.has(row.name) ? names.text(row.name) : row.name; };
    // The levels stand in one column at `level_x`, or further right when a name shown with a
    // level would come within two label gaps of it (a long name, a font that reads wide at a
    // small frame scale).
    const double gap = skills["label_gap"].as_real();
    double level_x = skills["level_x"].as_real();
    // Rows without a level do not push the column. With name_x 40, a name 90 wide and a gap of 5,
    // a level_x of 120 moves to 140.
    for (const SkillsArt::Row& row : _skills.rows)
        if (SkillsArt::level_of(row, player) >= 0)
            level_x = std::max(level_x, skills["name_x"].as_real() + _painter.text_width(shown_name(row), ROLE) + 2 * gap);
    for (int i = 0; i < count; ++i) {
        const SkillsArt::Row& row = _skills.rows[size_t(i)];
        const RectF r = SkillsArt::row_rect(skills, i, count);
        if (_art.slab) {
            const engine::Rect size = _painter.scaled(r);
            auto key = std::make_pair(size.w, size.h);
            auto it = _slabs.find(key);
            // An empty result is stored too, so a size that could not be stretched is not tried
            // again until the detail changes.
            if (it == _slabs.end())
                it = _slabs.emplace(key, _panel.stretched(*_art.slab, slab_side,
                                                          {0, 0, size.w, size.h}, corner))
                         .first;
            if (it->second) _panel.place(&*it->second, {r.x + r.w / 2, r.y + r.h / 2});
        }
        const int top = int(std::floor(r.y + (r.h - _painter.line_height(ROLE)) / 2.0));
        const std::string shown = shown_name(row);
        _painter.write_from(r.x + skills["name_x"].as_real(), top, shown,
                            _painter.colour_of("text_option"), ROLE);
        const int64_t level = SkillsArt::level_of(row, player);
        // A level of 0 is still written; -1 leaves the row with its name alone.
        if (level >= 0)
            _painter.write_labelled(r.x + level_x, top, _texts.text("level"), std::to_string(level), gap, ROLE);
    }
}

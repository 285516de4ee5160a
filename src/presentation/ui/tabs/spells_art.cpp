/*
 * Loads and checks the spell table, cuts spell icons out of two shared strips and answers which
 * spells a vocation may see. Loading takes the strips before the spells, because the width of the
 * icons strip bounds each spell's icon index. The list queries build on each other: of_group sorts
 * a part of of_vocation, which keeps what shows accepts, and shows begins with is_for. They hand
 * out pointers into `spells`, so that vector must not grow or shrink while such a list is in use.
 */
#include "presentation/ui/tabs/spells_art.h"

#include <algorithm>
#include <charconv>

#include "engine/json.h"
#include "engine/png.h"
#include "engine/text.h"
#include "model/cooldowns.h"

using engine::Image;
using engine::Json;

// Two rows of square icons, each square `pixels` wide and high. A spell uses the same index in
// both.
struct Spell::Strips {
    Image icons;
    Image icons_off;
    int pixels = 0;
};

namespace {

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A square of the strip; transparent when the strip does not reach it.
Image cut(const Image& strip, int index, int pixels) {
    Image out = Image::make(pixels, pixels);
    // Index 3 at 32 px copies the square that starts at x 96.
    out.blit(strip, {index * pixels, 0, pixels, pixels}, 0, 0);
    return out;
}

// Clamps before the cast, since converting a double outside the range of int is undefined in C++.
// So 2.9 gives 2 and 1e12 gives 1000000000; anything but a number gives `missing`.
int whole(const Json& value, int missing) {
    if (!value.is_number()) return missing;
    const double v = value.as_real();
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return int(v);  // any fraction cut off
}

}  // namespace

// A spell that did not come from load_from has no strips and gets an empty image. The cut is kept
// in a mutable member, so this const call writes on first use and the reference lives as long as
// the spell.
const Image& Spell::icon() const {
    if (!_icon)
        _icon = _strips ? cut(_strips->icons, icon_index, _strips->pixels) : Image();
    return *_icon;
}

const Image& Spell::icon_off() const {
    if (!_icon_off)
        _icon_off = _strips ? cut(_strips->icons_off, icon_index, _strips->pixels) : Image();
    return *_icon_off;
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// Strips type. A move hands over the same heap object, so the raw pointers inside the spells stay
// valid.
SpellsArt::SpellsArt() = default;
SpellsArt::SpellsArt(SpellsArt&&) noexcept = default;
SpellsArt& SpellsArt::operator=(SpellsArt&&) noexcept = default;
SpellsArt::~SpellsArt() = default;

SpellsArt SpellsArt::load_from(const engine::Paths& paths, std::string_view path) {
    SpellsArt art;
    std::string reason;
    std::optional<Json> parsed = Json::load_file(paths.data(path), &reason);
    if (!parsed || !parsed->is_object() || !(*parsed)["spells"].is_array()) {
        art.problem = engine::Text::format("%s is not a JSON object with its spells", path);
        return art;
    }
    const Json& file = *parsed;
    art.pixels = whole(file["pixels"], 0);
    art.shown_pixels = whole(file["shown_pixels"], 0);
    if (art.shown_pixels <= 0) {
        art.problem = engine::Text::format("%s has no shown_pixels", path);
        return art;
    }
    art._strips = std::make_unique<Spell::Strips>();
    Spell::Strips* strips = art._strips.get();
    strips->pixels = art.pixels;
    // Both strips must load and be exactly one icon high. A missing or zero `pixels` is caught
    // here as well, which makes the division for `icons` below possible.
    for (const char* key : {"icons", "icons_off"}) {
        const std::string& strip_path = file[key].as_string();
        Image strip;
        if (art.pixels > 0 && !strip_path.empty() && engine::Files::is_safe_relative(strip_path)) {
            engine::PngResult png = engine::Png::load(paths.data(strip_path));
            if (png.ok()) strip = std::move(png.image);
        }
        if (strip.empty() || art.pixels <= 0 || strip.height() != art.pixels) {
            art.problem = engine::Text::format("no strip of %d px icons %s", art.pixels, strip_path);
            return art;
        }
        (std::string_view(key) == "icons" ? strips->icons : strips->icons_off) = std::move(strip);
    }
    const Json& wand = file["wand"];
    if (!wand.is_object() || !wand["vocations"].is_array() || !wand["elements"].is_object() ||
        wand["bare"].as_string().empty()) {
        art.problem = engine::Text::format(
            "%s has no wand with its vocations, bare element and elements", path);
        return art;
    }
    for (const Json& v : wand["vocations"].elements()) art.wand_vocations.push_back(v.as_string());
    art.bare_element = wand["bare"].as_string();
    for (const Json::Member& m : wand["elements"].members()) {
        int id = 0;
        // The whole key must be a decimal number: "12" is taken as 12, while "12a" stops early and
        // is skipped without setting a problem. If two keys give the same id, the later one wins.
        const auto [end, error] = std::from_chars(m.first.data(), m.first.data() + m.first.size(), id);
        if (error != std::errc() || end != m.first.data() + m.first.size()) continue;
        art.wand_elements[id] = m.second.as_string();
    }
    // Whole squares only: a strip 330 px wide with 32 px icons holds 10, so indexes 0 to 9 pass
    // the check below.
    const int icons = strips->icons.width() / art.pixels;
    for (const Json& entry : file["spells"].elements()) {
        Spell spell;
        spell.name = entry["name"].as_string();
        spell.group = entry["group"].as_string();
        spell.exhaust = entry["exhaust"].as_string();
        // A missing number becomes -1 and fails the same test as a negative one; 0 is a valid
        // magic level or mana cost.
        spell.magic_level = whole(entry["magic_level"], -1);
        spell.mana = whole(entry["mana"], -1);
        for (const Json& v : entry["vocations"].elements())
            if (v.is_string()) spell.vocations.push_back(v.as_string());
        spell.element = entry["element"].as_string();
        spell.icon_index = whole(entry["icon"], -1);
        if (spell.name.empty() || spell.group.empty() || spell.magic_level < 0 || spell.mana < 0 ||
            spell.vocations.empty() || Cooldowns::group_named(spell.exhaust) < 0) {
            art.problem = engine::Text::format(
                "the spell %s lacks its name, group, exhaust group, magic level, mana or vocations",
                entry.dump());
            return art;
        }
        // An absent or null aim leaves both flags false. The word for players sets both, so
        // `aimed` alone tells whether any target is needed.
        const Json& aim = entry["aim"];
        if (aim.is_bool()) {
            spell.aimed = aim.as_bool();
        } else if (aim.is_string() && aim.as_string() == AIM_PLAYER) {
            spell.aimed = spell.aimed_at_player = true;
        } else if (!aim.is_null()) {
            art.problem = engine::Text::format(
                "the spell %s has an aim that is neither true, false nor \"%s\"", spell.name,
                AIM_PLAYER);
            return art;
        }
        if (spell.icon_index < 0 || spell.icon_index >= icons) {
            art.problem = engine::Text::format("the spell %s has no icon %d in its strip of %d",
                                               spell.name, spell.icon_index, icons);
            return art;
        }
        spell._strips = strips;
        art.spells.push_back(std::move(spell));
    }
    return art;
}

size_t SpellsArt::icon_count() const {
    if (!_strips || pixels <= 0) return 0;
    return size_t(_strips->icons.width() / pixels);
}

// Matches by ending and letter case, so a base name "Knight" also covers "Elite Knight". An empty
// vocation matches nothing.
bool SpellsArt::is_for(const Spell& spell, std::string_view vocation) {
    if (vocation.empty()) return false;
    return std::any_of(spell.vocations.begin(), spell.vocations.end(),
                       [&](const std::string& base) { return ends_with(vocation, base); });
}

// A spell bound to an element is hidden from a wand vocation whose current element differs.
// Vocations outside wand_vocations see it whatever the wand.
bool SpellsArt::shows(const Spell& spell, std::string_view vocation, std::string_view wand) const {
    if (!is_for(spell, vocation)) return false;
    if (spell.element.empty() || spell.element == wand) return true;
    return std::none_of(wand_vocations.begin(), wand_vocations.end(),
                        [&](const std::string& base) { return ends_with(vocation, base); });
}

std::vector<const Spell*> SpellsArt::of_vocation(std::string_view vocation,
                                                 std::string_view wand) const {
    std::vector<const Spell*> out;
    for (const Spell& spell : spells)
        if (shows(spell, vocation, wand)) out.push_back(&spell);
    return out;
}

std::vector<const Spell*> SpellsArt::of_group(std::string_view group, std::string_view vocation,
                                              std::string_view wand) const {
    std::vector<const Spell*> out;
    for (const Spell* spell : of_vocation(vocation, wand))
        if (spell->group == group) out.push_back(spell);
    // Stable, so full ties keep table order. Spells with mana and level 20/3, 20/1 and 10/5 come
    // out as 10/5, 20/1, 20/3.
    std::stable_sort(out.begin(), out.end(), [](const Spell* a, const Spell* b) {
        if (a->mana != b->mana) return a->mana < b->mana;
        return a->magic_level < b->magic_level;
    });
    return out;
}

const Spell* SpellsArt::named(std::string_view spell_name) const {
    for (const Spell& spell : spells)
        if (spell.name == spell_name) return &spell;
    return nullptr;
}

// An item whose type id is not in wand_elements does not end the search, so a wand in the left
// hand still counts beside another item in the right. With no match in either hand the bare
// element is returned.
std::string SpellsArt::wand_of(const LocalPlayer& player) const {
    for (LocalPlayer::Slot slot : {LocalPlayer::Slot::RIGHT_HAND, LocalPlayer::Slot::LEFT_HAND}) {
        auto it = player.inventory.find(slot);
        if (it == player.inventory.end() || !it->second) continue;
        auto element = wand_elements.find(int(it->second->type->id));
        if (element != wand_elements.end()) return element->second;
    }
    return bare_element;
}

// Compares the magic level alone; mana plays no part.
bool SpellsArt::reached(const Spell& spell, const LocalPlayer& player) {
    return player.stats.magic_level >= spell.magic_level;
}

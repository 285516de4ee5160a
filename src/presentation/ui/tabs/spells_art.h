#pragma once
// The table of the spells the HUD offers ("data/ui/spells.json"): which spells exist, for which
// vocations, in which group of the spells tab each stands, what it costs, which cooldown group it
// blocks, whether it needs a target, and its two icons. Read once per process and never changed;
// loading stops at the first problem and keeps the spells accepted until then. Icons are cut
// from their strips when first read, so only the two strips are held at load. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.h"
#include "engine/image.h"
#include "model/local_player.h"

class Spell {
public:
    struct Strips;
    std::string name;   // the key spells are cast, kept and found by
    std::string group;  // the spells-tab group
    std::string exhaust;  // the cooldown group casting blocks
    int magic_level = 0;
    int mana = 0;
    std::vector<std::string> vocations;  // base names, never empty
    std::string element;                 // empty: bound to no element
    bool aimed = false;
    bool aimed_at_player = false;
    int icon_index = 0;

    const engine::Image& icon() const;      // from the icons strip, cut on first read
    const engine::Image& icon_off() const;  // from the icons-off strip, cut on first read

private:
    friend class SpellsArt;
    const Strips* _strips = nullptr;  // the table's, which outlives its spells
    mutable std::optional<engine::Image> _icon;
    mutable std::optional<engine::Image> _icon_off;
};

class SpellsArt {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/ui/spells.json";
    static constexpr std::string_view AIM_PLAYER = "player";
    static constexpr bool SMOOTH_FILTER = true;  // spell icons are drawn with linear filtering

    std::string problem;
    int pixels = 0;
    int shown_pixels = 0;
    std::vector<Spell> spells;
    std::vector<std::string> wand_vocations;
    std::string bare_element;
    std::map<int, std::string> wand_elements;

    SpellsArt();
    SpellsArt(SpellsArt&&) noexcept;
    SpellsArt& operator=(SpellsArt&&) noexcept;
    ~SpellsArt();

    static SpellsArt load_from(const engine::Paths& paths, std::string_view path = DEFAULT_PATH);

    std::vector<const Spell*> of_vocation(std::string_view vocation, std::string_view wand) const;
    // The vocation's spells of the group, by mana, then magic level, then table order.
    std::vector<const Spell*> of_group(std::string_view group, std::string_view vocation,
                                       std::string_view wand) const;
    const Spell* named(std::string_view spell_name) const;  // the first of that exact name
    static bool is_for(const Spell& spell, std::string_view vocation);
    bool shows(const Spell& spell, std::string_view vocation, std::string_view wand) const;
    std::string wand_of(const LocalPlayer& player) const;  // right hand first, then left
    static bool reached(const Spell& spell, const LocalPlayer& player);
    size_t icon_count() const;

private:
    std::unique_ptr<Spell::Strips> _strips;  // a stable address however the table is moved
};

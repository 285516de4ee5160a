#pragma once
// The mouse pointer shown while the player aims an item or a spell at a target: a cross in the
// colour of what is aimed (attack or healing) with a dark outline, one picture a kind, built
// from "data/ui/aim_cursor.json", which also lists the rune item ids of each kind.

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/image.h"

class AimCursor {
public:
    enum class Kind { OTHER, ATTACK, HEALING };
    static constexpr std::array<std::pair<Kind, std::string_view>, 2> KIND_NAMES = {{
        {Kind::ATTACK, "attack"},
        {Kind::HEALING, "healing"},
    }};
    static constexpr std::string_view DEFAULT_PATH = "data/ui/aim_cursor.json";

    std::string problem;  // empty when loaded
    engine::Vec2 hotspot{};

    // Always gives a cursor; on the first fault, with `problem` set and nothing more built.
    static AimCursor load_from(const engine::Paths& paths, std::string_view path = DEFAULT_PATH);

    Kind kind_of_item(int item_id) const;
    // By the spell's group in the spells table: "attack", "healing", anything else OTHER.
    static Kind kind_of_spell(std::string_view group);
    // The kind's cross; an empty picture for OTHER (the platform's plain cross shows then).
    const engine::Image& picture(Kind kind) const;

    static engine::Image cross(int size, int arm, int gap, int width, engine::Color colour,
                               engine::Color outline);

private:
    std::map<int, Kind> _runes;
    engine::Image _attack, _healing, _none;
};

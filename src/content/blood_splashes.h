#pragma once
// What shapes blood splashes: which effect kinds bleed and in which colours, the splash
// profiles (how the drops fly and land), which profile a missile, a weapon, a bare-handed blow
// or a creature throws, and where on a creature's figure the wound sits. Read once from two
// files of the packaged data; the table is always answered, and `problem` names the first
// fault (what was read before it stays in the table). Never changes after loading.
//
// Sections: records · loading · lookups

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.h"
#include "engine/image.h"
#include "model/kinds.h"

class BloodSplashTable {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/blood_splashes.json";
    static constexpr std::string_view WOUNDS_PATH = "data/blood_wounds.json";
    static constexpr int FORMAT_VERSION = 2;
    static constexpr int WOUNDS_FORMAT_VERSION = 1;
    static constexpr int ROWS = 4;  // wound rows per figure sheet, one per facing row

    // --- records ---------------------------------------------------------------------------

    enum class Draw { SLASH, JET, POOL, DRIP };
    static constexpr std::string_view DRAW_NAMES[] = {"slash", "jet", "pool", "drip"};
    static constexpr std::string_view PROFILE_NUMBERS[] = {"msec",   "count", "spread", "across",
                                                           "stains", "sweep", "stretch"};
    static constexpr std::string_view PROFILE_RANGES[] = {"speed", "rise", "radius"};

    struct Bleed {
        engine::Color outline, core, edge, shine;
    };
    struct Range {
        double from = 0, to = 0;
        bool operator==(const Range&) const = default;
    };
    struct Point {
        double x = 0, y = 0;
        bool operator==(const Point&) const = default;
    };
    struct Profile {
        std::string name;
        int msec = 0;
        Draw draw = Draw::DRIP;
        int count = 0;
        double spread = 0;
        Range speed, rise, radius;
        double across = 0;
        double stains = 0;
        double sweep = 0;
        double stretch = 1;
        bool to_middle = true;
        double slash_half = 0, slash_fall = 0, slash_width = 0;
        double jet_length = 0, jet_width = 0;
        Range pool;
    };

    std::string problem;  // empty when both files loaded whole

    // --- loading ---------------------------------------------------------------------------

    // Always a table; `problem` tells the first fault.
    static BloodSplashTable load_from(const engine::Paths& paths,
                                      std::string_view path = DEFAULT_PATH,
                                      std::string_view wounds_path = WOUNDS_PATH);
    // The draw's extra numbers ("slash_half", ...; none for pool and drip).
    static std::vector<std::string_view> draw_numbers(Draw draw);
    // An HTML colour text: RGB, RGBA, RRGGBB or RRGGBBAA in hexadecimal, "#" optional.
    static bool parse_colour(std::string_view text, engine::Color& out);

    // --- lookups ---------------------------------------------------------------------------

    const Bleed* bleed_of(MagicEffect::Kind effect) const;  // null: the effect does not bleed
    const Profile* profile(std::string_view name) const;
    const Profile* profile_of_missile(Missile::Kind missile) const;
    // The item's own profile, else its weapon family's by hands; null for no family.
    const Profile* profile_of_piece(int item_id, std::string_view piece_name,
                                    bool two_handed) const;
    // The player's unarmed profile for a player, else the outfit's, else the creatures'.
    const Profile& profile_of_bare(bool is_player, std::string_view outfit_name) const;
    const Profile& no_blow() const;  // a bleeding effect with neither a missile nor a blow
    // The rig bone of the model's wound part; the default part for a model not listed, and ""
    // when there is no default either.
    std::string wound_bone(std::string_view model_name) const;
    // A copy of that row's points; empty for a sheet not listed or a row outside 0 to 3.
    std::vector<Point> wound_points(std::string_view sheet_name, int row) const;
    size_t profile_count() const { return _profiles.size(); }
    size_t bleed_count() const { return _bleeds.size(); }

private:
    struct Family {
        std::string one_hand, two_hands;
    };
    const Profile& named_or_empty(const std::string& name) const;

    std::map<int, Bleed> _bleeds;  // by effect kind
    std::map<std::string, Profile, std::less<>> _profiles;
    std::map<int, std::string> _missiles;  // missile kind to profile name
    std::map<std::string, Family, std::less<>> _families;
    std::map<int, std::string> _items;
    std::map<std::string, std::string, std::less<>> _creatures;
    std::string _player_unarmed, _creature_unarmed, _no_blow;
    std::map<std::string, std::string, std::less<>> _bones;   // wound part to rig bone
    std::map<std::string, std::string, std::less<>> _models;  // model name to wound part
    std::map<std::string, std::vector<std::vector<Point>>, std::less<>> _sheets;
};

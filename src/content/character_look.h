#pragma once
// A character look: a hair piece, a beard piece, their colours and a skin tone, as indexes into
// the character options of the body's kind. It travels inside the character's Outfit (hair in
// the head field, beard in body, hair colour in legs, beard colour in feet, skin in skin; emblem
// and wrist 0). A plain value; `options` is shared with the catalog that read it.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "model/outfit.h"

class CharacterLook {
public:
    static constexpr int NONE = 0;
    static constexpr int OWN_SKIN = 0;
    static constexpr double OWN_SKIN_SWATCH[3] = {0.902, 0.541, 0.314};

    std::string body;
    int hair = NONE;
    int beard = NONE;
    int hair_colour = 0;
    int beard_colour = 0;
    int skin = OWN_SKIN;
    std::shared_ptr<const engine::Json> options;

    static CharacterLook of(const engine::Json& entry, std::shared_ptr<const engine::Json> options);
    static std::optional<CharacterLook> of_outfit(const Outfit& outfit, const std::string& body_name,
                                                  std::shared_ptr<const engine::Json> options);

    bool is_valid() const;
    Outfit as_outfit(int look_type) const;
    std::string key() const;
    std::string kind() const;
    const std::vector<engine::Json>& hairs() const;
    const std::vector<engine::Json>& beards() const;
    const std::vector<engine::Json>& hair_colours() const;
    std::vector<std::array<double, 3>> skins() const;
    std::string hair_piece() const;
    std::string beard_piece() const;
    void turn_hair(int step);
    void turn_beard(int step);
    engine::Json as_look() const;

private:
    const engine::Json& _options() const;
};

// The corpse table: for corpse item types, the look type whose sheet draws the corpse and its
// decay stage. Keeps what it read before a problem, and names the problem.
class CorpseLooks {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/corpses.json";
    static constexpr int FORMAT_VERSION = 1;
    // How dark each decay stage draws; stages past the last take the last.
    static constexpr double SHADES[] = {0.85, 0.65, 0.5, 0.4};

    struct Look {
        int look_type = 0;
        int stage = 0;
        bool operator==(const Look&) const = default;
    };

    std::string problem;

    static std::unique_ptr<CorpseLooks> load_from(const std::string& path);
    static std::unique_ptr<CorpseLooks> from_json(const engine::Json& root, const std::string& path);
    Look look_of(int item_type_id) const;  // (0, 0) when not listed
    static double shade_of(int stage);
    size_t size() const { return _looks.size(); }

private:
    std::map<int, Look> _looks;
};

#pragma once
// The outfit table of the game: each look type's outfit name, 2D sheet, 3D model with its rig
// rules and portrait; which item types show as equipment pieces and with which palette, which
// are seats and which way a sitter faces, which outfits are mounts and which gesture words
// outfits play. For a player whose outfit carries a chosen character look it makes a look type
// of its own at run time.
//
// Read once per process; afterwards only its caches change: sheets read on first use, portraits,
// palettes and made look types. Look types made from the server's outfit bytes are bounded
// (MOST_MADE, least recently shown first out), so a server cannot grow the client's memory
// without end. Main thread only.

#include <array>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/character_look.h"
#include "content/data_files.h"
#include "content/outfit_model.h"
#include "content/outfit_sheet.h"
#include "engine/clock.h"
#include "engine/image.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "model/creature.h"
#include "model/outfit.h"

class OutfitCatalog {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/outfits.json";
    static constexpr std::string_view TEMPLATES = "assets/ui/portraits/%s_template.png";
    static constexpr std::string_view PARTS = "assets/ui/portraits/%s_parts.png";
    static constexpr std::string_view SHEETS = "assets/outfits/%s.png";
    static constexpr std::string_view DENSE_SHEETS = "assets/outfits/%s_x%d.png";
    static constexpr int64_t UNUSED_MSEC = 60000;
    static constexpr int64_t SWEEP_MSEC = 2000;
    // A sheet's pixels (a picture of the whole sheet, many MiB) are let go this long after the
    // last piece was cut from them; its pieces stay on the atlas until UNUSED_MSEC.
    static constexpr int64_t PIXELS_KEPT_MSEC = 4000;
    static constexpr int MADE = 1 << 20;
    static constexpr int NO_SEAT = -1;
    static constexpr size_t MOST_MADE = 256;    // made look types kept at once
    static constexpr size_t MOST_SHOWN = 4096;  // outfits whose shown look type is remembered
    static constexpr int PALETTE_LEAST = 5;     // a palette picture's least side
    size_t shown_count() const { return _shown_as.size(); }

    std::string problem;
    std::map<std::string, std::string> gestures;  // gesture word to clip name

    static std::unique_ptr<OutfitCatalog> load_from(const engine::Paths& paths,
                                                    std::string_view path = DEFAULT_PATH,
                                                    const engine::Clock* clock = nullptr);
    // Reads an already parsed table; `where` names it in problems.
    static std::unique_ptr<OutfitCatalog> from_json(const engine::Json& root,
                                                    const engine::Paths& paths,
                                                    const std::string& where,
                                                    const engine::Clock* clock = nullptr);

    // The atlas the sheets are drawn from: it forgets a picture's pieces when the picture lets
    // go of its pixels.
    void use_atlas(SpriteAtlas* atlas);
    SpriteAtlas* atlas() const { return _atlas; }
    void use_atlas_release(OutfitSheet::ReleaseHook hook);

    std::string name_of(int look_type) const;
    bool is_mount(int look_type) const;
    OutfitSheet* sheet_of(int look_type);
    void release_unused(int64_t now_msec);
    int seat_facing(int item_type_id) const;
    std::optional<CharacterLook> look_of(int look_type) const;
    std::optional<CharacterLook> chosen_of(const Outfit& outfit) const;
    int look_type_of(const Outfit& outfit);
    int base_of(int look_type) const;
    std::unique_ptr<OutfitModel> body_as(const CharacterLook& chosen) const;
    const OutfitModel* model_of(int look_type) const;
    std::map<int, const OutfitModel*> models() const;
    std::string equipment_of(int item_type_id) const;
    const engine::Image* equipment_palette_of(int item_type_id);
    std::optional<engine::Image> portrait_of(const Outfit& outfit);
    std::vector<int> look_types() const;  // every look type of the table, in order
    size_t made_count() const { return _made_models.size(); }
    // A made look type forgotten to keep the bound: its model is gone, its number never comes
    // back.
    engine::Signal<int> made_forgotten;

private:
    struct Portrait {
        std::optional<engine::Image> templ;
        std::optional<engine::Image> parts;
    };
    struct Made {
        int look_type;
        std::string key;
    };

    OutfitCatalog(const engine::Paths& paths, const engine::Clock* clock);
    std::string _load(const engine::Json& root, const std::string& where);
    std::string _load_look_type(int look_type, const std::string& name, const engine::Json& models);
    std::unique_ptr<OutfitSheet> _read_sheet(int look_type, const std::string& name,
                                             const engine::Json& entry);
    void _sweep(int64_t now_msec);
    void _forget_made(int look_type);

    DataFiles _files;
    const engine::Clock* _clock;
    SpriteAtlas* _atlas = nullptr;
    std::shared_ptr<OutfitSheet::ReleaseHook> _release_hook;
    std::vector<int> _order;
    std::map<int, std::string> _names;
    std::map<int, Portrait> _portraits;
    std::map<int, engine::Json> _sheet_entries;
    std::map<int, std::string> _death_names;
    std::map<int, engine::Json> _death_entries;
    std::map<int, std::unique_ptr<OutfitSheet>> _sheets;  // nullptr: failed, not read again
    std::map<int, std::unique_ptr<OutfitModel>> _models;
    std::map<int, std::unique_ptr<OutfitModel>> _made_models;
    std::map<int, int> _made_of;
    std::map<std::string, int> _made;
    std::list<Made> _made_recency;  // most recently shown first
    using ShownKey = std::array<int, 8>;
    std::list<ShownKey> _shown_order;  // most recently shown first
    std::map<ShownKey, std::pair<int, std::list<ShownKey>::iterator>> _shown_as;
    std::map<int, std::string> _equipment;
    std::map<int, std::optional<engine::Image>> _palettes;
    engine::Json _model_data;
    std::shared_ptr<const engine::Json> _options;
    std::vector<std::string> _mounts;
    std::map<int, Creature::Direction> _seats;
    int64_t _swept_msec = 0;
    int _next_made = MADE;
};

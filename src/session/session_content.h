#pragma once
// The bundle of content the game loads once per process and keeps across every reload of the
// main screen: the protocol data, the item catalog, the login texts and the server
// configuration. It loads step by step (one step a frame behind the loading screen); a content
// object that does not load leaves one `problem` text, which ends the program. Nothing changes
// the bundle once loaded.
//
// The bundle grows with the tree: the HUD's theme, layout and icons, the tab art, item pictures
// and aim cursor and the battle list's marks each join as their step (see load_step) when their
// loaders exist. The world art loads first, then its plates one table a step; the outfits load
// after the HUD parts and the effect catalog last, checked against the gestures the outfits play.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/art_catalog.h"
#include "content/effect_catalog.h"
#include "content/item_catalog.h"
#include "content/outfit_catalog.h"
#include "content/sprite_atlas.h"
#include "engine/files.h"
#include "engine/key_file.h"
#include "protocol/reference/reference_protocol_data.h"
#include "session/login_texts.h"

// A content object of a layer above the session (the HUD kit's theme, fonts, icons and texts):
// the program adds it to the bundle, which loads it at its stages and keeps it for the process.
class ContentPart {
public:
    enum class Stage {
        WORLD,  // beside the world art: the world view's small tables
        HUD,    // beside the theme, layout and HUD icons
        TABS,   // beside the tab art, item pictures and HUD texts
    };
    virtual ~ContentPart() = default;
    // Loads what the part reads at that stage; "" when it loaded, else the problem, which the
    // part has logged already.
    virtual std::string load(const engine::Paths& paths, Stage stage) = 0;
};

class SessionContent {
public:
    static constexpr std::string_view SERVER_PATH = "data/server.cfg";
    static constexpr std::string_view BETA_FEATURE = "beta";
    static constexpr std::string_view BETA_SERVER_PATH = "data/server_beta.cfg";
    static constexpr double SHARE_ITEMS = 0.02;
    static constexpr double SHARE_ART_PIECES = 0.19;
    static constexpr double SHARE_ART = 0.92;
    static constexpr double SHARE_OUTFITS = 0.96;
    static constexpr double SHARE_TABS = 0.98;
    static constexpr double SHARE_STEPS[] = {0.02, 0.19, 0.92, 0.96, 0.98, 1.0};
    static constexpr std::string_view MISSING =
        "content or server address missing (see the errors above)";
    static constexpr std::string_view NO_EFFECTS =
        "the effects' pictures are missing (see the errors above)";
    static constexpr std::string_view UNPLAYED_GESTURE =
        "an effect names a gesture no outfit plays (see the errors above)";

    std::string problem;
    double share_done = 0.0;
    std::optional<ReferenceProtocolData> protocol_data;
    std::unique_ptr<ItemCatalog> items;
    std::unique_ptr<ArtCatalog> art;  // the item art and the world art, plates included
    std::unique_ptr<LoginTexts> texts;
    engine::KeyFile server;
    std::unique_ptr<OutfitCatalog> outfits;
    std::unique_ptr<EffectCatalog> effects;

    // `packaged`: a build with the "template" feature, which reads only the shipped caches.
    explicit SessionContent(engine::Paths paths, bool beta = false, bool packaged = false)
        : _paths(std::move(paths)), _beta(beta), _packaged(packaged) {}

    // A part loaded with the bundle's steps; add parts before the first step.
    void add_part(std::unique_ptr<ContentPart> part) { _parts.push_back(std::move(part)); }
    // The part of that type, or null.
    template <typename T>
    const T* part() const {
        for (const auto& p : _parts)
            if (const T* found = dynamic_cast<const T*>(p.get())) return found;
        return nullptr;
    }
    template <typename T>
    T* part() {
        for (const auto& p : _parts)
            if (T* found = dynamic_cast<T*>(p.get())) return found;
        return nullptr;
    }

    // The shared atlas the effect sheets are drawn from (the program's); none: no pieces until
    // the effect catalog is given one.
    void use_atlas(SpriteAtlas* atlas) { _atlas = atlas; }
    const engine::Paths& paths() const { return _paths; }

    static std::string_view server_path(bool beta);
    // The gesture words of the effects that no outfit plays, in the effect catalog's order.
    static std::vector<std::string> unplayed_gestures(const EffectCatalog& effects,
                                                      const OutfitCatalog& outfits);
    static double next_share(double done);

    // Runs one step; true while more steps remain (and `problem` is still empty).
    bool load_step();
    // Runs every step, calling `between` after each.
    void load_parts(const std::function<void()>& between);
    bool loaded() const { return _step == Step::DONE; }

    // The server configuration's values.
    std::string login_host() const;
    int login_port() const;
    std::string accounts_site() const;  // "" when there is none

private:
    enum class Step { ITEMS, ART, PLATES, HUD, OUTFITS, TABS, MARKS, DONE };

    void fail(std::string_view text);
    bool load_parts_at(ContentPart::Stage stage);  // false when one of them failed
    bool read_server();

    engine::Paths _paths;
    bool _beta;
    bool _packaged;
    Step _step = Step::ITEMS;
    std::vector<std::unique_ptr<ContentPart>> _parts;
    bool _parts_failed = false;
    std::vector<std::string> _plate_tables;
    size_t _plates_loaded = 0;
    SpriteAtlas* _atlas = nullptr;
};

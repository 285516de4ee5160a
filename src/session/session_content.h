#pragma once
// The bundle of content the game loads once per process and keeps across every reload of the
// main screen: the protocol data, the item catalog, the login texts and the server
// configuration. It loads step by step (one step a frame behind the loading screen); a content
// object that does not load leaves one `problem` text, which ends the program. Nothing changes
// the bundle once loaded.
//
// The bundle grows with the tree: the world art and its plates, the HUD's theme, layout and
// icons, the outfits, the tab art, item pictures and aim cursor, the battle list's marks and the
// effect catalog each join as their step (see load_step) when their loaders exist.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/item_catalog.h"
#include "engine/files.h"
#include "engine/key_file.h"
#include "protocol/reference/reference_protocol_data.h"
#include "session/login_texts.h"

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

    std::string problem;
    double share_done = 0.0;
    std::optional<ReferenceProtocolData> protocol_data;
    std::unique_ptr<ItemCatalog> items;
    std::unique_ptr<LoginTexts> texts;
    engine::KeyFile server;

    explicit SessionContent(engine::Paths paths, bool beta = false)
        : _paths(std::move(paths)), _beta(beta) {}

    static std::string_view server_path(bool beta);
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
    enum class Step { ITEMS, TABS, MARKS, DONE };

    void fail(std::string_view text);
    bool read_server();

    engine::Paths _paths;
    bool _beta;
    Step _step = Step::ITEMS;
};

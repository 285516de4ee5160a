/*
 * Loads the game's content as a state machine: each call of load_step() does one stage, sets the
 * share done for the loading screen and picks the next stage. Failures in the early stages do not
 * stop the loading; they leave an empty object or a flag behind, which the TABS stage gathers into
 * one verdict. The last stage checks the effects against the outfits. Loading ends in DONE whether
 * it worked or not, so `problem` tells the two apart.
 */
#include "session/session_content.h"

#include "engine/log.h"
#include "engine/text.h"

std::string_view SessionContent::server_path(bool beta) {
    return beta ? BETA_SERVER_PATH : SERVER_PATH;
}

std::vector<std::string> SessionContent::unplayed_gestures(const EffectCatalog& effects,
                                                          const OutfitCatalog& outfits) {
    std::vector<std::string> unplayed;
    for (const std::string& word : effects.gestures_named()) {
        if (!outfits.gestures.count(word)) unplayed.push_back(word);
    }
    return unplayed;
}

// The comparison is strict, so a share that sits on a step gives the one after it: 0.19 gives
// 0.92, and 1.0 falls through to 1.0.
double SessionContent::next_share(double done) {
    for (double step : SHARE_STEPS) {
        if (step > done) return step;
    }
    return 1.0;
}

// Moving to DONE makes loaded() true after a failure as well, which is what ends the loop in
// load_parts().
void SessionContent::fail(std::string_view text) {
    problem = std::string(text);
    _step = Step::DONE;
}

bool SessionContent::read_server() {
    const std::string path = _paths.data(server_path(_beta));
    std::string reason;
    if (!server.load(path, &reason).empty()) {
        engine::Log::error(engine::Text::format(
            "Session: cannot read the server configuration %s (%s)", path, reason));
        return false;
    }
    // A configuration that names no login server cannot log anybody in: refuse it here rather
    // than fail every login later.
    int64_t port = 0;
    // The port is checked as a 64-bit number, before login_port() narrows it to int.
    if (login_host().empty() || !server.get_int("login", "port", port) || port < 1 ||
        port > 65535) {
        engine::Log::error(
            engine::Text::format("Session: the server configuration %s names no login host and "
                                 "port ([login] host, port)",
                                 path));
        return false;
    }
    return true;
}

// False means that no step is left, after success and failure alike; the caller reads `problem` to
// know which.
bool SessionContent::load_step() {
    switch (_step) {
        case Step::ITEMS:
            protocol_data =
                ReferenceProtocolData::load_from(_paths.data(ReferenceProtocolData::DEFAULT_PATH));
            items = ItemCatalog::load_from(_paths);
            share_done = SHARE_ITEMS;
            _step = Step::ART;
            return true;
        case Step::ART:
            // The item art, world pieces, figures and ground; each logs its own problem.
            if (items) art = ArtCatalog::load_world_without_plates(*items, _paths, {});
            share_done = SHARE_ART_PIECES;
            _step = Step::HUD;
            // Without art the plates are skipped and the HUD stage comes next; the null `art` is
            // then caught in the TABS stage.
            if (art) {
                _plate_tables = WorldPlates::tables_of(_paths);
                if (_plate_tables.empty()) {
                    engine::Log::error(engine::Text::format("World plates: %s is not a world plates table",
                                                            WorldPlates::DEFAULT_PATH));
                    art.reset();
                } else {
                    // PLATES is entered only with art loaded and at least one table, so its
                    // dereference, index and division need no checks of their own.
                    _step = Step::PLATES;
                }
            }
            return true;
        case Step::PLATES: {
            // One plate table a step, so the loading screen moves between them.
            const std::string problem =
                WorldPlates::load_plate(*art, _paths, _plate_tables[_plates_loaded]);
            _plates_loaded++;
            if (!problem.empty()) {
                engine::Log::error("World plates: " + problem);
                // One bad plate drops the whole art catalog, which marks the content as missing
                // later; the remaining plates are not tried.
                art.reset();
                share_done = SHARE_ART;
                _step = Step::HUD;
                return true;
            }
            // The plates share the stretch from 0.19 to 0.92 evenly: with four tables, the first
            // ends at 0.19 + 0.73 / 4 = 0.3725 and the second at 0.555.
            share_done = SHARE_ART_PIECES + (SHARE_ART - SHARE_ART_PIECES) * double(_plates_loaded) /
                                                double(_plate_tables.size());
            // The last plate sets the share outright, since a rounded sum just under 0.92 would
            // make next_share() return 0.92 again.
            if (_plates_loaded == _plate_tables.size()) {
                share_done = SHARE_ART;
                _step = Step::HUD;
            }
            return true;
        }
        case Step::HUD:
            // The theme, the frame layout, the HUD icons and the bitmap font.
            if (!load_parts_at(ContentPart::Stage::HUD)) _parts_failed = true;
            share_done = SHARE_ART;
            _step = Step::OUTFITS;
            return true;
        case Step::OUTFITS:
            outfits = OutfitCatalog::load_from(_paths);
            if (_atlas) outfits->use_atlas(_atlas);
            if (!outfits->problem.empty()) engine::Log::error("Outfits: " + outfits->problem);
            share_done = SHARE_OUTFITS;
            _step = Step::TABS;
            return true;
        case Step::TABS: {
            // The equipment, combat, skills and spells art, the item pictures and the aim
            // cursor join this step beside the texts, and the check below.
            texts = LoginTexts::load_from(_paths);
            if (!texts->problem.empty()) engine::Log::error("HUD texts: " + texts->problem);
            if (!load_parts_at(ContentPart::Stage::TABS)) _parts_failed = true;
            // The verdict waits until here so that one run logs the problems of all the stages
            // before it, not just the first.
            const bool missing = !protocol_data || !items || !art || !texts->problem.empty() ||
                                 _parts_failed || !outfits || !outfits->problem.empty();
            // The server configuration is read only when nothing else is missing, so its own
            // errors do not show up beside missing content.
            if (missing || !read_server()) {
                fail(MISSING);
                return false;
            }
            share_done = SHARE_TABS;
            _step = Step::MARKS;
            return true;
        }
        case Step::MARKS: {
            // The battle list's skull, shield and talk marks join here, before the effects.
            effects = EffectCatalog::load_from(_paths, _atlas);
            if (!effects) {
                fail(NO_EFFECTS);
                return false;
            }
            // Both catalogs exist by now: the effects were checked just above, and the outfits in
            // the TABS stage.
            const std::vector<std::string> unplayed = unplayed_gestures(*effects, *outfits);
            if (!unplayed.empty()) {
                std::string words;
                for (const std::string& word : unplayed) words += (words.empty() ? "" : ", ") + word;
                engine::Log::error(engine::Text::format(
                    "Effects: no outfit plays the gestures %s (%s, \"models\" \"gestures\")",
                    words, OutfitCatalog::DEFAULT_PATH));
                fail(UNPLAYED_GESTURE);
                return false;
            }
            // Success also returns false, but leaves `problem` empty.
            share_done = 1.0;
            _step = Step::DONE;
            return false;
        }
        case Step::DONE:
            return false;
    }
    return false;
}

// Goes on after a part fails, so that every part gets its turn at the stage and can log its own
// problem.
bool SessionContent::load_parts_at(ContentPart::Stage stage) {
    bool loaded_all = true;
    for (const auto& part : _parts)
        if (!part->load(_paths, stage).empty()) loaded_all = false;
    return loaded_all;
}

void SessionContent::load_parts(const std::function<void()>& between) {
    while (!loaded()) {
        // The result can be ignored because loaded() covers both endings; `between` also runs
        // after the final step, even a failed one.
        load_step();
        if (between) between();
    }
}

std::string SessionContent::login_host() const {
    std::string host;
    server.get_text("login", "host", host);
    return host;
}

// Gives 0 for a port that is absent or out of range, such as 70000; once the bundle has loaded
// without a problem, read_server() has ruled that out.
int SessionContent::login_port() const {
    int64_t port = 0;
    server.get_int("login", "port", port);
    return port >= 1 && port <= 65535 ? int(port) : 0;
}

// Trimmed, so a value of nothing but blanks counts as no site.
std::string SessionContent::accounts_site() const {
    std::string site;
    server.get_text("site", "accounts", site);
    return engine::Text::trim(site);
}

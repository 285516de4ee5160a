#pragma once
// The built game program run unattended against the local test servers: the login and game
// servers on free ports, polled on a thread of their own while the program runs, and a run of
// the program with its exit code and its output.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../engine/golden_picture.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/png.h"
#include "engine/process.h"
#include "engine/tcp_client.h"
#include "engine/tcp_server.h"
#include "game_server.h"
#include "login_server.h"
#include "peer_servers.h"
#include "presentation/ui/frame/frame_layout.h"
#include "presentation/world/world_view.h"
#include "session/login_texts.h"
#include "session_fakes.h"
#include "site_server.h"

namespace program_run {

using engine::Files;

inline const char* PASSWORD = "lantern-moss-7";

// Under the address sanitizer the game runs many times slower: checks of a picture's moment that
// its frames cannot meet are left to the normal build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SANITIZED = true;
#else
inline constexpr bool SANITIZED = false;
#endif

// The ceiling of an unattended run whose picture waits for logged moments: should they never
// come, the scripted logout ends the run (and the picture is missing). A loaded machine draws a
// frame a second or more apart; this leaves it many.
inline const char* LOGOUT_CEILING = "--logout-after=90000";

// The options of a picture off screen at `size` ("800x600"), taken as `more` says (the moment
// options), the weather kept off (it comes and goes by the Unix time), quitting after it.
inline std::vector<std::string> shot_args(const std::string& size, const std::string& shot,
                                          std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--window-size=" + size, "--screenshot=" + shot,
                                     "--weather=none", "--quit-after-screenshot", LOGOUT_CEILING};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// What the game logs when it refuses a look or lacks its art.
inline const std::vector<std::string> LOOK_REFUSALS = {"EffectStage:", "has no art to play"};

// Each of `lines` is missing from the run's output.
inline void expect_none_of(const std::string& output, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        EXPECT_EQ(output.find(line), std::string::npos) << "'" << line << "' in\n" << output;
}

// Between the client and the game server: passes everything the server sends, but of what the
// client sends only its first frame (the enter request), so the server never hears a logout.
class DeafProxy {
public:
    explicit DeafProxy(int target_port) : _target(target_port) { _listener.listen("127.0.0.1", 0); }
    int port() const { return _listener.port(); }
    void poll() {
        if (!_client) {
            _client = _listener.accept();
            if (_client) {
                _server = std::make_unique<engine::TcpClient>();
                _server->connect("127.0.0.1", _target);
            }
            return;
        }
        _server->poll();
        _client->poll();
        std::vector<uint8_t> bytes;
        _server->read_available(bytes);
        if (!bytes.empty()) _client->write(bytes.data(), bytes.size());
        bytes.clear();
        _client->read_available(bytes);
        for (uint8_t b : bytes) {
            if (_passed_first) break;
            _first.push_back(b);
            if (_first.size() >= 2 && _first.size() == size_t(2 + _first[0] + 256 * _first[1])) {
                _passed_first = true;
                _server->write(_first.data(), _first.size());
            }
        }
    }

private:
    int _target;
    engine::TcpServer _listener;
    std::unique_ptr<engine::TcpClient> _client;
    std::unique_ptr<engine::TcpClient> _server;
    std::vector<uint8_t> _first;
    bool _passed_first = false;
};

// The login and game servers on free ports, polled on a thread of their own while the program
// runs; looked at only after stop().
class Peer {
public:
    // `world_file` is a world file's path from the repository's root; `edit` changes the world
    // read from it before the server starts; `with_site` runs the account web service beside
    // them, named in the game's server configuration (it tells the characters' vocations).
    explicit Peer(GameServer::Scenario scenario, bool deaf = false,
                  const std::string& world_file = GameWorld::DEFAULT_PATH,
                  const std::function<void(GameWorld&)>& edit = {}, bool with_site = false) {
        if (!_tables.load("test peer", world_file)) return;
        if (edit) edit(_tables.world);
        login = std::make_unique<LoginServer>(*_tables.key);
        game =
            std::make_unique<GameServer>(*_tables.key, *_tables.catalog, std::move(_tables.world));
        game->set_scenario(scenario);
        EXPECT_TRUE(login->start() && game->start());
        int world_port = game->port();
        if (deaf) {
            _proxy = std::make_unique<DeafProxy>(game->port());
            world_port = _proxy->port();
        }
        std::vector<LoginServer::Account> accounts = LoginServer::default_accounts();
        for (LoginServer::Account& a : accounts) {
            for (LoginServer::Character& c : a.characters) c.port = world_port;
        }
        login->set_accounts(accounts);
        game->set_accounts(accounts);
        if (with_site) {
            std::string problem;
            site = std::make_unique<SiteServer>();
            EXPECT_TRUE(site->start(&problem)) << problem;
        }
        _poll = std::make_unique<PollThread>([this] {
            login->poll();
            game->poll();
            if (site) site->poll();
            if (_proxy) _proxy->poll();
        });
    }
    ~Peer() { stop(); }
    void stop() {
        if (_poll) _poll->stop();
    }
    int login_port() const { return login ? login->port() : 0; }
    std::string site_url() const { return site ? site->url() : ""; }

    std::unique_ptr<LoginServer> login;
    std::unique_ptr<GameServer> game;
    std::unique_ptr<SiteServer> site;  // none unless asked for

private:
    PeerTables _tables;
    std::unique_ptr<DeafProxy> _proxy;
    std::unique_ptr<PollThread> _poll;
};

// What comes by the server's real clock alone stands in a scripted picture at a moment its
// frames do not follow: these world edits take it out where a picture must not hang on it.
inline void no_sayings(GameWorld& world) {  // the NPCs say nothing aloud unasked
    for (auto& [id, npc] : world.npcs) npc.saying.clear();
}
inline void no_stunts(GameWorld& world) {  // no creature rolls or charges after a hit
    world.stunts.clear();
}

struct GameRun {
    int exit_code = -1;
    std::string output;
};

// `display` is the engine's display option ("--headless", "--offscreen"; "": a window).
inline GameRun run_game(const Peer& peer, const TempDir& root, std::vector<std::string> game_args,
                        const std::string& display = "--headless") {
    make_data_root(root.file("pkg"), server_cfg(peer.login_port(), peer.site_url()));
    std::vector<std::string> argv = {GAME_PROGRAM};
    if (!display.empty()) argv.push_back(display);
    argv.push_back("--data-dir=" + root.file("pkg"));
    argv.push_back("--user-dir=" + root.file("user"));
    argv.push_back("--");
    argv.insert(argv.end(), game_args.begin(), game_args.end());
    // The game asks a software GL for a few drawing threads; these runs keep the driver's own
    // count (one a core), under which their moments were set: a frame slower than the run
    // clock's 50 ms step lets the server's clock run ahead of the game's.
    if (!std::getenv("LP_NUM_THREADS")) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 0);
    }
    const engine::ProcessRun ran = engine::Process::run(argv);
    EXPECT_TRUE(ran.started) << ran.problem;
    if (std::getenv("GAME_PROGRAM_LOG"))
        std::printf("%s\n", ran.output.c_str());  // the run's lines
    return {ran.exit_code, ran.output};
}

inline std::vector<std::string> as(const char* character, std::vector<std::string> more = {},
                                   const char* password = PASSWORD) {
    std::vector<std::string> args = {"--account=100001", std::string("--password=") + password,
                                     std::string("--character=") + character};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The game run off screen as `character` until its screenshot, with the GL driver's own
// allocations left unchecked at exit (the leak checker of a sanitized build cannot name them).
// `game_args` name the account and character themselves.
inline GameRun run_offscreen_with(const Peer& peer, const TempDir& root,
                                  std::vector<std::string> game_args) {
    const char* before = std::getenv("ASAN_OPTIONS");
    const std::string kept = before ? before : "";
    setenv("ASAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    const bool ceiling =
        std::find(game_args.begin(), game_args.end(), LOGOUT_CEILING) != game_args.end();
    GameRun run = run_game(peer, root, std::move(game_args), "--offscreen");
    if (before)
        setenv("ASAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    // The ceiling's logout ends only a run whose picture's moment never came.
    if (ceiling) {
        EXPECT_EQ(run.output.find("Session: Logout asked"), std::string::npos) << run.output;
    }
    return run;
}
inline GameRun run_offscreen_as(const Peer& peer, const TempDir& root, const char* character,
                                std::vector<std::string> args) {
    return run_offscreen_with(peer, root, as(character, std::move(args)));
}

// Copies the picture at `shot` to the path the environment variable `variable` names, if set
// (to look at it or to make it the golden one).
inline void keep_if_asked(const std::string& shot, const char* variable) {
    if (const char* keep = std::getenv(variable)) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok) engine::Files::write_atomic(keep, bytes.bytes);
    }
}

// Copies the picture at `shot` as "<name>.png" into the folder the environment variable
// `variable` names, if set.
inline void keep_in_folder(const std::string& shot, const char* variable, const std::string& name) {
    if (const char* folder = std::getenv(variable)) {
        const engine::FileRead bytes = engine::Files::read_all(shot);
        if (bytes.ok)
            engine::Files::write_atomic(std::string(folder) + "/" + name + ".png", bytes.bytes);
    }
}

// The run's picture at `shot`, loaded and of the asked size; on another size (or none) a failure
// is added and the result is not ok, so a test can ASSERT_TRUE(...ok()) before reading pixels.
inline engine::PngResult load_shot(const std::string& shot, int width, int height) {
    engine::PngResult got = engine::Png::load(shot);
    if (!got.ok()) {
        ADD_FAILURE() << "no picture " << shot << ": " << got.error;
    } else if (got.image.width() != width || got.image.height() != height) {
        ADD_FAILURE() << shot << " is " << got.image.width() << " x " << got.image.height()
                      << ", not " << width << " x " << height;
        got.image = engine::Image();
        got.error = "of another size";
    }
    return got;
}

// A golden picture of tests/session/golden/.
inline engine::PngResult golden(const std::string& name) {
    return engine::Png::load(std::string(GAME_SOURCE_DIR) + "/tests/session/golden/" + name);
}

// The run's picture against the golden picture `name` of tests/session/golden/ (within `area`
// of both when given): fewer than `share` of its px may differ by more than 48 in a colour
// channel from every golden px within `reach` px of theirs. A failed picture is kept and its
// path printed (golden_picture.h).
inline bool expect_like_golden(const engine::Image& image, const std::string& name, double share,
                               std::optional<engine::Rect> area = std::nullopt, int reach = 0) {
    return golden_picture::expect_like_golden(image, "tests/session/golden/" + name,
                                              {48, false, share, reach}, area);
}

// How many px of the rectangle pass `test` (a function of an engine::Color).
template <typename Test>
int pixels_in(const engine::Image& picture, const engine::Rect& r, Test test) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; y++) {
        for (int x = r.x; x < r.x + r.w; x++) n += test(picture.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

// Where the world stands in an off-screen run's picture of `window` px, as the frame lays it out
// when the game starts (the chat and battle list at their opening heights) with the world view at
// `zoom`: the world's rectangle, its middle (the centre of the character's tile) and one tile's
// size, in screen px. The points of a picture and the tiles of the scripted clicks come from it.
struct WorldOnScreen {
    engine::RectF rect;
    engine::Vec2 middle;
    engine::Vec2 tile;
    // The screen px `dx`, `dy` tiles from the middle.
    engine::Vec2 at(double dx, double dy) const {
        return {float(middle.x + dx * tile.x), float(middle.y + dy * tile.y)};
    }
    // The tiles from the middle of the screen px `px` (what --clicks takes to click there).
    engine::Vec2 tiles_to(engine::Vec2 px) const {
        return {(px.x - middle.x) / tile.x, (px.y - middle.y) / tile.y};
    }
    // The rectangle whose top-left corner is `dx`, `dy` tiles from the middle, `w` x `h` tiles.
    engine::Rect box(double dx, double dy, double w, double h) const {
        const engine::Vec2 corner = at(dx, dy);
        return {int(std::lround(corner.x)), int(std::lround(corner.y)),
                int(std::lround(w * tile.x)), int(std::lround(h * tile.y))};
    }
};
inline WorldOnScreen world_on_screen(engine::Vec2 window, double zoom = 1.0) {
    const std::optional<FrameLayout> layout =
        FrameLayout::load_from(std::string(GAME_SOURCE_DIR) + "/data/ui/frame_layout.json");
    if (!layout) {
        ADD_FAILURE() << "the frame layout does not load";
        return {};
    }
    const double scale = layout->scale_for(window);
    const engine::Json record = layout->at(layout->size_for(window, scale));
    const engine::Rect r = FrameLayout::on_window(FrameLayout::rect(record["world"]), scale);
    const WorldView::Layout seen = WorldView::layout_for({float(r.w), float(r.h)}, zoom);
    WorldOnScreen out;
    out.rect = {float(r.x), float(r.y), float(r.w), float(r.h)};
    out.middle = {float(r.x + r.w / 2.0), float(r.y + r.h / 2.0)};
    out.tile = {seen.view_scale.x * float(WorldView::TILE), seen.view_scale.y * float(WorldView::TILE)};
    return out;
}

// The part of an 800 x 600 picture round the character standing at the world's middle: its
// figure, its plate and the grass round it (the source of the golden pictures of a figure there).
inline engine::Rect part_round_the_character() {
    return world_on_screen({800, 600}).box(-1.872, -2.954, 3.824, 3.939);
}

inline std::string login_text(const char* key) {
    return LoginTexts::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"))->text(key);
}

inline bool has(const std::string& output, const std::string& line) {
    return output.find(line) != std::string::npos;
}

}  // namespace program_run

// The built game program, run unattended against the local test servers: every way an
// unattended run ends, as a player or a script sees it (exit code and the session's lines).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/files.h"
#include "engine/process.h"
#include "engine/tcp_client.h"
#include "engine/tcp_server.h"
#include "game_server.h"
#include "login_server.h"
#include "session/login_texts.h"
#include "session_fakes.h"

namespace {

using engine::Files;

const char* PASSWORD = "lantern-moss-7";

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
    explicit Peer(GameServer::Scenario scenario, bool deaf = false) {
        std::string problem;
        _key = LoginServer::load_private_key(
            std::string(GAME_SOURCE_DIR) + "/" + LoginServer::KEY_PATH, &problem);
        _catalog = GameServer::load_catalog();
        GameWorld world;
        const bool loaded =
            world.load(std::string(GAME_SOURCE_DIR) + "/" + GameWorld::DEFAULT_PATH, &problem);
        if (!_key || !_catalog || !loaded) {
            ADD_FAILURE() << "test peer: " << problem;
            return;
        }
        login = std::make_unique<LoginServer>(*_key);
        game = std::make_unique<GameServer>(*_key, *_catalog, std::move(world));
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
        _thread = std::thread([this] {
            while (!_stop) {
                login->poll();
                game->poll();
                if (_proxy) _proxy->poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~Peer() { stop(); }
    void stop() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }
    int login_port() const { return login ? login->port() : 0; }

    std::unique_ptr<LoginServer> login;
    std::unique_ptr<GameServer> game;

private:
    std::optional<RsaPublicKey> _key;
    std::unique_ptr<ItemCatalog> _catalog;
    std::unique_ptr<DeafProxy> _proxy;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

struct GameRun {
    int exit_code = -1;
    std::string output;
};

GameRun run_game(const Peer& peer, const TempFolder& root, std::vector<std::string> game_args,
                 bool headless = true) {
    make_data_root(root.file("pkg"), server_cfg(peer.login_port()));
    std::vector<std::string> argv = {GAME_PROGRAM};
    if (headless) argv.push_back("--headless");
    argv.push_back("--data-dir=" + root.file("pkg"));
    argv.push_back("--user-dir=" + root.file("user"));
    argv.push_back("--");
    argv.insert(argv.end(), game_args.begin(), game_args.end());
    const engine::ProcessRun ran = engine::Process::run(argv);
    EXPECT_TRUE(ran.started) << ran.problem;
    return {ran.exit_code, ran.output};
}

std::vector<std::string> as(const char* character, std::vector<std::string> more = {},
                            const char* password = PASSWORD) {
    std::vector<std::string> args = {"--account=100001", std::string("--password=") + password,
                                     std::string("--character=") + character};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::string login_text(const char* key) {
    return LoginTexts::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"))->text(key);
}

bool has(const std::string& output, const std::string& line) {
    return output.find(line) != std::string::npos;
}

TEST(GameProgram, EntersWritesTheFpsLogAndLogsOut) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempFolder root;
    const std::string fps = root.file("fps.csv");
    const GameRun run =
        run_game(peer, root, as("Tessaly%20Wren", {"--fps-log=" + fps, "--fps-seconds=1"}));
    peer.stop();
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: Tessaly Wren in the world at (")) << run.output;
    EXPECT_TRUE(has(run.output, "Session: fps " + fps));
    EXPECT_FALSE(has(run.output, PASSWORD));
    const std::string csv = Files::read_all(fps).bytes;
    EXPECT_EQ(csv.rfind("segundo,fps,luz,", 0), 0u);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
    EXPECT_EQ(peer.game->open_connections(), 0u);  // the logout closed it
}

TEST(GameProgram, ScriptedLogoutEndsTheRun) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempFolder root;
    const GameRun run = run_game(peer, root, as("Orrin%20Vale", {"--logout-after=300"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: Logout asked")) << run.output;
}

TEST(GameProgram, FailedRunsEndWithTheirText) {
    const struct {
        const char* name;
        GameServer::Scenario scenario;
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {"wrong password", GameServer::Scenario::NORMAL, as("Tessaly%20Wren", {}, "moss"),
         std::string("Session: login failed: ") + LoginServer::REFUSAL},
        {"no such character", GameServer::Scenario::NORMAL, as("Nobody"),
         "Session: character Nobody is not on the account"},
        {"entering refused", GameServer::Scenario::REFUSE, as("Tessaly%20Wren"),
         std::string("Session: session over: ") + GameServer::REFUSAL},
        {"closed in the game", GameServer::Scenario::CLOSE_IN_GAME, as("Tessaly%20Wren"),
         "Session: session over: " + login_text("connection_lost")},
        {"bad command line",
         GameServer::Scenario::NORMAL,
         {"--zoom=far"},
         "Session: --zoom takes a count of steps, not 'far'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer(c.scenario);
        TempFolder root;
        const GameRun run = run_game(peer, root, c.args);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(has(run.output, c.line)) << run.output;
        EXPECT_FALSE(has(run.output, PASSWORD));
    }
}

TEST(GameProgram, AServerThatIgnoresTheLogoutIsLeftAfterTheWait) {
    Peer peer(GameServer::Scenario::NORMAL, true);
    TempFolder root;
    const GameRun run = run_game(
        peer, root, as("Pim%20Quillby", {"--fps-log=" + root.file("f.csv"), "--fps-seconds=1"}));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Session: the server did not answer the logout")) << run.output;
}

TEST(GameProgram, OnlyTheHeadlessRunExistsYet) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempFolder root;
    const GameRun run = run_game(peer, root, as("Tessaly%20Wren"), false);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(has(run.output, "run it with --headless")) << run.output;
}

}  // namespace

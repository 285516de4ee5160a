// The local test servers in one program: the login server, the game server and, when asked, the
// account web service, on 127.0.0.1, polled without threads until the process is stopped.
//   test_server [--login-port=N] [--game-port=N] [--site-port=N] [--key=PATH] [--motd=TEXT]
//               [--world=PATH] [--scenario=normal|refuse|waiting-list|close-in-game|silent|
//                deaf-to-logout]
//               [--quiet]

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "game_server.h"
#include "login_server.h"
#if __has_include("site_server.h")
#include "site_server.h"
#define GAME_TEST_SITE 1
#endif

namespace {

bool option(std::string_view arg, std::string_view name, std::string& value) {
    if (arg.size() <= name.size() + 1 || arg.substr(0, name.size()) != name ||
        arg[name.size()] != '=') {
        return false;
    }
    value = std::string(arg.substr(name.size() + 1));
    return true;
}

bool port_of(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        port = port * 10 + (c - '0');
    }
    return port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    int login_port = 7171;
    int site_port = -1;
    std::string key_path = std::string(GAME_SOURCE_DIR) + "/" + LoginServer::KEY_PATH;
    std::string motd;
    int game_port = 7172;
    std::string world_path = std::string(GAME_SOURCE_DIR) + "/" + GameWorld::DEFAULT_PATH;
    GameServer::Scenario scenario = GameServer::Scenario::NORMAL;
    bool quiet = false;
    for (int i = 1; i < argc; i++) {
        const std::string_view arg = argv[i];
        std::string value;
        if (option(arg, "--login-port", value) && port_of(value, login_port)) continue;
        if (option(arg, "--site-port", value) && port_of(value, site_port)) continue;
        if (option(arg, "--game-port", value) && port_of(value, game_port)) continue;
        if (option(arg, "--world", value)) {
            world_path = value;
            continue;
        }
        if (option(arg, "--scenario", value)) {
            static const std::pair<const char*, GameServer::Scenario> NAMES[] = {
                {"normal", GameServer::Scenario::NORMAL},
                {"refuse", GameServer::Scenario::REFUSE},
                {"waiting-list", GameServer::Scenario::WAITING_LIST},
                {"close-in-game", GameServer::Scenario::CLOSE_IN_GAME},
                {"silent", GameServer::Scenario::SILENT},
                {"deaf-to-logout", GameServer::Scenario::DEAF_TO_LOGOUT}};
            bool known = false;
            for (const auto& [name, s] : NAMES) {
                if (value == name) {
                    scenario = s;
                    known = true;
                }
            }
            if (known) continue;
        }
        if (arg == "--quiet") {
            quiet = true;
            continue;
        }
        if (option(arg, "--key", value)) {
            key_path = value;
            continue;
        }
        if (option(arg, "--motd", value)) {
            motd = value;
            continue;
        }
        std::fprintf(stderr, "test_server: unknown option %s\n", argv[i]);
        return 1;
    }

    std::string problem;
    std::optional<RsaPublicKey> key = LoginServer::load_private_key(key_path, &problem);
    if (!key) {
        std::fprintf(stderr, "test_server: %s\n", problem.c_str());
        return 1;
    }
    LoginServer login(*key, login_port);
    std::vector<LoginServer::Account> accounts = LoginServer::default_accounts();
    for (LoginServer::Account& a : accounts) {
        for (LoginServer::Character& c : a.characters) c.port = game_port;
    }
    login.set_accounts(accounts);
    if (!motd.empty()) login.set_motd(1, motd);
    if (!login.start(&problem)) {
        std::fprintf(stderr, "test_server: login server: %s\n", problem.c_str());
        return 1;
    }
    std::printf("test_server: login server on 127.0.0.1:%d\n", login.port());

    std::unique_ptr<ItemCatalog> catalog = GameServer::load_catalog();
    GameWorld world;
    if (!catalog || !world.load(world_path, &problem)) {
        std::fprintf(stderr, "test_server: game server: %s\n",
                     catalog ? problem.c_str() : "the item table does not load");
        return 1;
    }
    GameServer game(*key, *catalog, std::move(world), game_port);
    game.set_accounts(accounts);
    game.set_scenario(scenario);
    game.set_echo_log(!quiet);
    if (!game.start(&problem)) {
        std::fprintf(stderr, "test_server: game server: %s\n", problem.c_str());
        return 1;
    }
    for (LoginServer::Account& a : accounts) {
        for (LoginServer::Character& c : a.characters) c.port = game.port();  // also for port 0
    }
    login.set_accounts(accounts);
    std::printf("test_server: game server on 127.0.0.1:%d\n", game.port());

#ifdef GAME_TEST_SITE
    std::unique_ptr<SiteServer> site;
    if (site_port >= 0) {
        site = std::make_unique<SiteServer>(site_port);
        if (!site->start(&problem)) {
            std::fprintf(stderr, "test_server: account site: %s\n", problem.c_str());
            return 1;
        }
        std::printf("test_server: account site on %s\n", site->url().c_str());
    }
#else
    if (site_port >= 0) std::fprintf(stderr, "test_server: no account site in this build\n");
#endif
    std::fflush(stdout);

    for (;;) {
        login.poll();
        game.poll();
        if (!quiet) std::fflush(stdout);
#ifdef GAME_TEST_SITE
        if (site) site->poll();
#endif
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

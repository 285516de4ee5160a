#pragma once
// A loopback account web service for tests and local play: answers the four account requests
// (resolve a login, create an account with a character, add and delete a character) as JSON
// over plain HTTP from a small in-memory set of accounts of the default world. It listens on
// 127.0.0.1 only and is driven by poll() on non-blocking sockets, without threads. It can be
// told to misbehave, so that clients can be tested against a broken service.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/outfit.h"

namespace engine {
class Json;
}

class SiteServer {
public:
    enum class Fault {
        NONE,
        WRONG_STATUS,  // a well-formed refusal with status 400
        NOT_JSON,      // status 200 with a body that is not JSON
        OVERSIZED,     // status 200 with a well-formed answer just over 1 MiB
        SILENT,        // reads the request and never answers
        CLOSE_EARLY,   // reads the request and closes without a word
    };

    struct Character {
        std::string name;
        std::string sex;       // "male" or "female"
        std::string vocation;  // "" for none (sent as "None")
        int level = 1;
        Outfit outfit;  // look_type 0: no outfit is sent
    };
    struct Account {
        uint32_t number = 0;
        std::string email;
        std::string password;
        std::vector<Character> characters;
    };
    struct Request {
        std::string method;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
        std::string body;
        std::string header(std::string_view name) const;  // a lower-case name's value, or ""
    };

    static constexpr std::string_view WORLD_NAME = "Emberfall";
    static constexpr std::string_view WORLD_HOST = "127.0.0.1";
    static constexpr std::string_view PATH = "/accounts/service";
    static constexpr size_t OVERSIZED_BYTES = (1u << 20) + 1;
    static constexpr size_t MAX_REQUEST_BYTES = 64 * 1024;  // larger requests get status 413

    explicit SiteServer(int port = 0);  // 0: an ephemeral port
    ~SiteServer();
    SiteServer(const SiteServer&) = delete;
    SiteServer& operator=(const SiteServer&) = delete;

    bool start(std::string* problem = nullptr);  // binds and listens; false with the problem
    void stop();                                 // closes the listener and every connection
    void poll();                                 // accepts, reads, answers; never blocks
    int port() const { return _port; }
    std::string url() const;  // "http://127.0.0.1:<port>/accounts/service"

    void set_fault(Fault fault) { _fault = fault; }
    const std::vector<Account>& accounts() const { return _accounts; }
    const Account* find_account(std::string_view login) const;  // by e-mail or decimal number
    const std::vector<Request>& requests() const { return _requests; }  // every request read
    size_t open_connections() const { return _connections.size(); }

    static std::vector<Account> default_accounts();
    static constexpr std::string_view SEXES[] = {"male", "female"};
    static constexpr std::string_view VOCATIONS[] = {"knight", "paladin", "sorcerer", "druid"};

private:
    struct Connection {
        int fd = -1;
        std::string in;
        std::string out;
        size_t sent = 0;
        bool answered = false;  // the request was read and handled
        bool silent = false;    // holds the connection open without an answer
        bool peer_closed = false;
    };

    void read_from(Connection& c);
    bool write_to(Connection& c);  // false when the connection is to be closed
    void handle(Connection& c, Request request);
    std::pair<int, std::string> answer(const Request& request);  // status, body
    std::string success(const Account& account) const;
    Account* find_account(std::string_view login);
    Account* authenticate(const engine::Json& body, std::string& refusal);

    int _port = 0;
    int _listener = -1;
    Fault _fault = Fault::NONE;
    uint32_t _next_number = 200001;
    std::vector<Account> _accounts;
    std::vector<Request> _requests;
    std::vector<Connection> _connections;
};

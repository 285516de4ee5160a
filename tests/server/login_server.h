#pragma once
// A login server on 127.0.0.1 for tests and local play: reads the plain login request,
// deciphers its RSA block with the test key pair's private exponent, checks the account and
// password and answers with one sealed reply (the message of the day and the character list,
// or an error text), then closes. Polled on non-blocking sockets, without threads. It can be
// told to misbehave, so that clients can be tested against a broken server.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/tcp_server.h"
#include "net/frame_reader.h"
#include "net/rsa_public_key.h"
#include "net/xtea.h"

class LoginServer {
public:
    enum class Fault {
        NONE,
        SILENT,        // reads the request and never answers
        CLOSE_EARLY,   // reads the request and closes without a word
        RAW_REPLY,     // answers with the raw reply payload given, sealed
        BAD_SEAL,      // answers with a frame that does not open
    };

    struct Character {
        std::string name;
        std::string world;
        std::string host = "127.0.0.1";
        int port = 7172;
    };
    struct Account {
        uint32_t number = 0;
        std::string password;
        std::vector<Character> characters;
        int premium_days = 0;
    };
    struct Request {  // what a client sent, deciphered
        int64_t client_os = 0;
        int64_t protocol_version = 0;
        uint32_t account = 0;
        std::string password;
        Xtea::Key key;
        std::string problem;  // "" when the request read cleanly
    };

    static constexpr const char* KEY_PATH = "tests/server/test_key.cfg";  // from the source root
    static constexpr const char* REFUSAL = "Account number or password is not correct.";

    // The private key from the key file: its modulus and private exponent. Nothing on failure.
    static std::optional<RsaPublicKey> load_private_key(const std::string& path,
                                                        std::string* problem);
    static std::vector<Account> default_accounts();

    explicit LoginServer(RsaPublicKey private_key, int port = 0);  // 0: an ephemeral port
    bool start(std::string* problem = nullptr);
    void stop();
    void poll();  // accepts, reads, answers; never blocks
    int port() const { return _listener.port(); }

    void set_fault(Fault fault) { _fault = fault; }
    void set_raw_reply(std::vector<uint8_t> payload) { _raw_reply = std::move(payload); }
    void set_motd(int64_t number, std::string message);
    void set_accounts(std::vector<Account> accounts) { _accounts = std::move(accounts); }
    const std::vector<Request>& requests() const { return _requests; }
    size_t open_connections() const { return _connections.size(); }

    static std::vector<uint8_t> reply_for(const Account& account, bool has_motd,
                                          int64_t motd_number, const std::string& motd);

private:
    struct Connection {
        std::unique_ptr<engine::TcpClient> socket;
        FrameReader reader;
        bool answered = false;
    };

    bool handle(Connection& c, const std::vector<uint8_t>& body);  // false: close it now
    Request decipher(const std::vector<uint8_t>& body) const;

    RsaPublicKey _private_key;
    int _wanted_port;
    engine::TcpServer _listener;
    Fault _fault = Fault::NONE;
    std::vector<uint8_t> _raw_reply;
    bool _has_motd = false;
    int64_t _motd_number = 0;
    std::string _motd;
    std::vector<Account> _accounts = default_accounts();
    std::vector<Request> _requests;
    std::vector<Connection> _connections;
};

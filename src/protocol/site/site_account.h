#pragma once
// The client of the account web service: resolves an e-mail login to an account number,
// creates an account with its first character, adds and deletes characters. One JSON POST per
// request, polled once a frame on the main thread; each request ends in exactly one `answered`
// or `failed` unless cancelled. Passwords travel only over https, or plain http to this
// machine; they never reach a log line, nor does the user part of an address. The answer is
// capped at MAX_ANSWER_BYTES and trusted in nothing: every field is checked before use.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/clock.h"
#include "engine/http_client.h"
#include "engine/signal.h"
#include "model/character_list.h"
#include "protocol/login_protocol.h"

class SiteAccount {
public:
    using Failure = LoginProtocol::Failure;
    using Details = std::map<std::string, CharacterDetails>;
    using Field = std::pair<std::string_view, std::string_view>;  // answer key, details key

    static constexpr std::string_view RESOLVE = "resolvelogin";
    static constexpr std::string_view CREATE = "createaccountandcharacter";
    static constexpr std::string_view ADD_CHARACTER = "createcharacter";
    static constexpr std::string_view DELETE_CHARACTER = "deletecharacter";
    static constexpr std::array<std::string_view, 2> SEXES = {"male", "female"};
    static constexpr std::array<std::string_view, 4> VOCATIONS = {"knight", "paladin", "sorcerer",
                                                                  "druid"};
    static constexpr std::array<Field, 5> OUTFIT_FIELDS = {{{"LookType", "look_type"},
                                                            {"LookHead", "head"},
                                                            {"LookBody", "body"},
                                                            {"LookLegs", "legs"},
                                                            {"LookFeet", "feet"}}};
    static constexpr std::array<Field, 3> MORE_OUTFIT_FIELDS = {
        {{"LookEmblem", "emblem"}, {"LookWrist", "wrist"}, {"LookSkin", "skin"}}};
    static constexpr std::array<std::string_view, 2> HEADERS = {"Content-Type: application/json",
                                                                "Accept: application/json"};
    static constexpr int HTTPS_PORT = 443;
    static constexpr int HTTP_PORT = 80;
    static constexpr std::string_view UNKNOWN_VOCATION = "None";
    static constexpr int64_t TIMEOUT_MSEC = 20000;
    static constexpr size_t MAX_ANSWER_BYTES = 1u << 20;  // a larger answer is malformed

    // Where a request goes: a URL split into its parts; its path runs from the first "/" on.
    using Address = engine::HttpClient::Address;

    // What an answer says: success with an account number and details, or a refusal.
    struct Answer {
        bool success = false;
        uint32_t account_number = 0;
        Details details;            // with success; empty when the answer listed none
        std::string error_message;  // with a refusal
    };

    explicit SiteAccount(engine::Clock& clock = engine::Clock::system());
    ~SiteAccount();
    SiteAccount(const SiteAccount&) = delete;
    SiteAccount& operator=(const SiteAccount&) = delete;

    engine::Signal<int64_t> answered;                    // account number; details are set
    engine::Signal<Failure, const std::string&> failed;  // text only for SERVER_REFUSED
    Details details;  // the last successful answer's characters, by name

    void resolve(std::string_view url, std::string_view email, std::string_view password);
    void create(std::string_view url, std::string_view email, std::string_view password,
                std::string_view character_name, std::string_view sex, std::string_view vocation);
    void add_character(std::string_view url, std::string_view login, std::string_view password,
                       std::string_view character_name, std::string_view sex,
                       std::string_view vocation);
    void delete_character(std::string_view url, std::string_view login, std::string_view password,
                          std::string_view character_name);
    void poll();    // every frame while a request may be under way
    void cancel();  // ends a request under way without a notification
    bool busy() const { return _http != nullptr; }

    // The body of `create`.
    static std::string request(std::string_view email, std::string_view password,
                               std::string_view character_name, std::string_view sex,
                               std::string_view vocation);
    static std::optional<Answer> read(std::string_view answer);     // nothing when unusable
    static std::optional<Address> parse_url(std::string_view url);  // nothing when unusable
    static bool is_loopback(std::string_view host) {  // localhost, 127.0.0.0/8 or [::1]
        return engine::HttpClient::is_loopback(host);
    }
    static std::string without_user(std::string_view url);  // hides "user:pass@" for logs

private:
    bool choices_offered(std::string_view sex, std::string_view vocation);
    void start(std::string_view url, std::string body);
    void finish(int status, std::string answer);  // the body is kept: the client is closed
    void fail(Failure failure, const std::string& message = std::string());

    engine::Clock& _clock;
    std::unique_ptr<engine::HttpClient> _http;  // none while idle
    int64_t _deadline_msec = 0;
};

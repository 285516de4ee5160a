/*
 * Builds the JSON bodies of the account requests, sends one at a time through an HTTP client, and
 * turns the answer into a signal. The public request methods end in `start`, which checks the
 * address and sets the deadline. `poll` then drives the client until it hands the answer to
 * `finish`, or a failure to `fail`. The client exists only while a request is under way, so its
 * presence is the busy state. Listeners may run inside the request methods as well as inside
 * `poll`, so they must be connected before a request is made.
 */
#include "protocol/site/site_account.h"

#include <algorithm>
#include <cmath>

#include "engine/http_client.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::HttpClient;
using engine::Json;
using engine::Log;
using engine::Text;

namespace {

// A number of the answer as a whole number in [lo, hi], its fraction dropped; false otherwise.
bool whole(const Json* v, int64_t lo, int64_t hi, int64_t& out) {
    // A missing field arrives here as null, so callers can pass the result of `find` unchecked.
    if (!v || !v->is_number()) return false;
    if (v->is_integer()) {
        out = v->as_int();
    } else {
        // 8.9 becomes 8, and -0.5 becomes 0, which passes a lower bound of 0. The range is tested
        // before the cast because converting a double that int64_t cannot hold is undefined.
        double d = std::trunc(v->as_real());
        if (!std::isfinite(d) || d < double(lo) || d > double(hi)) return false;
        out = int64_t(d);
    }
    // An integer is stored before this test, so `out` may hold a value out of range when the
    // result is false.
    return out >= lo && out <= hi;
}

Json body_of(std::initializer_list<std::pair<const char*, std::string_view>> fields) {
    Json j = Json::object();
    for (const auto& [key, value] : fields) j.set(key, Json::string(std::string(value)));
    return j;
}

}  // namespace

SiteAccount::SiteAccount(engine::Clock& clock) : _clock(clock) {
}

SiteAccount::~SiteAccount() = default;

std::string SiteAccount::without_user(std::string_view url) {
    size_t scheme_end = url.find("://");
    size_t start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    size_t end = url.find('/', start);
    size_t at = url.substr(start, end == std::string_view::npos ? end : end - start).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, start)) + "(hidden)@" +
           std::string(url.substr(start + at + 1));
}

std::optional<SiteAccount::Address> SiteAccount::parse_url(std::string_view url) {
    std::optional<Address> a = HttpClient::parse_address(url);
    if (!a || !HttpClient::plain_host(a->host)) return std::nullopt;
    return a;
}

std::string SiteAccount::request(std::string_view email, std::string_view password,
                                 std::string_view character_name, std::string_view sex,
                                 std::string_view vocation) {
    // This request names the login "EMail", where the others use the key "Login".
    return body_of({{"type", CREATE},
                    {"EMail", email},
                    {"Password", password},
                    {"CharacterName", character_name},
                    {"CharacterSex", sex},
                    {"CharacterVocation", vocation}})
        .dump();
}

bool SiteAccount::choices_offered(std::string_view sex, std::string_view vocation) {
    // The comparison is exact, so "Male" is refused.
    if (std::find(SEXES.begin(), SEXES.end(), sex) != SEXES.end() &&
        std::find(VOCATIONS.begin(), VOCATIONS.end(), vocation) != VOCATIONS.end())
        return true;
    Log::error(Text::format("Site account: cannot ask for a %s %s", sex, vocation));
    // Nothing was tried to connect: the request itself cannot be built from what was given.
    failed.emit(Failure::INVALID_CREDENTIALS, std::string());
    // A listener of `failed` may have destroyed this object by now, so nothing of it is touched
    // here, and the callers return at once on false.
    return false;
}

void SiteAccount::resolve(std::string_view url, std::string_view email, std::string_view password) {
    start(url, body_of({{"type", RESOLVE}, {"Login", email}, {"Password", password}}).dump());
}

void SiteAccount::create(std::string_view url, std::string_view email, std::string_view password,
                         std::string_view character_name, std::string_view sex,
                         std::string_view vocation) {
    if (!choices_offered(sex, vocation)) return;
    start(url, request(email, password, character_name, sex, vocation));
}

void SiteAccount::add_character(std::string_view url, std::string_view login,
                                std::string_view password, std::string_view character_name,
                                std::string_view sex, std::string_view vocation) {
    if (!choices_offered(sex, vocation)) return;
    start(url, body_of({{"type", ADD_CHARACTER},
                        {"Login", login},
                        {"Password", password},
                        {"CharacterName", character_name},
                        {"CharacterSex", sex},
                        {"CharacterVocation", vocation}})
                   .dump());
}

void SiteAccount::delete_character(std::string_view url, std::string_view login,
                                   std::string_view password, std::string_view character_name) {
    start(url, body_of({{"type", DELETE_CHARACTER},
                        {"Login", login},
                        {"Password", password},
                        {"CharacterName", character_name}})
                   .dump());
}

void SiteAccount::cancel() {
    // Without a client `poll` returns at once, so no signal can follow. Calling this while idle
    // does nothing.
    _http.reset();
}

void SiteAccount::fail(Failure failure, const std::string& message) {
    // The client goes before the signal, so a listener finds `busy()` false and a request it
    // starts is not closed afterwards.
    _http.reset();
    failed.emit(failure, message);  // last: a listener may start anew or destroy this object
}

void SiteAccount::start(std::string_view url, std::string body) {
    // A new request replaces the one under way, which ends without a signal.
    cancel();
    std::optional<Address> address = parse_url(url);
    if (!address) {
        Log::error(Text::format("Site account: cannot ask %s", without_user(url)));
        fail(Failure::CONNECTION_FAILED);
        return;
    }
    // Tested before the client is made, so the body with the password is never handed over for
    // such an address.
    if (!HttpClient::private_to(*address)) {
        Log::error(
            Text::format("Site account: will not send a password in the clear to %s (use https)",
                         without_user(url)));
        fail(Failure::CONNECTION_FAILED);
        return;
    }
    // The deadline runs on the injected clock, beside the client's own limit of the same length.
    // Started at 1000, a request may still be polled at 21000 and times out at 21001.
    _deadline_msec = _clock.now_msec() + TIMEOUT_MSEC;
    HttpClient::Request r;
    r.method = "POST";
    r.url = std::string(url);
    r.headers.assign(HEADERS.begin(), HEADERS.end());
    r.body = std::move(body);
    r.max_body_bytes = MAX_ANSWER_BYTES;
    r.total_timeout_msec = int(TIMEOUT_MSEC);
    _http = std::make_unique<HttpClient>();
    if (!_http->start(std::move(r))) fail(Failure::CONNECTION_FAILED);
}

void SiteAccount::poll() {
    if (!_http) return;
    // Comes before the client's poll, so an answer that would only be picked up after the deadline
    // counts as timed out.
    if (_clock.now_msec() > _deadline_msec) {
        fail(Failure::TIMED_OUT);
        return;
    }
    _http->poll();
    switch (_http->state()) {
        case HttpClient::State::DONE:
            // The body is taken out of the client first, because `finish` destroys the client.
            finish(_http->status(), _http->take_body());
            return;
        case HttpClient::State::FAILED:
            break;
        default:
            return;
    }
    switch (_http->error()) {
        case HttpClient::Error::BAD_REQUEST:
        case HttpClient::Error::RESOLVE:
        case HttpClient::Error::CONNECT:
        case HttpClient::Error::TLS:
            fail(Failure::CONNECTION_FAILED);
            return;
        case HttpClient::Error::TIMEOUT:
            fail(Failure::TIMED_OUT);
            return;
        case HttpClient::Error::TOO_LARGE:
            Log::warning(Text::format("Site account: answer %d discarded (more than %d bytes)",
                                      _http->status(), MAX_ANSWER_BYTES));
            fail(Failure::MALFORMED_REPLY);
            return;
        default:
            // Errors not named above count as a connection that was made and then lost.
            fail(Failure::CONNECTION_LOST);
            return;
    }
}

void SiteAccount::finish(int status, std::string answer) {
    // An answer with another status is not parsed, so even a well-formed refusal in it is reported
    // as malformed.
    std::optional<Answer> read_answer = status == 200 ? read(answer) : std::nullopt;
    if (!read_answer) {
        Log::warning(Text::format("Site account: answer %d discarded", status));
        fail(Failure::MALFORMED_REPLY);
        return;
    }
    if (!read_answer->success) {
        fail(Failure::SERVER_REFUSED, read_answer->error_message);
        return;
    }
    _http.reset();
    // Set before the signal because listeners copy `details` while handling it. The emit stays
    // last, as in `fail`.
    details = std::move(read_answer->details);
    answered.emit(int64_t(read_answer->account_number));
}

std::optional<SiteAccount::Answer> SiteAccount::read(std::string_view answer) {
    std::string problem;
    std::optional<Json> root = Json::parse(answer, &problem);
    if (!root || !root->is_object()) return std::nullopt;
    const Json* success = root->find("Success");
    if (!success || !success->is_bool()) return std::nullopt;
    Answer a;
    if (!success->as_bool()) {
        const Json* message = root->find("errorMessage");
        // A refusal must bring its text, which is what the user is shown; without one the answer
        // is unusable.
        if (!message || !message->is_string()) return std::nullopt;
        a.error_message = message->as_string();
        return a;
    }
    int64_t number = 0;
    // An account number is an unsigned 32-bit number on the login server's wire.
    if (!whole(root->find("AccountNumber"), 0, UINT32_MAX, number)) return std::nullopt;
    a.success = true;
    a.account_number = uint32_t(number);
    const Json* characters = root->find("Characters");
    // The account number alone makes a success, so a missing character list just leaves the
    // details empty.
    if (!characters || !characters->is_array()) return a;
    for (const Json& c : characters->elements()) {
        const Json* name = c.find("Name");
        const Json* vocation = c.find("Vocation");
        int64_t level = 0;
        // One unusable entry is skipped and the rest are kept.
        if (!name || !name->is_string() || !vocation || !vocation->is_string() ||
            !whole(c.find("Level"), INT32_MIN, INT32_MAX, level))
            continue;
        CharacterDetails d;
        d.vocation = vocation->as_string() == UNKNOWN_VOCATION ? "" : vocation->as_string();
        d.level = int(level);
        const Json* outfit = c.find("Outfit");
        if (outfit && outfit->is_object()) {
            std::map<std::string, int> parts;
            // The five main fields count only together: if one is missing or out of range, the
            // character keeps its default outfit. The further three are optional, and one that
            // cannot be read gets no key.
            bool complete = true;
            for (const Field& f : OUTFIT_FIELDS) {
                int64_t v = 0;
                if (!whole(outfit->find(f.first), INT32_MIN, INT32_MAX, v)) complete = false;
                parts[std::string(f.second)] = int(v);
            }
            for (const Field& f : MORE_OUTFIT_FIELDS) {
                int64_t v = 0;
                if (whole(outfit->find(f.first), INT32_MIN, INT32_MAX, v))
                    parts[std::string(f.second)] = int(v);
            }
            if (complete) d.outfit = std::move(parts);
        }
        // If a name occurs twice, the later entry replaces the earlier one.
        a.details[name->as_string()] = std::move(d);
    }
    return a;
}

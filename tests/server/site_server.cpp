#include "site_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "engine/json.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

constexpr size_t MAX_CHARACTERS = 10;

bool is_one_of(std::string_view v, const std::string_view* list, size_t n) {
    return std::find(list, list + n, v) != list + n;
}

// A name of 3 to 29 letters and single blanks, beginning with a capital.
bool valid_name(std::string_view name) {
    if (name.size() < 3 || name.size() > 29 || !(name[0] >= 'A' && name[0] <= 'Z')) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (c == ' ' && name[i - 1] != ' ' && i + 1 < name.size()) continue;
        if (!letter) return false;
    }
    return true;
}

Outfit outfit_of(int look_type, int head, int body, int legs, int feet) {
    Outfit o;
    o.look_type = look_type;
    o.head = head;
    o.body = body;
    o.legs = legs;
    o.feet = feet;
    return o;
}

// The look type a new character starts with.
int first_look(std::string_view sex) {
    return sex == "female" ? 303 : 302;
}

std::string text_field(const Json& body, std::string_view key) {
    const Json* v = body.find(key);
    return v && v->is_string() ? v->as_string() : std::string();
}

std::string refusal(std::string_view message) {
    Json j = Json::object();
    j.set("Success", Json::boolean(false));
    j.set("errorMessage", Json::string(std::string(message)));
    return j.dump();
}

const char* reason_phrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        default:
            return "Status";
    }
}

}  // namespace

std::string SiteServer::Request::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (n == name) return v;
    }
    return "";
}

std::vector<SiteServer::Account> SiteServer::default_accounts() {
    std::vector<Account> accounts(2);
    accounts[0].number = 100001;
    accounts[0].email = "wren@emberfall.test";
    accounts[0].password = "lantern-moss-7";
    Character tessaly{"Tessaly Wren", "female", "knight", 34, outfit_of(303, 78, 69, 58, 76)};
    tessaly.outfit.emblem = 2;
    tessaly.outfit.skin = 3;
    accounts[0].characters = {
        tessaly,
        {"Orrin Vale", "male", "druid", 12, outfit_of(302, 10, 20, 30, 40)},
        {"Pim Quillby", "male", "", 1, Outfit{}},
    };
    accounts[1].number = 100002;
    accounts[1].email = "brask@emberfall.test";
    accounts[1].password = "ironbark-22";
    accounts[1].characters = {
        {"Brask Holloway", "male", "paladin", 51, outfit_of(302, 114, 94, 79, 0)}};
    return accounts;
}

SiteServer::SiteServer(int port) : _port(port), _accounts(default_accounts()) {
}

SiteServer::~SiteServer() {
    stop();
}

std::string SiteServer::url() const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(PATH);
}

bool SiteServer::start(std::string* problem) {
    stop();
    auto fail = [&](const char* what) {
        if (problem) *problem = Text::format("cannot %s (%s)", what, std::strerror(errno));
        stop();
        return false;
    };
    _listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_listener < 0) return fail("open a socket");
    int yes = 1;
    setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(_port));
    if (bind(_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return fail("bind");
    if (listen(_listener, 16) != 0) return fail("listen");
    socklen_t len = sizeof a;
    if (getsockname(_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) return fail("bind");
    _port = ntohs(a.sin_port);
    return true;
}

void SiteServer::stop() {
    for (Connection& c : _connections) close(c.fd);
    _connections.clear();
    if (_listener >= 0) close(_listener);
    _listener = -1;
}

const SiteServer::Account* SiteServer::find_account(std::string_view login) const {
    for (const Account& a : _accounts) {
        if (a.email == login || std::to_string(a.number) == login) return &a;
    }
    return nullptr;
}

SiteServer::Account* SiteServer::find_account(std::string_view login) {
    for (Account& a : _accounts) {
        if (a.email == login || std::to_string(a.number) == login) return &a;
    }
    return nullptr;
}

void SiteServer::poll() {
    if (_listener < 0) return;
    for (;;) {
        int fd = accept4(_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        _connections.push_back(Connection{fd});
    }
    for (size_t i = 0; i < _connections.size();) {
        Connection& c = _connections[i];
        read_from(c);
        if ((c.peer_closed && (!c.answered || c.silent)) || !write_to(c)) {
            close(c.fd);
            _connections.erase(_connections.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void SiteServer::read_from(Connection& c) {
    char buf[8192];
    for (;;) {
        ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
            if (c.answered) continue;  // anything after the request is dropped
            c.in.append(buf, size_t(n));
            if (c.in.size() > MAX_REQUEST_BYTES + 1) break;
            continue;
        }
        if (n == 0) c.peer_closed = true;
        break;
    }
    if (c.answered) return;
    size_t head_end = c.in.find("\r\n\r\n");
    if (head_end == std::string::npos) {
        if (c.in.size() > MAX_REQUEST_BYTES) {
            c.answered = true;
            c.out =
                "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        return;
    }
    Request r;
    std::string_view head(c.in.data(), head_end);
    size_t line_end = head.find("\r\n");
    std::string_view first = head.substr(0, line_end);
    size_t sp1 = first.find(' ');
    size_t sp2 = first.find(' ', sp1 == std::string_view::npos ? sp1 : sp1 + 1);
    if (sp1 != std::string_view::npos && sp2 != std::string_view::npos) {
        r.method = std::string(first.substr(0, sp1));
        r.path = std::string(first.substr(sp1 + 1, sp2 - sp1 - 1));
    }
    size_t length = 0;
    while (line_end != std::string_view::npos) {
        size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        std::string_view line = head.substr(
            start, line_end == std::string_view::npos ? std::string_view::npos : line_end - start);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name = Text::lower(line.substr(0, colon));
        std::string value = Text::trim(line.substr(colon + 1));
        if (name == "content-length") {
            length = 0;
            for (char ch : value) {
                if (ch < '0' || ch > '9' || length > MAX_REQUEST_BYTES) {
                    length = MAX_REQUEST_BYTES + 1;
                    break;
                }
                length = length * 10 + size_t(ch - '0');
            }
        }
        r.headers.emplace_back(std::move(name), std::move(value));
    }
    if (length > MAX_REQUEST_BYTES) {
        c.answered = true;
        c.out = "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        return;
    }
    if (c.in.size() < head_end + 4 + length) return;
    r.body = c.in.substr(head_end + 4, length);
    handle(c, std::move(r));
}

void SiteServer::handle(Connection& c, Request request) {
    c.answered = true;
    _requests.push_back(request);
    if (_fault == Fault::SILENT) {
        c.silent = true;
        return;
    }
    if (_fault == Fault::CLOSE_EARLY) return;  // nothing to write: closed at once
    auto [status, body] = answer(request);
    switch (_fault) {
        case Fault::WRONG_STATUS:
            status = 400;
            body = refusal("Try again later.");
            break;
        case Fault::NOT_JSON:
            status = 200;
            body = "<html>the service is resting</html>";
            break;
        case Fault::OVERSIZED: {
            status = 200;
            std::string head = R"({"Success":true,"AccountNumber":100001,"Padding":")";
            std::string tail = "\"}";
            body = head + std::string(OVERSIZED_BYTES - head.size() - tail.size(), 'x') + tail;
            break;
        }
        default:
            break;
    }
    c.out = Text::format(
                "HTTP/1.1 %d %s\r\nContent-Type: application/json\r\n"
                "Content-Length: %d\r\nConnection: close\r\n\r\n",
                status, reason_phrase(status), body.size()) +
            body;
}

bool SiteServer::write_to(Connection& c) {
    if (!c.answered) return true;
    if (c.silent) return true;
    while (c.sent < c.out.size()) {
        ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0) {
            c.sent += size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
    return false;  // all written (or nothing to write): close
}

std::string SiteServer::success(const Account& account) const {
    Json characters = Json::array();
    for (const Character& ch : account.characters) {
        Json j = Json::object();
        j.set("Name", Json::string(ch.name));
        j.set("Vocation", Json::string(ch.vocation.empty() ? "None" : ch.vocation));
        j.set("Level", Json::integer(ch.level));
        if (ch.outfit.look_type != 0) {
            Json o = Json::object();
            o.set("LookType", Json::integer(ch.outfit.look_type));
            o.set("LookHead", Json::integer(ch.outfit.head));
            o.set("LookBody", Json::integer(ch.outfit.body));
            o.set("LookLegs", Json::integer(ch.outfit.legs));
            o.set("LookFeet", Json::integer(ch.outfit.feet));
            if (ch.outfit.emblem != 0) o.set("LookEmblem", Json::integer(ch.outfit.emblem));
            if (ch.outfit.wrist != 0) o.set("LookWrist", Json::integer(ch.outfit.wrist));
            if (ch.outfit.skin != Outfit::DEFAULT_SKIN)
                o.set("LookSkin", Json::integer(ch.outfit.skin));
            j.set("Outfit", std::move(o));
        }
        characters.push(std::move(j));
    }
    Json j = Json::object();
    j.set("Success", Json::boolean(true));
    j.set("AccountNumber", Json::integer(account.number));
    j.set("Characters", std::move(characters));
    return j.dump();
}

SiteServer::Account* SiteServer::authenticate(const Json& body, std::string& refused) {
    Account* found = find_account(text_field(body, "Login"));
    if (!found || found->password != text_field(body, "Password")) {
        refused = refusal("Wrong login or password.");
        return nullptr;
    }
    return found;
}

std::pair<int, std::string> SiteServer::answer(const Request& request) {
    if (request.method != "POST") return {405, refusal("Only POST is served.")};
    if (request.path != PATH) return {404, refusal("No such service.")};
    std::string problem;
    std::optional<Json> body = Json::parse(request.body, &problem);
    if (!body || !body->is_object() || !body->has("type")) return {400, refusal("Bad request.")};
    for (const Json::Member& m : body->members()) {
        if (!m.second.is_string()) return {400, refusal("Bad request.")};
    }
    const std::string type = text_field(*body, "type");
    std::string refused;

    auto check_new_character = [&](std::string& why) {
        std::string name = text_field(*body, "CharacterName");
        std::string sex = text_field(*body, "CharacterSex");
        std::string vocation = text_field(*body, "CharacterVocation");
        if (!valid_name(name)) return why = "That name is not allowed.", false;
        for (const Account& a : _accounts) {
            for (const Character& ch : a.characters) {
                if (Text::lower(ch.name) == Text::lower(name))
                    return why = "That name is already taken.", false;
            }
        }
        if (!is_one_of(sex, SEXES, std::size(SEXES)) ||
            !is_one_of(vocation, VOCATIONS, std::size(VOCATIONS)))
            return why = "Choose a sex and a vocation.", false;
        return true;
    };
    auto new_character = [&] {
        std::string sex = text_field(*body, "CharacterSex");
        return Character{text_field(*body, "CharacterName"), sex,
                         text_field(*body, "CharacterVocation"), 1,
                         outfit_of(first_look(sex), 0, 0, 0, 0)};
    };

    if (type == "resolvelogin") {
        Account* a = authenticate(*body, refused);
        return {200, a ? success(*a) : refused};
    }
    if (type == "createaccountandcharacter") {
        std::string email = text_field(*body, "EMail");
        std::string password = text_field(*body, "Password");
        std::string why;
        if (email.find('@') == std::string::npos || email.size() > 100)
            return {200, refusal("That is not an e-mail address.")};
        if (find_account(email)) return {200, refusal("That e-mail is already registered.")};
        if (password.size() < 8) return {200, refusal("The password needs at least 8 characters.")};
        if (!check_new_character(why)) return {200, refusal(why)};
        Account a;
        a.number = _next_number++;
        a.email = email;
        a.password = password;
        a.characters.push_back(new_character());
        _accounts.push_back(std::move(a));
        return {200, success(_accounts.back())};
    }
    if (type == "createcharacter") {
        Account* a = authenticate(*body, refused);
        if (!a) return {200, refused};
        std::string why;
        if (a->characters.size() >= MAX_CHARACTERS)
            return {200, refusal("The account has no room for another character.")};
        if (!check_new_character(why)) return {200, refusal(why)};
        a->characters.push_back(new_character());
        return {200, success(*a)};
    }
    if (type == "deletecharacter") {
        Account* a = authenticate(*body, refused);
        if (!a) return {200, refused};
        std::string name = text_field(*body, "CharacterName");
        auto it = std::find_if(a->characters.begin(), a->characters.end(),
                               [&](const Character& ch) { return ch.name == name; });
        if (it == a->characters.end()) return {200, refusal("No such character on the account.")};
        a->characters.erase(it);
        return {200, success(*a)};
    }
    return {200, refusal("Unknown request type.")};
}

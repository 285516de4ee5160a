#include "login_server.h"

#include "engine/key_file.h"
#include "net/input_message.h"
#include "net/output_message.h"
#include "net/transport.h"

namespace {

constexpr int OPCODE_ENTER_ACCOUNT = 1;
constexpr int OPCODE_ERROR = 10;
constexpr int OPCODE_MOTD = 20;
constexpr int OPCODE_CHARACTER_LIST = 100;
// The bytes ahead of the RSA block: opcode 1, client system 2, protocol version 2 and three
// skipped 32-bit values, 1 + 2 + 2 + 12 = 17.
constexpr size_t HEADER_SIZE = 17;

// The dotted IPv4 text as the four bytes of the wire, first byte lowest.
int64_t address_of(const std::string& host) {
    int64_t address = 0;
    int shift = 0;
    size_t start = 0;
    for (int i = 0; i < 4; i++) {
        const size_t end = host.find('.', start);
        const std::string part = host.substr(start, end == std::string::npos ? end : end - start);
        int64_t octet = 0;
        // A character that is not a digit restarts the number at 0, so a host name such as
        // "localhost" ends up as address 0 rather than as an error.
        for (char c : part) octet = (c >= '0' && c <= '9') ? octet * 10 + (c - '0') : 0;
        address |= (octet & 255) << shift;
        shift += 8;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return address;
}

}  // namespace

// The private exponent takes the place of the public one in the returned key, which is why
// decipher can call encrypt to undo the client's encryption. On failure the result is empty, and
// `problem` is filled if the caller passed one.
std::optional<RsaPublicKey> LoginServer::load_private_key(const std::string& path,
                                                          std::string* problem) {
    engine::KeyFile file;
    const std::string error = file.load(path);
    std::string modulus, exponent;
    if (!error.empty() || !file.get_text("rsa", "modulus", modulus) ||
        !file.get_text("rsa", "private_exponent", exponent)) {
        if (problem) *problem = error.empty() ? path + ": [rsa] modulus and private_exponent" : error;
        return std::nullopt;
    }
    auto key = RsaPublicKey::from_decimal(modulus, exponent);
    if (!key && problem) *problem = path + ": not a usable RSA key";
    return key;
}

std::vector<LoginServer::Account> LoginServer::default_accounts() {
    // The same accounts as the local account web service, on its world.
    std::vector<Account> accounts(2);
    accounts[0].number = 100001;
    accounts[0].password = "lantern-moss-7";
    accounts[0].premium_days = 30;
    accounts[0].characters = {{"Tessaly Wren", "Emberfall"},
                              {"Orrin Vale", "Emberfall"},
                              {"Pim Quillby", "Emberfall"}};
    accounts[1].number = 100002;
    accounts[1].password = "ironbark-22";
    accounts[1].characters = {{"Brask Holloway", "Emberfall"}};
    return accounts;
}

LoginServer::LoginServer(RsaPublicKey private_key, int port)
    : _private_key(std::move(private_key)), _wanted_port(port) {}

bool LoginServer::start(std::string* problem) {
    if (_listener.listen("127.0.0.1", _wanted_port)) return true;
    if (problem) *problem = "cannot listen on 127.0.0.1 (" + _listener.error() + ")";
    return false;
}

void LoginServer::stop() {
    _connections.clear();
    _listener.close();
}

void LoginServer::set_motd(int64_t number, std::string message) {
    _has_motd = true;
    _motd_number = number;
    _motd = std::move(message);
}

// The message of the day, when there is one, precedes the character list as its number, a line
// break and the text, such as "3\nWelcome". The character count travels in one byte, so an account
// can list at most 255.
std::vector<uint8_t> LoginServer::reply_for(const Account& account, bool has_motd,
                                            int64_t motd_number, const std::string& motd) {
    OutputMessage out;
    if (has_motd) {
        out.add_u8(OPCODE_MOTD);
        out.add_string(std::to_string(motd_number) + "\n" + motd);
    }
    out.add_u8(OPCODE_CHARACTER_LIST);
    out.add_u8(int64_t(account.characters.size()));
    for (const Character& c : account.characters) {
        out.add_string(c.name);
        out.add_string(c.world);
        out.add_u32(address_of(c.host));
        out.add_u16(c.port);
    }
    out.add_u16(account.premium_days);
    return out.get_bytes();
}

LoginServer::Request LoginServer::decipher(const std::vector<uint8_t>& body) const {
    Request request;
    const size_t size = _private_key.get_size();
    InputMessage in(body);
    // The size must match exactly: with a 128-byte modulus, only a body of 145 bytes passes.
    if (in.get_u8() != OPCODE_ENTER_ACCOUNT || body.size() != HEADER_SIZE + size) {
        request.problem = "not a login request";
        return request;
    }
    request.client_os = in.get_u16();
    request.protocol_version = in.get_u16();
    // These three values are not used, but must be read to bring the position to the start of the
    // RSA block.
    in.get_u32();
    in.get_u32();
    in.get_u32();
    InputMessage block(_private_key.encrypt(in.get_bytes(int64_t(size))));
    // Reading goes on after a wrong first byte, so the record still holds whatever key, account
    // and password came out. A read error found at the end replaces this problem text.
    if (block.get_u8() != 0) request.problem = "the RSA block does not start with 0";
    for (size_t i = 0; i < Xtea::KEY_WORDS; i++) request.key.push_back(uint32_t(block.get_u32()));
    request.account = uint32_t(block.get_u32());
    request.password = block.get_string();
    if (block.has_error()) request.problem = block.get_error();
    return request;
}

// Returning false makes poll drop the connection at once; true keeps it until the queued reply has
// gone out.
bool LoginServer::handle(Connection& c, const std::vector<uint8_t>& body) {
    // Set before anything can fail, so poll hands over no second frame from this connection.
    c.answered = true;
    Request request = decipher(body);
    _requests.push_back(request);
    if (!request.problem.empty() || _fault == Fault::CLOSE_EARLY) return false;
    if (_fault == Fault::SILENT) return true;

    std::vector<uint8_t> reply_body;
    if (_fault == Fault::BAD_SEAL) {
        // Twelve fixed bytes go out in a proper frame but without passing through Transport::seal,
        // so the client's key plays no part in them.
        reply_body = std::vector<uint8_t>(12, 0x5A);
    } else {
        std::vector<uint8_t> payload;
        if (_fault == Fault::RAW_REPLY) {
            payload = _raw_reply;
        } else {
            const Account* found = nullptr;
            for (const Account& a : _accounts) {
                // An unknown number and a wrong password both leave `found` null and get the same
                // refusal.
                if (a.number == request.account && a.password == request.password) found = &a;
            }
            if (found) {
                payload = reply_for(*found, _has_motd, _motd_number, _motd);
            } else {
                OutputMessage refusal;
                refusal.add_u8(OPCODE_ERROR);
                refusal.add_string(REFUSAL);
                payload = refusal.get_bytes();
            }
        }
        reply_body = Transport::seal(payload, request.key);
    }
    const std::vector<uint8_t> frame = FrameReader::encode(reply_body);
    c.socket->write(frame.data(), frame.size());
    return true;
}

void LoginServer::poll() {
    while (std::unique_ptr<engine::TcpClient> socket = _listener.accept()) {
        _connections.push_back(Connection{std::move(socket), FrameReader(), false});
    }
    // The index moves on only when a connection is kept, since erasing one shifts the next into
    // its place.
    for (size_t i = 0; i < _connections.size();) {
        Connection& c = _connections[i];
        bool keep = c.socket->poll() == engine::TcpClient::Status::CONNECTED;
        std::vector<uint8_t> bytes;
        if (keep && c.socket->read_available(bytes) != engine::TcpClient::ReadResult::OK) keep = false;
        if (keep && !bytes.empty() && !c.answered) {
            // A frame may arrive in pieces over several polls; the connection's reader holds them
            // until it is whole.
            c.reader.append(bytes);
            if (c.reader.has_frame()) keep = handle(c, c.reader.take_frame());
        }
        // One reply per connection, then closed once it has gone out (a silent one stays).
        if (keep && c.answered && _fault != Fault::SILENT && c.socket->queued_bytes() == 0) {
            keep = false;
        }
        if (keep) {
            i++;
        } else {
            _connections.erase(_connections.begin() + long(i));
        }
    }
}

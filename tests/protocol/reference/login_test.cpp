/*
 * Checks a login from the bytes of its request to the events it announces. Request builders are
 * compared with known answers or made to refuse input that does not fit, the reply parser is fed
 * hex payloads, and whole logins run over loopback against an in-process server. The loopback
 * tests share LoginRun, which turns the protocol's signals into text lines in `events`, so that
 * the order and number of announcements can be compared as a list. Client and server are polled
 * from the test's own thread, and timeouts are reached by advancing a fake clock, not by waiting.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../../net/test_support.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/tcp_server.h"
#include "login_server.h"
#include "net/input_message.h"
#include "net/rsa_public_key.h"
#include "protocol/reference/reference_enter_request.h"
#include "protocol/reference/reference_login_protocol.h"
#include "protocol/reference/reference_login_reply.h"
#include "protocol/reference/reference_login_request.h"
#include "protocol/reference/reference_protocol_data.h"

namespace {

using Failure = LoginProtocol::Failure;
// Fixed, because the known answers were made with this key; changing a word breaks the comparisons
// with them.
const Xtea::Key KEY = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

// Protocol data with the known answers' header fields and public key.
std::optional<ReferenceProtocolData> known_answer_data() {
    const engine::Json& rsa = known_answers()["rsa_public_key"];
    const std::string path = std::string(GAME_BINARY_DIR) + "/known_answer_protocol.cfg";
    // The fields pass through a file in the build directory and the ordinary loader, so they are
    // parsed just as the shipped data is. 2309737967 is above the signed 32-bit maximum of
    // 2147483647 and has to survive that trip.
    engine::Files::write_atomic(path, "[login]\nprotocol_version = 860\nclient_os = 2\n"
                                      "data_signature = 305419896\nsprite_signature = 2309737967\n"
                                      "picture_signature = 19088743\n[rsa]\nmodulus = \"" +
                                          rsa["modulus"].as_string() + "\"\nexponent = \"" +
                                          rsa["exponent"].as_string() + "\"\n");
    return ReferenceProtocolData::load_from(path);
}

std::optional<ReferenceProtocolData> shipped_data() {
    return ReferenceProtocolData::load_from(std::string(GAME_SOURCE_DIR) +
                                            "/data/reference/protocol.cfg");
}

// A login protocol against the in-process test peer, recording what it announces.
struct LoginRun {
    // Data, clock and server are declared before login and so are destroyed after it; login runs
    // on the clock that the tests advance.
    std::optional<ReferenceProtocolData> data = shipped_data();
    engine::FakeClock clock;
    std::unique_ptr<LoginServer> server;
    std::unique_ptr<ReferenceLoginProtocol> login;
    std::vector<std::string> events;
    std::optional<CharacterList> list;

    // Uses EXPECT because GoogleTest's fatal assertions return from the function and do not
    // compile in a constructor. If the key or the data is missing, login stays null, which run()
    // checks first.
    LoginRun() {
        std::string problem;
        auto key = LoginServer::load_private_key(
            std::string(GAME_SOURCE_DIR) + "/" + LoginServer::KEY_PATH, &problem);
        EXPECT_TRUE(key) << problem;
        if (!key || !data) return;
        server = std::make_unique<LoginServer>(*key);
        EXPECT_TRUE(server->start());
        login = std::make_unique<ReferenceLoginProtocol>(*data, clock);
        // The listeners capture `this`, so a LoginRun has to stay at its address while login is
        // alive.
        login->motd_received.connect([this](int64_t n, const std::string& m) {
            events.push_back("motd " + std::to_string(n) + " " + m);
        });
        login->character_list_received.connect([this](const CharacterList& l) {
            events.push_back("list " + std::to_string(l.characters.size()));
            list = l;
        });
        login->login_failed.connect([this](Failure f, const std::string& text) {
            // The text is appended only when there is one: "failed timed_out", but "failed
            // server_refused no!".
            events.push_back(std::string("failed ") + LoginProtocol::failure_name(f) +
                             (text.empty() ? "" : " " + text));
        });
    }

    // Starts a login and polls both ends until an event other than a MOTD is last. A MOTD does not
    // end a login, since the list or a failure still follows it.
    void run(std::string_view account, std::string_view password) {
        ASSERT_TRUE(login);
        login->login("127.0.0.1", server->port(), account, password);
        pump([&] {
            server->poll();
            // A listener may reset login in the middle of a run, hence the check on each round.
            if (login) login->poll();
        }, [&] { return !events.empty() && events.back().rfind("motd", 0) != 0; });
    }
};

}  // namespace

// 4294967295 is the largest 32-bit account number and one more is refused. Leading zeros are
// accepted, while a sign, a space, a letter or an empty text gives -1, which the signed 64-bit
// result keeps apart from real numbers.
TEST(ReferenceLoginRequest, ParsesAccounts) {
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {{"4294967295", 4294967295}, {"0000000042", 42}, {"4294967296", -1},
                 {"12345678901", -1},        {"", -1},           {"12 3", -1},
                 {"+5", -1},                 {"12a", -1}};
    for (const auto& c : cases) EXPECT_EQ(ReferenceLoginRequest::parse_account(c.text), c.value) << c.text;
}

TEST(ReferenceLoginRequest, BlocksAndRequestsMatchTheKnownAnswers) {
    const engine::Json& answers = known_answers();
    auto data = known_answer_data();
    ASSERT_TRUE(data);
    // The login block's fill is random; the known answer has zeros there.
    auto login_block = ReferenceLoginRequest::plain_rsa_block("123456", "test-pass", KEY, 128);
    const std::string expected = answers["login_request"]["rsa_block_plain"].as_string();
    ASSERT_EQ(login_block.size(), 128u);
    // Two hex digits a byte, so this compares the first 32 bytes: 23 bytes of other fields and the
    // nine of "test-pass". What follows is fill.
    EXPECT_EQ(to_hex(login_block).substr(0, 2 * 32), expected.substr(0, 2 * 32));
    // Clearing the fill makes the block repeatable, so that it can be compared whole and then
    // enciphered to the known result.
    std::fill(login_block.begin() + 32, login_block.end(), 0);
    EXPECT_EQ(to_hex(login_block), expected);
    EXPECT_EQ(to_hex(data->rsa_key.encrypt(login_block)),
              answers["login_request"]["rsa_block_enciphered"].as_string());
    const auto login = ReferenceLoginRequest::build("123456", "test-pass", KEY, *data);
    ASSERT_EQ(login.size(), 145u);
    // Only the 17 header bytes (145 - 128, or 34 hex digits) can be compared, because the
    // enciphered block after them differs with its random fill.
    EXPECT_EQ(to_hex(login).substr(0, 34), answers["login_request"]["request"].as_string().substr(0, 34));

    const engine::Json& enter = answers["enter_request"];
    // The enter block is padded with zeros, not random bytes, so block and request are both
    // compared in full.
    EXPECT_EQ(to_hex(ReferenceEnterRequest::plain_rsa_block("123456", "test-pass", "Peer Tester", KEY, 128)),
              enter["rsa_block_plain"].as_string());
    EXPECT_EQ(to_hex(ReferenceEnterRequest::build("123456", "test-pass", "Peer Tester", KEY, *data)),
              enter["request"].as_string());
}

TEST(ReferenceLoginRequest, RefusesWhatDoesNotFitTheBlock) {
    // In a 128-byte block the login request needs 23 bytes besides the password, leaving 105. The
    // enter request needs 26 besides name and password, leaving 102 for the two together. The last
    // rows vary the characters: é is accepted, € is refused, and a bad name affects only the enter
    // block.
    const struct {
        std::string account, password, name;
        bool login_builds, enter_builds;
    } cases[] = {
        {"1", std::string(105, 'p'), std::string(0, 'n'), true, false},
        {"1", std::string(106, 'p'), "", false, false},
        {"1", std::string(52, 'p'), std::string(50, 'n'), true, true},   // 102 together
        {"1", std::string(52, 'p'), std::string(51, 'n'), true, false},  // 103 together
        {"1", "p\xe2\x82\xac", "n", false, false},                           // €
        {"1", "p", "R\xc3\xa9n", true, true},                                 // é in the name
        {"1", "p", "R\xe2\x82\xac", true, false},
        {"12a", "p", "n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.size());
        const auto login = ReferenceLoginRequest::plain_rsa_block(c.account, c.password, KEY, 128);
        EXPECT_EQ(!login.empty(), c.login_builds);
        const auto enter = ReferenceEnterRequest::plain_rsa_block(c.account, c.password, c.name, KEY, 128);
        EXPECT_EQ(!enter.empty(), c.enter_builds || (c.name.empty() && c.password.size() <= 102 &&
                                                      c.account == "1"));
        if (!enter.empty()) {
            EXPECT_EQ(enter[17], 0);  // the gamemaster flag
            // Sizes are counted in UTF-8, so for the name with é this may start a byte late, but
            // still inside the padding.
            const size_t used = 26 + c.name.size() + c.password.size();
            for (size_t i = used; i < enter.size(); i++) ASSERT_EQ(enter[i], 0) << i;
        }
    }
}

TEST(ReferenceLoginRequest, HeaderFieldsOutOfWidthAreLogged) {
    auto data = shipped_data();
    ASSERT_TRUE(data);
    // One field above 65535 has to make both builders return nothing, with one logged error each,
    // in the order they are called.
    data->client_os = 70000;
    engine::LogCapture log;
    EXPECT_TRUE(ReferenceLoginRequest::build("1", "p", KEY, *data).empty());
    EXPECT_TRUE(ReferenceEnterRequest::build("1", "p", "n", KEY, *data).empty());
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "Reference login request: 70000 does not fit in u16",
                                "Reference enter request: 70000 does not fit in u16"}));
}

TEST(ReferenceLoginReply, ReadsItemsInAnyOrder) {
    // Numbers are low byte first, so the port 1a1c is 0x1C1A, or 7194, and 0f00 is 15 premium
    // days. The four address bytes stand in reading order: c0a8010a is 192.168.1.10.
    const auto list = "64 02 0300416e6e 0500576f726c64 c0a8010a 1a1c 0300426f62 0500576f726c64 7f000001 1b1c 0f00";
    const auto motd = "14 0800 31320a68656c6c6f";  // "12\nhello"
    for (const std::string& payload : {std::string(motd) + list, std::string(list) + motd}) {
        const ReferenceLoginReply reply = ReferenceLoginReply::parse(hex_bytes(payload));
        ASSERT_FALSE(reply.is_malformed()) << reply.malformed_reason;
        EXPECT_TRUE(reply.has_motd);
        EXPECT_EQ(reply.motd_number, 12);
        EXPECT_EQ(reply.motd_message, "hello");
        ASSERT_TRUE(reply.characters);
        ASSERT_EQ(reply.characters->characters.size(), 2u);
        EXPECT_EQ(reply.characters->characters[0].name, "Ann");
        EXPECT_EQ(reply.characters->characters[0].world_host, "192.168.1.10");
        EXPECT_EQ(reply.characters->characters[0].world_port, 7194);
        EXPECT_EQ(reply.characters->characters[1].world_host, "127.0.0.1");
        EXPECT_EQ(reply.characters->premium_days, 15);
    }
}

TEST(ReferenceLoginReply, MalformedReplies) {
    // The second row is a valid MOTD, "1\nhi", that still lacks a list. The next two fail for want
    // of a newline ("hi!") and of a number ("ab\nc"). The last two stop before the world name's
    // length and before the port, and the reason names the offset of the failed read.
    const struct {
        std::string payload;
        std::string reason;
    } cases[] = {
        {"", "reply has neither an error nor a character list"},
        {"14 0400 310a6869", "reply has neither an error nor a character list"},
        {"14 0300 686921 640000", "MOTD is not <number>\\n<message>"},
        {"14 0400 61620a63 640000", "MOTD is not <number>\\n<message>"},
        {"0b", "unknown opcode 0x0B"},
        {"64 01 0100 41", "read of u16 at byte 5 passes the end (5 bytes)"},
        {"64 01 0100 41 0100 42 01020304", "read of u16 at byte 12 passes the end (12 bytes)"},
    };
    for (const auto& c : cases) {
        const ReferenceLoginReply reply = ReferenceLoginReply::parse(hex_bytes(c.payload));
        EXPECT_EQ(reply.malformed_reason, c.reason) << c.payload;
        // A list cut short is dropped whole; the characters read before the break are not handed
        // out.
        EXPECT_FALSE(reply.characters);
    }
    // An empty message after "12\n" and a list of zero characters are both well formed.
    const ReferenceLoginReply empty_rest = ReferenceLoginReply::parse(hex_bytes("14 0300 31320a 64 00 0000"));
    EXPECT_FALSE(empty_rest.is_malformed());
    EXPECT_EQ(empty_rest.motd_number, 12);
    EXPECT_EQ(empty_rest.motd_message, "");
    EXPECT_TRUE(empty_rest.characters->characters.empty());
    // An error followed by a list is not malformed, and the error text is kept.
    const ReferenceLoginReply both = ReferenceLoginReply::parse(hex_bytes("0a 0200 6e6f 64 00 0000"));
    EXPECT_FALSE(both.is_malformed());
    EXPECT_TRUE(both.has_server_error);
    EXPECT_EQ(both.server_error, "no");
}

TEST(ReferenceLoginProtocol, LogsInOverLoopback) {
    LoginRun run;
    run.server->set_motd(7, "Welcome to Emberfall.\nMind the marsh.");
    run.run("100001", "lantern-moss-7");
    EXPECT_EQ(run.events, (std::vector<std::string>{
                              "motd 7 Welcome to Emberfall.\nMind the marsh.", "list 3"}));
    ASSERT_TRUE(run.list);
    EXPECT_EQ(run.list->characters[0].name, "Tessaly Wren");
    EXPECT_EQ(run.list->characters[0].world_name, "Emberfall");
    EXPECT_EQ(run.list->characters[0].world_host, "127.0.0.1");
    EXPECT_EQ(run.list->characters[0].world_port, 7172);
    EXPECT_EQ(run.list->premium_days, 30);
    ASSERT_EQ(run.server->requests().size(), 1u);
    // An empty problem means the server could take the request apart, so this also covers the
    // client's encryption.
    EXPECT_EQ(run.server->requests()[0].problem, "");
    EXPECT_EQ(run.server->requests()[0].protocol_version, 860);
    EXPECT_FALSE(run.login->is_busy());
}

TEST(ReferenceLoginProtocol, FailuresOverLoopback) {
    const struct {
        LoginServer::Fault fault;
        std::string raw;  // reply payload for RAW_REPLY
        std::string password;
        std::string event;
    } cases[] = {
        {LoginServer::Fault::NONE, "", "wrong", std::string("failed server_refused ") + LoginServer::REFUSAL},
        {LoginServer::Fault::CLOSE_EARLY, "", "lantern-moss-7", "failed connection_lost"},
        {LoginServer::Fault::BAD_SEAL, "", "lantern-moss-7", "failed malformed_reply"},
        {LoginServer::Fault::RAW_REPLY, "0b", "lantern-moss-7", "failed malformed_reply"},
        {LoginServer::Fault::RAW_REPLY, "", "lantern-moss-7", "failed malformed_reply"},
        {LoginServer::Fault::RAW_REPLY, "0a 0300 6e6f21 64 00 0000", "lantern-moss-7",
         "failed server_refused no!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // Constructed before the run, so it also captures what is logged during setup.
        engine::LogCapture log;
        LoginRun run;
        run.server->set_fault(c.fault);
        run.server->set_raw_reply(hex_bytes(c.raw));
        run.run("100001", c.password);
        // Comparing the whole list shows that a failure is announced once, with no MOTD or list
        // beside it.
        EXPECT_EQ(run.events, std::vector<std::string>{c.event});
        EXPECT_FALSE(log.has_error_containing("lantern"));  // the password is never logged
    }
}

TEST(ReferenceLoginProtocol, SilenceAndNoAnswerEndWithTheirFailures) {
    {
        LoginRun run;
        run.server->set_fault(LoginServer::Fault::SILENT);
        run.login->login("127.0.0.1", run.server->port(), "100001", "lantern-moss-7");
        // Waits until the server holds the request, so that the silence tested is that of a
        // missing reply and not of a slow connection.
        pump([&] { run.server->poll(); run.login->poll(); },
             [&] { return run.server->requests().size() == 1; });
        // The fake clock stands still here, so polling alone must not bring on a timeout.
        for (int i = 0; i < 20; i++) run.login->poll();
        EXPECT_TRUE(run.events.empty());
        run.clock.advance_msec(Transport::TIMEOUT_MSEC + 1);
        run.login->poll();
        EXPECT_EQ(run.events, std::vector<std::string>{"failed timed_out"});
    }
    {
        engine::LogCapture log;
        LoginRun run;
        // A listener whose queue is full never answers further connects.
        engine::TcpServer full;
        // Port 0 lets the system pick a free port, which port() then reports.
        ASSERT_TRUE(full.listen("127.0.0.1", 0, 0));
        const auto fillers = fill_accept_queue(full.port());
        run.login->login("127.0.0.1", full.port(), "100001", "lantern-moss-7");
        for (int i = 0; i < 20; i++) run.login->poll();
        ASSERT_TRUE(run.events.empty());
        // Connecting has its own limit, and passing it gives connection_failed where a silent
        // server gives timed_out.
        run.clock.advance_msec(Transport::CONNECT_TIMEOUT_MSEC + 1);
        run.login->poll();
        EXPECT_EQ(run.events, std::vector<std::string>{"failed connection_failed"});
    }
}

// The failure is there as soon as login() returns, without a single poll, and the protocol is not
// left busy.
TEST(ReferenceLoginProtocol, RefusedRequestsFailInsideTheCall) {
    for (const char* account : {"12a", "", "4294967296"}) {
        LoginRun run;
        run.login->login("127.0.0.1", run.server->port(), account, "x");
        EXPECT_EQ(run.events, std::vector<std::string>{"failed invalid_credentials"});
        EXPECT_FALSE(run.login->is_busy());
    }
}

TEST(ReferenceLoginProtocol, ListenersMayDropTheProtocol) {
    LoginRun run;
    run.server->set_motd(1, "hi");
    // Destroys the protocol from inside its own signal. LoginRun's listener was connected earlier
    // and has recorded the MOTD by then; the code that emitted the signal must not touch the
    // protocol afterwards.
    run.login->motd_received.connect([&](int64_t, const std::string&) { run.login.reset(); });
    run.login->login("127.0.0.1", run.server->port(), "100001", "lantern-moss-7");
    pump([&] { run.server->poll(); if (run.login) run.login->poll(); }, [&] { return !run.login; });
    EXPECT_EQ(run.events, std::vector<std::string>{"motd 1 hi"});  // and no list after it
}

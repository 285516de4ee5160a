#include "protocol/site/site_account.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/json.h"
#include "engine/log.h"
#include "site_server.h"

namespace {

using Failure = LoginProtocol::Failure;

const std::string EMAIL = "wren@emberfall.test";
const std::string PASSWORD = "lantern-moss-7";

// A site account against the in-process service, recording what it announces.
struct SiteRun {
    SiteServer server;
    engine::FakeClock clock;
    SiteAccount site{clock};
    std::vector<std::string> events;

    SiteRun() {
        EXPECT_TRUE(server.start());
        site.answered.connect(
            [this](int64_t n) { events.push_back("answered " + std::to_string(n)); });
        site.failed.connect([this](Failure f, const std::string& text) {
            events.push_back(std::string("failed ") + LoginProtocol::failure_name(f) + " " + text);
        });
    }
    // Polls both sides until an announcement; bounded by rounds, never by time.
    std::string pump() {
        for (int i = 0; i < 20000 && events.empty(); ++i) {
            site.poll();
            server.poll();
            if (events.empty()) usleep(200);
        }
        std::string e = events.empty() ? "nothing" : events.front();
        events.clear();
        return e;
    }
};

}  // namespace

TEST(SiteAccount, ServesAllFourRequests) {
    SiteRun run;
    const std::string url = run.server.url();

    run.site.resolve(url, EMAIL, PASSWORD);
    EXPECT_EQ(run.pump(), "answered 100001");
    ASSERT_EQ(run.server.requests().size(), 1u);
    const SiteServer::Request& sent = run.server.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, SiteServer::PATH);
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(sent.header("accept"), "application/json");
    EXPECT_EQ(sent.body, R"({"type":"resolvelogin","Login":")" + EMAIL + R"(","Password":")" +
                             PASSWORD + R"("})");
    ASSERT_EQ(run.site.details.size(), 3u);
    const CharacterDetails& tessaly = run.site.details.at("Tessaly Wren");
    EXPECT_EQ(tessaly.vocation, "knight");
    EXPECT_EQ(tessaly.level, 34);
    EXPECT_EQ(tessaly.outfit, (std::map<std::string, int>{{"look_type", 303},
                                                          {"head", 78},
                                                          {"body", 69},
                                                          {"legs", 58},
                                                          {"feet", 76},
                                                          {"emblem", 2},
                                                          {"skin", 3}}));
    EXPECT_EQ(run.site.details.at("Pim Quillby").vocation, "");
    EXPECT_TRUE(run.site.details.at("Pim Quillby").outfit.empty());

    run.site.create(url, "lark@emberfall.test", "reedwater-5", "Lark Fenwick", "female",
                    "sorcerer");
    EXPECT_EQ(run.pump(), "answered 200001");
    EXPECT_EQ(engine::Json::parse(run.server.requests().back().body, nullptr)->dump(),
              SiteAccount::request("lark@emberfall.test", "reedwater-5", "Lark Fenwick", "female",
                                   "sorcerer"));
    ASSERT_EQ(run.site.details.size(), 1u);
    EXPECT_EQ(run.site.details.at("Lark Fenwick").vocation, "sorcerer");
    EXPECT_EQ(run.site.details.at("Lark Fenwick").level, 1);

    run.site.add_character(url, "100001", PASSWORD, "Sable Ashdown", "male", "druid");
    EXPECT_EQ(run.pump(), "answered 100001");
    EXPECT_EQ(run.site.details.size(), 4u);
    EXPECT_EQ(
        run.server.requests().back().body,
        R"({"type":"createcharacter","Login":"100001","Password":")" + PASSWORD +
            R"(","CharacterName":"Sable Ashdown","CharacterSex":"male","CharacterVocation":"druid"})");

    run.site.delete_character(url, EMAIL, PASSWORD, "Orrin Vale");
    EXPECT_EQ(run.pump(), "answered 100001");
    EXPECT_EQ(run.site.details.count("Orrin Vale"), 0u);
    EXPECT_EQ(run.site.details.size(), 3u);

    // Refusals carry the service's own text.
    run.site.resolve(url, EMAIL, "wrong");
    EXPECT_EQ(run.pump(), "failed server_refused Wrong login or password.");
    run.site.add_character(url, EMAIL, PASSWORD, "Brask Holloway", "male", "knight");
    EXPECT_EQ(run.pump(), "failed server_refused That name is already taken.");
    run.site.delete_character(url, EMAIL, PASSWORD, "Nobody Here");
    EXPECT_EQ(run.pump(), "failed server_refused No such character on the account.");
    EXPECT_EQ(run.site.details.size(), 3u);  // kept from the last success
}

TEST(SiteAccount, BrokenServiceFails) {
    struct Case {
        SiteServer::Fault fault;
        std::string event;
        std::string warning;  // "" for none
    };
    const Case cases[] = {
        {SiteServer::Fault::WRONG_STATUS, "failed malformed_reply ",
         "Site account: answer 400 discarded"},
        {SiteServer::Fault::NOT_JSON, "failed malformed_reply ",
         "Site account: answer 200 discarded"},
        {SiteServer::Fault::OVERSIZED, "failed malformed_reply ",
         "Site account: answer 200 discarded (more than 1048576 bytes)"},
        {SiteServer::Fault::CLOSE_EARLY, "failed connection_lost ", ""},
    };
    for (const Case& c : cases) {
        SiteRun run;
        engine::LogCapture log;
        run.server.set_fault(c.fault);
        run.site.resolve(run.server.url(), EMAIL, PASSWORD);
        EXPECT_EQ(run.pump(), c.event) << c.event;
        EXPECT_EQ(log.errors(), c.warning.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.warning});
        EXPECT_FALSE(run.site.busy());
    }
}

TEST(SiteAccount, SilentServiceTimesOutAndCancelAnnouncesNothing) {
    SiteRun run;
    run.server.set_fault(SiteServer::Fault::SILENT);
    run.site.resolve(run.server.url(), EMAIL, PASSWORD);
    for (int i = 0; i < 2000 && run.server.requests().empty(); ++i) {
        run.site.poll();
        run.server.poll();
        usleep(200);
    }
    ASSERT_EQ(run.server.requests().size(), 1u);
    run.clock.advance_msec(SiteAccount::TIMEOUT_MSEC);
    run.site.poll();
    EXPECT_TRUE(run.events.empty());
    run.clock.advance_msec(1);
    EXPECT_EQ(run.pump(), "failed timed_out ");

    // A request cancelled midway announces nothing and keeps the earlier details.
    run.server.set_fault(SiteServer::Fault::NONE);
    run.site.resolve(run.server.url(), EMAIL, PASSWORD);
    EXPECT_EQ(run.pump(), "answered 100001");
    run.site.delete_character(run.server.url(), EMAIL, PASSWORD, "Orrin Vale");
    run.site.poll();
    run.site.cancel();
    for (int i = 0; i < 200; ++i) {
        run.site.poll();
        run.server.poll();
    }
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(run.site.details.size(), 3u);
}

TEST(SiteAccount, RequestsRefusedBeforeAnyConnection) {
    struct Case {
        std::string url;
        std::string sex, vocation;
        std::string event;
        std::string error;
    };
    const Case cases[] = {
        {"https://accounts.emberfall.test", "male", "knight", "failed connection_failed ",
         "Site account: cannot ask https://accounts.emberfall.test"},
        {"ftp://accounts.emberfall.test/x", "male", "knight", "failed connection_failed ",
         "Site account: cannot ask ftp://accounts.emberfall.test/x"},
        {"http://wren:lantern-moss-7@127.0.0.1/x", "male", "knight", "failed connection_failed ",
         "Site account: cannot ask http://(hidden)@127.0.0.1/x"},
        {"http://accounts.emberfall.test/x", "male", "knight", "failed connection_failed ",
         "Site account: will not send a password in the clear to "
         "http://accounts.emberfall.test/x (use https)"},
        {"http://127.0.0.1/x", "Male", "knight", "failed invalid_credentials ",
         "Site account: cannot ask for a Male knight"},
        {"http://127.0.0.1/x", "female", "bard", "failed invalid_credentials ",
         "Site account: cannot ask for a female bard"},
    };
    for (const Case& c : cases) {
        SiteRun run;
        engine::LogCapture log;
        run.site.add_character(c.url, EMAIL, PASSWORD, "Lark Fenwick", c.sex, c.vocation);
        ASSERT_EQ(run.events.size(), 1u) << c.url;  // announced inside the call
        EXPECT_EQ(run.events[0], c.event) << c.url;
        EXPECT_EQ(log.errors(), std::vector<std::string>{c.error});
        EXPECT_FALSE(run.site.busy());
        EXPECT_TRUE(run.server.requests().empty());
    }

    // Nobody listening: the connection cannot be made.
    SiteRun run;
    int port = run.server.port();
    run.server.stop();
    run.site.resolve("http://127.0.0.1:" + std::to_string(port) + "/x", EMAIL, PASSWORD);
    EXPECT_EQ(run.pump(), "failed connection_failed ");
}

TEST(SiteAccount, ParsesAddresses) {
    struct Case {
        const char* url;
        bool ok;
        bool tls;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"https://h/x/y?z=1", true, true, "h", 443, "/x/y?z=1"},
        {"http://127.0.0.1/", true, false, "127.0.0.1", 80, "/"},
        {"http://127.0.0.1:8080/a", true, false, "127.0.0.1", 8080, "/a"},
        {"http://[::1]:9/a", true, false, "[::1]", 9, "/a"},
        {"https://h", false},
        {"HTTP://h/", false},
        {"http://h:0/", false},
        {"http://h:/", false},
        {"http://h:65536/", false},
        {"http:// h/", false},
        {"http://a@b/", false},
        {"http://h?x=1/", false},
        {"http:///x", false},
        {"http://[::1/x", false},
    };
    for (const Case& c : cases) {
        auto a = SiteAccount::parse_url(c.url);
        ASSERT_EQ(a.has_value(), c.ok) << c.url;
        if (!a) continue;
        EXPECT_EQ(a->tls, c.tls) << c.url;
        EXPECT_EQ(a->host, c.host) << c.url;
        EXPECT_EQ(a->port, c.port) << c.url;
        EXPECT_EQ(a->path, c.path) << c.url;
    }
    for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.255.3.9", "[::1]"})
        EXPECT_TRUE(SiteAccount::is_loopback(host)) << host;
    for (const char* host : {"128.0.0.1", "127.0.0", "127.0.0.1.5", "127.0.0.256", "127.example",
                             "[::2]", "localhost.evil", ""})
        EXPECT_FALSE(SiteAccount::is_loopback(host)) << host;
}

TEST(SiteAccount, ReadsAnswers) {
    struct Case {
        const char* answer;
        const char* summary;  // "-" for nothing
    };
    const Case cases[] = {
        {R"({"Success":true,"AccountNumber":"7"})", "-"},
        {R"({"Success":false})", "-"},
        {R"({"Success":1,"AccountNumber":7})", "-"},
        {R"({"Success":true,"AccountNumber":-1})", "-"},
        {R"({"Success":true,"AccountNumber":4294967296})", "-"},
        {R"([1])", "-"},
        {"not json", "-"},
        {R"({"Success":false,"errorMessage":"No."})", "refused No."},
        {R"({"Success":true,"AccountNumber":7})", "7"},
        {R"({"Success":true,"AccountNumber":7.9,"Characters":"x"})", "7"},
        {R"({"Success":true,"AccountNumber":7,"Characters":[
            {"Name":"A","Vocation":"None","Level":3},
            {"Name":"B","Vocation":"druid","Level":"3"},
            {"Name":"C","Vocation":"knight","Level":1e30},
            {"Name":"D","Vocation":"knight","Level":5,"Outfit":{"LookType":1,"LookHead":2,
              "LookBody":3,"LookLegs":4}},
            {"Name":"E","Vocation":"paladin","Level":6.5,"Outfit":{"LookType":1,"LookHead":2,
              "LookBody":3,"LookLegs":4,"LookFeet":5,"LookSkin":6,"LookWrist":"7"}},
            {"Name":"A","Vocation":"sorcerer","Level":9}, 17]})",
         "7 A:sorcerer/9[] D:knight/5[] E:paladin/6[body=3 feet=5 head=2 legs=4 look_type=1 "
         "skin=6]"},
    };
    for (const Case& c : cases) {
        auto a = SiteAccount::read(c.answer);
        std::string summary = "-";
        if (a && !a->success) summary = "refused " + a->error_message;
        if (a && a->success) {
            summary = std::to_string(a->account_number);
            for (const auto& [name, d] : a->details) {
                summary += " " + name + ":" + d.vocation + "/" + std::to_string(d.level) + "[";
                std::string parts;
                for (const auto& [k, v] : d.outfit)
                    parts += (parts.empty() ? "" : " ") + k + "=" + std::to_string(v);
                summary += parts + "]";
            }
        }
        EXPECT_EQ(summary, c.summary) << c.answer;
    }
}

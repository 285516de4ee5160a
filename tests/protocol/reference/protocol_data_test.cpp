#include "protocol/reference/reference_protocol_data.h"

#include <gtest/gtest.h>

#include "../../engine/temp_dir.h"
#include "engine/files.h"
#include "engine/log.h"

namespace {

// A throw-away 1024-bit public key.
const std::string MODULUS =
    "14589778297699188419699625798484881133514349139534530378937483904814880334179640854656205822"
    "06013265944908169709813641173292055643680884820818232649021513171099183124915962797399481846"
    "18162221729658773096858090555913253701875519347982305834862890304767158187124220141672123117"
    "426691081756231413296652483925731";

const std::string LOGIN =
    "[login]\nprotocol_version = 860\nclient_os = 2\ndata_signature = 305419896\n"
    "sprite_signature = 4294967295\npicture_signature = 0\n";

std::string rsa(const std::string& modulus, const std::string& exponent = "\"65537\"") {
    return "[rsa]\nmodulus = " + modulus + "\nexponent = " + exponent + "\n";
}

std::string fixture(const std::string& text) {
    static int n = 0;
    static const TempDir dir;  // this process's own, removed with all it holds at the end
    std::string path = dir.file(std::to_string(n++) + ".cfg");
    engine::Files::write_atomic(path, text);
    return path;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

}  // namespace

TEST(ReferenceProtocolData, ReadsEveryField) {
    engine::LogCapture log;
    auto data = ReferenceProtocolData::load_from(fixture(LOGIN + rsa('"' + MODULUS + '"')));
    ASSERT_TRUE(data) << testing::PrintToString(log.errors());
    EXPECT_EQ(data->protocol_version, 860);
    EXPECT_EQ(data->client_os, 2);
    EXPECT_EQ(data->data_signature, 305419896);
    EXPECT_EQ(data->sprite_signature, 4294967295);
    EXPECT_EQ(data->picture_signature, 0);
    EXPECT_EQ(data->rsa_key.get_size(), 128u);
    EXPECT_TRUE(log.errors().empty());
}

TEST(ReferenceProtocolData, ReportsEveryBadKeyAndGivesNothing) {
    const std::string good_rsa = rsa('"' + MODULUS + '"');
    struct Case {
        std::string text;
        std::vector<std::string> errors;  // "@" stands for the path
    };
    const Case cases[] = {
        {LOGIN,
         {"Reference protocol data: [rsa] modulus in @ must be a string",
          "Reference protocol data: [rsa] exponent in @ must be a string"}},
        {replaced(replaced(LOGIN, "860", "860.0"), "client_os = 2", "client_os = \"2\"") + good_rsa,
         {"Reference protocol data: [login] protocol_version in @ must be an integer",
          "Reference protocol data: [login] client_os in @ must be an integer"}},
        {replaced(LOGIN, "picture_signature = 0\n", "") + rsa("3233"),
         {"Reference protocol data: [login] picture_signature in @ must be an integer",
          "Reference protocol data: [rsa] modulus in @ must be a string"}},
        {LOGIN + rsa("\"12a45\""),
         {"RSA key: modulus and exponent must be decimal numbers",
          "Reference protocol data: invalid RSA key in @"}},
        // Numbers that do not fit their fields on the wire.
        {replaced(LOGIN, "client_os = 2", "client_os = 70000") + good_rsa,
         {"Reference protocol data: [login] client_os in @ must be an integer from 0 to 65535"}},
        {replaced(LOGIN, "data_signature = 305419896", "data_signature = -1") + good_rsa,
         {"Reference protocol data: [login] data_signature in @ must be an integer from 0 to "
          "4294967295"}},
        // A key too small to be safe or to carry the credentials.
        {LOGIN + rsa("\"3233\"", "\"17\""),
         {"Reference protocol data: the RSA key in @ has 2 bytes; it must have at least 128"}},
    };
    for (const Case& c : cases) {
        std::string path = fixture(c.text);
        engine::LogCapture log;
        EXPECT_FALSE(ReferenceProtocolData::load_from(path)) << c.text;
        std::vector<std::string> expected;
        for (std::string e : c.errors) {
            expected.push_back(e.find('@') == std::string::npos ? e : replaced(e, "@", path));
        }
        EXPECT_EQ(log.errors(), expected) << c.text;
    }
}

TEST(ReferenceProtocolData, MissingFileAndShippedFile) {
    engine::LogCapture log;
    std::string missing = testing::TempDir() + "no_protocol.cfg";
    EXPECT_FALSE(ReferenceProtocolData::load_from(missing));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Reference protocol data: cannot read " +
                                                     missing + " (No such file or directory)"});
    log.clear();
    EXPECT_TRUE(ReferenceProtocolData::load_from(std::string(GAME_SOURCE_DIR) + "/" +
                                                 std::string(ReferenceProtocolData::DEFAULT_PATH)));
    EXPECT_TRUE(log.errors().empty()) << testing::PrintToString(log.errors());
}

/*
 * Loads and checks the configuration in stages: the file itself, then the numbers and key texts,
 * then the RSA key built from those texts. Problems in the middle stage are logged and gathered,
 * so one run shows them all, while a failure in the other stages returns at once. A record is
 * handed out only after each stage has passed.
 */
#include "protocol/reference/reference_protocol_data.h"

#include "engine/key_file.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Log;
using engine::Text;

namespace {

constexpr std::string_view COMPONENT = "Reference protocol data";

// Pairs a key of the login section with its upper bound; the lower bound is 0 for all of them.
struct IntKey {
    std::string_view key;
    int64_t max;  // the largest value its wire width holds
};

constexpr int64_t U16_MAX = 0xFFFF;
constexpr int64_t U32_MAX = 0xFFFFFFFFll;

}  // namespace

std::optional<ReferenceProtocolData> ReferenceProtocolData::load_from(const std::string& path) {
    engine::KeyFile file;
    std::string reason;
    // load reports success with an empty result, so a non-empty one is the failure case.
    if (!file.load(path, &reason).empty()) {
        Log::error(Text::format("%s: cannot read %s (%s)", COMPONENT, path, reason));
        return std::nullopt;
    }
    const IntKey int_keys[] = {
        {"protocol_version", U16_MAX},  // in the order of the record's fields
        {"client_os", U16_MAX},        {"data_signature", U32_MAX},
        {"sprite_signature", U32_MAX}, {"picture_signature", U32_MAX},
    };
    bool ok = true;
    int64_t values[std::size(int_keys)] = {};
    for (size_t i = 0; i < std::size(int_keys); ++i) {
        const IntKey& k = int_keys[i];
        if (!file.get_int(LOGIN_SECTION, k.key, values[i])) {
            Log::error(Text::format("%s: [%s] %s in %s must be %s", COMPONENT, LOGIN_SECTION, k.key,
                                    path, "an integer"));
            ok = false;
        } else if (values[i] < 0 || values[i] > k.max) {
            // A number that does not fit its field would make every request fail to be built.
            Log::error(Text::format("%s: [%s] %s in %s must be %s", COMPONENT, LOGIN_SECTION, k.key,
                                    path, Text::format("an integer from 0 to %d", k.max)));
            ok = false;
        }
    }
    std::string modulus, exponent;
    for (auto [key, out] : {std::pair<std::string_view, std::string*>{"modulus", &modulus},
                            std::pair<std::string_view, std::string*>{"exponent", &exponent}}) {
        if (!file.get_text(RSA_SECTION, key, *out)) {
            Log::error(Text::format("%s: [%s] %s in %s must be %s", COMPONENT, RSA_SECTION, key,
                                    path, "a string"));
            ok = false;
        }
    }
    // Stops before the key is parsed, as modulus or exponent may not have been read.
    if (!ok) return std::nullopt;
    std::optional<RsaPublicKey> key = RsaPublicKey::from_decimal(modulus, exponent);
    if (!key) {
        Log::error(Text::format("%s: invalid RSA key in %s", COMPONENT, path));
        return std::nullopt;
    }
    // 128 bytes make a 1024-bit modulus; a key of exactly that size passes.
    if (key->get_size() < MIN_RSA_KEY_BYTES) {
        Log::error(Text::format("%s: the RSA key in %s has %d bytes; it must have at least %d",
                                COMPONENT, path, key->get_size(), MIN_RSA_KEY_BYTES));
        return std::nullopt;
    }
    // The initialiser is positional: values[i] comes from int_keys[i], so the table, these
    // arguments and the struct's fields must change order together.
    ReferenceProtocolData data{values[0], values[1], values[2], values[3], values[4], *key};
    return data;
}

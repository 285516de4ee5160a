/*
 * Turns the bytes of a manifest into a LauncherManifest, or refuses them with a reason, and holds
 * the rules for names, hashes, dates, keys and versions that this needs. read() stops at the first
 * broken rule, so a caller gets either a value that passed every test or nothing. It does not look
 * at signatures: is_signed() is a separate step over the same raw bytes, which
 * LauncherUpdate::accept() runs before read(). No state is kept between calls. compare_versions()
 * gives the ordering by which an older release is told from a newer one.
 */
#include "launcher/launcher_manifest.h"

#include <algorithm>

#include "engine/json.h"
#include "engine/signature.h"
#include "engine/text.h"

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads one download object; `why` gets what is wrong with it, naming the key.
bool read_download(const engine::Json* object, std::string_view name,
                   LauncherManifest::Download& out, std::string& why) {
    const std::string key = "\"" + std::string(name) + "\"";
    // A key absent from the manifest arrives as a null pointer and gets the same message as a
    // value of another type.
    if (!object || !object->is_object()) {
        why = key + " is not an object";
        return false;
    }
    const engine::Json& file = (*object)["file"];
    const engine::Json& size = (*object)["size"];
    const engine::Json& sha = (*object)["sha256"];
    if (!file.is_string() || !LauncherManifest::is_safe_name(file.as_string())) {
        why = key + " has no file name of letters, digits, '.', '_' and '-'";
        return false;
    }
    // The upper bound lies below 2 to the power 53 (about 9.007e15), so a double still holds the
    // size exactly and it fits int64_t.
    if (!size.is_number() || !size.is_whole() || size.as_real() <= 0 || size.as_real() > 9.0e15) {
        why = key + " has no size that is a whole number above 0";
        return false;
    }
    if (!sha.is_string() || !LauncherManifest::is_hash(sha.as_string())) {
        why = key + " has no sha256 of 64 lower-case hexadecimal digits";
        return false;
    }
    // The result is written only after the last test, so a refused object leaves it untouched.
    out.file = file.as_string();
    out.size = size.as_int();
    out.sha256 = sha.as_string();
    return true;
}

bool ends_with(std::string_view s, std::string_view end) {
    // The length is tested first, since the unsigned subtraction would wrap around for a text
    // shorter than the ending.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

bool LauncherManifest::is_safe_name(std::string_view file) {
    if (file.empty() || file.size() > MAX_NAME) return false;
    auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c);
    };
    // A letter or digit in front rules out "." and ".." as well as names starting with "-"; path
    // separators fail the test after it.
    if (!plain(file[0])) return false;
    if (!std::all_of(file.begin(), file.end(),
                     [&](char c) { return plain(c) || c == '.' || c == '_' || c == '-'; }))
        return false;
    return file != "installed.cfg" && !ends_with(file, ".part") && !ends_with(file, ".old") &&
           !ends_with(file, ".tmp");
}

bool LauncherManifest::is_hash(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return is_digit(c) || (c >= 'a' && c <= 'f');
           });
}

bool LauncherManifest::is_date(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!is_digit(t[i])) return false;
    // The characters are known to be digits by now, so month and day are each between 0 and 99
    // before the range test.
    int month = (t[5] - '0') * 10 + (t[6] - '0');
    int day = (t[8] - '0') * 10 + (t[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::string LauncherManifest::base_name(std::string_view file) {
    // Only the last dot counts: "game.v2.exe" gives "game.v2", and a name without a dot comes back
    // whole.
    size_t dot = file.rfind('.');
    return std::string(dot == std::string_view::npos ? file : file.substr(0, dot));
}

std::string LauncherManifest::package_for(std::string_view engine_file) {
    return base_name(engine_file) + std::string(PACKAGE_SUFFIX);
}

std::optional<LauncherManifest> LauncherManifest::read(std::string_view bytes) {
    std::string why;
    return read(bytes, why);
}

std::optional<LauncherManifest> LauncherManifest::read(std::string_view bytes, std::string& why) {
    std::string problem;
    std::optional<engine::Json> root = engine::Json::parse(bytes, &problem);
    if (!root || !root->is_object()) {
        why = root ? "it is not a JSON object" : "it is not JSON (" + problem + ")";
        return std::nullopt;
    }
    LauncherManifest m;
    const engine::Json& version = (*root)["version"];
    if (!version.is_string() || version.as_string().empty()) {
        why = "it has no \"version\" text";
        return std::nullopt;
    }
    m.version = version.as_string();
    // Notes may be absent, which leaves the list empty, but when present they have to be an array.
    const engine::Json* notes = root->find("notes");
    if (notes && !notes->is_array()) {
        why = "its \"notes\" are not a list";
        return std::nullopt;
    }
    // The chain ends at the first object that fails, so the reason it wrote is not overwritten by
    // a later one.
    if (!read_download(root->find("launcher"), "launcher", m.launcher, why) ||
        !read_download(root->find("engine"), "engine", m.engine, why) ||
        !read_download(root->find("game"), "game", m.game, why))
        return std::nullopt;
    // Three files, three names: one name used twice would make one install undo another.
    if (m.launcher.file == m.engine.file || m.launcher.file == m.game.file ||
        m.engine.file == m.game.file) {
        why = "it names one file twice";
        return std::nullopt;
    }
    // Only a package the engine runs makes a playable game; any other is refused here rather
    // than installed and offered as ready.
    if (m.game.file != package_for(m.engine.file)) {
        why = "its game package is not named " + package_for(m.engine.file);
        return std::nullopt;
    }
    if (notes) {
        for (const engine::Json& n : notes->elements()) {
            // For an entry that is no object all four pointers are null; the test of date comes
            // first below and keeps the others from being dereferenced.
            const engine::Json* date = n.is_object() ? &n["date"] : nullptr;
            const engine::Json* note_version = n.is_object() ? &n["version"] : nullptr;
            const engine::Json* title = n.is_object() ? &n["title"] : nullptr;
            const engine::Json* text = n.is_object() ? &n["text"] : nullptr;
            if (!date || !date->is_string() || !note_version->is_string() || !title->is_string() ||
                !text->is_string() || !is_date(date->as_string())) {
                // Notes are counted from 1: with two already taken, the bad entry is reported as
                // note 3.
                why = "note " + std::to_string(m.notes.size() + 1) +
                      " lacks a date (YYYY-MM-DD), a version, a title or a text";
                return std::nullopt;
            }
            m.notes.push_back({date->as_string(), note_version->as_string(), title->as_string(),
                               text->as_string()});
        }
    }
    return m;
}

bool LauncherManifest::is_signed(std::string_view bytes, std::string_view signature_text,
                                 std::string_view key_hex) {
    std::optional<std::string> key =
        engine::Signature::unhex(key_hex, engine::Signature::KEY_BYTES);
    // Only the signature is trimmed, so a line break at the end of its file does no harm, while
    // blanks around the key make it malformed.
    std::optional<std::string> signature = engine::Signature::unhex(
        engine::Text::trim(signature_text), engine::Signature::SIGNATURE_BYTES);
    if (!key || !signature) return false;
    // The signature covers the bytes as received, so they must be passed here unchanged, not
    // parsed and written out again.
    return engine::Signature::verify(*key, bytes, *signature);
}

// The tests are ordered so that the message fits the mistake: an empty key is unset, 63 digits are
// a wrong count, and only a text of 64 characters is searched for its first wrong one.
std::string LauncherManifest::key_problem(std::string_view key_hex) {
    if (key_hex.empty()) return "is not set";
    if (key_hex.size() != 64)
        return "has " + std::to_string(key_hex.size()) + " characters, not 64 hexadecimal digits";
    for (char c : key_hex)
        if (!is_digit(c) && !(c >= 'a' && c <= 'f'))
            return std::string("holds '") + c + "', not only the digits 0-9 and a-f";
    if (!engine::Signature::unhex(key_hex, engine::Signature::KEY_BYTES)) return "is not a key";
    return "";
}

int LauncherManifest::compare_versions(std::string_view a, std::string_view b) {
    // As semantic versions: what follows a "+" (build data) does not count; the release part
    // before the first "-" is compared by its dotted parts (numbers by value, other parts as
    // texts, a missing part counting as 0, so 1.2 and 1.2.0 are the same); a pre-release (the
    // part after the "-") comes before its release, and two pre-releases compare by their
    // dotted identifiers: numbers by value and below words, words as texts, and a shorter list
    // below a longer one that it begins.
    auto cut = [](std::string_view v, char at) {
        const size_t i = v.find(at);
        return i == std::string_view::npos ? v : v.substr(0, i);
    };
    // Build data goes first, so that a "-" inside it is not taken for the start of a pre-release:
    // "1.2+a-b" becomes "1.2".
    a = cut(a, '+');
    b = cut(b, '+');
    const std::string_view core_a = cut(a, '-'), core_b = cut(b, '-');
    const bool pre_a = core_a.size() < a.size(), pre_b = core_b.size() < b.size();
    std::string_view tag_a = pre_a ? a.substr(core_a.size() + 1) : std::string_view();
    std::string_view tag_b = pre_b ? b.substr(core_b.size() + 1) : std::string_view();

    auto next_part = [](std::string_view& v) {
        // Takes the front part and moves the view past its dot; the last part leaves the view
        // empty, which ends the loops below.
        const size_t dot = v.find('.');
        std::string_view part = v.substr(0, dot);
        v = dot == std::string_view::npos ? std::string_view() : v.substr(dot + 1);
        return part;
    };
    auto numeric = [](std::string_view p) {
        return !p.empty() && std::all_of(p.begin(), p.end(), is_digit);
    };
    // Numbers by value, whatever their length; -2 when either part is not a number.
    auto by_value = [&](std::string_view pa, std::string_view pb) {
        // The value -2 lies outside the results -1, 0 and 1, so callers can tell "not numbers"
        // from an order.
        if (!numeric(pa) || !numeric(pb)) return -2;
        while (pa.size() > 1 && pa[0] == '0') pa.remove_prefix(1);
        while (pb.size() > 1 && pb[0] == '0') pb.remove_prefix(1);
        // Without leading zeros the longer number is the larger, so "10" is above "9"; at equal
        // length the text order is the order by value. Nothing is converted, so long numbers
        // cannot overflow.
        if (pa.size() != pb.size()) return pa.size() < pb.size() ? -1 : 1;
        return pa == pb ? 0 : pa < pb ? -1 : 1;
    };
    std::string_view ra = core_a, rb = core_b;
    while (!ra.empty() || !rb.empty()) {
        std::string_view pa = next_part(ra), pb = next_part(rb);
        // The shorter version is padded: 1.2 against 1.2.1 compares "0" with "1" in the third
        // round and gives -1.
        if (pa.empty()) pa = "0";
        if (pb.empty()) pb = "0";
        int order = by_value(pa, pb);
        if (order == -2) order = pa == pb ? 0 : pa < pb ? -1 : 1;
        if (order != 0) return order;
    }
    // Reached only with equal release parts, so 1.2.0-rc.1 comes before 1.2.0.
    if (pre_a != pre_b) return pre_a ? -1 : 1;
    while (!tag_a.empty() || !tag_b.empty()) {
        // One list has run out after equal parts: "rc" is below "rc.1".
        if (tag_a.empty() != tag_b.empty()) return tag_a.empty() ? -1 : 1;
        const std::string_view pa = next_part(tag_a), pb = next_part(tag_b);
        int order = by_value(pa, pb);
        if (order == -2) {
            // One part is a number and the other a word, so "1" is below "beta"; two words go on
            // to the text comparison.
            if (numeric(pa) != numeric(pb)) return numeric(pa) ? -1 : 1;
            order = pa == pb ? 0 : pa < pb ? -1 : 1;
        }
        if (order != 0) return order;
    }
    return 0;
}

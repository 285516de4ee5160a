#include "platform/settings_file.h"

#include <optional>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/text.h"

namespace {

// The entries of a text that does not parse as a whole, each line read on its own under the last
// section line that reads. Gives the number of lines left out.
int salvage(std::string_view text, engine::KeyFile& out) {
    out.clear();
    std::optional<std::string> section;  // the last whole section line's; none after a broken one
    int left_out = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line(text.substr(start, end - start));
        start = end + 1;
        const std::string bare = engine::Text::trim(line);
        if (bare.empty() || bare[0] == ';' || bare[0] == '#') continue;
        engine::KeyFile one;
        if (bare[0] == '[') {
            section.reset();
            if (one.parse(line).empty() && one.section_names().size() == 1)
                section = one.section_names().front();
            left_out += !section;
            continue;
        }
        // Each entry is read under a short stand-in section line, so no line costs more than
        // its own length.
        if (!section || !one.parse("[s]\n" + line).empty()) {
            left_out++;
            continue;
        }
        for (const std::string& key : one.section_keys("s"))
            out.set(*section, key, *one.get("s", key));
    }
    return left_out;
}

}  // namespace

std::string SettingsFile::read(const std::string& path, engine::KeyFile& out, int* left_out) {
    if (left_out) *left_out = 0;
    std::string reason;
    if (out.load(path, &reason).empty()) return "";
    out.clear();
    const engine::FileRead bytes = engine::Files::read_all(path);
    if (!bytes.ok || bytes.bytes.size() > engine::KeyFile::MAX_FILE_BYTES) return reason;
    const int lost = salvage(bytes.bytes, out);
    if (left_out) *left_out = lost;
    return reason;
}

std::string SettingsFile::repair(const std::string& path) {
    if (!engine::Files::exists(path)) return "";
    engine::KeyFile file;
    if (file.load(path).empty()) return "";
    return update(path, [](engine::KeyFile&) {});
}

std::string SettingsFile::load_for_update(const std::string& path, engine::KeyFile& out) {
    out.clear();
    if (!engine::Files::exists(path)) return "";
    int left_out = 0;
    const std::string reason = read(path, out, &left_out);
    if (reason.empty()) return "";
    const std::string aside = path + std::string(BAD_SUFFIX);
    const std::string moved = engine::Files::rename(path, aside);
    if (!moved.empty()) {
        engine::Log::error(engine::Text::format(
            "Client settings: %s cannot be read (%s) nor set aside (%s); it is left as it is", path,
            reason, reason_of(moved)));
        return reason_of(moved);
    }
    engine::Log::error(engine::Text::format(
        "Client settings: %s cannot be read (%s); it is kept as %s and a new one is written", path,
        reason, aside));
    return "";
}

std::string SettingsFile::reason_of(const std::string& problem) {
    return engine::Files::reason_of(problem);
}

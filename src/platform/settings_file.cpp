#include "platform/settings_file.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/text.h"

std::string SettingsFile::load_for_update(const std::string& path, engine::KeyFile& out) {
    out.clear();
    if (!engine::Files::exists(path)) return "";
    std::string reason;
    const std::string problem = out.load(path, &reason);
    if (problem.empty()) return "";
    out.clear();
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

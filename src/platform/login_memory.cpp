#include "platform/login_memory.h"

#include "engine/files.h"
#include "engine/key_file.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/text.h"
#include "platform/settings_file.h"

std::string LoginMemory::machine_phrase() {
    // A machine without an id still gets a phrase of its own, never an empty one.
    const std::string id = engine::Os::machine_id();
    return id.empty() ? std::string("no machine id:") + engine::Os::app_name() : id;
}

LoginMemory LoginMemory::load_from(const std::string& path) {
    return load_from(path, machine_phrase());
}

LoginMemory LoginMemory::load_from(const std::string& path, std::string_view pass_phrase) {
    LoginMemory memory;
    // A crash in the middle of a save leaves its temporary, which holds what the save held:
    // it goes at the next start, whatever the memory now remembers.
    engine::Files::remove_dead_temporaries(path);
    if (!engine::Files::exists(path)) return memory;
    engine::KeyFile file;
    if (!file.load_encrypted(path, pass_phrase).empty()) {
        engine::Log::warning(engine::Text::format(
            "Login memory: %s cannot be read on this machine; starting empty", path));
        return memory;
    }
    const std::string section(SECTION);
    file.get_bool(section, "remember", memory.remember);
    if (memory.remember) {
        file.get_text(section, "account", memory.account);
        file.get_text(section, "password", memory.password);
        file.get_bool(section, "auto_login", memory.auto_login);
    }
    file.get_text(section, "last_character", memory.last_character);
    file.get_text(section, "last_world", memory.last_world);
    return memory;
}

bool LoginMemory::logs_in_at_once() const {
    return remember && auto_login && !account.empty() && !password.empty();
}

std::string LoginMemory::save(const std::string& path) const {
    return save(path, machine_phrase());
}

std::string LoginMemory::save(const std::string& path, std::string_view pass_phrase,
                              int iterations) const {
    engine::KeyFile file;
    const std::string section(SECTION);
    file.set(section, "remember", remember);
    if (remember) {
        file.set(section, "account", account);
        file.set(section, "password", password);
        file.set(section, "auto_login", auto_login);
    }
    file.set(section, "last_character", last_character);
    file.set(section, "last_world", last_world);
    // The engine's sealed write goes through a temporary file and a rename, with mode 0600.
    return SettingsFile::reason_of(file.save_encrypted(path, pass_phrase, iterations));
}

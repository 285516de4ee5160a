// Fuzz target of the files the game and the launcher read from the user's disk: the player's
// settings ("settings.cfg"), the server configuration ("data/server.cfg"), the launcher's record
// ("installed.cfg") and the login memory ("login.cfg"), each read through its own reader from a
// real file. The first byte picks the kind, the rest is the file:
//   0  settings.cfg: the options section read and the whole file loaded for an update;
//   1  server.cfg: the login and site keys, the downloads address and the downloads key;
//   2  installed.cfg: the install folder's record, its questions and the recovery of a start;
//   3  login.cfg as stored (sealed);
//   4  the login memory's text, sealed with this target's phrase and read back.
// Any bytes must give a value or a clear refusal, never a crash; and a few promises hold: a
// forgotten login keeps no account or password, nothing is playable while a version is
// pending, nothing outside the folder is touched by the recovery, and settings that load write
// back to the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.h"
#include "engine/key_file.h"
#include "engine/log.h"
#include "launcher/file_fetch.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_manifest.h"
#include "platform/client_settings.h"
#include "platform/login_memory.h"
#include "platform/settings_file.h"

namespace {

// The readers' messages are expected here; they are dropped, not printed for every input.
class Quiet : public engine::LogSink {
public:
    void write(Channel, std::string_view) override {}
};

constexpr std::string_view PHRASE = "fuzz machine id";
constexpr uint32_t LEAST_ROUNDS = 10000;  // the sealed form's least round count

// One folder for the whole run, under the system's temporary folder.
const std::string& folder() {
    static const std::string made = [] {
        char pattern[] = "/tmp/config-files-fuzz-XXXXXX";
        const char* dir = ::mkdtemp(pattern);
        if (!dir) std::abort();
        return std::string(dir);
    }();
    return made;
}

// The input's files are put down plainly, without the readers' own atomic writes and syncs,
// which would make every input wait for the disk.
void put(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void fresh(const std::string& dir) {
    engine::Files::remove_tree(dir);
    if (!engine::Files::make_dirs(dir).empty()) std::abort();
}

void settings(std::string_view bytes) {
    const std::string dir = engine::Files::join(folder(), "settings");
    fresh(dir);
    const std::string path = engine::Files::join(dir, SettingsFile::FILE_NAME);
    put(path, bytes);
    ClientSettings::load_from(path);
    engine::KeyFile file;
    if (SettingsFile::load_for_update(path, file).empty()) {
        // What loads is written back and reads the same.
        engine::KeyFile again;
        if (!again.parse(file.text()).empty() || !(again == file)) std::abort();
    }
}

void server(std::string_view bytes) {
    const std::string path = engine::Files::join(folder(), "server.cfg");
    put(path, bytes);
    engine::KeyFile config;
    if (!config.load(path).empty()) return;
    std::string host, downloads, accounts, home, key;
    int64_t port = 0;
    config.get_text("login", "host", host);
    config.get_int("login", "port", port);
    config.get_text("site", "accounts", accounts);
    config.get_text("site", "home", home);
    config.get_text("site", "downloads", downloads);
    config.get_text("site", "manifest_key", key);
    FileFetch::parse_address(downloads);
    LauncherManifest::key_problem(key);
}

void installed(std::string_view bytes) {
    const std::string dir = engine::Files::join(folder(), "install");
    fresh(dir);
    // A few files of the usual names, so that the record's questions meet real files.
    for (const char* name : {"mirelands", "mirelands-game", "mirelands-game.pck",
                             "mirelands-game.part", "mirelands-game.pck.old"})
        put(engine::Files::join(dir, name), name);
    const std::string outside = engine::Files::join(folder(), "outside");
    put(outside, "not the folder's");
    put(engine::Files::join(dir, LauncherFiles::STATE_FILE), bytes);

    LauncherFiles files(dir);
    const LauncherManifest::Download engine_file{"mirelands-game", 14, std::string(64, 'a')};
    files.needs(engine_file);
    files.trusted(engine_file.file);
    files.installed_version();
    if (files.pending() && !files.playable().empty()) std::abort();
    files.recover("mirelands");
    if (files.pending() && !files.playable().empty()) std::abort();
    files.playable();
    files.clear_old();
    if (engine::Files::read_all(outside).bytes != "not the folder's") std::abort();
}

void check_memory(const LoginMemory& memory) {
    if (!memory.remember &&
        (!memory.account.empty() || !memory.password.empty() || memory.auto_login))
        std::abort();
}

void sealed(std::string_view bytes) {
    std::string file(bytes);
    // The stored round count bounds the reader's work; kept at the least here, so that every
    // input takes milliseconds, unless it is out of bounds (refused before any work).
    if (file.size() >= 8 && file.compare(0, 4, "KFS1") == 0) {
        uint32_t rounds = 0;
        for (size_t i = 4; i < 8; i++) rounds = rounds << 8 | static_cast<unsigned char>(file[i]);
        if (rounds > LEAST_ROUNDS && rounds <= 10000000)
            for (size_t i = 4; i < 8; i++) file[i] = char((LEAST_ROUNDS >> (8 * (7 - i))) & 0xff);
    }
    const std::string path = engine::Files::join(folder(), "login.cfg");
    put(path, file);
    check_memory(LoginMemory::load_from(path, PHRASE));
}

void memory_text(std::string_view bytes) {
    engine::KeyFile text;
    if (!text.parse(bytes).empty()) return;
    const std::string path = engine::Files::join(folder(), "login-text.cfg");
    if (!text.save_encrypted(path, PHRASE, int(LEAST_ROUNDS)).empty()) std::abort();
    check_memory(LoginMemory::load_from(path, PHRASE));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Quiet quiet;
    static engine::LogSink* const previous = engine::Log::set_sink(&quiet);
    (void)previous;
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            settings(bytes);
            break;
        case 1:
            server(bytes);
            break;
        case 2:
            installed(bytes);
            break;
        case 3:
            sealed(bytes);
            break;
        default:
            memory_text(bytes);
            break;
    }
    return 0;
}

#pragma once
// A release made by the release command and served from a loopback downloads site, for the
// tests that install and play it with the built programs: a temporary folder holds the tree
// the release is made of ("tree"), the site ("site") and the site's signing key ("key"); the
// site is served on a thread of its own until the release is dropped. Also the environment
// settings those programs inherit, put back afterwards.

#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../session/program_run.h"
#include "download_server.h"
#include "engine/files.h"
#include "engine/process.h"
#include "engine/text.h"

namespace program_run {

class ServedRelease {
public:
    TempDir root;
    const std::string tree = root.file("tree");
    const std::string site = root.file("site");
    DownloadServer server{site};

    ServedRelease() = default;
    ~ServedRelease() { stop(); }
    ServedRelease(const ServedRelease&) = delete;
    ServedRelease& operator=(const ServedRelease&) = delete;

    // Serves the site, makes a key, a tree whose server configuration names the login server
    // at `login_port` (and the account site at `accounts`, if any), this site and its key, and
    // the release of that tree with the release command's `options` besides; what went wrong,
    // or "".
    std::string make(int login_port, const std::vector<std::string>& options = {},
                     const std::string& accounts = "") {
        if (Files::make_dirs(site) != "") return "cannot make " + site;
        std::string problem;
        if (!server.start(&problem)) return problem;
        _serving = true;
        _serve = std::thread([this] { server.serve(_serving); });
        const engine::ProcessRun keyed =
            engine::Process::run({RELEASE_PROGRAM, "--new-key=" + root.file("key")});
        if (!keyed.ok()) return keyed.output;
        make_data_root(tree, server_cfg(login_port, accounts) + "downloads = \"" + server.url() +
                                 "\"\nhome = \"\"\nmanifest_key = \"" +
                                 engine::Text::trim(keyed.output) + "\"\n");
        _options = options;
        return release();
    }

    // The next release of the tree, as `version` in its data/release.cfg, made into the same
    // site with the same options; what went wrong, or "".
    std::string again(const std::string& version) {
        const std::string problem = Files::write_atomic(
            Files::join(tree, "data/release.cfg"), "[release]\nversion = \"" + version + "\"\n");
        return problem.empty() ? release() : problem;
    }

    // The site stops answering.
    void stop() {
        _serving = false;
        if (_serve.joinable()) _serve.join();
    }

private:
    std::string release() {
        std::vector<std::string> argv = {RELEASE_PROGRAM, "--out=" + site,
                                         "--key=" + root.file("key"), "--tree=" + tree,
                                         "--notes=" GAME_SOURCE_DIR "/tools/release/notes.json"};
        argv.insert(argv.end(), _options.begin(), _options.end());
        const engine::ProcessRun released = engine::Process::run(argv);
        return released.ok() ? "" : released.output;
    }

    std::vector<std::string> _options;
    std::atomic<bool> _serving{false};
    std::thread _serve;
};

// Sets an environment variable for the programs a test starts, and puts it back after.
class Setting {
public:
    Setting(const char* name, const std::string& value) : _name(name) {
        const char* before = std::getenv(name);
        _had = before != nullptr;
        _kept = before ? before : "";
        ::setenv(name, value.c_str(), 1);
    }
    ~Setting() {
        if (_had)
            ::setenv(_name, _kept.c_str(), 1);
        else
            ::unsetenv(_name);
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    // The value the variable had before, "" when it had none.
    static std::string now(const char* name) {
        const char* value = std::getenv(name);
        return value ? value : "";
    }

private:
    const char* _name;
    bool _had = false;
    std::string _kept;
};

}  // namespace program_run

#pragma once
// The launcher's update machine: fetches the signed manifest from the downloads site, queues
// what of the launcher, the engine and the game must be fetched (or, for a file changed on disk
// since it was recorded, hashed again), fetches and installs them one at a time, asks for a
// restart when the launcher's own executable was replaced, and says whether the game can be
// started, also without a site (offline). A manifest is trusted only when its detached
// Ed25519 signature ("manifest.json.sig") was made by the configured downloads key, and taken
// only when its version is not older than the installed game's, the installed launcher's or
// the running launcher's own, and a manifest of the installed version only when it names the
// installed files. The engine and the package are fetched into checked parts first and put in
// place together as one version. Driven by update() once a frame on the main thread.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/http_client.h"
#include "engine/signal.h"
#include "launcher/file_fetch.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_manifest.h"

class LauncherUpdate {
public:
    enum class Stage { CHECKING, FETCHING, READY, FAILED };
    enum class Problem { NONE, NO_SITE, NO_FILE, CORRUPT, DISK, NO_START };

    static constexpr std::string_view MANIFEST = "manifest.json";
    static constexpr std::string_view SIGNATURE = "manifest.json.sig";
    static constexpr int MANIFEST_TIMEOUT_SEC = 15;
    static constexpr size_t MAX_MANIFEST_BYTES = 1u << 20;

    explicit LauncherUpdate(engine::Clock& clock = engine::Clock::system());

    engine::Signal<> changed;         // stage, problem, offline or done moved
    engine::Signal<> restart_needed;  // the launcher's executable was replaced

    // The downloads key (64 lower-case hex digits) and the launcher's own file name; set
    // before begin(). Without a usable key no manifest is accepted, and the check says what is
    // wrong with the key and `where` it was configured.
    void use_key(std::string key_hex, std::string where = "the launcher's configuration") {
        _key = std::move(key_hex);
        _key_where = std::move(where);
    }
    void use_launcher_name(std::string file) { _launcher_name = std::move(file); }
    // The running launcher's own release version ("" when it does not know it): no manifest
    // older than it is taken either.
    void use_own_version(std::string version) { _own_version = std::move(version); }
    // Given to the install folder's LauncherFiles when begin() opens it (tests' kill points).
    void use_step_hook(LauncherFiles::StepHook hook) { _step_hook = std::move(hook); }

    void begin(std::string base_url, const std::string& into);
    void check();
    void update();  // once a frame
    // The new launcher could not be started after restart_needed: FAILED with NO_START, so
    // that the page offers a retry instead of waiting in FETCHING for good.
    void restart_failed();

    Stage stage() const { return _stage; }
    Problem problem() const { return _problem; }
    bool offline() const { return _offline; }
    const std::optional<LauncherManifest>& manifest() const { return _manifest; }
    int64_t total() const { return _total; }
    int64_t done() const { return _done; }
    LauncherFiles* files() { return _files.get(); }
    const LauncherFiles* files() const { return _files.get(); }
    std::string playable() const;
    bool checking_files() const;
    bool halted() const { return _halted; }  // stays in FETCHING after a new launcher

private:
    struct Queued {
        LauncherManifest::Download download;
        bool executable = false;
        bool check_only = false;  // installed and recorded, but changed on disk since
    };
    enum class Asking { NOTHING, MANIFEST, SIGNATURE };

    void poll_manifest();
    void accept(const std::string& bytes, const std::string& signature);
    void refuse(int result, int status);
    // Why a signed manifest would take an installed part back (an older version than the
    // game's, the launcher's or this launcher's own, or the installed version with other
    // files), "" when it may be taken.
    std::string going_back(const LauncherManifest& manifest) const;
    void drop(const std::string& why);  // logs why the answer is not taken, goes without a site
    void without_site();
    void next();
    void fetched(bool ok);
    void stop(Problem problem);
    void set_done(int64_t done);

    engine::Clock& _clock;
    std::string _base;
    std::string _key;
    std::string _key_where;
    std::string _launcher_name;
    std::string _own_version;
    LauncherFiles::StepHook _step_hook;
    std::unique_ptr<LauncherFiles> _files;
    FileFetch _fetch;
    engine::HttpClient _request;
    Asking _asking = Asking::NOTHING;
    std::string _manifest_bytes;
    Stage _stage = Stage::CHECKING;
    Problem _problem = Problem::NONE;
    bool _offline = false;
    bool _halted = false;
    std::optional<LauncherManifest> _manifest;
    std::deque<Queued> _queue;
    std::vector<LauncherManifest::Download> _staged;  // checked parts of the version to install
    int64_t _total = 0;
    int64_t _done = 0;
    int64_t _installed = 0;
};

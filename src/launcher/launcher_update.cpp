/*
 * Runs the launcher's update as a state machine that never waits: check() starts a request, and
 * update() polls it and later the file fetch. The manifest and then its signature arrive through
 * one request object, accept() turns them into a queue, and next() and fetched() hand each other
 * the turn until the queue is empty. The launcher is installed as soon as it arrives, while the
 * engine and the package gather in _staged until next() installs them. Where no manifest can be
 * had, without_site() falls back on the installed game. begin() has to come before check() and
 * update(), as it opens the folder behind _files.
 */
#include "launcher/launcher_update.h"

#include "engine/log.h"
#include "engine/text.h"

LauncherUpdate::LauncherUpdate(engine::Clock& clock) : _clock(clock), _fetch(clock) {
    // This signal moves the queue on after each file. The callback holds this, so the object has
    // to stay at one address.
    _fetch.finished.connect([this](bool ok) { fetched(ok); });
}

void LauncherUpdate::begin(std::string base_url, const std::string& into) {
    _base = std::move(base_url);
    _files = std::make_unique<LauncherFiles>(into);
    // The hook is set before recover(), so it is already in place for the recovery steps.
    _files->use_step_hook(_step_hook);
    // What an interrupted run left is finished (or undone) before anything set aside goes.
    _files->recover(_launcher_name);
    _files->clear_old();
    check();
}

// Starts over from any stage, so it also serves as the retry after a failure. Queue, staged parts
// and the halt are dropped, but the previous manifest stays readable until a new one replaces it
// or a refusal clears it.
void LauncherUpdate::check() {
    _fetch.cancel();
    _queue.clear();
    _staged.clear();
    _request.cancel();
    _asking = Asking::NOTHING;
    _halted = false;
    _stage = Stage::CHECKING;
    _problem = Problem::NONE;
    _offline = false;
    changed.emit();
    if (_files->pending()) _files->recover(_launcher_name);  // a retry after a failed install
    if (_base.empty()) {
        without_site();
        return;
    }
    // The key is tested before any request, so without a usable one nothing is asked of the site.
    const std::string key_problem = LauncherManifest::key_problem(_key);
    if (!key_problem.empty()) {
        drop("the manifest_key in " + _key_where + " " + key_problem +
             "; no manifest can be trusted");
        return;
    }
    // The manifest names programs that are run: plain http only to this machine.
    std::optional<FileFetch::Address> address = FileFetch::parse_address(_base);
    if (!address || !engine::HttpClient::private_to(*address)) {
        engine::Log::error("Launcher: cannot fetch from " + _base);
        _manifest.reset();
        without_site();
        return;
    }
    engine::HttpClient::Request r;
    r.url = _base + std::string(MANIFEST);
    r.max_body_bytes = MAX_MANIFEST_BYTES;
    r.total_timeout_msec = MANIFEST_TIMEOUT_SEC * 1000;
    if (!_request.start(std::move(r))) {
        // No request went out, so there is no HTTP status and 0 is logged.
        refuse(int(_request.error()), 0);
        return;
    }
    _asking = Asking::MANIFEST;
}

void LauncherUpdate::update() {
    if (_asking != Asking::NOTHING) poll_manifest();
    // poll_manifest() may just have moved the stage to FETCHING, in which case the first file is
    // polled in the same frame.
    if (_stage != Stage::FETCHING || _halted) return;
    _fetch.poll();
    // Tested again because fetched() can run during the poll and leave the stage READY, FAILED or
    // halted. Progress is the finished files plus the current one: 10 bytes installed and 4
    // fetched show as 14.
    if (_stage == Stage::FETCHING && !_halted && _fetch.running())
        set_done(_installed + _fetch.fetched());
}

void LauncherUpdate::poll_manifest() {
    _request.poll();
    if (_request.busy()) return;
    const bool answered = _request.state() == engine::HttpClient::State::DONE;
    const int status = _request.status();
    // Applies to both answers: a manifest whose signature cannot be fetched is refused like a
    // missing manifest.
    if (!answered || status != 200) {
        _asking = Asking::NOTHING;
        refuse(int(_request.error()), status);
        return;
    }
    if (_asking == Asking::MANIFEST) {
        // The body is taken out before the same request object is started again for the signature.
        _manifest_bytes = _request.take_body();
        engine::HttpClient::Request r;
        r.url = _base + std::string(SIGNATURE);
        r.max_body_bytes = 4096;
        r.total_timeout_msec = MANIFEST_TIMEOUT_SEC * 1000;
        if (!_request.start(std::move(r))) {
            _asking = Asking::NOTHING;
            refuse(int(_request.error()), 0);
            return;
        }
        _asking = Asking::SIGNATURE;
        return;
    }
    _asking = Asking::NOTHING;
    const std::string signature = _request.take_body();
    _request.cancel();
    accept(_manifest_bytes, signature);
}

void LauncherUpdate::refuse(int result, int status) {
    engine::Log::error(engine::Text::format("Launcher: no manifest from %s%s (result %d, HTTP %d)",
                                            _base, MANIFEST, result, status));
    _manifest.reset();
    without_site();
}

void LauncherUpdate::drop(const std::string& why) {
    engine::Log::error("Launcher: " + why);
    _manifest.reset();
    without_site();
}

void LauncherUpdate::accept(const std::string& bytes, const std::string& signature) {
    const std::string from = _base + std::string(MANIFEST);
    // The signature comes before parsing, so read() sees only bytes the key has signed.
    if (!LauncherManifest::is_signed(bytes, signature, _key)) {
        drop("the manifest from " + _base + " is not signed by the downloads key");
        return;
    }
    std::string why;
    std::optional<LauncherManifest> read = LauncherManifest::read(bytes, why);
    if (!read) {
        drop("the manifest " + from + " is refused: " + why);
        return;
    }
    // The folder's recovery works with the configured launcher name, so a manifest that calls the
    // launcher otherwise is not taken.
    if (read->launcher.file != _launcher_name) {
        drop("the manifest names the launcher " + read->launcher.file);
        return;
    }
    // A signed manifest of an earlier release, served again, would take the game back to it.
    const std::string back = going_back(*read);
    if (!back.empty()) {
        drop("the manifest " + from + " offers version " + read->version + ", " + back +
             "; it is not taken");
        return;
    }
    _manifest = std::move(read);
    _queue.clear();
    _staged.clear();
    _total = 0;
    _done = 0;
    _installed = 0;
    const LauncherManifest& m = *_manifest;
    // The launcher comes first: when it is replaced, fetched() halts before the engine or the game
    // is fetched.
    for (const LauncherManifest::Download* d : {&m.launcher, &m.engine, &m.game}) {
        const bool executable = d != &m.game;
        if (_files->needs(*d)) {
            _queue.push_back({*d, executable, false});
        } else if (!_files->trusted(d->file)) {
            _queue.push_back({*d, executable, true});
        } else {
            continue;
        }
        // Files that are only hashed again count too, since fetched() adds their size to
        // _installed. With the launcher up to date, an engine of 30 to fetch and a game of 100 to
        // check, the total is 130.
        _total += d->size;
    }
    next();
}

std::string LauncherUpdate::going_back(const LauncherManifest& m) const {
    const std::string game = _files->installed_version();
    const std::string launcher = _files->launcher_version();
    const struct {
        const std::string& version;
        const char* what;
    } floors[] = {{game, "the installed"},
                  {launcher, "the installed launcher's"},
                  {_own_version, "this launcher's own"}};
    // An unknown version sets no floor. With 1.4.0 installed, 1.3.9 is refused here, while 1.4.0
    // itself goes on to the comparison of files.
    for (const auto& f : floors)
        if (!f.version.empty() && LauncherManifest::compare_versions(m.version, f.version) < 0)
            return "older than " + std::string(f.what) + " " + f.version;
    // The same version must be the same files: two builds that share a version number would
    // otherwise replace each other back and forth whenever either manifest is served.
    auto same_files = [&](const std::string& installed,
                          std::initializer_list<const LauncherManifest::Download*> downloads) {
        if (installed.empty() || LauncherManifest::compare_versions(m.version, installed) != 0)
            return std::string();
        for (const LauncherManifest::Download* d : downloads) {
            const std::string recorded = _files->recorded_sha256(d->file);
            // A file without a recorded hash is no conflict; only a different one is.
            if (!recorded.empty() && recorded != d->sha256) return d->file;
        }
        return std::string();
    };
    // Game and launcher are compared under their own versions, because the launcher is installed
    // ahead of the rest: it may already be at 2.0 while the game is still at 1.9, and the 2.0
    // manifest must still pass.
    std::string other = same_files(game, {&m.engine, &m.game});
    if (other.empty()) other = same_files(launcher, {&m.launcher});
    if (!other.empty())
        return "the installed version, but with another " + other +
               " than the one installed (a release of other files needs a version of its own)";
    return "";
}

void LauncherUpdate::without_site() {
    // An installed game is enough for READY, and _problem stays NONE; only without one does the
    // missing site become a failure.
    if (!_files->playable().empty()) {
        _stage = Stage::READY;
        _offline = true;
        changed.emit();
        return;
    }
    stop(Problem::NO_SITE);
}

void LauncherUpdate::next() {
    // Also reached straight from accept() when nothing had to be fetched, with _staged empty.
    if (_queue.empty()) {
        // The engine and the package become the installed game together, or not at all.
        if (!_files->install_version(*_manifest, _staged)) {
            stop(Problem::DISK);
            return;
        }
        _staged.clear();
        _stage = Stage::READY;
        _offline = false;
        changed.emit();
        return;
    }
    _stage = Stage::FETCHING;
    changed.emit();
    const Queued& first = _queue.front();
    if (first.check_only)
        _fetch.check_installed(first.download, *_files);
    else
        _fetch.start(_base, first.download, *_files);
}

void LauncherUpdate::fetched(bool ok) {
    // A finish that comes after check() or stop() has left FETCHING belongs to no queued file and
    // is ignored.
    if (_stage != Stage::FETCHING || _queue.empty()) return;
    // A copy, because the entry is used after pop_front() has removed it.
    Queued item = _queue.front();
    if (!ok) {
        // This happens at most once for an entry: check_only is cleared, so a download that is
        // corrupt as well ends in stop(). The size was already counted in _total.
        if (item.check_only && _fetch.failure() == FileFetch::Failure::CORRUPT) {
            // Changed on disk: fetched again in place of the check.
            if (!_files->forget(item.download.file)) {
                stop(Problem::DISK);
                return;
            }
            _queue.front().check_only = false;
            _fetch.start(_base, item.download, *_files);
            return;
        }
        switch (_fetch.failure()) {
            case FileFetch::Failure::CORRUPT:
                stop(Problem::CORRUPT);
                return;
            case FileFetch::Failure::DISK:
                stop(Problem::DISK);
                return;
            default:
                stop(Problem::NO_FILE);
                return;
        }
    }
    _queue.pop_front();
    // A launcher that only passed its check was not replaced, so it needs no restart.
    const bool launcher = !item.check_only && item.download.file == _manifest->launcher.file;
    bool placed = true;
    if (item.check_only)
        placed = _files->record(item.download.file, item.download.sha256);
    else if (launcher)
        placed = _files->install(item.download, item.executable, _manifest->version);
    else
        _staged.push_back(item.download);  // put in place with the rest of its version
    if (!placed) {
        stop(Problem::DISK);
        return;
    }
    _installed += item.download.size;
    set_done(_installed);
    if (launcher) {
        // Set before the signal, because restart_failed() does nothing unless the halt is on, and
        // a listener may call it at once. next() is not called, so the rest of the queue waits.
        _halted = true;
        restart_needed.emit();
        return;
    }
    next();
}

void LauncherUpdate::restart_failed() {
    if (_stage == Stage::FETCHING && _halted) stop(Problem::NO_START);
}

// Problem and stage are set before changed goes out, so listeners read the new state. Queue and
// staged parts stay until the next check() clears them.
void LauncherUpdate::stop(Problem problem) {
    _fetch.cancel();
    _problem = problem;
    _stage = Stage::FAILED;
    changed.emit();
}

void LauncherUpdate::set_done(int64_t done) {
    // update() calls this every frame while fetching; listeners hear of it only when the number
    // moved.
    if (done == _done) return;
    _done = done;
    changed.emit();
}

std::string LauncherUpdate::playable() const {
    // Empty outside READY, so no game is offered while its files may be about to change.
    if (_stage != Stage::READY || !_files) return "";
    return _files->playable();
}

bool LauncherUpdate::checking_files() const {
    return _stage == Stage::FETCHING && _fetch.hashing();
}

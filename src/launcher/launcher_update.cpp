#include "launcher/launcher_update.h"

#include "engine/log.h"
#include "engine/text.h"

LauncherUpdate::LauncherUpdate(engine::Clock& clock) : _clock(clock), _fetch(clock) {
    _fetch.finished.connect([this](bool ok) { fetched(ok); });
}

void LauncherUpdate::begin(std::string base_url, const std::string& into) {
    _base = std::move(base_url);
    _files = std::make_unique<LauncherFiles>(into);
    _files->clear_old();
    check();
}

void LauncherUpdate::check() {
    _fetch.cancel();
    _queue.clear();
    _request.cancel();
    _asking = Asking::NOTHING;
    _halted = false;
    _stage = Stage::CHECKING;
    _problem = Problem::NONE;
    _offline = false;
    changed.emit();
    if (_base.empty()) {
        without_site();
        return;
    }
    // The manifest names programs that are run: plain http only to this machine.
    std::optional<FileFetch::Address> address = FileFetch::parse_address(_base);
    if (!address || (!address->tls && !FileFetch::is_loopback(address->host))) {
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
        refuse(int(_request.error()), 0);
        return;
    }
    _asking = Asking::MANIFEST;
}

void LauncherUpdate::update() {
    if (_asking != Asking::NOTHING) poll_manifest();
    if (_stage != Stage::FETCHING || _halted) return;
    _fetch.poll();
    if (_stage == Stage::FETCHING && !_halted && _fetch.running())
        set_done(_installed + _fetch.fetched());
}

void LauncherUpdate::poll_manifest() {
    _request.poll();
    if (_request.busy()) return;
    const bool answered = _request.state() == engine::HttpClient::State::DONE;
    const int status = _request.status();
    if (!answered || status != 200) {
        _asking = Asking::NOTHING;
        refuse(int(_request.error()), status);
        return;
    }
    if (_asking == Asking::MANIFEST) {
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

void LauncherUpdate::accept(const std::string& bytes, const std::string& signature) {
    if (_key.empty() || !LauncherManifest::is_signed(bytes, signature, _key)) {
        engine::Log::error("Launcher: the manifest from " + _base +
                           " is not signed by the downloads key");
        _manifest.reset();
        without_site();
        return;
    }
    std::optional<LauncherManifest> read = LauncherManifest::read(bytes);
    if (!read) {
        refuse(0, 200);
        return;
    }
    if (read->launcher.file != _launcher_name) {
        engine::Log::error("Launcher: the manifest names the launcher " + read->launcher.file);
        _manifest.reset();
        without_site();
        return;
    }
    _manifest = std::move(read);
    _queue.clear();
    _total = 0;
    _done = 0;
    _installed = 0;
    const LauncherManifest& m = *_manifest;
    for (const LauncherManifest::Download* d : {&m.launcher, &m.engine, &m.game}) {
        const bool executable = d != &m.game;
        if (_files->needs(*d)) {
            _queue.push_back({*d, executable, false});
        } else if (!_files->trusted(d->file)) {
            _queue.push_back({*d, executable, true});
        } else {
            continue;
        }
        _total += d->size;
    }
    next();
}

void LauncherUpdate::without_site() {
    if (!_files->playable().empty()) {
        _stage = Stage::READY;
        _offline = true;
        changed.emit();
        return;
    }
    stop(Problem::NO_SITE);
}

void LauncherUpdate::next() {
    if (_queue.empty()) {
        if (!_files->record_game(*_manifest)) {
            stop(Problem::DISK);
            return;
        }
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
    if (_stage != Stage::FETCHING || _queue.empty()) return;
    Queued item = _queue.front();
    if (!ok) {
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
    const bool placed = item.check_only ? _files->record(item.download.file, item.download.sha256)
                                        : _files->install(item.download, item.executable);
    if (!placed) {
        stop(Problem::DISK);
        return;
    }
    _installed += item.download.size;
    set_done(_installed);
    if (!item.check_only && item.download.file == _manifest->launcher.file) {
        _halted = true;
        restart_needed.emit();
        return;
    }
    next();
}

void LauncherUpdate::restart_failed() {
    if (_stage == Stage::FETCHING && _halted) stop(Problem::NO_START);
}

void LauncherUpdate::stop(Problem problem) {
    _fetch.cancel();
    _problem = problem;
    _stage = Stage::FAILED;
    changed.emit();
}

void LauncherUpdate::set_done(int64_t done) {
    if (done == _done) return;
    _done = done;
    changed.emit();
}

std::string LauncherUpdate::playable() const {
    if (_stage != Stage::READY || !_files) return "";
    return _files->playable();
}

bool LauncherUpdate::checking_files() const {
    return _stage == Stage::FETCHING && _fetch.hashing();
}

#pragma once
// Shared pieces of the launcher tests: releases made in memory, signed with a test key, and
// a loop that drives a downloads site and a launcher object together.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "../engine/temp_dir.h"
#include "download_server.h"
#include "engine/digest.h"
#include "engine/signature.h"
#include "engine/text.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_manifest.h"

namespace launcher_test {

inline LauncherManifest::Download download_of(const std::string& file, const std::string& bytes) {
    return {file, int64_t(bytes.size()), engine::Digest::hex(engine::Digest::sha256(bytes))};
}

inline std::string download_json(const LauncherManifest::Download& d) {
    return engine::Text::format(R"({"file": "%s", "size": %d, "sha256": "%s"})", d.file, d.size,
                                d.sha256);
}

// A release of three small files, served by a DownloadServer with its signed manifest.
struct Release {
    std::string version = "1.2.0";
    std::string launcher = "launcher bytes v1";
    std::string engine = "engine bytes v1, a little longer";
    std::string game = "game package bytes v1";
    std::string launcher_name = "mirelands";
    std::string engine_name = "mirelands-game";
    std::string notes = R"([{"date": "2024-03-09", "version": "1.2.0", "title": "Spring",
                            "text": "New paths through the marsh."}])";

    std::string manifest() const {
        return "{\"version\": \"" + version +
               "\", \"launcher\": " + download_json(download_of(launcher_name, launcher)) +
               ", \"engine\": " + download_json(download_of(engine_name, engine)) +
               ", \"game\": " + download_json(download_of(engine_name + ".pck", game)) +
               ", \"notes\": " + notes + "}";
    }
    void serve(DownloadServer& server, const std::string& secret) const {
        const std::string m = manifest();
        server.put("manifest.json", m);
        server.put("manifest.json.sig",
                   engine::Signature::hex(engine::Signature::sign(secret, m)) + "\n");
        server.put(launcher_name, launcher);
        server.put(engine_name, engine);
        server.put(engine_name + ".pck", game);
    }
};

// A fixed test key, so failures repeat.
inline std::string secret_key() {
    return std::string(32, '\x5a');
}
inline std::string public_hex() {
    return engine::Signature::hex(engine::Signature::public_of(secret_key()));
}

// Polls the server and `step` until `done` holds or about `msec` of real time passed.
inline bool pump(DownloadServer& server, const std::function<void()>& step,
                 const std::function<bool()>& done, int msec = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        server.poll();
        step();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Runs `body` in a child process that is killed (SIGKILL, as by a crash or a power cut of the
// process) just before the `nth` step (from 1) that changes the install folder: a rename, a
// sync of a part, a removal or a write of the record. `body` gets the hook to give to the
// folder's LauncherFiles. True when the kill came, false when the body ran to its end first.
inline bool killed_at(int nth, const std::function<void(LauncherFiles::StepHook)>& body) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        int seen = 0;
        body([&seen, nth](std::string_view, const std::string&) {
            if (++seen == nth) ::raise(SIGKILL);
        });
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace launcher_test

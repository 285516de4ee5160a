#pragma once
// Downloads one file that the manifest names into its ".part" in the install folder, resuming
// an earlier part with a byte range, and checks the part's SHA-256 before it reports success.
// The received bytes are gathered into blocks of WRITE_BLOCK, each written to the part in one
// write on a thread of its own and, beside that, hashed from memory on another; a part kept
// from earlier is read back and hashed once, on that thread, while the rest arrives. So the
// main thread never blocks on the disk or the hashing, and no byte is read back twice. The part
// must end at the manifest's size with nothing after it, and hold that size on disk when the check
// ends. Body reading runs in portions bounded per frame on the main thread: at most
// READ_BUDGET_MSEC in reads of READ_CHUNK. Only https is spoken, except to this machine. It can
// also check a whole part or an installed file in place, one HASH_SLICE a frame, for a file whose
// size or time changed since it was recorded.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/digest.h"
#include "engine/http_client.h"
#include "engine/signal.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_manifest.h"

class FileFetch {
public:
    using Download = LauncherManifest::Download;
    enum class Failure { NONE, CONNECTION, REFUSED, STALLED, CORRUPT, DISK };

    static constexpr int HTTPS_PORT = 443;
    static constexpr int HTTP_PORT = 80;
    static constexpr int64_t STALL_MSEC = 20000;
    static constexpr size_t READ_CHUNK = 256 * 1024;
    static constexpr int64_t READ_BUDGET_MSEC = 8;
    static constexpr int64_t HASH_SLICE = 8 * 1024 * 1024;
    static constexpr size_t WRITE_BLOCK = 4 * 1024 * 1024;    // bytes of one write to the part
    static constexpr int64_t MAX_BACKLOG = 16 * 1024 * 1024;  // not yet written and hashed
    static constexpr int WHOLE = 200;
    static constexpr int PARTIAL = 206;

    // A downloads address "scheme://host[:port]/path/"; its path here is the base path, the
    // text after the host's "/".
    using Address = engine::HttpClient::Address;

    explicit FileFetch(engine::Clock& clock = engine::Clock::system());
    ~FileFetch();
    FileFetch(const FileFetch&) = delete;
    FileFetch& operator=(const FileFetch&) = delete;

    engine::Signal<bool> finished;  // once per start: true after a passed check

    void start(std::string_view base_url, const Download& what, LauncherFiles& files);
    void check_installed(const Download& what, LauncherFiles& files);  // hashes the file itself
    void poll();                                                       // one frame's step
    void cancel();  // closes everything, keeps the part, announces nothing

    bool running() const { return _phase != Phase::IDLE; }
    bool hashing() const { return _phase == Phase::HASHING || _phase == Phase::CHECKING; }
    const Download& download() const { return _download; }
    int64_t fetched() const { return _fetched; }
    Failure failure() const { return _failure; }

    // "scheme://host[:port]/path": nothing for an address that cannot be used.
    static std::optional<Address> parse_address(std::string_view base_url);
    static bool is_loopback(std::string_view host) {  // localhost, 127.0.0.0/8, [::1]
        return engine::HttpClient::is_loopback(host);
    }
    static std::string encode(std::string_view name);  // percent-encoding of a file name

private:
    // TRANSFER receives (the part hashed behind it); CHECKING waits for that hashing to end;
    // HASHING checks a whole file from disk, one slice a frame.
    enum class Phase { IDLE, TRANSFER, CHECKING, HASHING };
    class PartWriter;
    // What the body sink decided while the client ran.
    enum class Halt { NONE, COMPLETE, OVERFLOW, DISK, REFUSED, RESTART };

    bool begin_request(bool ranged);
    bool on_chunk(std::string_view chunk);
    Halt open_for_answer();
    void step_transfer();
    void finish_transfer(std::string_view ending);  // how the answer ended, for a short part
    void hand_over();                               // the gathered bytes go to the writing
    bool written();  // false, logged, after a failed write of the part
    void begin_check(const std::string& path, bool installed);
    void hash_slice();
    void judge(bool whole, const std::string& digest);  // the check's verdict
    void close_part();  // the part opened on this thread (before the writing, or a check)
    void fail(Failure failure);
    void succeed();

    engine::Clock& _clock;
    engine::HttpClient _client;
    LauncherFiles* _files = nullptr;
    Download _download;
    std::string _url;
    Phase _phase = Phase::IDLE;
    Failure _failure = Failure::NONE;
    int64_t _fetched = 0;
    std::FILE* _part = nullptr;
    bool _part_opened = false;  // the answer's part was opened (the answer's body began)
    bool _restarted = false;    // a misplaced range already started the part over
    Halt _halt = Halt::NONE;
    int64_t _last_byte_msec = 0;
    std::unique_ptr<PartWriter> _writer;  // writes and hashes what the transfer received
    std::vector<char> _block;             // received bytes not written yet
    std::unique_ptr<engine::Digest> _digest;
    int64_t _hashed = 0;
    bool _checking_installed = false;
    std::string _check_path;
    std::vector<char> _buffer;  // one slice, kept between checks
};

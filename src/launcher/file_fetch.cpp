#include "launcher/file_fetch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/text.h"

namespace {

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first byte of a Content-Range "bytes FIRST-LAST/TOTAL", or -1 when it has another shape.
int64_t range_start(std::string_view value) {
    if (value.substr(0, 6) != "bytes ") return -1;
    value.remove_prefix(6);
    size_t dash = value.find('-');
    if (dash == std::string_view::npos || dash > 18 || !all_digits(value.substr(0, dash)))
        return -1;
    int64_t first = 0;
    for (char c : value.substr(0, dash)) first = first * 10 + (c - '0');
    return first;
}

std::string system_error() {
    return std::strerror(errno);
}

}  // namespace

// Writes a part and hashes it on two threads of its own, so that the main thread neither waits
// for the disk nor hashes, and the writing and the hashing run side by side. Each block the
// transfer hands over goes to both: one thread writes it at the part's end, the other hashes
// it from memory, in the order of the part, after the bytes an earlier attempt left (read back
// from disk once). The block is used again when both are done with it; backlog() counts what
// the two still hold, and the transfer waits while that is much, so memory stays bounded. After
// a failed write nothing more is written. Dropping it writes what is still queued (kept for a
// resume), closes the part and joins the threads.
class FileFetch::PartWriter {
public:
    static constexpr size_t READ = 1024 * 1024;  // a read of the kept part

    PartWriter(std::string path, std::FILE* part, int64_t kept)
        : _path(std::move(path)), _part(part), _kept(kept) {
        _writing = std::thread([this] { write_all(); });
        _hashing = std::thread([this] { hash_all(); });
    }
    ~PartWriter() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _closing = true;
        }
        _wake.notify_all();
        _writing.join();
        _hashing.join();
    }
    PartWriter(const PartWriter&) = delete;
    PartWriter& operator=(const PartWriter&) = delete;

    void add(std::vector<char> bytes) {
        auto block = std::make_shared<Block>();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _backlog += int64_t(bytes.size());
            block->bytes = std::move(bytes);
            _to_write.push_back(block);
            _to_hash.push_back(std::move(block));
        }
        _wake.notify_all();
    }
    void finish() {  // no more blocks follow: all are written and hashed, the part closed
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _finished = true;
        }
        _wake.notify_all();
    }
    int64_t backlog() const {  // bytes handed over and not both written and hashed yet
        std::lock_guard<std::mutex> lock(_mutex);
        return _backlog;
    }
    std::string error() const {  // the system's text of a failed write or close, or ""
        std::lock_guard<std::mutex> lock(_mutex);
        return _error;
    }
    std::vector<char> spare() {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_spares.empty()) return {};
        std::vector<char> block = std::move(_spares.back());
        _spares.pop_back();
        block.clear();
        return block;
    }
    bool done() const { return _done.load(); }
    // After done() following finish(): the bytes hashed, -1 when the kept part could not be
    // read back whole; and their digest in hex.
    int64_t hashed() const { return _hashed; }
    const std::string& digest() const { return _digest; }

private:
    struct Block {
        std::vector<char> bytes;
        int users = 2;  // the writing and the hashing
    };
    using Shared = std::shared_ptr<Block>;

    void release(Block& block) {  // under the lock
        if (--block.users > 0) return;
        _backlog -= int64_t(block.bytes.size());
        if (_spares.size() < 8) _spares.push_back(std::move(block.bytes));
    }
    void write_all() {
        while (true) {
            Shared block;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _wake.wait(lock, [&] { return _closing || _finished || !_to_write.empty(); });
                if (_to_write.empty()) break;  // all written
                block = std::move(_to_write.front());
                _to_write.pop_front();
            }
            std::string failed;
            if (error().empty() && std::fwrite(block->bytes.data(), 1, block->bytes.size(),
                                               _part) != block->bytes.size())
                failed = system_error();
            std::lock_guard<std::mutex> lock(_mutex);
            if (_error.empty()) _error = failed;
            release(*block);
            _wake.notify_all();
        }
        const bool closed = std::fclose(_part) == 0;
        std::lock_guard<std::mutex> lock(_mutex);
        if (_error.empty() && !closed) _error = system_error();
        _all_written = true;
        _wake.notify_all();
    }
    // The kept part from disk; false when it is not there whole any more (changed meanwhile).
    bool hash_kept(engine::Digest& digest, int64_t& hashed) {
        if (_kept == 0) return true;
        std::FILE* disk = std::fopen(_path.c_str(), "rb");
        if (!disk) return false;
        std::vector<char> buffer(READ);
        bool whole = true;
        while (hashed < _kept) {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                if (_closing) break;
            }
            const size_t want = size_t(std::min<int64_t>(_kept - hashed, int64_t(READ)));
            const size_t got = std::fread(buffer.data(), 1, want, disk);
            digest.update(std::string_view(buffer.data(), got));
            hashed += int64_t(got);
            if (got != want) {
                whole = false;
                break;
            }
        }
        std::fclose(disk);
        return whole;
    }
    void hash_all() {
        engine::Digest digest(engine::Digest::Kind::SHA256);
        int64_t hashed = 0;
        bool readable = hash_kept(digest, hashed);
        while (true) {
            Shared block;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _wake.wait(lock, [&] { return _closing || _finished || !_to_hash.empty(); });
                if (_closing || _to_hash.empty()) break;  // all hashed, or given up
                block = std::move(_to_hash.front());
                _to_hash.pop_front();
            }
            // Past a kept part that could not be read the digest is void; the blocks are still
            // let go, so that the transfer never waits for them.
            if (readable) {
                digest.update(std::string_view(block->bytes.data(), block->bytes.size()));
                hashed += int64_t(block->bytes.size());
            }
            std::lock_guard<std::mutex> lock(_mutex);
            release(*block);
        }
        _hashed = readable ? hashed : -1;
        _digest = engine::Digest::hex(digest.finish());
        // Done once the part is closed too, so that its size on disk can be judged.
        std::unique_lock<std::mutex> lock(_mutex);
        _wake.wait(lock, [&] { return _all_written; });
        _done.store(true);
    }

    const std::string _path;
    std::FILE* const _part;  // owned: closed by the writing thread
    const int64_t _kept;     // bytes of the part from an earlier attempt
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Shared> _to_write;
    std::deque<Shared> _to_hash;  // in the order of the part
    std::vector<std::vector<char>> _spares;
    int64_t _backlog = 0;
    bool _finished = false;
    bool _closing = false;
    bool _all_written = false;  // the writing thread has closed the part
    std::string _error;
    std::atomic<bool> _done{false};
    int64_t _hashed = 0;  // written before _done is set
    std::string _digest;
    std::thread _writing;
    std::thread _hashing;
};

FileFetch::FileFetch(engine::Clock& clock) : _clock(clock) {
}

FileFetch::~FileFetch() {
    _writer.reset();
    close_part();
}

std::optional<FileFetch::Address> FileFetch::parse_address(std::string_view url) {
    std::optional<Address> a = engine::HttpClient::parse_address(url);
    if (a) a->path.erase(0, 1);  // the base path follows the host's "/"
    return a;
}

std::string FileFetch::encode(std::string_view name) {
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += DIGITS[c >> 4];
            out += DIGITS[c & 15];
        }
    }
    return out;
}

void FileFetch::start(std::string_view base_url, const Download& what, LauncherFiles& files) {
    cancel();
    _files = &files;
    _download = what;
    _failure = Failure::NONE;
    _restarted = false;
    _checking_installed = false;
    _fetched = files.fetched(what);
    std::optional<Address> address = parse_address(base_url);
    // Plain http only to this machine: anything else could hand over a program to run.
    if (!address || !engine::HttpClient::private_to(*address)) {
        engine::Log::error("Launcher: cannot fetch from " + std::string(base_url));
        fail(Failure::CONNECTION);
        return;
    }
    _url = std::string(address->tls ? "https://" : "http://") + address->host + ":" +
           std::to_string(address->port) + "/" + address->path + encode(what.file);
    if (_fetched == what.size) {
        begin_check(files.part_path(what.file), false);
        return;
    }
    begin_request(_fetched > 0);
}

void FileFetch::check_installed(const Download& what, LauncherFiles& files) {
    cancel();
    _files = &files;
    _download = what;
    _failure = Failure::NONE;
    _fetched = 0;
    begin_check(files.path(what.file), true);
}

bool FileFetch::begin_request(bool ranged) {
    engine::HttpClient::Request r;
    r.url = _url;
    r.headers = {"Accept: */*"};
    if (ranged) r.range_first = _fetched;
    r.max_body_bytes = size_t(INT64_MAX);  // the sink itself refuses what passes the size
    r.read_bytes = READ_CHUNK;
    // Reads of READ_CHUNK, four of them a client poll (each held chunk costs the client a copy);
    // the frame's budget counts polls.
    r.poll_body_bytes = 4 * READ_CHUNK;
    r.connect_timeout_msec = int(2 * STALL_MSEC);  // the stall rule below ends a slow connect
    r.total_timeout_msec = 1 << 30;
    r.body_sink = [this](std::string_view chunk) { return on_chunk(chunk); };
    _part_opened = false;
    _halt = Halt::NONE;
    _last_byte_msec = _clock.now_msec();
    _phase = Phase::TRANSFER;
    if (!_client.start(std::move(r))) {
        fail(Failure::CONNECTION);
        return false;
    }
    return true;
}

FileFetch::Halt FileFetch::open_for_answer() {
    const int status = _client.status();
    const std::string part = _files->part_path(_download.file);
    const char* mode = "ab";
    if (status == WHOLE) {
        _fetched = 0;
        mode = "wb";
    } else if (status == PARTIAL) {
        // The range must begin where the part ends, or the part would be spliced wrong.
        if (range_start(_client.header("Content-Range")) != _fetched) {
            if (!_restarted) return Halt::RESTART;
            engine::Log::error(
                engine::Text::format("Launcher: %s answered HTTP %d", _download.file, status));
            return Halt::REFUSED;
        }
    } else {
        engine::Log::error(
            engine::Text::format("Launcher: %s answered HTTP %d", _download.file, status));
        return Halt::REFUSED;
    }
    _part = std::fopen(part.c_str(), mode);
    if (!_part) {
        engine::Log::error("Launcher: cannot write " + part + " (" + system_error() + ")");
        return Halt::DISK;
    }
    std::setvbuf(_part, nullptr, _IONBF, 0);  // written in whole blocks of our own
    // The bytes go right after the part's own: a part that is not that long any more
    // (changed by something else meanwhile) starts over rather than being spliced wrong.
    if (std::fseek(_part, 0, SEEK_END) != 0 || std::ftell(_part) != _fetched) {
        close_part();
        if (status == PARTIAL && !_restarted) return Halt::RESTART;
        engine::Log::error("Launcher: cannot write " + part + " (it changed meanwhile)");
        return Halt::DISK;
    }
    // The kept bytes are hashed once, from disk; the new ones as they arrive.
    _writer = std::make_unique<PartWriter>(part, std::exchange(_part, nullptr), _fetched);
    _block.clear();
    _block.reserve(WRITE_BLOCK);
    _part_opened = true;
    return Halt::NONE;
}

bool FileFetch::on_chunk(std::string_view chunk) {
    if (_halt != Halt::NONE) return false;
    if (!_part_opened) {
        _halt = open_for_answer();
        if (_halt != Halt::NONE) return false;
    }
    _last_byte_msec = _clock.now_msec();
    if (int64_t(chunk.size()) > _download.size - _fetched) {
        _halt = Halt::OVERFLOW;
        return false;
    }
    _block.insert(_block.end(), chunk.begin(), chunk.end());
    _fetched += int64_t(chunk.size());
    if (_block.size() >= WRITE_BLOCK || _fetched == _download.size) hand_over();
    if (_fetched == _download.size) {
        _halt = Halt::COMPLETE;  // whatever the server would still send is not read
        return false;
    }
    return true;
}

void FileFetch::hand_over() {
    if (_block.empty() || !_writer) return;
    std::vector<char> next = _writer->spare();
    _writer->add(std::exchange(_block, std::move(next)));
    _block.reserve(WRITE_BLOCK);
}

bool FileFetch::written() {
    if (!_writer) return true;
    const std::string error = _writer->error();
    if (error.empty()) return true;
    engine::Log::error("Launcher: cannot write " + _files->part_path(_download.file) + " (" +
                       error + ")");
    return false;
}

void FileFetch::poll() {
    if (_phase == Phase::HASHING) {
        hash_slice();
        return;
    }
    if (_phase == Phase::CHECKING) {
        if (_writer->done()) {
            if (!written()) {
                fail(Failure::DISK);
                return;
            }
            const bool whole = _writer->hashed() == _download.size;
            const std::string digest = _writer->digest();
            _writer.reset();
            // The part on disk must hold just those bytes: nothing added or cut meanwhile.
            judge(whole && engine::Files::size(_files->part_path(_download.file)) == _download.size,
                  digest);
        }
        return;
    }
    if (_phase == Phase::TRANSFER) step_transfer();
}

void FileFetch::step_transfer() {
    const int64_t began = _clock.now_msec();
    while (_phase == Phase::TRANSFER) {
        // The writing or the hashing lags (a slow disk, or a long kept part being hashed):
        // nothing more is read until they catch up, so what waits in memory stays bounded, and
        // that wait is ours, not the server's.
        if (_writer && _writer->backlog() >= MAX_BACKLOG) {
            _last_byte_msec = _clock.now_msec();
            break;
        }
        const uint64_t before = _client.body_bytes();
        _client.poll();
        if (_halt != Halt::NONE) {
            const Halt halt = _halt;
            _halt = Halt::NONE;
            switch (halt) {
                case Halt::COMPLETE:
                    finish_transfer("");
                    return;
                case Halt::OVERFLOW:
                    engine::Log::error("Launcher: " + _download.file +
                                       " is longer than the manifest says");
                    _block.clear();
                    _writer.reset();
                    _files->discard(_download);
                    _fetched = 0;
                    fail(Failure::CORRUPT);
                    return;
                case Halt::DISK:
                    fail(Failure::DISK);
                    return;
                case Halt::REFUSED:
                    fail(Failure::REFUSED);
                    return;
                case Halt::RESTART:
                    _block.clear();
                    _writer.reset();
                    close_part();
                    _files->discard(_download);
                    _fetched = 0;
                    _restarted = true;
                    _client.cancel();
                    begin_request(false);
                    return;
                case Halt::NONE:
                    break;
            }
        }
        if (_client.state() == engine::HttpClient::State::DONE) {
            if (!_part_opened) {
                const Halt halt = open_for_answer();  // an answer without a body
                if (halt == Halt::RESTART || halt == Halt::REFUSED) {
                    fail(Failure::REFUSED);
                    return;
                }
                if (halt == Halt::DISK) {
                    fail(Failure::DISK);
                    return;
                }
            }
            finish_transfer("the answer ended there");
            return;
        }
        if (_client.state() == engine::HttpClient::State::FAILED) {
            const engine::HttpClient::Error e = _client.error();
            if (e == engine::HttpClient::Error::RECEIVE ||
                e == engine::HttpClient::Error::TIMEOUT) {
                // The answer broke off: a short part, kept for a resume.
                finish_transfer(e == engine::HttpClient::Error::TIMEOUT
                                    ? "the download took too long"
                                    : "the connection broke");
                return;
            }
            fail(Failure::CONNECTION);
            return;
        }
        if (!written()) {
            fail(Failure::DISK);
            return;
        }
        if (_client.body_bytes() == before || _clock.now_msec() - began >= READ_BUDGET_MSEC) break;
    }
    if (_phase == Phase::TRANSFER && _clock.now_msec() - _last_byte_msec > STALL_MSEC) {
        engine::Log::error(engine::Text::format(
            "Launcher: %s from %s stalled: no byte for %d s, after %d of its %d bytes",
            _download.file, _url, STALL_MSEC / 1000, _fetched, _download.size));
        fail(Failure::STALLED);
    }
}

void FileFetch::finish_transfer(std::string_view ending) {
    _client.cancel();
    hand_over();
    if (_fetched != _download.size) {
        _writer.reset();  // what came is on disk before the next attempt looks at the part
        if (!written()) {
            fail(Failure::DISK);
            return;
        }
        engine::Log::error(engine::Text::format(
            "Launcher: %s from %s ended after %d of its %d bytes (%s); the next try resumes there",
            _download.file, _url, _fetched, _download.size, ending));
        fail(Failure::STALLED);
        return;
    }
    _writer->finish();
    _phase = Phase::CHECKING;  // poll() waits for the writing and the hashing to end
}

void FileFetch::begin_check(const std::string& path, bool installed) {
    _checking_installed = installed;
    _check_path = path;
    _part = std::fopen(path.c_str(), "rb");
    if (!_part) {
        engine::Log::error("Launcher: cannot read " + path + " (" + system_error() + ")");
        fail(Failure::DISK);
        return;
    }
    _digest = std::make_unique<engine::Digest>(engine::Digest::Kind::SHA256);
    _hashed = 0;
    _phase = Phase::HASHING;
}

void FileFetch::hash_slice() {
    if (_buffer.empty()) _buffer.resize(size_t(HASH_SLICE));
    std::vector<char>& buffer = _buffer;
    const size_t want = size_t(std::min<int64_t>(HASH_SLICE, _download.size - _hashed));
    const size_t got = want ? std::fread(buffer.data(), 1, want, _part) : 0;
    _digest->update(std::string_view(buffer.data(), got));
    _hashed += int64_t(got);
    if (_hashed < _download.size && got > 0) return;
    // A file longer than the size is not the file either.
    const bool longer = std::fgetc(_part) != EOF;
    close_part();
    const std::string digest = engine::Digest::hex(_digest->finish());
    _digest.reset();
    judge(_hashed == _download.size && !longer, digest);
}

void FileFetch::judge(bool whole, const std::string& digest) {
    if (!whole || digest != _download.sha256) {
        if (_checking_installed) {
            engine::Log::error("Launcher: " + _download.file +
                               " changed on disk; it is fetched again");
        } else {
            engine::Log::error("Launcher: " + _download.file +
                               " is not the file the manifest names");
            _files->discard(_download);
            _fetched = 0;
        }
        fail(Failure::CORRUPT);
        return;
    }
    _phase = Phase::IDLE;
    finished.emit(true);
}

void FileFetch::close_part() {
    if (_part) std::fclose(_part);
    _part = nullptr;
}

void FileFetch::cancel() {
    _client.cancel();
    hand_over();      // what came is kept for a resume
    _writer.reset();  // written out and closed
    _block.clear();
    close_part();
    _digest.reset();
    _halt = Halt::NONE;
    _phase = Phase::IDLE;
}

void FileFetch::fail(Failure failure) {
    cancel();
    _failure = failure;
    finished.emit(false);
}

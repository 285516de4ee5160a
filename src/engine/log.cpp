/*
 * Each line logged goes through one atomic pointer to the current sink, which is the standard
 * streams unless another has been installed. A capture installs itself when constructed and puts
 * the former sink back when destroyed.
 */
#include "engine/log.h"

#include <atomic>
#include <cstdio>

namespace engine {

namespace {

class StandardSink : public LogSink {
public:
    void write(Channel channel, std::string_view line) override {
        // Held over text, newline and flush, so lines from several threads don't mix.
        std::lock_guard<std::mutex> lock(_mutex);
        FILE* out = channel == Channel::PROGRESS ? stdout : stderr;
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
        std::fflush(out);
    }

private:
    std::mutex _mutex;
};

StandardSink g_standard;
// Never null, so emit can call through it unchecked.
std::atomic<LogSink*> g_sink{&g_standard};

void emit(LogSink::Channel channel, std::string_view line) {
    g_sink.load(std::memory_order_acquire)->write(channel, line);
}

}  // namespace

void Log::error(std::string_view line) { emit(LogSink::Channel::ERROR, line); }
void Log::warning(std::string_view line) { emit(LogSink::Channel::WARNING, line); }
void Log::progress(std::string_view line) { emit(LogSink::Channel::PROGRESS, line); }

LogSink* Log::set_sink(LogSink* sink) {
    LogSink* old = g_sink.exchange(sink ? sink : &g_standard, std::memory_order_acq_rel);
    // The built-in sink is reported as nullptr, which restores it when passed back to set_sink.
    return old == &g_standard ? nullptr : old;
}

LogCapture::LogCapture() { _previous = Log::set_sink(this); }
// Nested captures must end in reverse order of creation, or a sink that is already destroyed could
// be reinstalled.
LogCapture::~LogCapture() { Log::set_sink(_previous); }

void LogCapture::write(Channel channel, std::string_view line) {
    std::lock_guard<std::mutex> lock(_mutex);
    (channel == Channel::PROGRESS ? _progress : _errors).emplace_back(line);
}

// Returns a copy made under the lock, so the caller can read it while other threads go on logging.
std::vector<std::string> LogCapture::errors() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _errors;
}

std::vector<std::string> LogCapture::progress() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _progress;
}

bool LogCapture::has_error_containing(std::string_view part) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const std::string& line : _errors) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _errors.clear();
    _progress.clear();
}

}  // namespace engine

#pragma once
// The error log and the progress log. Errors and warnings are lines of the form
// "Component: sentence" on standard error; progress lines go to standard output. Both pass
// through one sink, which tests replace to assert exact lines. Safe to call from any thread.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LogSink {
public:
    enum class Channel { ERROR, WARNING, PROGRESS };
    virtual ~LogSink() = default;
    virtual void write(Channel channel, std::string_view line) = 0;  // one line, no newline
};

class Log {
public:
    static void error(std::string_view line);     // an error: "Component: sentence"
    static void warning(std::string_view line);   // a warning, same form, also to standard error
    static void progress(std::string_view line);  // progress on standard output
    static LogSink* set_sink(
        LogSink* sink);  // nullptr restores the standard streams; gives the old
};

// Collects every line while it lives, in place of the standard streams. For tests.
class LogCapture : public LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void write(Channel channel, std::string_view line) override;
    std::vector<std::string> errors() const;    // errors and warnings, in order
    std::vector<std::string> progress() const;  // progress lines, in order
    bool has_error_containing(std::string_view part) const;
    void clear();

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _errors;
    std::vector<std::string> _progress;
    LogSink* _previous = nullptr;
};

}  // namespace engine

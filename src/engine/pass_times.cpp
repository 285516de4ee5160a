/*
 * Books CPU, wall and GPU time to named stretches of drawing and logs their averages per frame.
 * The state sits in one object without a lock, and a single function closes the running stretch
 * and opens the next, so at most one is open. Calls that name a pass lead there; the call for a
 * shown frame closes the last pass, adds up the frame's CPU time and, when the interval is over,
 * logs the report, which empties the sums.
 */
#include "engine/pass_times.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

#include "engine/gl_calls.h"
#include "engine/log.h"

namespace engine {

namespace {

struct Booked {
    double cpu_ms = 0, wall_ms = 0, gpu_ms = 0;
};

struct Books {
    bool on = false;
    std::string tree = "screen";
    std::string running;  // "" : no pass
    double cpu_at = 0, wall_at = 0;
    uint32_t query = 0;
    bool query_open = false;
    std::map<std::string, Booked> passes;
    // Negative marks a time not taken yet: no earlier frame to measure from, no report interval
    // begun.
    double frame_cpu_at = -1, frames_cpu_ms = 0, reported_at = -1;
    int64_t frames = 0;
};

Books& books() {
    static Books b;
    return b;
}

double cpu_ms_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double wall_ms_now() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ends the running pass (the GL finished) and starts `next`.
void change_to(const std::string& next) {
    Books& b = books();
    // Draws in a row under one name stay in one stretch and cost no glFinish.
    if (next == b.running) return;
    glFinish();
    // Read after glFinish, so the work it waited for counts for the pass that ends.
    const double cpu = cpu_ms_now(), wall = wall_ms_now();
    // GL allows one active GL_TIME_ELAPSED query at a time and gives a result only after its end,
    // so the single query object is ended here, read below and begun again for the next pass.
    if (b.query_open) {
        glEndQuery(GL_TIME_ELAPSED);
        b.query_open = false;
    }
    if (!b.running.empty()) {
        Booked& p = b.passes[b.running];
        p.cpu_ms += cpu - b.cpu_at;
        p.wall_ms += wall - b.wall_at;
        if (b.query) {
            uint64_t ns = 0;
            glGetQueryObjectui64v(b.query, GL_QUERY_RESULT, &ns);  // finished: no wait
            p.gpu_ms += double(ns) / 1e6;
        }
    }
    b.running = next;
    b.cpu_at = cpu_ms_now();  // the books' own time is nobody's
    b.wall_at = wall_ms_now();
    if (!next.empty()) {
        if (!b.query) glGenQueries(1, &b.query);
        glBeginQuery(GL_TIME_ELAPSED, b.query);
        b.query_open = true;
    }
}

}  // namespace

void PassTimes::set_on(bool on) {
    books().on = on;
}

bool PassTimes::on() {
    return books().on;
}

void PassTimes::tree(std::string_view name) {
    if (books().on) books().tree = std::string(name);
}

void PassTimes::batch(std::string_view shader) {
    Books& b = books();
    if (!b.on) return;
    change_to(b.tree + "/" + std::string(shader.empty() ? "plain" : shader));
}

void PassTimes::pass(std::string_view name) {
    if (books().on) change_to(std::string(name));
}

void PassTimes::between() {
    if (books().on) change_to("");
}

void PassTimes::frame_shown(double line_msec) {
    Books& b = books();
    if (!b.on) return;
    between();
    const double cpu = cpu_ms_now();
    if (b.frame_cpu_at >= 0) {
        b.frames_cpu_ms += cpu - b.frame_cpu_at;
        b.frames++;
    }
    b.frame_cpu_at = cpu;
    const double wall = wall_ms_now();
    // The first call only starts the interval, so no line comes before line_msec has passed.
    if (b.reported_at < 0) b.reported_at = wall;
    if (line_msec > 0 && wall - b.reported_at >= line_msec) {
        b.reported_at = wall;
        Log::progress("Pass times: " + report());
    }
}

std::string PassTimes::report() {
    Books& b = books();
    // At least 1, so a report before any counted frame does not divide by zero. With 10 frames,
    // 100 ms of CPU and 80 ms booked, the head reads cpu_ms 10.00 and outside_passes_ms 2.00.
    const double n = double(std::max<int64_t>(1, b.frames));
    std::vector<std::pair<std::string, Booked>> sorted(b.passes.begin(), b.passes.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& x, const auto& y) { return x.second.cpu_ms > y.second.cpu_ms; });
    double booked = 0;
    for (const auto& [name, p] : sorted) booked += p.cpu_ms;
    char head[160];
    std::snprintf(head, sizeof head, "frames %lld cpu_ms %.2f outside_passes_ms %.2f",
                  static_cast<long long>(b.frames), b.frames_cpu_ms / n,
                  (b.frames_cpu_ms - booked) / n);
    std::string line = head;
    for (const auto& [name, p] : sorted) {
        char part[64];
        std::snprintf(part, sizeof part, " %.2f %.2f %.2f", p.cpu_ms / n, p.wall_ms / n,
                      p.gpu_ms / n);
        line += "; " + name + part;
    }
    // frame_cpu_at stays, so the next frame still counts in full from the last one shown.
    b.passes.clear();
    b.frames = 0;
    b.frames_cpu_ms = 0;
    return line;
}

}  // namespace engine

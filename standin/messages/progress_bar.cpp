#include "standin/messages/progress_bar.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

// Drawings at least this far apart: 20 a second.
constexpr long long draw_interval_ns = 50'000'000;
// While a new value waits for its time, the clock is read every this many
// ticks, so that a long stretch at one value is still shown.
constexpr unsigned clock_every = 64;

struct bar_state {
    // Whether standard error is a terminal, asked once a bar (at its first
    // tick), not once a tick: isatty is a system call.
    bool terminal_known = false;
    bool terminal = false;
    int last_total = -1, last_done = -1;  // the previous tick, which repeats
    int shown = -1;                       // the percentage on the line; -1 none
    int waiting = -1;                     // a percentage not yet drawn; -1 none
    unsigned ticks_waited = 0;
    long long last_draw_ns = 0;
    bool drawn_once = false;
};

bar_state &state()
{
    static bar_state s;
    return s;
}

long long now_ns()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void draw(int percent)
{
    const int width = 40, filled = percent * width / 100;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 width - filled, "", percent);
    std::fflush(stderr);
}

}  // namespace

void progress_bar_tick(int total, int done)
{
    bar_state &s = state();
    if (total == s.last_total && done == s.last_done)
        return;
    s.last_total = total;
    s.last_done = done;
    if (total <= 0)
        return;
    if (!s.terminal_known) {
        s.terminal = isatty(fileno(stderr)) == 1;
        s.terminal_known = true;
    }
    if (!s.terminal)
        return;

    int percent = static_cast<int>(100.0 * done / total);
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (percent == s.shown) {
        s.waiting = -1;
        return;
    }
    if (percent != s.waiting) {
        s.waiting = percent;
        s.ticks_waited = 0;
    } else if (++s.ticks_waited % clock_every != 0) {
        return;
    }
    const long long now = now_ns();
    if (s.drawn_once && now - s.last_draw_ns < draw_interval_ns)
        return;
    draw(percent);
    s.shown = percent;
    s.waiting = -1;
    s.last_draw_ns = now;
    s.drawn_once = true;
}

void progress_bar_yield_line()
{
    bar_state &s = state();
    if (s.shown < 0)
        return;
    std::fputs("\r\033[K", stderr);
    s.shown = -1;
}

void progress_bar_end()
{
    bar_state &s = state();
    if (s.shown >= 0) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    // Standard error may point elsewhere by the next bar.
    const long long last_draw_ns = s.last_draw_ns;
    const bool drawn_once = s.drawn_once;
    s = bar_state();
    s.last_draw_ns = last_draw_ns;
    s.drawn_once = drawn_once;
}

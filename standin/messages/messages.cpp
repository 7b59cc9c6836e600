// Messages, the progress bar and redraws.  A headless host shows a notice
// as a line on standard output and a dialog as a line on standard error,
// and draws the progress bar only where someone can watch it: on a
// terminal.
#include "standin/messages/progress_bar.h"
#include "standin/standin.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace {

struct message_state {
    host_message_sink message_sink;
    host_progress_sink progress_sink;
    int redraws = 0;
};

// Kept to the end of the process: destructors of other objects may still
// show messages.  Inline, so that a progress tick (an exporter makes two
// a surface) costs the test of the guard rather than a call as well.
[[gnu::always_inline]] inline message_state &state()
{
    static message_state *s = new message_state;
    return *s;
}

void deliver(host_message_kind kind, const std::string &text)
{
    message_state &s = state();
    if (s.message_sink) {
        s.message_sink(kind, text);
        return;
    }
    FILE *to = kind == host_message_kind::notice ? stdout : stderr;
    progress_bar_yield_line();  // the line belongs to the message now
    std::fprintf(to, "%s\n", text.c_str());
    std::fflush(to);
}

}  // namespace

void host_set_message_sink(host_message_sink sink)
{
    state().message_sink = std::move(sink);
}
void host_set_progress_sink(host_progress_sink sink)
{
    state().progress_sink = std::move(sink);
}
int host_redraw_count()
{
    return state().redraws;
}
void host_reset_redraw_count()
{
    state().redraws = 0;
}

extern "C" {

void display_message(const char *text)
{
    deliver(host_message_kind::notice, text ? text : "");
}

void message_dialog(const char *format, ...)
{
    // A plug-in shows a dialog right after the call that failed: the sink
    // gets errno as that call left it, for the reason behind the message.
    const int reason = errno;
    if (!format) {
        deliver(host_message_kind::dialog, "");
        return;
    }
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    errno = reason;
    deliver(host_message_kind::dialog, text);
}

void set_progress_bar_tick(int total, int done)
{
    message_state &s = state();
    if (s.progress_sink) {
        s.progress_sink(host_progress_event{true, total, done});
        return;
    }
    progress_bar_tick(total, done);
}

void set_progress_bar(int value)
{
    message_state &s = state();
    if (s.progress_sink) {
        s.progress_sink(host_progress_event{false, 0, value});
        return;
    }
    // 0 puts the bar away; the host has no other use for a bare value.
    if (value == 0)
        progress_bar_end();
}

void redraw_all(void)
{
    ++state().redraws;
}

}  // extern "C"

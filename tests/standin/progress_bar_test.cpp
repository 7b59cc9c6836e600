// The progress bar as a terminal shows it: standard error on a
// pseudo-terminal, the bytes read back from its other side.
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Standard error on a fresh pseudo-terminal (or a pipe) for the
// redirection's length; take() puts it back and returns what was written.
class stderr_capture {
public:
    explicit stderr_capture(bool terminal)
    {
        if (terminal) {
            if (openpty(&reader_, &writer_, nullptr, nullptr, nullptr) != 0)
                return;
            termios raw;
            tcgetattr(writer_, &raw);
            cfmakeraw(&raw);  // no translation of the bytes written
            tcsetattr(writer_, TCSANOW, &raw);
        } else {
            int ends[2];
            if (pipe(ends) != 0)
                return;
            reader_ = ends[0];
            writer_ = ends[1];
        }
        fcntl(reader_, F_SETFL, O_NONBLOCK);
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(writer_, 2);
    }
    ~stderr_capture() { take(); }
    bool ok() const { return saved_ >= 0; }

    std::string take()
    {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
            close(writer_);
            char buffer[4096];
            for (ssize_t n; (n = read(reader_, buffer, sizeof buffer)) > 0;)
                text_.append(buffer, static_cast<size_t>(n));
            close(reader_);
        }
        return text_;
    }

private:
    int reader_ = -1, writer_ = -1, saved_ = -1;
    std::string text_;
};

// The percentages drawn, in order: each drawing is "\r[" + 40 cells + "] "
// + the value in three places + "%".
std::vector<int> drawn_values(const std::string &text)
{
    std::vector<int> values;
    for (size_t at = text.find("\r["); at != std::string::npos; at = text.find("\r[", at + 1))
        values.push_back(std::stoi(text.substr(at + 2 + 40 + 2, 3)));
    return values;
}

// The last drawing of an earlier test may be recent: wait it out.
void after_any_drawing()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

}  // namespace

TEST(progress_bar, draws_only_changed_values_at_most_twenty_times_a_second)
{
    after_any_drawing();
    stderr_capture capture(true);
    ASSERT_TRUE(capture.ok()) << "no pseudo-terminal";
    const auto start = std::chrono::steady_clock::now();
    // Ticks as the exporter makes them: each value twice, 200,000 of them.
    for (int i = 0; i < 200000; ++i)
        set_progress_bar_tick(100000, i / 2);
    const double elapsed_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    set_progress_bar(0);
    const std::string text = capture.take();

    const std::vector<int> values = drawn_values(text);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 0);
    EXPECT_LE(values.size(), 1 + static_cast<size_t>(elapsed_ms / 50));
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LT(values[i - 1], values[i]) << "a value drawn twice at " << i;
    // Put away at the end: the line is wiped.
    EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K");
}

TEST(progress_bar, shows_a_waiting_value_once_its_time_has_come)
{
    after_any_drawing();
    stderr_capture capture(true);
    ASSERT_TRUE(capture.ok()) << "no pseudo-terminal";
    set_progress_bar_tick(4, 1);  // 25%, drawn at once
    set_progress_bar_tick(4, 2);  // 50%, too soon after: waits
    after_any_drawing();
    for (int i = 0; i < 64; ++i)  // its time has come, and it is drawn
        set_progress_bar_tick(i % 2 ? 4 : 8, i % 2 ? 2 : 4);
    after_any_drawing();
    set_progress_bar_tick(8, 4);  // still 50%: nothing new to show
    set_progress_bar_tick(4, 2);
    set_progress_bar(0);
    EXPECT_EQ(drawn_values(capture.take()), (std::vector<int>{25, 50}));
}

TEST(progress_bar, a_message_takes_the_line_and_the_bar_comes_back)
{
    after_any_drawing();
    stderr_capture capture(true);
    ASSERT_TRUE(capture.ok()) << "no pseudo-terminal";
    set_progress_bar_tick(10, 3);
    message_dialog("Could not write to file %s.", "x.tga");
    after_any_drawing();
    set_progress_bar_tick(10, 4);
    set_progress_bar(0);
    EXPECT_EQ(capture.take(), "\r[############                            ]  30%\r\033[K"
                              "Could not write to file x.tga.\n"
                              "\r[################                        ]  40%\r\033[K");
}

TEST(progress_bar, nothing_is_drawn_where_no_terminal_watches)
{
    after_any_drawing();
    stderr_capture capture(false);
    ASSERT_TRUE(capture.ok());
    for (int i = 0; i < 1000; ++i)
        set_progress_bar_tick(1000, i);
    set_progress_bar(0);
    EXPECT_EQ(capture.take(), "");
}

// The lines of a model file, read through a bounded buffer.
//
// A reader takes one line at a time as a view into the buffer, valid until
// the next call, so nothing is copied and memory does not grow with the
// file: a file of any length, or a device that never ends, costs the
// buffer and no more.  What real model files hold besides their lines is
// taken here once for every format:
//
// - a UTF-8 byte-order mark before the first line is skipped, and text
//   behind a UTF-16 one is read as the same text in UTF-8 (utf16_text.h);
// - a line ends at LF, CRLF or a lone CR, mixed in any way;
// - NUL and Ctrl-Z bytes that pad the end of a file (with line ends and
//   blanks among them) are the end of the text.
//
// What cannot be a line of a text model is refused with the file and line:
// a NUL or Ctrl-Z byte anywhere else (a binary file), and a line longer
// than MAX_LINE bytes.
#pragma once

#include "standin/model_files/utf16_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class text_lines {
public:
    // Far longer than any real line: a face of 65,535 corners, each
    // "vertex/texture/normal" in seven digits, takes under 1.6 MiB.
    static constexpr size_t MAX_LINE = size_t(4) << 20;

    // `format` names what the file should be ("an AC3D file"), for the
    // refusals above.
    explicit text_lines(const char *format) : format_(format) {}
    ~text_lines();
    text_lines(const text_lines &) = delete;
    text_lines &operator=(const text_lines &) = delete;

    // Opens the file; false with "PATH: cannot open the file: reason".
    bool open(const std::string &path, std::string *error);

    // The next line without its line end, or false at the end of the text
    // and on a failure (failed() tells them apart).
    bool next(std::string_view *line);

    // Appends the `n` bytes that follow the last line to `to` as they are
    // (a .ac object's data may hold line breaks of its own), counting the
    // line ends among them.  False when the file ends first or reading
    // fails.
    bool raw(size_t n, std::string *to);

    // Appends the text of a .ac object's data, `n` bytes long as its
    // writer counted them, to `to` as the file holds it, line ends as they
    // are.  A writer of CRLF line ends may have counted each of the data's
    // own line ends as the one LF it stood for in memory: when the `n`
    // bytes hold CRLF pairs and do not end at the end of a line (blanks
    // aside), the data is counted again with each pair as one byte.  A CR
    // that ends the `n` bytes with its LF after it is such a pair when the
    // line before the data ended in CRLF.  False as raw is.
    bool data(size_t n, std::string *to);

    // For a caller that parses the common lines in place, without a scan
    // for each line's end first: [*first, *last) are the bytes read and not
    // yet taken, the next line at *first.  False where next() has more to
    // do than find an LF (the text has ended, or a CR before *first may
    // still take an LF); the caller then takes the line from next().
    bool window(const char **first, const char **last) const
    {
        if (done_ || skip_lf_ || !error_.empty() || line_ == 0)
            return false;
        *first = buffer_.get() + begin_;
        *last = buffer_.get() + end_;
        return true;
    }

    // Reads on until the window holds `want` bytes or the file has been
    // read to its end, for a caller that parses a large stretch of lines at
    // once: views taken before no longer hold.  False, reading nothing, for
    // a window that is not there (see window), and when reading fails
    // (failed() then tells why).
    bool fill_window(size_t want);

    // Takes the `lines` lines of the window that end just before `end`,
    // each ended by an LF and holding no other stop byte (CR, NUL, Ctrl-Z),
    // as next() would have returned them one by one (a caller that parsed
    // them in pieces checked each against MAX_LINE, or they are shorter).
    void take_lines(const char *end, int lines)
    {
        if (lines == 0)
            return;
        line_ += lines;
        begin_ = static_cast<size_t>(end - buffer_.get());
        crlf_ = false;
    }

    // Reading ahead on another thread while the window is parsed, so that
    // the copy from the file is not the parsing thread's.  ahead_room()
    // names where the next bytes of the file, at most `want`, are to go:
    // beside the window, which stays where it is.  False when they are not
    // to be read ahead (the file has been read to its end, no window, or
    // the window leaves no such room).  The caller has them read with
    // read_ahead(), on any thread, touching nothing here meanwhile but to
    // take lines (take_lines), and then joins them to the window with
    // ahead_done(), which moves what is left of the window to just before
    // them.
    bool ahead_room(size_t want, char **to, size_t *n);
    // The read itself: the bytes read, 0 at the end of the file, or -1 and
    // *error_number.
    long read_ahead(char *to, size_t n, int *error_number) const;
    // False when the read failed (failed() then tells why).
    bool ahead_done(long got, int error_number);

    // The number of the last line returned, from 1; 0 before the first.
    int line() const { return line_; }

    bool failed() const { return !error_.empty(); }
    // "PATH:LINE: what is wrong" or "PATH: cannot read the file: reason".
    const std::string &error() const { return error_; }

    // How many bytes of the file are still to come: exact for a regular
    // file, UINT64_MAX when the file's length is not known (a pipe, a
    // device).
    uint64_t bytes_left() const;

private:
    const char *const format_;
    std::string path_;  // as messages quote it (printable)
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    size_t begin_ = 0, end_ = 0;  // the bytes read and not yet taken
    bool at_eof_ = false;         // nothing more to read
    bool done_ = false;           // the text has ended (padding seen)
    bool skip_lf_ = false;        // the last line ended with a CR at end_
    bool crlf_ = false;           // the last line ended with CR LF
    int line_ = 0;
    uint64_t file_size_ = UINT64_MAX;
    uint64_t read_so_far_ = 0;
    std::string held_;     // the last line, when it had to leave the buffer
    size_t ahead_at_ = 0;  // where the bytes read ahead go
    std::string error_;
    std::unique_ptr<utf16_to_utf8> utf16_;  // for a file of UTF-16 text

    bool fill();
    bool fill(size_t most);
    bool fail_at_line(const std::string &what);
    bool too_long();
    // "PATH: cannot read the file: reason"; false.
    bool cannot_read(int error_number);
    int peek();
    bool take(std::string *to);
    bool rest_of_line_blank();
    bool only_padding_from(size_t at, size_t line_begin, std::string_view *line);
};

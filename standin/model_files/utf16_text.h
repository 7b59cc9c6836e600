// Text saved as UTF-16 (as some Windows editors save it, behind a
// byte-order mark), read as the same text in UTF-8: the model readers take
// UTF-8, and the converted text is the file a UTF-8 editor would save.
//
// The file is read through this in pieces, as it would be read directly,
// so memory holds a piece and no more.  A code unit that pairs with no
// other (a lone surrogate, an odd byte at the end) becomes U+FFFD, the
// replacement character; a NUL stays a NUL, which a text reader refuses as
// it refuses one in UTF-8.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

class utf16_to_utf8 {
public:
    // `big_endian` as the mark says (FE FF; FF FE is little-endian);
    // `already_read` are the bytes after the mark that were read before
    // the mark was seen.
    utf16_to_utf8(bool big_endian, std::string_view already_read);

    // Reads from `fd` and writes at most `n` bytes of UTF-8 to `to` (n at
    // least 4): the bytes written, 0 at the end of the text, or -1 and
    // *error_number, as read(2) does.
    long read(int fd, char *to, size_t n, int *error_number);

    // The byte-order mark at the start of `bytes`: 1 for big-endian, 0 for
    // little-endian, -1 for none.
    static int mark(std::string_view bytes);

private:
    bool big_endian_;
    std::vector<unsigned char> in_;  // read and not yet converted, from at_
    size_t at_ = 0;
    bool end_ = false;

    unsigned unit(size_t at) const;
};

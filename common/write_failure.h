// Why a write failed, beyond the system's reason: one rule for every
// writer of the stand-in host and the tool, so that the same failure reads
// the same whichever command met it.
//
// C library and POSIX only.
#pragma once

#include <stddef.h>

// The hint's room: two quoted printable names and the longest sentence.
enum { WRITE_FAILURE_HINT_MAX = 2 * (4 * 300 + 48) + 256 };

// What the system's text for `error` (an errno) does not tell about a
// failed safe replace of `path` (common/replace_file.h), for a message:
// what to do, and where the reason points elsewhere (a missing or
// unwritable folder, a read-only file, a link refused on the way or
// leading nowhere, a FIFO that no program reads), which.  Names in it are
// quoted printable already.  Empty where the reason says it all (a
// device's own error, say).  Written into `hint` (WRITE_FAILURE_HINT_MAX
// bytes), zero-terminated; returns its length.
size_t write_failure_hint(const char *path, int error, char *hint);

// Writing a whole file so that it appears complete or not at all, and so
// that nothing but the file the caller named can be touched.
//
// C library only (POSIX on Linux, msvcrt on Windows): the plug-in, the
// stand-in host and the tool all write through it.
#pragma once

#include <stddef.h>

// Makes `target` hold exactly the `size` bytes at `data`.
//
// - A regular file or a new name: the bytes go to a temporary file with a
//   name of its own in the target's directory, created exclusively (so it
//   never follows a link planted there and never truncates a file that
//   exists), then written, flushed, closed and renamed over the target.
//   On any failure the temporary file is removed and the earlier file, if
//   any, stays as it was.  A replaced file keeps its permission bits, and
//   its owner and group where this process may give them.
// - A symbolic link: the file it names is replaced that way; the link stays.
// - Anything else that exists (a device, a FIFO): written in place, as a
//   program writing to it would, so /dev/null stays a device and a write
//   error of the device is the result.
// - A file this process may not write to, or a directory, is refused and
//   left alone.
//
// Returns true when every byte reached the file.  On false, errno (on
// POSIX systems) holds the reason of the step that failed.
bool replace_file(const char *target, const void *data, size_t size);

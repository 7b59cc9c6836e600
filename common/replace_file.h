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
//   As the kernel's fs.protected_symlinks has it, a link in a sticky
//   directory that everyone may write to (/tmp) is followed only when it
//   belongs to this process's user or to the directory's owner; another
//   user's link there is refused with EACCES.
// - Anything else that exists (a device, a FIFO): written in place, as a
//   program writing to it would, so /dev/null stays a device and a write
//   error of the device is the result.  A FIFO that no program reads fails
//   at once with ENXIO instead of waiting for a reader.
// - A file this process may not write to, or a directory, is refused and
//   left alone.
//
// Returns true when every byte reached the file.  On false, errno (on
// POSIX systems) holds the reason of the step that failed.
bool replace_file(const char *target, const void *data, size_t size);

// Where the producer of replace_file_from writes the file's bytes.
struct replace_output;

// Appends `size` bytes to the file being written.  False (errno set) when
// the file did not take them: the replace fails, and the producer may stop.
bool replace_output_write(struct replace_output *out, const void *data, size_t size);

// replace_file for bytes made in pieces, so that a large file need not be
// held in memory whole: `produce` is called once, with `context`, and
// writes every byte of the file in order through replace_output_write.
// Its returning false abandons the replace (errno ECANCELED where it has
// not been set by a failed write) and the earlier file stays as it was.
bool replace_file_from(const char *target, bool (*produce)(struct replace_output *out, void *context),
                       void *context);

// After a replace of `target` failed with EACCES: whether a link on the
// way to `target` is one the rule above refuses to follow.  If so, its
// name goes into `link` (`size` bytes) for the message.
bool replace_file_refused_link(const char *target, char *link, size_t size);

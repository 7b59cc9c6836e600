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

// Who is told the name of the temporary file of a replace in progress
// (POSIX only): called with the name just before the file is created, and
// with NULL once it is renamed or removed, so that a signal handler can
// remove a file a cut-short save would leave (see interrupted_save.h).
typedef void (*replace_file_note)(const char *temporary);

// replace_file and replace_file_from, telling `note` (which may be NULL).
bool replace_file_noted(const char *target, const void *data, size_t size, replace_file_note note);
bool replace_file_from_noted(const char *target, bool (*produce)(struct replace_output *out, void *context),
                             void *context, replace_file_note note);

// The temporary file's name is ".NAME.PID.SUFFIX.tmp" beside the target,
// PID the writing process's number.  Before it creates its own, a replace
// on POSIX removes those that a process killed outright (kill -9) left for
// the same target: a regular file of one link, owned by this user, named
// so, whose process runs no more.  A live process's file (a save going on
// beside this one) and another user's are left alone.

// After a replace of `target` failed with EACCES: whether a link on the
// way to `target` is one the rule above refuses to follow.  If so, its
// name goes into `link` (`size` bytes) for the message.
bool replace_file_refused_link(const char *target, char *link, size_t size);

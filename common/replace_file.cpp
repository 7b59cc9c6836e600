#include "replace_file.h"

#include <assert.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

enum {
    // A name of 4095 characters and what the temporary name adds to it.
    PATH_BUFFER = 4096 + 32,
    // So much of the target's own name goes into the temporary name, which
    // keeps that within the 255 bytes a directory entry holds.
    BASE_IN_TEMP_MAX = 200,
    // Names tried before giving up: each one taken already means a file
    // someone else put there, and a fresh unpredictable name follows.
    NAME_ATTEMPTS = 100,
    SUFFIX_LENGTH = 10,
};

// SplitMix64's finaliser (Steele, Lea and Flood, "Fast splittable
// pseudorandom number generators", 2014): spreads every bit of the seed
// over the whole word, so seeds a step apart give unrelated names.
static uint64_t mix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Something another user cannot foresee: the process, the moment, and
// where the stack lies (randomised by the loader).  The exclusive create
// is what keeps the temporary file safe; a name nobody can guess only
// keeps a planted file from being met at all.
static uint64_t name_seed(void)
{
    int here = 0;
    uint64_t seed = (uint64_t)(uintptr_t)&here;
#ifdef _WIN32
    seed ^= (uint64_t)_getpid() << 32;
#else
    seed ^= (uint64_t)getpid() << 32;
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) == 0)
        seed ^= mix((uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec);
#endif
    return mix(seed);
}

static bool is_separator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

// Length of the directory part of `path`, its last separator included
// (0 for a bare name, which lies in the current directory).
static size_t directory_length(const char *path)
{
    size_t length = 0;
    for (size_t i = 0; path[i]; ++i)
        if (is_separator(path[i]))
            length = i + 1;
    return length;
}

// The process number in a temporary name: whose it is, so that one left
// by a process that no longer runs can be told from one being written.
static unsigned process_number(void)
{
#ifdef _WIN32
    return (unsigned)_getpid();
#else
    return (unsigned)getpid();
#endif
}

// "DIR/.NAME.PID.SUFFIX.tmp" beside `path`: in the same directory, so that
// the rename stays on one file system, and hidden from a plain listing.
// PID is the writing process's number; the suffix is lower case letters
// and digits, the same name wherever case is ignored.  False when it does
// not fit.
static bool temporary_name(const char *path, uint64_t seed, int attempt, char *name)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const uint64_t bits = mix(seed + (uint64_t)attempt);
    // Five letters from each 32-bit half: 32-bit x86 has no 64-bit
    // division of its own, and the runtime offers none.
    uint32_t halves[2] = {(uint32_t)bits, (uint32_t)(bits >> 32)};
    char suffix[SUFFIX_LENGTH + 1];
    for (int i = 0; i < SUFFIX_LENGTH; ++i) {
        uint32_t &half = halves[i / (SUFFIX_LENGTH / 2)];
        suffix[i] = letters[half % 36];
        half /= 36;
    }
    suffix[SUFFIX_LENGTH] = '\0';
    const size_t directory = directory_length(path);
    size_t base = strlen(path + directory);
    if (base > BASE_IN_TEMP_MAX)
        base = BASE_IN_TEMP_MAX;
    const int length = snprintf(name, PATH_BUFFER, "%.*s.%.*s.%u.%s.tmp", (int)directory, path, (int)base,
                                path + directory, process_number(), suffix);
    return length > 0 && length < PATH_BUFFER;
}

// The file being written, and whether a write to it failed (and why, so
// that the failure's errno survives the clean-up after it).
struct replace_output {
    int file;
    bool failed;
    int reason;
#ifndef _WIN32
    // Whether each piece is sent on to the disk as it is written, and
    // where the next piece goes.
    bool start_writeback;
    off_t offset;
#endif
};

// The bytes of replace_file, given whole.
struct whole_bytes {
    const void *data;
    size_t size;
};

static bool produce_whole(struct replace_output *out, void *context)
{
    const whole_bytes *bytes = (const whole_bytes *)context;
    return replace_output_write(out, bytes->data, bytes->size);
}

bool replace_file(const char *target, const void *data, size_t size)
{
    return replace_file_noted(target, data, size, NULL);
}

bool replace_file_noted(const char *target, const void *data, size_t size, replace_file_note note)
{
    assert(target && (data || size == 0));
    whole_bytes bytes = {data, size};
    return replace_file_from_noted(target, produce_whole, &bytes, note);
}

bool replace_file_from(const char *target, bool (*produce)(struct replace_output *out, void *context),
                       void *context)
{
    return replace_file_from_noted(target, produce, context, NULL);
}

#ifdef _WIN32

static bool write_all(int file, const unsigned char *data, size_t size)
{
    while (size > 0) {
        const unsigned chunk = size > 0x10000000u ? 0x10000000u : (unsigned)size;
        const int written = _write(file, data, chunk);
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t)written;
    }
    return true;
}

bool replace_output_write(struct replace_output *out, const void *data, size_t size)
{
    if (out->failed)
        return false;
    if (write_all(out->file, (const unsigned char *)data, size))
        return true;
    out->failed = true;
    return false;
}

// Runs the producer on `file`: true when it made every byte and each one
// was written.
static bool produce_into(int file, bool (*produce)(struct replace_output *, void *), void *context)
{
    struct replace_output out = {file, false, 0};
    const bool made = produce(&out, context);
    return made && !out.failed;
}

// Windows' rename keeps an existing target, and the runtime offers no
// replacing move.  So the old file steps aside under a free name first and
// comes back if the new one cannot take its place: it is lost only once
// the new file stands under its name.  A rename never replaces a file
// here, so the name it steps aside to cannot have been a planted one.
static bool move_into_place(const char *temp, const char *target)
{
    if (rename(temp, target) == 0)
        return true;
    char aside[PATH_BUFFER];
    const uint64_t seed = name_seed() ^ 0x5bd1e995u;
    bool moved = false;
    for (int attempt = 0; attempt < NAME_ATTEMPTS && !moved; ++attempt) {
        if (!temporary_name(target, seed, attempt, aside))
            return false;
        moved = rename(target, aside) == 0;
        if (!moved && errno != EEXIST)
            return false;
    }
    if (!moved)
        return false;
    if (rename(temp, target) != 0) {
        rename(aside, target);
        return false;
    }
    remove(aside);
    return true;
}

// Windows follows no link of this kind by hand, so none is refused.
bool replace_file_refused_link(const char *target, char *link, size_t size)
{
    assert(target && link && size > 0);
    (void)target;
    (void)link;
    (void)size;
    return false;
}

bool replace_file_from_noted(const char *target, bool (*produce)(struct replace_output *out, void *context),
                             void *context, replace_file_note note)
{
    assert(target && produce);
    (void)note;  // no signal removes a file here

    bool exists = false;
    int file = _open(target, _O_WRONLY | _O_BINARY);
    if (file >= 0) {
        // A character device (NUL, CON) takes the bytes as they come.
        if (_isatty(file)) {
            const bool written = produce_into(file, produce, context);
            return _close(file) == 0 && written;
        }
        _close(file);
        exists = true;
    } else {
        // There, readable, and not to be written: a read-only file.
        file = _open(target, _O_RDONLY | _O_BINARY);
        if (file >= 0) {
            _close(file);
            return false;
        }
    }

    char temp[PATH_BUFFER];
    const uint64_t seed = name_seed();
    file = -1;
    for (int attempt = 0; attempt < NAME_ATTEMPTS && file < 0; ++attempt) {
        if (!temporary_name(target, seed, attempt, temp))
            return false;
        file = _open(temp, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (file < 0 && errno != EEXIST)
            return false;
    }
    if (file < 0)
        return false;
    const bool written = produce_into(file, produce, context);
    const bool closed = _close(file) == 0;
    if (written && closed && (exists ? move_into_place(temp, target) : rename(temp, target) == 0))
        return true;
    remove(temp);
    return false;
}

#else

enum {
    LINK_HOPS_MAX = 40,  // the kernel's own limit on links followed in one name
};

static bool write_all(int file, const unsigned char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(file, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        size -= (size_t)written;
    }
    return true;
}

bool replace_output_write(struct replace_output *out, const void *data, size_t size)
{
    if (out->failed)
        return false;
    if (write_all(out->file, (const unsigned char *)data, size)) {
#ifdef __linux__
        // Starts these bytes on their way to the disk now, without waiting
        // for them, so that the disk writes while the rest is being made
        // and the fsync at the end waits for the last pieces only.  What is
        // durable, and when, does not change: the fsync still decides.
        if (out->start_writeback)
            sync_file_range(out->file, out->offset, (off_t)size, SYNC_FILE_RANGE_WRITE);
#endif
        out->offset += (off_t)size;
        return true;
    }
    out->failed = true;
    out->reason = errno;
    return false;
}

// Runs the producer on `file`: true when it made every byte and each one
// was written; else errno tells why.  `start_writeback` for a file that
// will be flushed to the disk once written.
static bool produce_into(int file, bool (*produce)(struct replace_output *, void *), void *context,
                         bool start_writeback)
{
    struct replace_output out = {file, false, 0, start_writeback, 0};
    const bool made = produce(&out, context);
    if (out.failed) {
        errno = out.reason;
        return false;
    }
    if (!made) {
        errno = ECANCELED;
        return false;
    }
    return true;
}

// The kernel's fs.protected_symlinks rule, applied to a link this code
// follows by hand (lstat and readlink, which the kernel does not check): a
// link in a sticky directory that everyone may write to, such as /tmp, is
// followed only when it is the follower's own or the directory owner's.
// Another user's link there is a trap set for whoever writes through it.
static bool link_may_be_followed(const char *link, const struct stat *link_info)
{
    if (link_info->st_uid == geteuid())
        return true;
    char directory[PATH_BUFFER];
    const size_t length = directory_length(link);
    if (length == 0)
        snprintf(directory, sizeof directory, ".");
    else
        snprintf(directory, sizeof directory, "%.*s", (int)length, link);
    struct stat info;
    if (stat(directory, &info) != 0)
        return false;
    const bool shared = (info.st_mode & S_ISVTX) && (info.st_mode & S_IWOTH);
    return !shared || info.st_uid == link_info->st_uid;
}

// Follows `target` through any symbolic links to the name of the file
// that is finally meant, into `path`.  Returns 1 with `info` filled when
// something is there, 0 when nothing is (the file to create is `path`),
// -1 with errno set when the name cannot be followed: EACCES for a link
// the rule above refuses, its name then left in `path`.
static int follow_links(const char *target, char *path, struct stat *info)
{
    const int length = snprintf(path, PATH_BUFFER, "%s", target);
    if (length < 0 || length >= PATH_BUFFER - 32) {
        errno = ENAMETOOLONG;
        return -1;
    }
    for (int hop = 0; hop <= LINK_HOPS_MAX; ++hop) {
        if (lstat(path, info) != 0)
            return errno == ENOENT ? 0 : -1;
        if (!S_ISLNK(info->st_mode))
            return 1;
        if (!link_may_be_followed(path, info)) {
            errno = EACCES;
            return -1;
        }
        char link[PATH_BUFFER];
        const ssize_t link_length = readlink(path, link, sizeof link);
        if (link_length < 0)
            return -1;
        if (link_length >= (ssize_t)sizeof link - 32) {
            errno = ENAMETOOLONG;
            return -1;
        }
        // A relative link is read from the directory that holds it.
        const size_t directory = link[0] == '/' ? 0 : directory_length(path);
        if (directory + (size_t)link_length >= PATH_BUFFER - 32) {
            errno = ENAMETOOLONG;
            return -1;
        }
        memmove(path + directory, link, (size_t)link_length);
        path[directory + (size_t)link_length] = '\0';
    }
    errno = ELOOP;
    return -1;
}

bool replace_file_refused_link(const char *target, char *link, size_t size)
{
    assert(target && link && size > 0);
    char path[PATH_BUFFER];
    struct stat info;
    if (follow_links(target, path, &info) >= 0 || errno != EACCES || lstat(path, &info) != 0
        || !S_ISLNK(info.st_mode))
        return false;
    const int length = snprintf(link, size, "%s", path);
    return length >= 0 && (size_t)length < size;
}

// A device, a FIFO: the bytes go to it the way any program writes to it.
// The open does not wait: a FIFO that no program reads would hold it for
// ever, and says so with ENXIO instead; a device that would make an open
// wait (a serial line without carrier) opens at once.  Then the writes
// wait as they would for any writer.
static bool write_in_place(const char *path, bool (*produce)(struct replace_output *, void *), void *context)
{
    const int file = open(path, O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        return false;
    const int flags = fcntl(file, F_GETFL);
    if (flags < 0 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int reason = errno;
        close(file);
        errno = reason;
        return false;
    }
    const bool written = produce_into(file, produce, context, false);
    const int reason = errno;
    const bool closed = close(file) == 0;
    if (!written)
        errno = reason;
    return written && closed;
}

// The new file takes over the old one's owner, group and permission bits
// before it gets its name.  Giving a file to another owner is root's right
// alone; a group of the process's own is open to everyone.  Where neither
// is allowed the file is this process's, as any file it creates.
static void take_over_attributes(int file, const struct stat *old)
{
    struct stat now;
    if (fstat(file, &now) == 0 && (now.st_uid != old->st_uid || now.st_gid != old->st_gid)) {
        if (fchown(file, old->st_uid, old->st_gid) != 0 && fchown(file, (uid_t)-1, old->st_gid) != 0) {
            // Neither is this process's to give: the file stays its own.
        }
    }
    if (fchmod(file, old->st_mode & 07777) != 0) {
        // A file system without permission bits (FAT) has nothing to keep.
    }
}

// Whether `name` is a temporary name of this code for a file whose own
// name is `base` (cut as temporary_name cuts it): ".BASE.PID.SUFFIX.tmp".
// Gives the PID.
static bool temporary_of(const char *name, const char *base, size_t base_length, long *pid)
{
    if (name[0] != '.' || strncmp(name + 1, base, base_length) != 0 || name[1 + base_length] != '.')
        return false;
    const char *at = name + 2 + base_length;
    long number = 0;
    int digits = 0;
    for (; *at >= '0' && *at <= '9' && digits < 10; ++at, ++digits)
        number = number * 10 + (*at - '0');
    if (digits == 0 || *at != '.' || number <= 0 || number > 0x7fffffffL)
        return false;
    ++at;
    for (int i = 0; i < SUFFIX_LENGTH; ++i, ++at)
        if (!((*at >= 'a' && *at <= 'z') || (*at >= '0' && *at <= '9')))
            return false;
    if (strcmp(at, ".tmp") != 0)
        return false;
    *pid = number;
    return true;
}

// Removes the temporary files that earlier saves of `path` left when they
// were killed outright (kill -9, a power cut ends nothing this way: the
// files are there after it too).  A file is taken for one of ours only
// when all of these hold: its name is a temporary name for `path`, it is a
// regular file of one link owned by this process's user, and the process
// its name gives runs no more (kill(pid, 0) fails with ESRCH; a process
// of another user answers EPERM and is left alone).  A file of a process
// that still runs, this one included, is never touched, so a save going on
// beside this one keeps its file.
static void remove_stale_temporaries(const char *path)
{
    const size_t directory = directory_length(path);
    char folder[PATH_BUFFER];
    if (directory == 0)
        strcpy(folder, ".");
    else if (directory < sizeof folder) {
        memcpy(folder, path, directory);
        folder[directory] = '\0';
    } else
        return;
    const char *base = path + directory;
    size_t base_length = strlen(base);
    if (base_length > BASE_IN_TEMP_MAX)
        base_length = BASE_IN_TEMP_MAX;
    DIR *listing = opendir(folder);
    if (!listing)
        return;
    const int saved = errno;
    const long self = (long)getpid();
    for (struct dirent *entry; (entry = readdir(listing)) != NULL;) {
        long pid = 0;
        if (!temporary_of(entry->d_name, base, base_length, &pid) || pid == self)
            continue;
        if (kill((pid_t)pid, 0) == 0 || errno != ESRCH)
            continue;
        struct stat info;
        if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || info.st_nlink != 1 || info.st_uid != geteuid())
            continue;
        unlinkat(dirfd(listing), entry->d_name, 0);
    }
    closedir(listing);
    errno = saved;
}

static bool write_beside(const char *path, const struct stat *old,
                         bool (*produce)(struct replace_output *, void *), void *context, replace_file_note note)
{
    char temp[PATH_BUFFER];
    const uint64_t seed = name_seed();
    remove_stale_temporaries(path);
    // A new file gets the usual bits (0666 less the umask); one that takes
    // an old file's place is private until it has that file's bits.
    const mode_t mode = old ? 0600 : 0666;
    int file = -1;
    for (int attempt = 0; attempt < NAME_ATTEMPTS && file < 0; ++attempt) {
        if (!temporary_name(path, seed, attempt, temp)) {
            errno = ENAMETOOLONG;
            return false;
        }
        // Named before it exists, so that a signal from here on removes it.
        if (note)
            note(temp);
        file = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (file < 0 && note)
            note(NULL);
        if (file < 0 && errno != EEXIST)
            return false;
    }
    if (file < 0)
        return false;

    if (old)
        take_over_attributes(file, old);
    bool done = produce_into(file, produce, context, old != NULL);
    // Only a file that held something before waits for the disk: should
    // the power fail, the old file or the new one is there, never an empty
    // one.  A new name has nothing to lose.
    done = done && (!old || fsync(file) == 0);
    int reason = errno;
    if (close(file) != 0 && done) {
        done = false;
        reason = errno;
    }
    if (done && rename(temp, path) == 0) {
        if (note)
            note(NULL);
        return true;
    }
    if (done)
        reason = errno;
    unlink(temp);
    if (note)
        note(NULL);
    errno = reason;
    return false;
}

bool replace_file_from_noted(const char *target, bool (*produce)(struct replace_output *out, void *context),
                             void *context, replace_file_note note)
{
    assert(target && produce);

    char path[PATH_BUFFER];
    struct stat info;
    const int found = follow_links(target, path, &info);
    if (found < 0)
        return false;
    if (found == 0)
        return write_beside(path, NULL, produce, context, note);
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!S_ISREG(info.st_mode))
        return write_in_place(path, produce, context);

    // Moving a new file over an old one needs only the directory's rights;
    // writing to the file would need the file's.  A file this process may
    // not write to is refused, as opening it for writing would be.
    const int probe = open(path, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0)
        return false;
    const bool known = fstat(probe, &info) == 0;
    close(probe);
    if (!known)
        return false;
    return write_beside(path, &info, produce, context, note);
}

#endif

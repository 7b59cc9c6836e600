// The C library as the test host uses it, on both of its platforms: on
// Windows from the runtime layer in ../crt (msvcrt.dll), on Linux from the
// system.  Besides the common functions, the few platform services the
// host needs: making a directory, marking a file read-only and loading a
// library.
#pragma once

#include <math.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Creates the directory `path`; 0 on success or when it exists already.
int host_make_directory(const char *path);
// Takes away (1) or gives back (0) the right to write to the file `path`;
// 0 on success.  The owner may still write to a read-only file where the
// system lets a privileged user do so (root, on Linux).
int host_set_read_only(const char *path, int read_only);

// A loaded library, or null.
void *host_load_library(const char *path);
void *host_find_symbol(void *library, const char *name);
// 1 when the library was unloaded.
int host_free_library(void *library);
// The text of the last loader failure, for messages.
const char *host_loader_error(void);

// Whether `address` lies in the image of `library` (Windows only: always 1
// elsewhere), and where an import thunk of `library` jumps (the address
// itself when it is not a thunk).
int host_address_in_library(void *library, const void *address);
const void *host_follow_import_thunk(const void *address);
// The address of an export of the running program, or null.
void *host_own_export(const char *name);

/* msvcrt.dll's low-level file functions, as far as this project uses them. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int __cdecl _open(const char *name, int flags, ...);
int __cdecl _write(int file, const void *data, unsigned int count);
int __cdecl _close(int file);
int __cdecl _isatty(int file);

#ifdef __cplusplus
}
#endif

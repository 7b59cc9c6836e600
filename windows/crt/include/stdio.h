/* msvcrt.dll's stdio, as far as this project uses it. */
#pragma once

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _iobuf FILE; /* opaque: only ever handled by pointer */

#define EOF (-1)

/* msvcrt's standard streams are the first three of its FILE array, each
   32 bytes on 32-bit Windows and 48 on 64-bit Windows (three pointers
   and five ints, with four bytes of padding after the int between the
   first two pointers). */
FILE *__cdecl __iob_func(void);
#ifdef _WIN64
#define CRT_FILE_SIZE 48
#else
#define CRT_FILE_SIZE 32
#endif
#define stdin  ((FILE *)((char *)__iob_func() + 0 * CRT_FILE_SIZE))
#define stdout ((FILE *)((char *)__iob_func() + 1 * CRT_FILE_SIZE))
#define stderr ((FILE *)((char *)__iob_func() + 2 * CRT_FILE_SIZE))

FILE *__cdecl fopen(const char *name, const char *mode);
size_t __cdecl fwrite(const void *data, size_t size, size_t count, FILE *file);
size_t __cdecl fread(void *data, size_t size, size_t count, FILE *file);
int __cdecl fputc(int c, FILE *file);
int __cdecl fclose(FILE *file);
int __cdecl fflush(FILE *file);
int __cdecl rename(const char *from, const char *to);
int __cdecl remove(const char *name);
int __cdecl printf(const char *format, ...);
int __cdecl puts(const char *text);
int __cdecl putchar(int c);

/* C99 semantics (always terminated when size > 0; returns the length the
   whole text would have), provided by the runtime layer over msvcrt. */
int __cdecl snprintf(char *buffer, size_t size, const char *format, ...);
int __cdecl vsnprintf(char *buffer, size_t size, const char *format, va_list args);

#ifdef __cplusplus
}
#endif

/* msvcrt.dll's string functions, as far as this project uses them. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void *__cdecl memset(void *dest, int c, size_t count);
void *__cdecl memcpy(void *dest, const void *src, size_t count);
void *__cdecl memmove(void *dest, const void *src, size_t count);
int __cdecl memcmp(const void *a, const void *b, size_t count);
size_t __cdecl strlen(const char *text);
int __cdecl strcmp(const char *a, const char *b);
int __cdecl strncmp(const char *a, const char *b, size_t count);
char *__cdecl strcpy(char *dest, const char *src);
char *__cdecl strncpy(char *dest, const char *src, size_t count);
char *__cdecl strchr(const char *text, int c);
char *__cdecl strrchr(const char *text, int c);
/* msvcrt's texts for the errno values both systems share are the C
   library's usual ones ("No such file or directory", "Permission denied"). */
char *__cdecl strerror(int number);

#ifdef __cplusplus
}
#endif

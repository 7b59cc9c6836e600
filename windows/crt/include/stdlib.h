/* msvcrt.dll's stdlib, as far as this project uses it. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void *__cdecl malloc(size_t size);
void *__cdecl calloc(size_t count, size_t size);
void __cdecl free(void *block);
__attribute__((noreturn)) void __cdecl exit(int status);
__attribute__((noreturn)) void __cdecl abort(void);

#ifdef __cplusplus
}
#endif

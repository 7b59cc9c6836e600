/* assert over msvcrt.dll's _assert (message, file, line). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif
void __cdecl _assert(const char *message, const char *file, unsigned line);
#ifdef __cplusplus
}
#endif

#undef assert
#ifdef NDEBUG
#define assert(expression) ((void)0)
#else
#define assert(expression) ((void)((expression) || (_assert(#expression, __FILE__, __LINE__), 0)))
#endif

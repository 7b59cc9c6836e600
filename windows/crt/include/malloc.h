/* msvcrt.dll's aligned allocation, declared because the compiler's SSE2
 * intrinsic headers (emmintrin.h, by way of mm_malloc.h) define _mm_malloc
 * and _mm_free on top of it.  Nothing in this project calls either: the
 * rasterizer takes only the arithmetic from those headers, and the
 * plug-in's imports are checked against plugin-crt-imports.txt. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void *__cdecl _aligned_malloc(size_t size, size_t alignment);
void __cdecl _aligned_free(void *block);

#ifdef __cplusplus
}
#endif

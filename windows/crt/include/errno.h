/* msvcrt.dll's errno, as far as this project uses it. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int *__cdecl _errno(void);
#define errno (*_errno())

#define EEXIST 17

#ifdef __cplusplus
}
#endif

/* msvcrt.dll's errno, as far as this project uses it. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int *__cdecl _errno(void);
#define errno (*_errno())

#define ENOMEM 12
#define EEXIST 17
#define ENAMETOOLONG 38

#ifdef __cplusplus
}
#endif

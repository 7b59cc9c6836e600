/* msvcrt.dll's process functions, as far as this project uses them. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

int __cdecl _getpid(void);

#ifdef __cplusplus
}
#endif

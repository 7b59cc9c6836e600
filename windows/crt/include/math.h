/* msvcrt.dll's math functions, as far as this project uses them.
   Built with -fno-math-errno, the compiler turns sqrt into the SSE2
   instruction, which rounds exactly as IEEE 754 requires; floor is exact
   in any implementation. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

double __cdecl floor(double x);
double __cdecl sqrt(double x);
double __cdecl fabs(double x);

#ifdef __cplusplus
}
#endif

// C99 snprintf and vsnprintf over msvcrt.dll.
//
// msvcrt's _vsnprintf writes no terminator when the text does not fit and
// then returns -1, where C99 always terminates (for a size above 0) and
// returns the length of the whole text.  _vscprintf gives that length.
#include <stdarg.h>
#include <stdio.h>

extern "C" {
int __cdecl _vsnprintf(char *buffer, size_t size, const char *format, va_list args);
int __cdecl _vscprintf(const char *format, va_list args);

int __cdecl vsnprintf(char *buffer, size_t size, const char *format, va_list args)
{
    va_list again;
    va_copy(again, args);
    int length = _vscprintf(format, again);
    va_end(again);
    if (size > 0) {
        int written = _vsnprintf(buffer, size, format, args);
        if (written < 0 || (size_t)written >= size)
            buffer[size - 1] = '\0';
    }
    return length;
}

int __cdecl snprintf(char *buffer, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer, size, format, args);
    va_end(args);
    return length;
}
}

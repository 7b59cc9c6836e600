// Runs the static initialisers of the module it is linked into.
//
// The compiler puts a pointer to each initialiser into a section named
// .CRT$XCU; the linker sorts the .CRT$XC* sections by name and merges
// them, so everything between the two markers below, in .CRT$XCA and
// .CRT$XCZ, is the module's list of initialisers.
#include "static_init.h"

typedef void(__cdecl *initialiser_fn)(void);

#pragma section(".CRT$XCA", read)
#pragma section(".CRT$XCZ", read)
extern "C" __declspec(allocate(".CRT$XCA")) const initialiser_fn crt_initialisers_begin = nullptr;
extern "C" __declspec(allocate(".CRT$XCZ")) const initialiser_fn crt_initialisers_end = nullptr;

void run_static_initialisers()
{
    const initialiser_fn *at = &crt_initialisers_begin;
    const initialiser_fn *end = &crt_initialisers_end;
    // The markers are separate objects as far as the compiler knows; hide
    // where the pointers come from so it cannot prove the range empty.
    __asm__("" : "+r"(at), "+r"(end));
    for (++at; at < end; ++at)
        if (*at)
            (*at)();
}

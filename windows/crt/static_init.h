// Static initialisation for modules built on this runtime layer.
#pragma once

// Calls every initialiser the compiler registered for this module, in the
// linker's order.  The entry point calls it once, before any other code.
void run_static_initialisers();

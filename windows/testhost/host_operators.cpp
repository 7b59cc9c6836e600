// The global operator new and delete of the test host.  The host's own
// undo classes have deleting destructors that refer to them; the plug-in's
// entries must never reach them, since the plug-in gives its entries back
// to its own allocator.  The count shows whether one did.
#include "host_libc.h"

int host_global_deletes;

void *operator new(size_t size)
{
    return malloc(size ? size : 1);
}
void operator delete(void *block) noexcept
{
    host_global_deletes++;
    free(block);
}
void operator delete(void *block, size_t) noexcept
{
    host_global_deletes++;
    free(block);
}

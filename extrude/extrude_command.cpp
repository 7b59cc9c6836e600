#include "undoable_sculpty_extrude.h"

// Out of line so that the class's virtual table and deleting destructor
// are emitted here, in the plug-in, beside the operator delete they use.
UndoableSculptyExtrude::~UndoableSculptyExtrude() {}

int extrude_command(int, char **)
{
    UndoableSculptyExtrude *entry = new UndoableSculptyExtrude;
    if (!entry)
        return 0;  // nothing to hand over; the host gets no half-made entry
    // From here on the host owns the entry and runs its execute().
    return add_undoable("Extrude", entry);
}

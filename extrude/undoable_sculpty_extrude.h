// The extrude command and the undo entry it hands to the host.
//
// Each run of the command makes one entry.  The entry's execute() performs
// the extrusion and records in the base's lists what it added and removed;
// undo, redo and repeat are the host's own, inherited unchanged.
#pragma once

#include "../host/ac_host.h"
#include "../host/ac_undoable.h"

#include <stddef.h>
#include <stdlib.h>

class UndoableSculptyExtrude : public UndoableModifyGeometry {
public:
    UndoableSculptyExtrude() {}
    ~UndoableSculptyExtrude() override;

    void execute() override;

    // The entry lives in the plug-in's own heap whatever the host's
    // allocator is: the host deletes it through the virtual destructor,
    // whose deleting form comes back here.  A null from malloc makes the
    // new-expression skip the constructor and yield null, so no exception
    // is ever needed.
    static void *operator new(size_t size) noexcept { return malloc(size); }
    static void operator delete(void *storage) { free(storage); }
};

// The command the host runs as "qelmprims_extrudesurface"; returns what
// add_undoable returned, or 0 when no entry could be made.
int extrude_command(int argc, char **argv);

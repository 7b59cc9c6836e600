// The host's undo classes.
//
// The host keeps an undo history of Undoable entries.  A plug-in command
// derives from UndoableModifyGeometry, overrides execute(), and records in
// the three protected lists what execute() added and removed; the host's own
// undo(), redo() and destructor work from those lists and from the selection
// that record_selection() remembered.
//
// The layout is the host's and the plug-in follows it: one virtual table
// pointer, then Undoable's one member, then UndoableModifyGeometry's lists
// in this order, then its one member of host state.  The virtual slots, in
// order, are the destructor, execute, undo, redo, repeat.
//
// The host is a C++ program with run-time type information, and so are
// its plug-ins: a plug-in's entry carries its type, whose bases are these
// two classes, and the host may ask it (dynamic_cast, typeid).
#pragma once

#include "ac_platform.h"
#include "ac_records.h"

struct ac_undo_record;      // the host's bookkeeping for one history entry
struct ac_geometry_record;  // the host's bookkeeping for one geometry change

class AC_HOST_CLASS Undoable {
public:
    AC_HOST_API Undoable();
    AC_HOST_API virtual ~Undoable();

    virtual void execute() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // Runs the command that made this entry again, on the current selection.
    AC_HOST_API virtual void repeat();

    Undoable(const Undoable &) = delete;
    Undoable &operator=(const Undoable &) = delete;

private:
    ac_undo_record *undo_record_;
};

class AC_HOST_CLASS UndoableModifyGeometry : public Undoable {
public:
    AC_HOST_API UndoableModifyGeometry();
    // Frees what the entry owns in its state: the added records once they
    // are undone, the removed surfaces while they are removed.
    AC_HOST_API virtual ~UndoableModifyGeometry();

    // Takes the added surfaces and vertices out of their objects, puts every
    // removed surface back where it was, restores the recorded selection and
    // the normals.
    AC_HOST_API virtual void undo();
    // Applies the change again exactly as execute() made it.
    AC_HOST_API virtual void redo();

    // Remembers the current selection; call it before changing anything.
    AC_HOST_API void record_selection();

protected:
    // Filled by execute() with list_add_item, never read or freed by it.
    ac_list *added_vertices;
    ac_list *added_surfaces;
    ac_list *removed_surfaces;

private:
    ac_geometry_record *geometry_record_;
};

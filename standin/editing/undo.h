// The undo history and the host's undo classes (host/ac_undoable.h); the
// walk through the history is declared in standin.h.
//
// add_undoable runs an entry's execute() and keeps the entry; the history
// then walks back and forth through its entries with their undo() and
// redo().  A new entry cuts off the entries that were undone, destroying
// them, since their changes can no longer be redone.
//
// UndoableModifyGeometry undoes a change from what its execute() recorded:
// the selection (record_selection, with each selected surface's place in
// its object) and the three lists of added vertices, added surfaces and
// removed surfaces.  Undo puts every removed surface back in the place it
// had and takes out what was added, so a model saved after the undo is the
// same file, byte for byte, as one saved before the command.  A removed
// surface can only be put back where it was if it was selected when the
// selection was recorded, which is how commands choose what they remove.
#pragma once

#include "host/ac_undoable.h"
#include "standin/standin.h"

#include <string>

// While one of these lives, entries made by add_undoable remember `line`
// as the command that made them, for repeat.  The command-line runner
// holds one around each command it runs.
class history_running_command {
public:
    explicit history_running_command(const std::string &line);
    ~history_running_command();
    history_running_command(const history_running_command &) = delete;
    history_running_command &operator=(const history_running_command &) = delete;

private:
    std::string previous_;
};

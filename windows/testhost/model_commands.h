// The test host's model runs: a model read from a .ac file, exported or
// extruded through the loaded plug-in as the qelmprims tool does it
// (tool/command_export.cpp, tool/command_extrude.cpp), with the same files
// written and the same messages:
//
//   ac3d PLUG-IN --export MODEL.ac OUT.tga
//   ac3d PLUG-IN --extrude MODEL.ac --select OBJECT:SURFACES ... [--material N]
//        [--times N] [--undo K] [--redo K] [-o OUT.ac] [--export FILE.tga]
//   ac3d PLUG-IN --batch LIST
//
// A batch runs many in one process: each line of LIST is a name for the
// run's logs and the arguments after PLUG-IN above, separated by tabs.  A
// run's notices go to NAME.out, its dialogs and errors to NAME.err, its
// exit status to NAME.status.
#pragma once

// Whether the arguments after PLUG-IN ask for a model run.
int is_model_command(const char *first);

// Loads the plug-in and runs the command; returns the exit status: 0
// success, 1 the operation ran and failed, 2 a usage error or a model or
// plug-in that cannot be read.
int run_model_command(const char *plugin_path, int argc, char **argv);

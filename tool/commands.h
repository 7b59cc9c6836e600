// The tool's subcommands.  Each takes the words after "qelmprims", with the
// subcommand's name as argv[0], and returns the process's exit status:
// 0 success, 1 the operation ran and failed, 2 a usage error or an input
// that cannot be read.
#pragma once

int command_export(int argc, char **argv);
int command_bake(int argc, char **argv);
int command_info(int argc, char **argv);
int command_extrude(int argc, char **argv);
int command_preview(int argc, char **argv);
int command_check(int argc, char **argv);
int command_view(int argc, char **argv);

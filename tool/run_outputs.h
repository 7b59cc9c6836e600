// The files one run of a command will write, checked against the model it
// read and against each other before anything is written: a map saved
// over its own model, or two outputs that are one file, would lose what
// was there and still end in success.
#pragma once

#include <string>
#include <vector>

struct run_output {
    std::string path;
    std::string what;  // for the message: "the map", "the saved model (-o)", ...
    // False for a file that is only checked against the model (a preview
    // picture, which its writer already keeps off every map of the run).
    bool against_others = true;
    // True for an output that may replace the model: extrude saving an .ac
    // model back over itself, an edit in place that the user asked for by
    // name.  The model was read whole before anything is written, and the
    // safe replace keeps the old file until the new one is complete.
    bool may_be_the_model = false;
};

// Whether `a` and `b` name the same file: the same device and inode when
// both exist (through any links), else the same absolute path once links,
// "." and ".." are resolved.  A name that does not exist yet is not a file
// that does.
bool same_file(const std::string &a, const std::string &b);

// True when no output is the model's file and no two outputs (of those
// checked against others) are one file.  Otherwise prints which, and what
// to do, on standard error as `command` and returns false; the caller
// writes nothing and exits with the usage status.
bool outputs_are_separate(const char *command, const std::string &model,
                          const std::vector<run_output> &outputs);

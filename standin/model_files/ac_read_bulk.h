// The vertex and surface lines of a large .ac object parsed in bulk on a
// few threads, beside the reader's plain path (ac_read.cpp), which reads
// every line one by one and words every error.  The bulk parse takes only
// lines of the plain form (ac_plain_lines.h) and stops at the first line
// that is not, so the lines it takes are those the plain path would have
// taken, with the same records, and reading goes on from there line by
// line as it would have.
#pragma once

#include "standin/model_files/text_lines.h"

#include <memory>
#include <vector>

struct ac_object;
struct ac_vertex;

// A block of fewer vertices or surfaces is read line by line: threads would
// not pay.
const int AC_BULK_LEAST = 2048;

class ac_bulk_reader {
public:
    // Reads from `lines`, which must outlive the reader.
    explicit ac_bulk_reader(text_lines &lines);
    ~ac_bulk_reader();

    // Whether there are threads to parse with: none when the process may
    // use one CPU, or QELMPRIMS_READ_THREADS is 1.  The threads are started
    // on the first call.
    bool ready();

    // Up to `to_come` vertex lines of `object`, appended to it while they are
    // of the plain form; returns how many were taken.
    int read_vertices(ac_object *object, int to_come);

    // Up to `to_come` surfaces of `object`, whose corners refer to
    // `by_index`, and whose material index must be below `material_limit`
    // to be taken here; with_normals works out each one's normal.  Returns
    // how many were taken.
    int read_surfaces(ac_object *object, int to_come, const std::vector<ac_vertex *> &by_index,
                      long material_limit, bool with_normals);

    // Waits for a window still being parsed, before what its threads read
    // goes (the reader calls it when a read ends early).
    void settle();

private:
    struct parts;
    std::unique_ptr<parts> parts_;
};

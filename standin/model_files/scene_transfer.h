// A scene made in one process and built into the host's records in
// another: the reader of other modellers' formats converts in a child
// process (bounded_child.h) and hands back what it read as these records,
// written to a descriptor, one object at a time, so that neither side
// holds the whole model twice.
//
// The records are plain values in the machine's own byte order (both
// sides are the same program): materials, objects in tree order, each
// with its vertices in order and its surfaces by their corners, and the
// notices the reader has for the user.  The builder checks every count and
// index against what it was given, so a cut or broken transfer is refused,
// never followed out of bounds.
#pragma once

#include "host/ac_host.h"

#include <cstdint>
#include <string>
#include <vector>

struct transfer_corner {
    uint32_t vertex;  // into the object's vertices
    float u, v;
};

struct transfer_surface {
    uint32_t corners;
    uint32_t flags;     // SURF flags (scene.h)
    uint32_t material;  // into the materials sent before
};

struct transfer_object {
    int32_t parent = -1;  // an earlier object, or -1 for the root
    int32_t type = AC_OBJECT_MESH;
    bool has_name = false;
    std::string name;
    std::vector<float> positions;  // x y z of each vertex
    std::vector<transfer_surface> surfaces;
    std::vector<transfer_corner> corners;  // the surfaces' in order
};

// Writes records to a descriptor through a buffer.  Each call returns
// false once a write has failed (the error stays in `error`).
class transfer_writer {
public:
    explicit transfer_writer(int fd);
    ~transfer_writer();
    bool material(const std::string &name, const float rgb[3]);
    bool object(const transfer_object &object);
    bool notice(const std::string &text);
    // Writes the end mark and what is buffered.
    bool finish();
    const std::string &error() const { return error_; }

private:
    bool put(const void *data, size_t size);
    bool flush();
    bool write_all(const char *data, size_t size);
    int fd_;
    std::vector<char> buffer_;
    std::string error_;
};

// Builds a world object from the records in `data`, or returns null with
// what was wrong.  Notices are appended to `notices` in their order.  With
// `release` set, the builder hands it each stretch of `data` it has read
// and will not read again, as it goes, so that the caller can give back
// the memory it held while the scene grows.
using transfer_release = void (*)(const char *from, size_t size);
ac_object *transfer_build(const char *data, size_t size, std::vector<std::string> *notices, std::string *error,
                          transfer_release release = nullptr);

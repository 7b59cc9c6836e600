// Writing and building the records of a scene handed between processes
// (see scene_transfer.h).
//
// A stream is a header, then records each led by a tag: a material (its
// name and diffuse colour), an object (its parent, type, name, vertices,
// surfaces and corners), a notice, and the end.
#include "standin/model_files/scene_transfer.h"

#include "standin/model_files/shortest_float.h"
#include "standin/scene/scene.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include <unistd.h>

namespace {

const uint32_t MAGIC = 0x4e435351;  // "QSCN"
const uint32_t VERSION = 1;
// Zero is no record's tag, and `cursor::u32` yields zero when it fails, so a failed read cannot
// pass for a record.
enum : uint32_t {
    TAG_MATERIAL = 1,
    TAG_OBJECT = 2,
    TAG_NOTICE = 3,
    TAG_END = 4,
};
// 1 MiB: the capacity the writer reserves, and the size from which `put` sends an array directly.
const size_t BUFFER = size_t(1) << 20;

std::string float_text(float value)
{
    // `put_shortest_float` may write any of 32 bytes, however short the result. It adds no
    // terminator, so the string is made from the start and the returned end.
    char text[32];
    return std::string(text, put_shortest_float(text, value));
}

// Reads values from the records, each checked against the end.
struct cursor {
    const char *at, *end;
    transfer_release release;
    // Once false it stays false, and later reads fail too. A caller can therefore read several
    // values in a row and check once, as long as it checks before using them.
    bool ok = true;

    bool take(void *to, size_t size)
    {
        if (!ok || static_cast<size_t>(end - at) < size) {
            ok = false;
            return false;
        }
        std::memcpy(to, at, size);
        at += size;
        return true;
    }
    uint32_t u32()
    {
        uint32_t v = 0;
        take(&v, sizeof v);
        return v;
    }
    uint64_t u64()
    {
        uint64_t v = 0;
        take(&v, sizeof v);
        return v;
    }
    // `count` records of `size` bytes each, in place; null if they run
    // past the end.
    const char *span(uint64_t count, size_t size)
    {
        // Dividing the bytes left avoids a product that could wrap with a 64-bit count. With 100
        // bytes left and records of 12, 100 / 12 is 8: a count of 8 passes and takes 96 bytes, a
        // count of 9 is refused.
        if (!ok || count > static_cast<uint64_t>(end - at) / size) {
            ok = false;
            return nullptr;
        }
        const char *from = at;
        at += count * size;
        return from;
    }
    bool text(std::string *to)
    {
        const uint32_t n = u32();
        // An empty text gives a span of no bytes but not a null pointer, so it counts as read.
        const char *from = span(n, 1);
        if (!from)
            return false;
        to->assign(from, n);
        return true;
    }
};

}  // namespace

transfer_writer::transfer_writer(int fd) : fd_(fd)
{
    buffer_.reserve(BUFFER);
    // This goes into the buffer, not yet to the descriptor, so a bad descriptor shows up at a
    // later flush.
    const uint32_t header[2] = {MAGIC, VERSION};
    put(header, sizeof header);
}

// Nothing is flushed or closed here: records still buffered are lost unless `finish` was called,
// and the descriptor stays open.
transfer_writer::~transfer_writer() = default;

bool transfer_writer::write_all(const char *at, size_t left)
{
    // `write` may take less than it was given, so the loop goes on from where it stopped. An error
    // left by an earlier call keeps the loop from starting, so nothing follows a gap in the
    // stream.
    while (left > 0 && error_.empty()) {
        const ssize_t n = write(fd_, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so it is reported as EIO. Treating it as failure also keeps
        // the loop from spinning without progress.
        if (n <= 0) {
            error_ = std::string("cannot hand the model back: ") + std::strerror(n < 0 ? errno : EIO);
            break;
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
    return error_.empty();
}

bool transfer_writer::flush()
{
    const bool written = write_all(buffer_.data(), buffer_.size());
    // Emptied even after a failure, since the error already condemns the stream. `clear` keeps the
    // capacity, so the reserved memory is reused.
    buffer_.clear();
    return written;
}

bool transfer_writer::put(const void *data, size_t size)
{
    const char *from = static_cast<const char *>(data);
    // A large array goes out as it is, not copied through the buffer.
    if (size >= BUFFER)
        return flush() && write_all(from, size);
    while (size > 0 && error_.empty()) {
        // A full buffer is flushed when more data comes, not as soon as it fills. With 1048570
        // bytes held and 20 arriving, 6 are copied, the buffer is flushed, and the other 14 start
        // the next one.
        if (buffer_.size() == BUFFER && !flush())
            break;
        const size_t here = std::min(size, BUFFER - buffer_.size());
        buffer_.insert(buffer_.end(), from, from + here);
        from += here;
        size -= here;
    }
    return error_.empty();
}

bool transfer_writer::material(const std::string &name, const float rgb[3])
{
    const uint32_t head[2] = {TAG_MATERIAL, static_cast<uint32_t>(name.size())};
    return put(head, sizeof head) && put(name.data(), name.size()) && put(rgb, 3 * sizeof(float));
}

bool transfer_writer::object(const transfer_object &o)
{
    // The order here must match the reads in `transfer_build` (parent, type, name flag, name) and
    // then `build_object`. A parent of -1 becomes UINT32_MAX, which the builder takes as the root.
    // One triangle in an object named "hull" takes 20 + 4 + 4 + 36 + 4 + 12 + 8 + 36 = 124 bytes.
    const uint32_t head[5] = {TAG_OBJECT, static_cast<uint32_t>(o.parent), static_cast<uint32_t>(o.type),
                              o.has_name, static_cast<uint32_t>(o.name.size())};
    // `positions` must hold whole triples: the count is rounded down but every float is written,
    // so a stray one would shift all that follows.
    const uint32_t vertices = static_cast<uint32_t>(o.positions.size() / 3);
    const uint32_t surfaces = static_cast<uint32_t>(o.surfaces.size());
    const uint64_t corners = o.corners.size();
    return put(head, sizeof head) && put(o.name.data(), o.name.size()) && put(&vertices, sizeof vertices)
           && put(o.positions.data(), o.positions.size() * sizeof(float)) && put(&surfaces, sizeof surfaces)
           && put(o.surfaces.data(), o.surfaces.size() * sizeof(transfer_surface))
           && put(&corners, sizeof corners) && put(o.corners.data(), o.corners.size() * sizeof(transfer_corner));
}

bool transfer_writer::notice(const std::string &text)
{
    const uint32_t head[2] = {TAG_NOTICE, static_cast<uint32_t>(text.size())};
    return put(head, sizeof head) && put(text.data(), text.size());
}

bool transfer_writer::finish()
{
    const uint32_t end = TAG_END;
    return put(&end, sizeof end) && flush();
}

namespace {

// One object's records into `object`, checked as they are read.
// Hands back what the builder has read of an array, in steps of this many
// bytes: often enough that the memory given back keeps pace with the
// scene's growth, seldom enough to cost nothing.
const size_t RELEASE_STEP = size_t(4) << 20;

void release_read(const cursor &in, const char *from, const char *to)
{
    if (in.release && to > from)
        in.release(from, static_cast<size_t>(to - from));
}

// Fills an object already hung in the tree, so on failure what was added so far is left to the
// tree's owner. A false return with `why` empty means the records themselves were refused.
bool build_object(cursor &in, ac_object *object, size_t materials, std::string *why)
{
    const uint32_t vertex_count = in.u32();
    if (in.ok && vertex_count > static_cast<uint32_t>(INT32_MAX)) {
        *why = "more vertices in one object than the host can count";
        return false;
    }
    // The span is checked before the vector below is sized, so a cut stream that claims a huge
    // count is refused without allocating for it.
    const char *positions = in.span(vertex_count, 3 * sizeof(float));
    if (!positions)
        return false;
    std::vector<ac_vertex *> vertices(vertex_count);
    scene_defer_position_index(object);
    for (uint32_t i = 0; i < vertex_count; ++i) {
        float p[3];
        // Copied out rather than read through a float pointer, because names of any length come
        // before the arrays and leave them at unaligned addresses.
        std::memcpy(p, positions + i * sizeof p, sizeof p);
        vertices[i] = scene_new_vertex(p[0], p[1], p[2]);
        scene_append_vertex(object, vertices[i]);
    }
    const uint32_t surface_count = in.u32();
    if (in.ok && surface_count > static_cast<uint32_t>(INT32_MAX)) {
        *why = "more surfaces in one object than the host can count";
        return false;
    }
    const char *surfaces = in.span(surface_count, sizeof(transfer_surface));
    const uint64_t corner_count = in.u64();
    const char *corners = in.span(corner_count, sizeof(transfer_corner));
    if (!surfaces || !corners)
        return false;
    uint64_t used = 0;
    const char *released_surfaces = surfaces, *released_corners = corners;
    for (uint32_t i = 0; i < surface_count; ++i) {
        // Looked at once in 65536 surfaces to keep the loop cheap. At 12 bytes a surface that is
        // 786432 bytes a look, so the 4 MiB step is first passed at the sixth look after the
        // start, with 4718592 bytes to hand back.
        if (in.release && (i & 0xffff) == 0) {
            const char *read_surfaces = surfaces + size_t(i) * sizeof(transfer_surface),
                       *read_corners = corners + used * sizeof(transfer_corner);
            if (read_surfaces - released_surfaces >= static_cast<long>(RELEASE_STEP)) {
                release_read(in, released_surfaces, read_surfaces);
                released_surfaces = read_surfaces;
            }
            if (read_corners - released_corners >= static_cast<long>(RELEASE_STEP)) {
                release_read(in, released_corners, read_corners);
                released_corners = read_corners;
            }
        }
        transfer_surface s;
        std::memcpy(&s, surfaces + i * sizeof s, sizeof s);
        // `used` never exceeds `corner_count`, so the subtraction cannot wrap. The material must
        // be one already sent and must also fit the 16 bits of the cast below.
        if (s.corners > UINT16_MAX || s.corners > corner_count - used || s.material >= materials
            || s.material > UINT16_MAX) {
            in.ok = false;
            return false;
        }
        // Held by a guard so that a bad corner index, or an exception while corners are added,
        // frees the half-built surface.
        std::unique_ptr<ac_surface, void (*)(ac_surface *)> surface(new_surface(), scene_delete_surface);
        host_of(surface.get())->flags = s.flags;
        surface->col = static_cast<uint16_t>(s.material);
        for (uint32_t k = 0; k < s.corners; ++k, ++used) {
            transfer_corner c;
            std::memcpy(&c, corners + used * sizeof c, sizeof c);
            if (c.vertex >= vertex_count) {
                in.ok = false;
                return false;
            }
            scene_append_corner(surface.get(), vertices[c.vertex], c.u, c.v);
        }
        ac_surface *built = surface.release();
        scene_append_surface(object, built);
        // The normal is worked out after the corners are in place, and just for surfaces whose
        // type bits are all zero.
        if ((s.flags & SURFACE_TYPE_MASK) == 0)
            scene_calc_surface_normal(built);
    }
    // Corners left over mean the counts disagree: two triangles sent with 7 corners use 6 and are
    // refused.
    if (used != corner_count)
        in.ok = false;
    return in.ok;
}

}  // namespace

ac_object *transfer_build(const char *data, size_t size, std::vector<std::string> *notices, std::string *error,
                          transfer_release release)
{
    cursor in{data, data + size, release};
    // Owns the whole tree until the end tag releases it, so every other way out deletes what was
    // built.
    std::unique_ptr<ac_object, void (*)(ac_object *)> root(scene_new_object(AC_OBJECT_WORLD), scene_delete_object);
    // Borrowed pointers in the order sent; a record's parent is an index into this list.
    std::vector<ac_object *> objects;
    std::string why;
    try {
        if (in.u32() != MAGIC || in.u32() != VERSION)
            in.ok = false;
        while (in.ok) {
            const uint32_t tag = in.u32();
            if (!in.ok)
                break;
            if (tag == TAG_END) {
                // The result has at least one material. No surface can depend on this one, since
                // `build_object` refuses any material index while the list is empty.
                if (root->materials.empty())
                    root->materials.emplace_back();
                return root.release();
            }
            if (tag == TAG_MATERIAL) {
                host_material m;
                float rgb[3];
                if (!in.text(&m.name) || !in.take(rgb, sizeof rgb))
                    break;
                // An infinite or NaN component becomes 1, so the stored text is always a finite
                // number.
                for (int k = 0; k < 3; ++k)
                    m.rgb[k] = float_text(std::isfinite(rgb[k]) ? rgb[k] : 1.0f);
                root->materials.push_back(std::move(m));
            } else if (tag == TAG_NOTICE) {
                std::string text;
                if (!in.text(&text))
                    break;
                // The text is read even when the caller wants no notices, to get past the record.
                // Notices already appended stay there if the build fails later.
                if (notices)
                    notices->push_back(std::move(text));
            } else if (tag == TAG_OBJECT) {
                const uint32_t parent = in.u32(), type = in.u32(), has_name = in.u32();
                std::string name;
                in.text(&name);
                // The object is not in the list yet, so it cannot name itself or a later one as
                // parent, and the tree has no cycles.
                if (!in.ok || (parent != UINT32_MAX && parent >= objects.size()))
                    break;
                std::unique_ptr<ac_object, void (*)(ac_object *)> object(scene_new_object(static_cast<int>(type)),
                                                                         scene_delete_object);
                object->has_name = has_name != 0;
                if (object->has_name)
                    object->name = std::move(name);
                ac_object *made = object.get();
                // Attached before its contents are read, so that `root` covers it if
                // `build_object` fails or throws.
                scene_add_child(parent == UINT32_MAX ? root.get() : objects[parent], object.release());
                objects.push_back(made);
                if (!build_object(in, made, root->materials.size(), &why))
                    break;
            } else {
                in.ok = false;
            }
        }
    } catch (const std::bad_alloc &) {
        why = "not enough memory to hold the model";
    }
    // An empty `why` stands for every refusal without a message of its own: a bad header, an
    // unknown tag, a cut record or an index out of range.
    if (error)
        *error = why.empty() ? "the model came back from its reader cut or broken" : why;
    return nullptr;
}

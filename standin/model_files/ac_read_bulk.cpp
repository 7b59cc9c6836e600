// The threaded bulk parse of a large object's vertex and surface lines
// (ac_read_bulk.h).
#include "standin/model_files/ac_read_bulk.h"

#include "standin/model_files/ac_plain_lines.h"
#include "standin/scene/scene.h"
#include "standin/threads/usable_cpus.h"
#include "standin/threads/work_crew.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// A surface's corner count is a 16-bit field of the host's surface record
// (host/ac_records.h).
const long MAX_CORNERS = UINT16_MAX;

// A large object's vertex and surface lines are parsed in bulk: a window
// of the text at a time, split in pieces at line starts, each piece parsed
// by a thread of a small crew into plain arrays while this thread builds
// the records of the window before (ac_plain_lines.h).  A block of fewer
// lines is read line by line (AC_BULK_LEAST).  Building the records
// costs more than parsing them on four threads, so windows of a quarter
// MiB keep the crew ahead while the window and its arrays add little to the
// memory a read holds (larger ones cost more memory and are no faster,
// smaller ones cost more handing over).
const unsigned MOST_PIECES = 4;
const size_t BULK_WINDOW = size_t(256) << 10;
// The fewest bytes a plain line takes ("0 0 0"), and a plain surface
// ("SURF 0x0", "mat 0", "refs 0"): a piece of n bytes holds at most n / 6
// vertices or corners and n / 22 surfaces, which sizes its arrays.
const size_t LEAST_LINE = 6, LEAST_SURFACE = 22;

// Threads to parse in bulk with: QELMPRIMS_READ_THREADS when set (1 reads
// every line on the calling thread, as a small file is read), else up to
// four, as the writer makes its blocks with, and no more than the CPUs the
// process may use (usable_cpus.h).
unsigned bulk_threads()
{
    if (const char *set = std::getenv("QELMPRIMS_READ_THREADS"); set && *set) {
        const long n = std::strtol(set, nullptr, 10);
        return n > 1 ? static_cast<unsigned>(std::min<long>(n, MOST_PIECES)) : 0;
    }
    const unsigned n = std::min(MOST_PIECES, usable_cpus());
    return n > 1 ? n : 0;
}

// One piece of a window: its text, where its parse stopped, and its share
// of the window's arrays.
struct bulk_piece {
    const char *begin = nullptr, *end = nullptr;
    const char *stop = nullptr;                             // the first line not taken
    size_t first = 0, room = 0, count = 0;                  // vertices or surfaces
    size_t first_corner = 0, corner_room = 0, corners = 0;  // their corners
};

struct bulk_window {
    const char *text = nullptr, *end = nullptr;  // the window's text
    uint64_t bytes_left = 0;                     // the bytes of the file from there on
    bulk_piece pieces[MOST_PIECES];
    unsigned count = 0;
    // The next bytes of the file, read on by the crew (start_window).
    bool reading_ahead = false;
    long ahead_got = 0;
    int ahead_error = 0;
    // The arrays, sized for a whole window: the vertices' numbers, or the
    // surfaces' corners and the surfaces, in the same memory, made on first
    // use.  A piece's corners stand where its vertices would (both at the
    // piece's place in the text over six, twelve bytes each), so that the
    // pages the vertices wrote serve the corners again.
    std::unique_ptr<unsigned char[]> arrays;
    float *xyz = nullptr;
    plain_surface *surfaces = nullptr;
    plain_corner *corners = nullptr;

    static constexpr size_t XYZ = 3 * (BULK_WINDOW / LEAST_LINE), SURFACES = BULK_WINDOW / LEAST_SURFACE,
                            CORNERS = BULK_WINDOW / LEAST_LINE;
    static constexpr size_t SURFACES_AT = (CORNERS * sizeof(plain_corner) + 15) / 16 * 16;
    static_assert(XYZ * sizeof(float) == CORNERS * sizeof(plain_corner), "corners stand where vertices do");

    void hold_vertices()
    {
        make_arrays();
        xyz = new (arrays.get()) float[XYZ];
    }
    void hold_surfaces()
    {
        make_arrays();
        corners = new (arrays.get()) plain_corner[CORNERS];
        surfaces = new (arrays.get() + SURFACES_AT) plain_surface[SURFACES];
    }
    void make_arrays()
    {
        if (!arrays)
            arrays.reset(new unsigned char[SURFACES_AT + SURFACES * sizeof(plain_surface)]);
    }
};


}  // namespace

struct ac_bulk_reader::parts {
    explicit parts(text_lines &lines) : lines_(lines) {}

    text_lines &lines_;
    const unsigned bulk_threads_ = bulk_threads();
    bulk_window windows_[2];  // one being built, the next being parsed
    // Made on the first block large enough, and last of all, so that it
    // is stopped before anything its threads read goes.
    std::unique_ptr<work_crew> crew_;

    bool have_crew()
    {
        if (!crew_ && bulk_threads_ > 0)
            crew_.reset(new work_crew(bulk_threads_));
        return crew_ && crew_->size() > 0;
    }

    // Waits for a window still being parsed, before what its threads read
    // goes.
    void settle_crew()
    {
        if (crew_)
            crew_->wait();
    }

    // Splits the unread text in pieces, one for each thread of the crew, at
    // line starts that next_start finds, and has the crew parse them; false
    // when there is no window to parse (the text has ended, or the last
    // line's end is still to be seen: see text_lines::window).
    template <typename Next_start, typename Parse>
    bool start_window(bulk_window &w, Next_start next_start, Parse parse)
    {
        if (!lines_.fill_window(BULK_WINDOW))
            return false;
        const char *first, *last;
        if (!lines_.window(&first, &last) || first == last)
            return false;
        if (static_cast<size_t>(last - first) > BULK_WINDOW)
            last = first + BULK_WINDOW;
        w.text = first;
        w.end = last;
        w.bytes_left = lines_.bytes_left();
        w.count = crew_->size();
        const char *begin = first;
        for (unsigned t = 0; t < w.count; ++t) {
            bulk_piece &piece = w.pieces[t];
            const char *end = last;
            if (t + 1 < w.count) {
                const char *target = first + (last - first) * static_cast<ptrdiff_t>(t + 1) / w.count;
                end = next_start(std::max(target, begin), last);
            }
            piece.begin = begin;
            piece.end = end;
            begin = end;
        }
        // The thread of the last piece, which is most often cut short by
        // the window's end, reads the file on into the buffer beside the
        // window once it has parsed its piece (text_lines::ahead_room).
        char *ahead = nullptr;
        size_t room = 0;
        w.reading_ahead = lines_.ahead_room(BULK_WINDOW, &ahead, &room);
        const text_lines &lines = lines_;
        crew_->start([&w, &lines, parse, ahead, room](unsigned t) {
            parse(w, w.pieces[t]);
            if (w.reading_ahead && t + 1 == w.count)
                w.ahead_got = lines.read_ahead(ahead, room, &w.ahead_error);
        });
        return true;
    }

    // Joins what the crew read ahead with the window (see start_window).
    void join_ahead(bulk_window &w)
    {
        if (w.reading_ahead) {
            w.reading_ahead = false;
            // A failure is told as the lines are read on.
            lines_.ahead_done(w.ahead_got, w.ahead_error);
        }
    }

    // How many items the window's pieces hold, as far as each piece ends
    // where the next begins; *stop is where the last one taken stopped, and
    // *all whether every piece joined.
    static size_t joined(const bulk_window &w, const char **stop, bool *all)
    {
        size_t items = 0;
        for (unsigned t = 0; t < w.count; ++t) {
            const bulk_piece &piece = w.pieces[t];
            items += piece.count;
            *stop = piece.stop;
            if (piece.stop != piece.end) {
                *all = t + 1 == w.count;
                return items;
            }
        }
        *all = true;
        return items;
    }

    // The place after the first `lines` LFs of the window, which holds
    // them.
    static const char *after_lines(const bulk_window &w, long lines)
    {
        const char *p = w.text;
        for (; lines > 0; --lines)
            p = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(w.end - p))) + 1;
        return p;
    }

    // Reads windows in bulk while their items are of the plain form, each
    // window's records built while the crew parses the next: up to
    // `to_come` items, returning how many were taken.  The lines taken are
    // those one by one would have taken, so that reading goes on from there
    // as it would have.  `lines_of(w, m)` counts the lines of the window's
    // first m items, and `build(w, m)` makes their records.
    template <typename Next_start, typename Parse, typename Lines_of, typename Build>
    int read_in_bulk(int to_come, Next_start next_start, Parse parse, Lines_of lines_of, Build build)
    {
        int taken = 0;
        int k = 0;
        if (!start_window(windows_[k], next_start, parse))
            return 0;
        for (;;) {
            bulk_window &w = windows_[k];
            crew_->wait();
            const char *stop = w.text;
            bool all;
            const size_t items = joined(w, &stop, &all);
            const size_t m = std::min(items, static_cast<size_t>(to_come - taken));
            const long lines = lines_of(w, m);
            if (m < items)
                stop = after_lines(w, lines);
            lines_.take_lines(stop, static_cast<int>(lines));
            join_ahead(w);
            taken += static_cast<int>(m);
            // The next window goes to the crew before this one's records are
            // built: the text is not needed for them.
            const bool more = m > 0 && m == items && all && taken < to_come
                              && start_window(windows_[k ^ 1], next_start, parse);
            try {
                build(w, m);
            } catch (...) {
                settle_crew();
                throw;
            }
            if (!more)
                return taken;
            k ^= 1;
        }
    }

    int read_vertices_in_bulk(ac_object *object, int to_come)
    {
        for (bulk_window &w : windows_)
            w.hold_vertices();
        auto next_start = [](const char *p, const char *e) {
            const void *lf = std::memchr(p, '\n', static_cast<size_t>(e - p));
            return lf ? static_cast<const char *>(lf) + 1 : e;
        };
        auto parse = [](bulk_window &w, bulk_piece &piece) {
            piece.first = static_cast<size_t>(piece.begin - w.text) / LEAST_LINE;
            piece.room = static_cast<size_t>(piece.end - w.text) / LEAST_LINE - piece.first;
            piece.stop = parse_plain_vertices(piece.begin, piece.end, w.xyz + 3 * piece.first, piece.room,
                                              &piece.count);
        };
        auto lines_of = [](const bulk_window &, size_t m) { return static_cast<long>(m); };
        auto build = [object](const bulk_window &w, size_t m) {
            for (unsigned t = 0; t < w.count && m > 0; ++t) {
                const bulk_piece &piece = w.pieces[t];
                const float *p = w.xyz + 3 * piece.first;
                const size_t here = std::min(piece.count, m);
                for (size_t i = 0; i < here; ++i, p += 3)
                    scene_append_vertex(object, scene_new_vertex(p[0], p[1], p[2]));
                m -= here;
            }
        };
        return read_in_bulk(to_come, next_start, parse, lines_of, build);
    }

    int read_surfaces_in_bulk(ac_object *object, int to_come, const std::vector<ac_vertex *> &by_index_,
                              long material_limit_, bool with_normals)
    {
        for (bulk_window &w : windows_)
            w.hold_surfaces();
        plain_surface_limits limits;
        limits.material_limit = material_limit_;
        limits.highest_vertex = static_cast<long>(by_index_.size()) - 1;
        limits.most_corners = MAX_CORNERS;
        // In a valid file every line of the block that starts "SURF " is a
        // surface's first; a piece that starts at one that is not ends
        // where it starts, or where the piece before it did not end.
        auto next_start = [](const char *p, const char *e) {
            const size_t at = std::string_view(p, static_cast<size_t>(e - p)).find("\nSURF ");
            return at == std::string_view::npos ? e : p + at + 1;
        };
        auto parse = [limits](bulk_window &w, bulk_piece &piece) {
            const size_t from = static_cast<size_t>(piece.begin - w.text),
                         to = static_cast<size_t>(piece.end - w.text);
            piece.first = from / LEAST_SURFACE;
            piece.room = to / LEAST_SURFACE - piece.first;
            piece.first_corner = from / LEAST_LINE;
            piece.corner_room = to / LEAST_LINE - piece.first_corner;
            plain_surface_limits l = limits;
            l.counted_from = w.text;
            l.bytes_left = w.bytes_left;
            piece.stop = parse_plain_surfaces(piece.begin, piece.end, l, w.surfaces + piece.first, piece.room,
                                              &piece.count, w.corners + piece.first_corner, piece.corner_room,
                                              &piece.corners);
        };
        auto lines_of = [](const bulk_window &w, size_t m) {
            long lines = 0;
            for (unsigned t = 0; t < w.count && m > 0; ++t) {
                const bulk_piece &piece = w.pieces[t];
                const size_t here = std::min(piece.count, m);
                if (here == piece.count) {
                    lines += 3 * static_cast<long>(here) + static_cast<long>(piece.corners);
                } else {
                    for (size_t i = 0; i < here; ++i)
                        lines += 3 + w.surfaces[piece.first + i].corners;
                }
                m -= here;
            }
            return lines;
        };
        auto build = [&by_index_, object, with_normals](const bulk_window &w, size_t m) {
            for (unsigned t = 0; t < w.count && m > 0; ++t) {
                const bulk_piece &piece = w.pieces[t];
                const plain_surface *ps = w.surfaces + piece.first;
                const plain_corner *c = w.corners + piece.first_corner;
                const size_t here = std::min(piece.count, m);
                for (size_t i = 0; i < here; ++i, ++ps) {
                    std::unique_ptr<ac_surface, void (*)(ac_surface *)> s(new_surface(),
                                                                          scene_delete_surface);
                    host_of(s.get())->flags = ps->flags;
                    s->col = ps->material;
                    for (const plain_corner *end = c + ps->corners; c < end; ++c)
                        scene_append_corner(s.get(), by_index_[c->vertex], c->u, c->v);
                    // As the reader's read_surface does (ac_read.cpp): see there.  The normal is worked
                    // out here, not with the parse: the vertices' cache
                    // lines that a thread of the crew read would have to
                    // be taken back from it as this thread files the
                    // corners' uses in the same lines, which costs more.
                    ac_surface *read = s.release();
                    scene_append_surface(object, read);
                    if (with_normals)
                        scene_calc_surface_normal(read);
                }
                m -= here;
            }
        };
        return read_in_bulk(to_come, next_start, parse, lines_of, build);
    }

};

ac_bulk_reader::ac_bulk_reader(text_lines &lines) : parts_(new parts(lines)) {}

ac_bulk_reader::~ac_bulk_reader() = default;

bool ac_bulk_reader::ready()
{
    return parts_->have_crew();
}

int ac_bulk_reader::read_vertices(ac_object *object, int to_come)
{
    return parts_->read_vertices_in_bulk(object, to_come);
}

int ac_bulk_reader::read_surfaces(ac_object *object, int to_come, const std::vector<ac_vertex *> &by_index,
                                  long material_limit, bool with_normals)
{
    return parts_->read_surfaces_in_bulk(object, to_come, by_index, material_limit, with_normals);
}

void ac_bulk_reader::settle()
{
    parts_->settle_crew();
}

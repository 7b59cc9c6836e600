// The guarded rasterizer writes what the literal walk writes, byte for byte,
// on many random triangles: ordinary ones, ones reaching far outside the
// raster on any side, ones with coinciding rows and corners, tiny ones; and
// on huge or non-finite ones it ends, writes nothing outside the raster, and
// leaves out those it cannot walk.
#include "drawing.h"
#include "literal_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

namespace {

const int width = 13, height = 11;
const int guard_bytes = 64;

struct triangle {
    corner_record a, b, c;
};

class random_triangles {
public:
    explicit random_triangles(unsigned seed) : random_(seed) {}

    double uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }
    bool chance(double p) { return uniform(0, 1) < p; }

    // Around the raster, often on whole or half pixels, where the rules'
    // equalities and half-way cases live.
    double ordinary(int size)
    {
        double v = uniform(-4, size + 4);
        double r = uniform(0, 1);
        if (r < 0.25)
            return std::floor(v * 2) / 2;
        if (r < 0.35)
            return std::floor(v) + (chance(0.5) ? 1e-9 : -1e-9);
        if (r < 0.4)
            return std::floor(v) - 0.5 + uniform(-1e-15, 1e-15);
        return v;
    }
    // Far out on either side: up to some ten thousand pixels, short enough
    // for the literal walk to finish.
    double far(int size)
    {
        double magnitude = std::pow(10.0, uniform(1.3, 4.3));
        return chance(0.5) ? -magnitude : size + magnitude;
    }
    double channel()
    {
        double r = uniform(0, 1);
        if (r < 0.02)
            return std::numeric_limits<double>::quiet_NaN();
        if (r < 0.03)
            return chance(0.5) ? 1e300 : -std::numeric_limits<double>::infinity();
        if (r < 0.1)
            return chance(0.5) ? 0.0 : 1.0;
        return uniform(-0.2, 1.2);
    }
    corner_record corner(double x, double y) { return {x, y, channel(), channel(), channel()}; }

    triangle ordinary_triangle()
    {
        triangle t{corner(ordinary(width), ordinary(height)), corner(ordinary(width), ordinary(height)),
                   corner(ordinary(width), ordinary(height))};
        share_coordinates(t);
        return t;
    }
    // One or two corners far out, the others around the raster.
    triangle far_triangle()
    {
        triangle t = ordinary_triangle();
        corner_record *p[3] = {&t.a, &t.b, &t.c};
        int n = chance(0.6) ? 1 : 2;
        for (int i = 0; i < n; ++i) {
            corner_record &q = *p[(i + int(uniform(0, 3))) % 3];
            double r = uniform(0, 1);
            if (r < 0.4)
                q.x = far(width);
            else if (r < 0.8)
                q.y = far(height);
            else {
                q.x = far(width);
                q.y = far(height) / 30;
            }
        }
        share_coordinates(t);
        if (chance(0.7))
            make_channels_affine(t);
        return t;
    }
    // Corners closer together than any pixel, down to subnormal distances.
    triangle tiny_triangle()
    {
        corner_record a = corner(ordinary(width), ordinary(height));
        auto near = [&](double v) { return v + std::ldexp(uniform(-1, 1), -int(uniform(20, 1070))); };
        return {a, corner(near(a.x), near(a.y)), corner(near(a.x), near(a.y))};
    }

    // A triangle of a finely divided surface, as the exporter cuts a quad:
    // corners on a lattice of about one pixel (a grid of quads in texture
    // space, drawn at the map's scale or the enlarged pass's), either half
    // of the quad's fan, anywhere on the raster or across its edges.  Such
    // a triangle spans a row or two and a sample or three, and its edges
    // often pass through sample centres.
    triangle lattice_triangle()
    {
        const double scales[] = {1.0, 1.01, 0.99, 0.5, 2.0, 1.0 / 3, 1.5};
        const double offsets[] = {0.0, 0.5, -0.5, 0.25};
        const double s = scales[int(uniform(0, 7))];
        const double ox = chance(0.7) ? offsets[int(uniform(0, 4))] : uniform(-1, 1);
        const double oy = chance(0.7) ? offsets[int(uniform(0, 4))] : uniform(-1, 1);
        const int i = int(std::floor(uniform(-3, width + 3) / s));
        const int j = int(std::floor(uniform(-3, height + 3) / s));
        auto at = [&](int di, int dj) {
            double x = (i + di) * s + ox, y = (j + dj) * s + oy;
            if (chance(0.05))
                x += std::ldexp(uniform(-1, 1), -int(uniform(1, 60)));
            if (chance(0.05))
                y += std::ldexp(uniform(-1, 1), -int(uniform(1, 60)));
            return corner(x, y);
        };
        corner_record q[4] = {at(0, 0), at(1, 0), at(1, 1), at(0, 1)};
        if (chance(0.3))  // the quad's corners in the other direction
            std::swap(q[1], q[3]);
        triangle t = chance(0.5) ? triangle{q[0], q[1], q[2]} : triangle{q[0], q[2], q[3]};
        for (int turns = int(uniform(0, 3)); turns > 0; --turns)  // any corner first
            t = triangle{t.b, t.c, t.a};
        if (chance(0.5))
            make_channels_affine(t);
        return t;
    }

private:
    // Channels that vary across the raster as they would on a textured
    // surface, so that far corners carry large values and a span reaching
    // the raster from far away arrives with values that show any slip in
    // the walk over the part outside.
    void make_channels_affine(triangle &t)
    {
        double base[3], across[3], down[3];
        for (int i = 0; i < 3; ++i) {
            base[i] = uniform(0, 1);
            across[i] = uniform(-0.15, 0.15);
            down[i] = uniform(-0.15, 0.15);
        }
        for (corner_record *p : {&t.a, &t.b, &t.c}) {
            double v[3];
            for (int i = 0; i < 3; ++i)
                v[i] = base[i] + across[i] * (p->x - width / 2.0) + down[i] * (p->y - height / 2.0);
            p->c0 = v[0];
            p->c1 = v[1];
            p->c2 = v[2];
        }
    }
    // Rows and columns shared between corners, and coinciding corners.
    void share_coordinates(triangle &t)
    {
        if (chance(0.2))
            t.b.y = t.a.y;
        if (chance(0.1))
            t.c.y = chance(0.5) ? t.a.y : t.b.y;
        if (chance(0.1))
            t.c.x = t.a.x;
        if (chance(0.05)) {
            t.c.x = t.b.x;
            t.c.y = t.b.y;
        }
    }
    std::mt19937_64 random_;
};

// A raster with a random background and guard bands on both sides.
struct guarded_raster {
    std::vector<unsigned char> bytes;
    explicit guarded_raster(std::mt19937_64 &random) : bytes(size_t(width) * height * 3 + 2 * guard_bytes)
    {
        for (auto &b : bytes)
            b = (unsigned char)random();
        for (int i = 0; i < guard_bytes; ++i) {
            bytes[i] = 0xA5;
            bytes[bytes.size() - 1 - i] = 0x5A;
        }
    }
    unsigned char *map() { return bytes.data() + guard_bytes; }
    bool guards_intact() const
    {
        for (int i = 0; i < guard_bytes; ++i)
            if (bytes[i] != 0xA5 || bytes[bytes.size() - 1 - i] != 0x5A)
                return false;
        return true;
    }
};

std::string describe(const triangle &t)
{
    char text[400];
    const corner_record *p[3] = {&t.a, &t.b, &t.c};
    std::string s;
    for (auto q : p) {
        std::snprintf(text, sizeof text, "(%a, %a; %a %a %a) ", q->x, q->y, q->c0, q->c1, q->c2);
        s += text;
    }
    return s;
}

// Draws t both ways over the same background; returns whether the literal
// walk finished within its budget (and so whether they were compared).
bool compare(const triangle &t, std::mt19937_64 &random, long long budget)
{
    guarded_raster guarded(random);
    guarded_raster literal = guarded;
    draw_triangle(t.a, t.b, t.c, guarded.map(), width, height);
    EXPECT_TRUE(guarded.guards_intact()) << describe(t);
    if (!literal_draw_triangle(t.a, t.b, t.c, literal.map(), width, height, budget))
        return false;
    EXPECT_TRUE(guarded.bytes == literal.bytes) << describe(t);
    return true;
}

TEST(literal_comparison, ordinary_triangles_write_the_literal_bytes)
{
    random_triangles make(1);
    std::mt19937_64 background(2);
    int compared = 0;
    for (int i = 0; i < 30000 && !HasFailure(); ++i)
        compared += compare(make.ordinary_triangle(), background, 1000000);
    EXPECT_EQ(compared, 30000);
}

TEST(literal_comparison, triangles_reaching_far_outside_write_the_literal_bytes)
{
    random_triangles make(3);
    std::mt19937_64 background(4);
    int compared = 0, tried = 3000;
    for (int i = 0; i < tried && !HasFailure(); ++i)
        compared += compare(make.far_triangle(), background, 3000000);
    // Most finish within the literal walk's budget; those are the proof.
    EXPECT_GT(compared, tried * 7 / 10);
}

TEST(literal_comparison, tiny_triangles_write_the_literal_bytes)
{
    random_triangles make(5);
    std::mt19937_64 background(6);
    for (int i = 0; i < 5000 && !HasFailure(); ++i)
        EXPECT_TRUE(compare(make.tiny_triangle(), background, 1000000));
}

TEST(literal_comparison, one_pixel_triangles_write_the_literal_bytes)
{
    random_triangles make(14);
    std::mt19937_64 background(15);
    for (int i = 0; i < 30000 && !HasFailure(); ++i)
        EXPECT_TRUE(compare(make.lattice_triangle(), background, 1000000));
}

TEST(literal_comparison, halves_write_the_literal_bytes_in_any_arrangement)
{
    random_triangles make(7);
    std::mt19937_64 background(8);
    for (int i = 0; i < 20000 && !HasFailure(); ++i) {
        triangle t = make.ordinary_triangle();
        if (make.chance(0.4))
            t.c.y = t.b.y;
        else if (make.chance(0.6))
            t.b.y = t.a.y;
        guarded_raster guarded(background);
        guarded_raster literal = guarded;
        fill_triangle_half(t.a, t.b, t.c, guarded.map(), width, height);
        long long budget = 1000000;
        ASSERT_TRUE(literal_fill_triangle_half(t.a, t.b, t.c, literal.map(), width, height, budget));
        EXPECT_TRUE(guarded.bytes == literal.bytes) << describe(t);
    }
}

TEST(literal_comparison, worked_examples_write_the_literal_bytes)
{
    triangle examples[] = {
        {corner(0, 0, 0, 0, 0), corner(4, 0, 1, 0, 0), corner(0, 4, 0, 1, 0)},
        {corner(0, 0, 0.2), corner(6, 3, 1, 0, 0), corner(1, 6, 0, 1, 0)},
        {corner(2, 6, 0.1), corner(2, 1, 0.9), corner(2, 6, 0.5)},
        {corner(2, 1, 0.1), corner(2, 6, 0.9), corner(2, 1, 0.5)},
        {corner(3.1, 3.1, 0.2), corner(3.2, 3.3, 0.2), corner(3.15, 3.2, 0.2)},
        {corner(4, 0, 0.5), corner(1, 2.6, 0.5), corner(7, 2.6, 0.5)},
        {corner(1, 5, 0.5), corner(9, 5, 0.5), corner(4, 5, 0.5)},
        {corner(-0.4, 2, 1.0, 0.5, -0.1), corner(-0.4, 3, 1.0, 0.5, -0.1), corner(-0.4, 3, 1.0, 0.5, -0.1)},
        {corner(-0.6, 2, 0.5), corner(-0.6, 3, 0.5), corner(-0.6, 3, 0.5)},
        {corner(12.5, -0.6, 0.5), corner(12.4, 4, 0.5), corner(12.6, 4, 0.5)},
        {corner(3, 10.5, 0.5), corner(1, 9, 0.5), corner(6, 9, 0.5)},
    };
    std::mt19937_64 background(9);
    for (auto &t : examples)
        EXPECT_TRUE(compare(t, background, 1000000));
}

TEST(literal_comparison, unwalkable_triangles_end_and_write_nothing)
{
    random_triangles make(10);
    std::mt19937_64 background(11);
    const double unwalkable[] = {std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 2147483648.0,
                                 -2147483648.0,
                                 1e18,
                                 -1e300};
    for (int i = 0; i < 2000; ++i) {
        triangle t = make.ordinary_triangle();
        corner_record *p[3] = {&t.a, &t.b, &t.c};
        corner_record &q = *p[i % 3];
        (i % 2 ? q.x : q.y) = unwalkable[i % 7];
        guarded_raster raster(background);
        guarded_raster before = raster;
        draw_triangle(t.a, t.b, t.c, raster.map(), width, height);
        EXPECT_TRUE(raster.bytes == before.bytes) << describe(t);
    }
}

TEST(literal_comparison, huge_walkable_triangles_end_inside_the_raster)
{
    // Too long for the literal walk; the guarded one must still end and
    // keep to the raster.
    random_triangles make(12);
    std::mt19937_64 background(13);
    for (int i = 0; i < 300; ++i) {
        triangle t = make.ordinary_triangle();
        corner_record *p[3] = {&t.a, &t.b, &t.c};
        for (int j = 0; j < 1 + i % 3; ++j) {
            corner_record &q = *p[(i + j) % 3];
            q.x = make.uniform(-2147483647.0, 2147483647.0);
            q.y = make.uniform(-2147483647.0, 2147483647.0);
        }
        guarded_raster raster(background);
        draw_triangle(t.a, t.b, t.c, raster.map(), width, height);
        EXPECT_TRUE(raster.guards_intact()) << describe(t);
    }
}

}  // namespace

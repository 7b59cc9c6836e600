// polygon_cut, and the index it hands over to, against the ring walk: the same triangles in the
// same order, on outlines chosen to reach every branch of the walk (ears,
// rounds of misses with the flattest or the most convex corner cut, corners
// refused for a concave corner that is cut later, repeated points).
#include "standin/geometry/polygon_cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<ac_point3> circle(int n, double radius, int visits = 1)
{
    std::vector<ac_point3> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (double)(i % (n / visits)) / (n / visits);
        p.push_back({(float)(radius * cos(a)), (float)(radius * sin(a)), 0.25f});
    }
    return p;
}

std::vector<ac_point3> star(int n, std::mt19937 &rng)
{
    std::uniform_real_distribution<double> r(0.2, 1.0);
    std::vector<ac_point3> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, d = r(rng);
        p.push_back({(float)(d * cos(a)), (float)(d * sin(a)), 0});
    }
    return p;
}

// Random points on a small grid: crossings, repeats, collinear runs.
std::vector<ac_point3> tangle(int n, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> c(0, 4);
    std::vector<ac_point3> p;
    for (int i = 0; i < n; ++i)
        p.push_back({(float)c(rng), (float)c(rng), (float)(c(rng) == 0)});
    return p;
}

// A comb: teeth whose tips are ears only once the notches between them go.
std::vector<ac_point3> comb(int teeth)
{
    std::vector<ac_point3> p;
    for (int i = 0; i < teeth; ++i) {
        p.push_back({(float)(2 * i), 0, 0});
        p.push_back({(float)(2 * i) + 0.5f, 5, 0});
        p.push_back({(float)(2 * i) + 1, 0.5f, 0});
    }
    p.push_back({(float)(2 * teeth), -1, 0});
    p.push_back({0, -1, 0});
    return p;
}

void expect_same_cut(const std::vector<ac_point3> &p, const std::string &what)
{
    const int n = (int)p.size();
    std::vector<int> walk(3 * (n - 2) + 3, -7), indexed = walk, mixed = walk;
    EXPECT_EQ(polygon_cut_by_walk(p.data(), n, walk.data()), n - 2) << what;
    EXPECT_EQ(polygon_cut_indexed(p.data(), n, indexed.data()), n - 2) << what;
    EXPECT_EQ(polygon_cut(p.data(), n, mixed.data()), n - 2) << what;
    EXPECT_TRUE(indexed == walk) << what << ": the indexed cut differs from the walk";
    EXPECT_TRUE(mixed == walk) << what << ": polygon_cut differs from the walk";
}

TEST(polygon_cut, cuts_as_the_ring_walk_does)
{
    expect_same_cut(circle(5000, 1), "circle of 5000 corners");
    expect_same_cut(circle(3000, 1e-3), "small circle");
    expect_same_cut(circle(3000, 1, 3), "circle gone round three times");
    expect_same_cut(circle(3000, 1, 1000), "3000 corners over three points");
    expect_same_cut(comb(300), "comb");
    std::mt19937 rng(29);
    for (int k = 0; k < 200; ++k) {
        const int n = 4 + k % 60;
        expect_same_cut(star(n, rng), "star " + std::to_string(k));
        expect_same_cut(tangle(n, rng), "tangle " + std::to_string(k));
    }
    expect_same_cut(star(4000, rng), "star of 4000 corners");
    expect_same_cut(tangle(2000, rng), "tangle of 2000 corners");
}

}  // namespace

// Two doubles worked on together: the rasterizer's accumulators come in
// left-right pairs (x on the left and right edge, channels 0 and 1 of a
// sample), each moved by the same operation as its partner.
//
// On x86 with SSE2 (every build of the plug-in: the 32-bit one is compiled
// with -msse2 -mfpmath=sse) a pair is one register and each operation one
// packed instruction.  A packed addition, subtraction, multiplication or
// division rounds each lane exactly as the scalar instruction does, so the
// pairs give the very doubles that two scalar operations give; elsewhere a
// pair is two doubles and two operations.  Only operations with that
// property belong here: no fused, reassociated or approximate ones.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#define DOUBLE_PAIR_SSE2 1
#endif

#if defined(__GNUC__)
#define DOUBLE_PAIR_INLINE inline __attribute__((always_inline))
#else
#define DOUBLE_PAIR_INLINE inline
#endif

#if defined(DOUBLE_PAIR_SSE2)

struct double_pair {
    __m128d v;  // low lane: the left (or first) value
};

DOUBLE_PAIR_INLINE double_pair pair_of(double low, double high)
{
    return double_pair{_mm_set_pd(high, low)};
}
// Two doubles that follow each other in memory, the first as the low lane.
DOUBLE_PAIR_INLINE double_pair pair_load(const double *at)
{
    return double_pair{_mm_loadu_pd(at)};
}
// Two floats that follow each other in memory, each widened (exactly).
DOUBLE_PAIR_INLINE double_pair pair_load_floats(const float *at)
{
    return double_pair{_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i *)at)))};
}
DOUBLE_PAIR_INLINE void pair_store(double *at, double_pair p)
{
    _mm_storeu_pd(at, p.v);
}
DOUBLE_PAIR_INLINE double_pair pair_both(double value)
{
    return double_pair{_mm_set1_pd(value)};
}
DOUBLE_PAIR_INLINE double pair_low(double_pair p)
{
    return _mm_cvtsd_f64(p.v);
}
DOUBLE_PAIR_INLINE double pair_high(double_pair p)
{
    return _mm_cvtsd_f64(_mm_unpackhi_pd(p.v, p.v));
}
DOUBLE_PAIR_INLINE double_pair pair_add(double_pair a, double_pair b)
{
    return double_pair{_mm_add_pd(a.v, b.v)};
}
DOUBLE_PAIR_INLINE double_pair pair_sub(double_pair a, double_pair b)
{
    return double_pair{_mm_sub_pd(a.v, b.v)};
}
DOUBLE_PAIR_INLINE double_pair pair_mul(double_pair a, double_pair b)
{
    return double_pair{_mm_mul_pd(a.v, b.v)};
}
// Whether all six values of three pairs lie in [-bound, bound], that is
// whether their magnitudes do; false where one is not a number.
DOUBLE_PAIR_INLINE bool pairs_within(double_pair p, double_pair q, double_pair r, double bound)
{
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d b = _mm_set1_pd(bound);
    const __m128d in_p = _mm_cmple_pd(_mm_and_pd(p.v, magnitude), b);
    const __m128d in_q = _mm_cmple_pd(_mm_and_pd(q.v, magnitude), b);
    const __m128d in_r = _mm_cmple_pd(_mm_and_pd(r.v, magnitude), b);
    return _mm_movemask_pd(_mm_and_pd(_mm_and_pd(in_p, in_q), in_r)) == 3;
}

#else

struct double_pair {
    double low, high;
};

DOUBLE_PAIR_INLINE double_pair pair_of(double low, double high)
{
    return double_pair{low, high};
}
DOUBLE_PAIR_INLINE double_pair pair_load(const double *at)
{
    return double_pair{at[0], at[1]};
}
DOUBLE_PAIR_INLINE double_pair pair_load_floats(const float *at)
{
    return double_pair{(double)at[0], (double)at[1]};
}
DOUBLE_PAIR_INLINE void pair_store(double *at, double_pair p)
{
    at[0] = p.low;
    at[1] = p.high;
}
DOUBLE_PAIR_INLINE double_pair pair_both(double value)
{
    return double_pair{value, value};
}
DOUBLE_PAIR_INLINE double pair_low(double_pair p)
{
    return p.low;
}
DOUBLE_PAIR_INLINE double pair_high(double_pair p)
{
    return p.high;
}
DOUBLE_PAIR_INLINE double_pair pair_add(double_pair a, double_pair b)
{
    return double_pair{a.low + b.low, a.high + b.high};
}
DOUBLE_PAIR_INLINE double_pair pair_sub(double_pair a, double_pair b)
{
    return double_pair{a.low - b.low, a.high - b.high};
}
DOUBLE_PAIR_INLINE double_pair pair_mul(double_pair a, double_pair b)
{
    return double_pair{a.low * b.low, a.high * b.high};
}
DOUBLE_PAIR_INLINE bool pair_within(double_pair p, double bound)
{
    return p.low >= -bound && p.low <= bound && p.high >= -bound && p.high <= bound;
}
DOUBLE_PAIR_INLINE bool pairs_within(double_pair p, double_pair q, double_pair r, double bound)
{
    return pair_within(p, bound) && pair_within(q, bound) && pair_within(r, bound);
}

#endif

#pragma once

#include <cstdint>
#include <cstring>

// The handful of four-lane operations the engine's fast paths are written in. Each lane does exactly
// the scalar operation of the same name in single (or, for Doubles, double) precision, so a path
// written with them gives the per-sample order's results bit for bit whichever branch is compiled.
//
// Where SSE2 exists (every x86-64 compiler) the operations are SSE2 instructions; elsewhere, or with
// QUILLON_PORTABLE_LANES defined (the CMake option of the same name), they are plain C++ on arrays.
// The portable branch exists so the engine builds on any compiler; building it on x86-64 as well is
// how the two are proven identical (the engine tests and a render compared bit for bit).
#if !defined(QUILLON_PORTABLE_LANES) \
    && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define QUILLON_SSE2_LANES 1
#include <emmintrin.h>
#else
#define QUILLON_SSE2_LANES 0
#endif

namespace quillon::lanes
{
#if QUILLON_SSE2_LANES

using Floats = __m128;  // four floats
using Doubles = __m128d; // two doubles
using Ints = __m128i;   // four 32-bit integers

inline Floats splat (float x) noexcept { return _mm_set1_ps (x); }
inline Floats make (float a, float b, float c, float d) noexcept { return _mm_setr_ps (a, b, c, d); }
inline Floats zeros() noexcept { return _mm_setzero_ps(); }
// [left right 0 0]: the two channels of one sample side by side.
inline Floats pair (float left, float right) noexcept
{
    return _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right));
}
// All bits set in the lanes given true.
inline Floats laneMask (bool a, bool b, bool c, bool d) noexcept
{
    return _mm_castsi128_ps (_mm_setr_epi32 (a ? -1 : 0, b ? -1 : 0, c ? -1 : 0, d ? -1 : 0));
}

inline Floats load (const float* p) noexcept { return _mm_loadu_ps (p); }
inline void store (float* p, Floats v) noexcept { _mm_storeu_ps (p, v); }
// Lane 0 to *first, lane 1 to *second.
inline void storePair (Floats v, float* first, float* second) noexcept
{
    _mm_store_ss (first, v);
    _mm_store_ss (second, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
}

inline Floats add (Floats a, Floats b) noexcept { return _mm_add_ps (a, b); }
inline Floats sub (Floats a, Floats b) noexcept { return _mm_sub_ps (a, b); }
inline Floats mul (Floats a, Floats b) noexcept { return _mm_mul_ps (a, b); }
// a < b ? a : b and a > b ? a : b, lane by lane (so b where either is NaN), as the selects of limitTo.
inline Floats minimum (Floats a, Floats b) noexcept { return _mm_min_ps (a, b); }
inline Floats maximum (Floats a, Floats b) noexcept { return _mm_max_ps (a, b); }
// |v|, by clearing the sign bit.
inline Floats magnitude (Floats v) noexcept { return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))); }

// Comparisons give all bits set where true (never for NaN).
inline Floats less (Floats a, Floats b) noexcept { return _mm_cmplt_ps (a, b); }
inline Floats lessOrEqual (Floats a, Floats b) noexcept { return _mm_cmple_ps (a, b); }
inline Floats greater (Floats a, Floats b) noexcept { return _mm_cmpgt_ps (a, b); }
inline Floats equal (Floats a, Floats b) noexcept { return _mm_cmpeq_ps (a, b); }
// Lanes whose bits are the same (so +0 and -0 differ, and a NaN equals itself).
inline Floats sameBits (Floats a, Floats b) noexcept
{
    return _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_castps_si128 (a), _mm_castps_si128 (b)));
}
// Bit i set where lane i of the mask is set.
inline int laneBits (Floats mask) noexcept { return _mm_movemask_ps (mask); }

inline Floats keepWhere (Floats mask, Floats v) noexcept { return _mm_and_ps (mask, v); }
inline Floats zeroWhere (Floats mask, Floats v) noexcept { return _mm_andnot_ps (mask, v); }
inline Floats either (Floats a, Floats b) noexcept { return _mm_or_ps (a, b); }
// mask ? a : b, lane by lane
inline Floats select (Floats mask, Floats a, Floats b) noexcept
{
    return either (keepWhere (mask, a), zeroWhere (mask, b));
}

// Rearrangements.
inline Floats interleaveLow (Floats a, Floats b) noexcept { return _mm_unpacklo_ps (a, b); }   // a0 b0 a1 b1
inline Floats interleaveHigh (Floats a, Floats b) noexcept { return _mm_unpackhi_ps (a, b); }  // a2 b2 a3 b3
inline Floats lowHalves (Floats a, Floats b) noexcept { return _mm_movelh_ps (a, b); }         // a0 a1 b0 b1
inline Floats highHalves (Floats a, Floats b) noexcept { return _mm_movehl_ps (b, a); }        // a2 a3 b2 b3
// a0 a2 b0 b2
inline Floats evenLanes (Floats a, Floats b) noexcept
{
    return _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
}
// a1 a3 b1 b3
inline Floats oddLanes (Floats a, Floats b) noexcept
{
    return _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
}
// v1 v0 v2 v3
inline Floats swapLowPair (Floats v) noexcept
{
    return _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 2, 0, 1));
}

// Doubles: the two low lanes of a Floats widened, and back (the upper lanes then 0).
inline Doubles doubles (double a, double b) noexcept { return _mm_setr_pd (a, b); }
inline Doubles splatDouble (double x) noexcept { return _mm_set1_pd (x); }
inline Doubles widen (Floats v) noexcept { return _mm_cvtps_pd (v); }
inline Floats narrow (Doubles v) noexcept { return _mm_cvtpd_ps (v); }
inline Doubles add (Doubles a, Doubles b) noexcept { return _mm_add_pd (a, b); }
inline Doubles mul (Doubles a, Doubles b) noexcept { return _mm_mul_pd (a, b); }
// [low0 high1]
inline Doubles joinDoubles (Doubles low, Doubles high) noexcept { return _mm_move_sd (high, low); }

// Ints: truncation towards zero of values in int range, and back.
inline Ints truncate (Floats v) noexcept { return _mm_cvttps_epi32 (v); }
inline Floats toFloats (Ints v) noexcept { return _mm_cvtepi32_ps (v); }
inline int firstInt (Ints v) noexcept { return _mm_cvtsi128_si32 (v); }
inline bool allEqual (Ints v) noexcept
{
    return _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (v, _mm_shuffle_epi32 (v, 0)))) == 15;
}
inline void store (int* p, Ints v) noexcept { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); }

#else

struct Floats
{
    float f[4];
};

struct Doubles
{
    double d[2];
};

struct Ints
{
    int32_t i[4];
};

namespace detail
{
inline uint32_t bitsOf (float x) noexcept
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

inline float fromBits (uint32_t b) noexcept
{
    float x;
    std::memcpy (&x, &b, sizeof (x));
    return x;
}

inline float allOnes (bool set) noexcept { return fromBits (set ? 0xffffffffu : 0u); }

template <typename Op> inline Floats each (Floats a, Floats b, Op op) noexcept
{
    return { { op (a.f[0], b.f[0]), op (a.f[1], b.f[1]), op (a.f[2], b.f[2]), op (a.f[3], b.f[3]) } };
}

template <typename Op> inline Floats eachBits (Floats a, Floats b, Op op) noexcept
{
    return each (a, b, [op] (float x, float y) { return fromBits (op (bitsOf (x), bitsOf (y))); });
}
} // namespace detail

inline Floats splat (float x) noexcept { return { { x, x, x, x } }; }
inline Floats make (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
inline Floats zeros() noexcept { return { { 0.0f, 0.0f, 0.0f, 0.0f } }; }
inline Floats pair (float left, float right) noexcept { return { { left, right, 0.0f, 0.0f } }; }
inline Floats laneMask (bool a, bool b, bool c, bool d) noexcept
{
    using detail::allOnes;
    return { { allOnes (a), allOnes (b), allOnes (c), allOnes (d) } };
}

inline Floats load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
inline void store (float* p, Floats v) noexcept { std::memcpy (p, v.f, sizeof (v.f)); }
inline void storePair (Floats v, float* first, float* second) noexcept
{
    *first = v.f[0];
    *second = v.f[1];
}

inline Floats add (Floats a, Floats b) noexcept { return detail::each (a, b, [] (float x, float y) { return x + y; }); }
inline Floats sub (Floats a, Floats b) noexcept { return detail::each (a, b, [] (float x, float y) { return x - y; }); }
inline Floats mul (Floats a, Floats b) noexcept { return detail::each (a, b, [] (float x, float y) { return x * y; }); }
inline Floats minimum (Floats a, Floats b) noexcept
{
    return detail::each (a, b, [] (float x, float y) { return x < y ? x : y; });
}
inline Floats maximum (Floats a, Floats b) noexcept
{
    return detail::each (a, b, [] (float x, float y) { return x > y ? x : y; });
}
inline Floats magnitude (Floats v) noexcept
{
    return detail::eachBits (v, v, [] (uint32_t x, uint32_t) { return x & 0x7fffffffu; });
}

inline Floats less (Floats a, Floats b) noexcept
{
    return detail::each (a, b, [] (float x, float y) { return detail::allOnes (x < y); });
}
inline Floats lessOrEqual (Floats a, Floats b) noexcept
{
    return detail::each (a, b, [] (float x, float y) { return detail::allOnes (x <= y); });
}
inline Floats greater (Floats a, Floats b) noexcept
{
    return detail::each (a, b, [] (float x, float y) { return detail::allOnes (x > y); });
}
inline Floats equal (Floats a, Floats b) noexcept
{
    return detail::each (a, b, [] (float x, float y) { return detail::allOnes (x == y); });
}
inline Floats sameBits (Floats a, Floats b) noexcept
{
    return detail::eachBits (a, b, [] (uint32_t x, uint32_t y) { return x == y ? 0xffffffffu : 0u; });
}
inline int laneBits (Floats mask) noexcept
{
    int bits = 0;
    for (int lane = 0; lane < 4; ++lane)
        bits |= static_cast<int> (detail::bitsOf (mask.f[lane]) >> 31) << lane;
    return bits;
}

inline Floats keepWhere (Floats mask, Floats v) noexcept
{
    return detail::eachBits (mask, v, [] (uint32_t m, uint32_t x) { return m & x; });
}
inline Floats zeroWhere (Floats mask, Floats v) noexcept
{
    return detail::eachBits (mask, v, [] (uint32_t m, uint32_t x) { return ~m & x; });
}
inline Floats either (Floats a, Floats b) noexcept
{
    return detail::eachBits (a, b, [] (uint32_t x, uint32_t y) { return x | y; });
}
inline Floats select (Floats mask, Floats a, Floats b) noexcept
{
    return either (keepWhere (mask, a), zeroWhere (mask, b));
}

inline Floats interleaveLow (Floats a, Floats b) noexcept { return { { a.f[0], b.f[0], a.f[1], b.f[1] } }; }
inline Floats interleaveHigh (Floats a, Floats b) noexcept { return { { a.f[2], b.f[2], a.f[3], b.f[3] } }; }
inline Floats lowHalves (Floats a, Floats b) noexcept { return { { a.f[0], a.f[1], b.f[0], b.f[1] } }; }
inline Floats highHalves (Floats a, Floats b) noexcept { return { { a.f[2], a.f[3], b.f[2], b.f[3] } }; }
inline Floats evenLanes (Floats a, Floats b) noexcept { return { { a.f[0], a.f[2], b.f[0], b.f[2] } }; }
inline Floats oddLanes (Floats a, Floats b) noexcept { return { { a.f[1], a.f[3], b.f[1], b.f[3] } }; }
inline Floats swapLowPair (Floats v) noexcept { return { { v.f[1], v.f[0], v.f[2], v.f[3] } }; }

inline Doubles doubles (double a, double b) noexcept { return { { a, b } }; }
inline Doubles splatDouble (double x) noexcept { return { { x, x } }; }
inline Doubles widen (Floats v) noexcept { return { { static_cast<double> (v.f[0]), static_cast<double> (v.f[1]) } }; }
inline Floats narrow (Doubles v) noexcept
{
    return { { static_cast<float> (v.d[0]), static_cast<float> (v.d[1]), 0.0f, 0.0f } };
}
inline Doubles add (Doubles a, Doubles b) noexcept { return { { a.d[0] + b.d[0], a.d[1] + b.d[1] } }; }
inline Doubles mul (Doubles a, Doubles b) noexcept { return { { a.d[0] * b.d[0], a.d[1] * b.d[1] } }; }
inline Doubles joinDoubles (Doubles low, Doubles high) noexcept { return { { low.d[0], high.d[1] } }; }

inline Ints truncate (Floats v) noexcept
{
    return { { static_cast<int32_t> (v.f[0]), static_cast<int32_t> (v.f[1]), static_cast<int32_t> (v.f[2]),
               static_cast<int32_t> (v.f[3]) } };
}
inline Floats toFloats (Ints v) noexcept
{
    return { { static_cast<float> (v.i[0]), static_cast<float> (v.i[1]), static_cast<float> (v.i[2]),
               static_cast<float> (v.i[3]) } };
}
inline int firstInt (Ints v) noexcept { return v.i[0]; }
inline bool allEqual (Ints v) noexcept { return v.i[1] == v.i[0] && v.i[2] == v.i[0] && v.i[3] == v.i[0]; }
inline void store (int* p, Ints v) noexcept { std::memcpy (p, v.i, sizeof (v.i)); }

#endif
} // namespace quillon::lanes
